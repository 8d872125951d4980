"""Serial terminal end to end: a socat pty pair stands for the device."""
import os
import random
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from ombrel_e2e import Ombrel  # noqa: E402


class PtyPair:
    def __init__(self, directory):
        self.a = os.path.join(directory, "ttyA")
        self.b = os.path.join(directory, "ttyB")
        self.proc = subprocess.Popen(
            ["socat", f"pty,raw,echo=0,link={self.a}", f"pty,raw,echo=0,link={self.b}"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not (os.path.exists(self.a) and os.path.exists(self.b)):
            if time.monotonic() > deadline:
                raise RuntimeError("socat did not create the pty pair")
            time.sleep(0.02)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def wait_for_size(path, size, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path) and os.path.getsize(path) >= size:
            return True
        time.sleep(0.05)
    return False


def wait_for_true(check, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if check():
            return True
        time.sleep(0.05)
    return False


class SerialTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ombrel_serial_")
        self.pty = PtyPair(self.tmp.name)
        self.log = os.path.join(self.tmp.name, "display.log")

    def tearDown(self):
        self.pty.close()
        self.tmp.cleanup()

    def start(self):
        ini = ("[Com]\r\nUseSerial=1\r\nPortName=%s\r\nBaud=115200\r\nProtocol=2\r\n"
               "[Display]\r\nUseLogging=1\r\nLogfile=%s\r\n" % (self.pty.a, self.log))
        app = Ombrel("-Automation", ini_text=ini)
        self.addCleanup(app.close)
        self.assertTrue(app.wait_for("terminal mode started"), app.stderr())
        self.assertIn("ttyA,115200,N,8,1,H", app.stderr())
        return app

    def test_flood_of_every_byte_value_reaches_the_log_unchanged(self):
        app = self.start()
        rng = random.Random(1234)
        chunks = [bytes(range(256)) * 4, b"\0" * 5000, b"\r", b"\n\r", b"\xff" * 3000]
        payload = bytearray()
        for part in chunks:
            payload += part
        payload += rng.randbytes(20 * 1024 * 1024)
        payload += b"end\r"
        with open(self.pty.b, "wb", buffering=0) as tty:
            view = memoryview(payload)
            while view:
                n = tty.write(view[:65536])
                view = view[n:]
        self.assertTrue(wait_for_size(self.log, len(payload), 300), app.stderr())
        with open(self.log, "rb") as f:
            logged = f.read()
        self.assertEqual(len(logged), len(payload))
        self.assertTrue(logged == bytes(payload), "log differs from what the peer sent")
        self.assertEqual(app.terminate(), 0, app.stderr())
        self.assertIn("terminal mode stopped", app.stderr())

    def test_peer_disappears_while_open(self):
        app = self.start()
        with open(self.pty.b, "wb", buffering=0) as tty:
            tty.write(b"before\r\n")
        self.assertTrue(wait_for_size(self.log, 8, 30))
        self.pty.close()
        # The program notices, stays responsive and stops cleanly without the device.
        self.assertTrue(app.wait_for("ERROR: ReadFile"), app.stderr())
        self.assertIsNone(app.proc.poll())
        cpu_before = self._cpu_seconds(app.proc.pid)
        time.sleep(2.0)
        cpu_used = self._cpu_seconds(app.proc.pid) - cpu_before
        self.assertLess(cpu_used, 1.0, "reader must not spin on a vanished device")
        self.assertEqual(app.terminate(), 0, app.stderr())

    def test_vanished_device_comes_back_under_its_name_and_its_lock(self):
        locks = os.path.join(self.tmp.name, "locks")
        os.mkdir(locks)
        ini = ("[Com]\r\nUseSerial=1\r\nPortName=%s\r\nProtocol=0\r\nReconnect=1\r\n"
               "[Display]\r\nUseLogging=1\r\nLogfile=%s\r\n" % (self.pty.a, self.log))
        app = Ombrel("-Automation", ini_text=ini, env={"OMBREL_LOCK_DIR": locks})
        self.addCleanup(app.close)
        self.assertTrue(app.wait_for("terminal mode started"), app.stderr())
        # Locked under the link's name and the pty's, holding our PID.
        link_lock = os.path.join(locks, "LCK.." + self.pty.a.lstrip("/").replace("/", "_"))
        with open(link_lock) as f:
            self.assertEqual(f.read(), "%10d\n" % app.proc.pid)
        self.assertEqual(len(os.listdir(locks)), 2, os.listdir(locks))

        self.pty.close()
        self.assertTrue(app.wait_for(self.pty.a + " disappeared"), app.stderr())
        self.assertTrue(wait_for_true(lambda: not os.listdir(locks), 10), os.listdir(locks))
        self.pty = PtyPair(self.tmp.name)  # the same names again
        self.assertTrue(wait_for_true(lambda: app.stderr().count("terminal mode started") == 2, 30),
                        app.stderr())
        with open(self.pty.b, "wb", buffering=0) as tty:
            tty.write(b"back\r\n")
        self.assertTrue(wait_for_size(self.log, 6, 30), app.stderr())
        with open(self.log, "rb") as f:
            self.assertEqual(f.read(), b"back\r\n", "the note is not logged")
        self.assertEqual(app.terminate(), 0, app.stderr())
        self.assertEqual(os.listdir(locks), [], "locks go with the port")

    @staticmethod
    def _cpu_seconds(pid):
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])
        return ticks / os.sysconf("SC_CLK_TCK")


if __name__ == "__main__":
    unittest.main()
