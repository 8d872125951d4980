"""The real program starts offscreen, shows its window and ends cleanly."""
import os
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from ombrel_e2e import Ombrel, binary  # noqa: E402


class SmokeTest(unittest.TestCase):
    def test_starts_shows_window_and_quits_cleanly(self):
        app = Ombrel(ini_text="[Display]\r\nUseKeyBar=0\r\nMinimizeInTray=1\r\n")
        try:
            self.assertTrue(app.wait_for("main window shown"), app.stderr())
            self.assertEqual(app.terminate(), 0, app.stderr())
            ini = app.read_ini()
            # The two values written when the window closes, in place.
            self.assertIn(b"UseKeyBar=0\r\n", ini)
            self.assertIn(b"MinimizeInTray=1\r\n", ini)
        finally:
            app.close()

    def test_garbage_settings_file_starts_with_defaults_and_keeps_its_bytes(self):
        import random
        rng = random.Random(99)
        garbage = bytes(rng.randrange(256) for _ in range(20000)).replace(b"[", b"(")
        garbage += b"x" * 100000  # one line of 100 000 characters, no line end
        app = Ombrel(ini_text=garbage)
        try:
            self.assertTrue(app.wait_for("main window shown"), app.stderr())
            self.assertEqual(app.terminate(), 0, app.stderr())
            ini = app.read_ini()
            # Only the two values written at the end of a run were added, in a section of their own.
            self.assertTrue(ini.startswith(garbage), "the unreadable bytes are kept as they were")
            self.assertEqual(ini[len(garbage):].count(b"UseKeyBar=1"), 1)
            self.assertIn(b"[Display]", ini[len(garbage):])
        finally:
            app.close()

    def test_fifo_as_settings_file_is_refused_without_blocking(self):
        app = Ombrel(settings_fifo=True)
        try:
            self.assertTrue(app.wait_for("main window shown", timeout=20), app.stderr())
            self.assertIn("settings file %s is not a regular file" % app.ini, app.stderr())
            self.assertEqual(app.terminate(), 0, app.stderr())
            self.assertTrue(stat.S_ISFIFO(os.stat(app.ini).st_mode), "the FIFO is left alone")
        finally:
            app.close()

    def test_start_removes_temporary_files_of_a_killed_write(self):
        dead = subprocess.Popen(["true"])
        dead.wait()  # its pid is free now
        app = Ombrel(ini_text="[Display]\r\nUseKeyBar=1\r\n")
        try:
            self.assertTrue(app.wait_for("main window shown"), app.stderr())
            self.assertEqual(app.terminate(), 0, app.stderr())
        finally:
            app._stderr.close()
        stale = "%s.~%d-0.tmp" % (app.ini, dead.pid)
        with open(stale, "wb") as f:
            f.write(b"[Display]\r\nUseKe")
        again = Ombrel(env={"OMBREL_INI": app.ini})
        try:
            self.assertTrue(again.wait_for("main window shown"), again.stderr())
            self.assertFalse(os.path.exists(stale), "the half-written file is gone")
            self.assertEqual(again.terminate(), 0, again.stderr())
            self.assertIn(b"UseKeyBar=1\r\n", app.read_ini())
        finally:
            again.close()
            app.dir.cleanup()

    def test_unreadable_document_ends_without_window(self):
        app = Ombrel("/nonexistent/dir/capture.omb")
        try:
            code = app.proc.wait(timeout=30)
            self.assertNotEqual(code, 0)
            err = app.stderr()
            self.assertIn("/nonexistent/dir/capture.omb", err)
            self.assertNotIn("main window shown", err)
        finally:
            app.close()

    def test_document_on_command_line_opens(self):
        app = None
        try:
            import tempfile
            with tempfile.NamedTemporaryFile("wb", suffix=".omb", delete=False) as f:
                f.write(b"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1 hello\\par}")
                path = f.name
            app = Ombrel(path)
            self.assertTrue(app.wait_for("main window shown"), app.stderr())
            self.assertEqual(app.terminate(), 0)
        finally:
            if app:
                app.close()
            os.unlink(path)

    def test_language_switch_selects_german(self):
        import tempfile
        with tempfile.TemporaryDirectory() as xdg:
            os.makedirs(os.path.join(xdg, "Corvane"))
            with open(os.path.join(xdg, "Corvane", "CorLanguageSwitch.ini"), "w") as f:
                f.write("[CorLanguageSwitch]\r\nLanguage=7\r\nSubLanguage=1\r\n")
            app = Ombrel(env={"XDG_CONFIG_DIRS": xdg, "LANG": "C", "LC_ALL": "", "LC_MESSAGES": ""})
            try:
                self.assertTrue(app.wait_for("main window shown"), app.stderr())
                self.assertRegex(app.stderr(), r"user interface German \([1-9][0-9]* translation files\)")
                self.assertEqual(app.terminate(), 0)
            finally:
                app.close()
        # Without a switch the locale decides.
        app = Ombrel(env={"XDG_CONFIG_DIRS": "/nonexistent", "LC_ALL": "", "LC_MESSAGES": "",
                          "LANG": "en_US.UTF-8"})
        try:
            self.assertTrue(app.wait_for("main window shown"), app.stderr())
            self.assertIn("user interface English", app.stderr())
            app.terminate()
        finally:
            app.close()

    def test_answers_without_a_display(self):
        # No display and no platform chosen, as over ssh, in a chroot or in CI: these options
        # are answered before any window object exists.
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        cases = [
            (["--help"], 0, r"-Automation(.|\n)*--version(.|\n)*Settings file: /"),
            (["--version"], 0, r"^ombrel [0-9]+\.[0-9]+\.[0-9]+\n$"),
            (["--list-ports"], 0, r"^(/dev/[^\n]*\n)*$"),
            (["--no-such-option"], 1, r"^$"),
        ]
        for args, status, stdout in cases:
            with self.subTest(args=args):
                out = subprocess.run([binary()] + args, capture_output=True, text=True,
                                     timeout=30, env=env)
                self.assertEqual(out.returncode, status, out.stderr)
                self.assertRegex(out.stdout, stdout)
                self.assertNotIn("display", out.stderr)
        out = subprocess.run([binary(), "--no-such-option"], capture_output=True, text=True,
                             timeout=30, env=env)
        self.assertIn("unknown option --no-such-option", out.stderr)
        for line in subprocess.run([binary(), "--list-ports"], capture_output=True, text=True,
                                   timeout=30, env=env).stdout.splitlines():
            self.assertLessEqual(len(line.split("\t")), 3, line)


if __name__ == "__main__":
    unittest.main()
