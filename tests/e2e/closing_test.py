"""Every way out ends the program: a signal while the TCP server waits for its peer, while a
script's Beep waits, and while a script's error report is open; the closing writes of the
settings file are done each time."""
import os
import pty
import signal
import socket
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from ombrel_e2e import Ombrel  # noqa: E402


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_in_use(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        try:
            s.bind(("127.0.0.1", port))
            return False
        except OSError:
            return True


def wait_until(condition, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


class ClosingTest(unittest.TestCase):
    def end_by_signal(self, app, sig=signal.SIGTERM):
        app.proc.send_signal(sig)
        code = app.proc.wait(timeout=30)
        self.assertEqual(code, 0, app.stderr())
        self.assertIn(b"UseKeyBar", app.read_ini(), "the closing writes were done")

    def test_signals_during_the_server_wait_end_the_program(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig):
                port = free_port()
                ini = "[Com]\r\nUseSerial=0\r\n[Net]\r\nIPAdr=\r\nPortNum=%d\r\nSocketType=1\r\n" % port
                app = Ombrel("-Automation", ini_text=ini)
                self.addCleanup(app.close)
                self.assertTrue(wait_until(lambda: port_in_use(port)), app.stderr())
                self.end_by_signal(app, sig)
                self.assertFalse(port_in_use(port), "nobody listens any more")

    def test_sigterm_while_a_peer_does_not_answer_ends_the_program_at_once(self):
        # A listener whose queue is full drops further connection requests (a connect that never
        # completes); one that accepts and says nothing keeps a negotiation waiting.
        full = socket.socket()
        full.bind(("127.0.0.1", 0))
        full.listen(0)
        self.addCleanup(full.close)
        for _ in range(3):
            filler = socket.socket()
            filler.setblocking(False)
            filler.connect_ex(full.getsockname())
            self.addCleanup(filler.close)
        silent = socket.socket()
        silent.bind(("127.0.0.1", 0))
        silent.listen(8)
        self.addCleanup(silent.close)
        cases = {
            "tcp client": "UseSerial=0\r\n[Net]\r\nIPAdr=127.0.0.1\r\nPortNum=%d\r\nSocketType=1\r\n"
                          % full.getsockname()[1],
            "remote serial": "UseSerial=0\r\nRemoteSerial=1\r\n[Net]\r\nIPAdr=127.0.0.1\r\n"
                             "PortNum=%d\r\nSocketType=1\r\n" % silent.getsockname()[1],
        }
        for name, ini in cases.items():
            with self.subTest(name):
                app = Ombrel("-Automation", ini_text="[Com]\r\n" + ini)
                self.addCleanup(app.close)
                time.sleep(1.5)  # the open is under way by now
                self.assertNotIn("terminal mode started", app.stderr())
                start = time.monotonic()
                self.end_by_signal(app)
                self.assertLess(time.monotonic() - start, 2.0, app.stderr())

    def run_script(self, code, language="VBScript", extra=""):
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        work = tempfile.TemporaryDirectory(prefix="ombrel_closing_")
        self.addCleanup(work.cleanup)
        with open(os.path.join(work.name, "Lab.ombs"), "w") as f:
            f.write(code)
        ini = ("[Com]\r\nUseSerial=1\r\nPortName=%s\r\nProtocol=0\r\nSets=Lab\r\n"
               "ScriptLanguage=%s\r\n%s" % (os.ttyname(slave), language, extra))
        app = Ombrel("-Automation", ini_text=ini, cwd=work.name)
        self.addCleanup(app.close)
        return app

    def test_sigterm_during_a_beep_ends_the_program(self):
        app = self.run_script('Sub OmbScript_OnStart()\r\n    DebugStr "beeping"\r\n'
                              '    Beep 440, 60000\r\nEnd Sub\r\n')
        self.assertTrue(app.wait_for("beeping"), app.stderr())
        self.end_by_signal(app)

    def test_sigterm_while_an_error_report_is_open_ends_the_program(self):
        app = self.run_script('Sub OmbScript_OnStart()\r\n    DebugStr "failing"\r\n'
                              '    x = 1 / 0\r\nEnd Sub\r\n')
        self.assertTrue(app.wait_for("failing"), app.stderr())
        time.sleep(0.5)  # the report's box is open by now; ending must not depend on it
        self.end_by_signal(app)

    def test_sigterm_while_a_handler_loops_without_end_ends_the_program(self):
        # The time limit is two minutes, so only the signal can end the loop within the wait.
        limit = "ScriptTimeLimit=120000\r\n"
        loops = {
            "VBScript": 'Sub OmbScript_OnStart()\r\n    DebugStr "looping"\r\n    Do\r\n    Loop\r\nEnd Sub\r\n',
            "JavaScript": 'function OmbScript::OnStart() { DebugStr("looping"); for (;;) {} }\n',
        }
        for language, code in loops.items():
            with self.subTest(language=language):
                app = self.run_script(code, language, limit)
                self.assertTrue(app.wait_for("looping"), app.stderr())
                self.end_by_signal(app)

    def test_sigterm_during_a_trickling_download_ends_the_program(self):
        # Headers, then one byte now and then: only the signal can end the download within the
        # script's two-minute limit.
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        server.bind(("127.0.0.1", 0))
        server.listen(1)
        self.addCleanup(server.close)
        stop = threading.Event()
        self.addCleanup(stop.set)

        def trickle():
            conn, _ = server.accept()
            with conn:
                conn.recv(4096)
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n")
                while not stop.is_set():
                    try:
                        conn.sendall(b"x")
                    except OSError:
                        return
                    time.sleep(0.5)

        threading.Thread(target=trickle, daemon=True).start()
        url = "http://127.0.0.1:%d/slow" % server.getsockname()[1]
        app = self.run_script('Sub OmbScript_OnStart()\r\n    DebugStr "loading"\r\n'
                              '    x = LoadWebfile("%s", 1000)\r\nEnd Sub\r\n' % url,
                              extra="ScriptTimeLimit=120000\r\n")
        self.assertTrue(app.wait_for("loading"), app.stderr())
        time.sleep(0.5)
        start = time.monotonic()
        app.proc.send_signal(signal.SIGTERM)
        code = app.proc.wait(timeout=30)
        self.assertEqual(code, 0, app.stderr())
        self.assertLess(time.monotonic() - start, 4.0, "the download ends at once")


if __name__ == "__main__":
    unittest.main()
