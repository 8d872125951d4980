"""A serial port behind ser2net's RFC 2217 accepter, end to end: the device is one end of a socat
pty pair, the test plays it on the other end."""
import os
import random
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from ombrel_e2e import Ombrel  # noqa: E402
from serial_test import PtyPair, wait_for_size  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_until(fd, wanted, timeout):
    data = b""
    deadline = time.monotonic() + timeout
    os.set_blocking(fd, False)
    while time.monotonic() < deadline and wanted not in data:
        try:
            data += os.read(fd, 4096)
        except BlockingIOError:
            time.sleep(0.02)
    return data


class RemoteSerialTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ombrel_rfc2217_")
        self.pty = PtyPair(self.tmp.name)
        self.port = free_port()
        self.server = subprocess.Popen(
            ["ser2net", "-n", "-u", "-Y", "connection: &remote",
             "-Y", "  accepter: telnet(rfc2217),tcp,127.0.0.1,%d" % self.port,
             "-Y", "  connector: serialdev,%s,9600n81,local" % self.pty.a],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.log = os.path.join(self.tmp.name, "display.log")

    def tearDown(self):
        self.server.terminate()
        self.server.wait()
        self.pty.close()
        self.tmp.cleanup()

    def test_a_script_and_a_flood_pass_the_device_server_unchanged(self):
        ini = ("[Com]\r\nSets=Rack\r\nScriptLanguage=VBScript\r\nUseSerial=0\r\nRemoteSerial=1\r\n"
               "Baud=57600\r\nParity=1\r\nProtocol=0\r\n"
               "[Net]\r\nIPAdr=127.0.0.1\r\nPortNum=%d\r\n"
               "[Display]\r\nUseLogging=1\r\nLogfile=%s\r\n" % (self.port, self.log))
        workdir = os.path.join(self.tmp.name, "work")
        os.mkdir(workdir)
        with open(os.path.join(workdir, "Rack.ombs"), "w") as f:
            f.write('Sub OmbScript_OnStart\r\n  SendData "ready" & Chr(255) & Chr(255) & "!"\r\nEnd Sub\r\n')
        app = Ombrel("-Automation", ini_text=ini, cwd=workdir)
        self.addCleanup(app.close)
        self.assertTrue(app.wait_for("terminal mode started"), app.stderr())
        self.assertIn("127.0.0.1:%d,57600,E,8,1,-" % self.port, app.stderr())

        with open(self.pty.b, "r+b", buffering=0) as tty:
            self.assertIn(b"ready\xff\xff!", read_until(tty.fileno(), b"!", 20), app.stderr())
            os.set_blocking(tty.fileno(), True)
            payload = bytes(range(256)) * 4 + b"\xff" * 3000 + random.Random(2217).randbytes(1 << 20)
            view = memoryview(payload)
            while view:
                view = view[tty.write(view[:65536]):]
            # The log holds the local echo of what the script sent, then what the device sent.
            payload = b"ready\xff\xff!" + payload
            self.assertTrue(wait_for_size(self.log, len(payload), 120), app.stderr())
        with open(self.log, "rb") as f:
            logged = f.read()
        if logged != payload:
            first = next((i for i in range(min(len(logged), len(payload))) if logged[i] != payload[i]),
                         min(len(logged), len(payload)))
            self.fail("the log differs from what the device sent: %d of %d bytes, first difference "
                      "at %d: %r vs %r" % (len(logged), len(payload), first,
                                           logged[first:first + 16], payload[first:first + 16]))
        self.assertEqual(app.terminate(), 0, app.stderr())


if __name__ == "__main__":
    unittest.main()
