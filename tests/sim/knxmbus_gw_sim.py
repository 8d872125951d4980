#!/usr/bin/env python3
"""Device side of the KNX M-Bus gateway line protocol, for end-to-end tests over a pty.

It acknowledges every line of a transfer with POK, keeps the configuration lines it got between
PON and SAVE, and dumps them again for a read-out (DUMP -> DON, then one line per DOK, then DOFF).

Options shape the answers the way real devices and links misbehave:
  --fragment N     write every answer in pieces of N bytes
  --double         write each POK twice in one write
  --silent-after N fall silent after N received lines
  --no-txt         leave the TXT: lines out of a dump
  --crlf           end answers with CR LF instead of CR
  --store FILE     append every received line to FILE
  --dump FILE      dump the lines of FILE instead of the stored configuration
"""

import argparse
import os
import sys
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--fd", type=int, help="file descriptor of the pty (inherited)")
    ap.add_argument("--tty", help="path of the pty to open instead")
    ap.add_argument("--fragment", type=int, default=0)
    ap.add_argument("--double", action="store_true")
    ap.add_argument("--silent-after", type=int, default=-1)
    ap.add_argument("--no-txt", action="store_true")
    ap.add_argument("--crlf", action="store_true")
    ap.add_argument("--store")
    ap.add_argument("--dump")
    args = ap.parse_args()

    fd = args.fd if args.fd is not None else os.open(args.tty, os.O_RDWR | os.O_NOCTTY)
    end = b"\r\n" if args.crlf else b"\r"
    staged = []
    stored = []
    dump = []
    received = 0
    pending = b""

    def send(data):
        if args.fragment > 0:
            for i in range(0, len(data), args.fragment):
                os.write(fd, data[i:i + args.fragment])
                time.sleep(0.002)
        else:
            os.write(fd, data)

    def ack():
        send(b"POK" + end + (b"POK" + end if args.double else b""))

    while True:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        pending += chunk
        while b"\n" in pending:
            raw, pending = pending.split(b"\n", 1)
            line = raw.rstrip(b"\r")
            received += 1
            if args.store:
                with open(args.store, "ab") as f:
                    f.write(line + b"\n")
            if 0 <= args.silent_after < received:
                continue
            if line == b"PON":
                staged = []
                ack()
            elif line.startswith((b"GW:", b"DEV", b"TXT:")):
                staged.append(line)
                ack()
            elif line == b"SAVE":
                stored = list(staged)
                ack()
            elif line == b"POFF":
                pass
            elif line == b"DUMP":
                if args.dump:
                    with open(args.dump, "rb") as f:
                        dump = [l.rstrip(b"\r\n") for l in f if l.strip()]
                else:
                    dump = list(stored)
                if args.no_txt:
                    dump = [l for l in dump if not l.startswith(b"TXT:")]
                dump.append(b"DOFF")
                send(b"DON" + end)
            elif line == b"DOK":
                if dump:
                    send(dump.pop(0) + end)
    return 0


if __name__ == "__main__":
    sys.exit(main())
