#!/usr/bin/env python3
"""Printer device simulator for the file transfer.

Speaks the device side of the wire format on a tty (a pty slave) or on one TCP connection:
  "#T=name,size,crc*" followed by size bytes   -> stores the file under --store
  "#G=name*"                                   -> answers "#T=name,size,crc*" and the bytes
Reports on stdout, one line each, for the test that drives it:
  READY                         once the line is set up
  STORED <name> <size> ok|badcrc a file has been stored
  SENT <name> <size>            a requested file has been answered
  UNKNOWN <name>                a request named no stored file (nothing is answered)
  BADHEADER <text>              a header it could not read
A name from the wire is reduced to its last path element before it touches the disk, so a
peer cannot write or read outside the store.
"""
import argparse
import os
import socket
import sys
import termios
import tty
import zlib

HEADER_LIMIT = 512


def report(*words):
    print(*words, flush=True)


def safe_name(name):
    base = name.replace("\\", "/").split("/")[-1]
    return "_" if base in ("", ".", "..") else base


class Device:
    def __init__(self, store, send):
        self.store = store
        self.send = send
        self.header = None  # bytes after '#' while a header is collected
        self.pending = None  # [name, size, crc, file, crc_so_far, left] while data comes in

    def feed(self, data):
        i = 0
        while i < len(data):
            if self.pending is not None:
                name, size, crc, fh, run, left = self.pending
                take = data[i:i + left]
                fh.write(take)
                run = zlib.crc32(take, run)
                left -= len(take)
                i += len(take)
                self.pending = [name, size, crc, fh, run, left]
                if left == 0:
                    self.finish_store()
                continue
            b = data[i:i + 1]
            i += 1
            if self.header is None:
                if b == b"#":
                    self.header = b""
                continue
            if b != b"*":
                self.header += b
                if len(self.header) > HEADER_LIMIT:
                    report("BADHEADER", "too-long")
                    self.header = None
                continue
            text, self.header = self.header, None
            self.handle(text)

    def handle(self, text):
        if text.startswith(b"T="):
            parts = text[2:].split(b",")
            try:
                name = parts[0].decode("latin-1")
                size = int(parts[1])
                crc = int(parts[2])
            except (IndexError, ValueError):
                report("BADHEADER", text.decode("latin-1"))
                return
            fh = open(os.path.join(self.store, safe_name(name)), "wb")
            self.pending = [name, size, crc, fh, 0, size]
            if size == 0:
                self.finish_store()
        elif text.startswith(b"G="):
            name = text[2:].decode("latin-1")
            path = os.path.join(self.store, safe_name(name))
            if not os.path.isfile(path):
                report("UNKNOWN", name)
                return
            with open(path, "rb") as fh:
                body = fh.read()
            head = "#T=%s,%u,%u*" % (name, len(body), zlib.crc32(body) & 0xFFFFFFFF)
            self.send(head.encode("latin-1") + body)
            report("SENT", name, len(body))
        else:
            report("BADHEADER", text.decode("latin-1"))

    def finish_store(self):
        name, size, crc, fh, run, _ = self.pending
        fh.close()
        self.pending = None
        report("STORED", name, size, "ok" if (run & 0xFFFFFFFF) == crc else "badcrc")


def write_all(fd, data):
    view = memoryview(data)
    while view:
        n = os.write(fd, view)
        view = view[n:]


def run_tty(path, store):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd, termios.TCSANOW)
    dev = Device(store, lambda data: write_all(fd, data))
    report("READY")
    while True:
        try:
            data = os.read(fd, 65536)
        except OSError:  # the other side closed the pty
            return
        if not data:
            return
        dev.feed(data)


def run_tcp(port, store):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", port))
    srv.listen(1)
    report("READY", srv.getsockname()[1])
    conn, _ = srv.accept()
    dev = Device(store, conn.sendall)
    while True:
        data = conn.recv(65536)
        if not data:
            return
        dev.feed(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    where = ap.add_mutually_exclusive_group(required=True)
    where.add_argument("--tty", help="device path to open, e.g. a pty slave")
    where.add_argument("--tcp", type=int, help="TCP port on 127.0.0.1 (0 picks one)")
    ap.add_argument("--store", required=True, help="directory of the device's files")
    args = ap.parse_args()
    os.makedirs(args.store, exist_ok=True)
    if args.tty:
        run_tty(args.tty, args.store)
    else:
        run_tcp(args.tcp, args.store)


if __name__ == "__main__":
    sys.exit(main())
