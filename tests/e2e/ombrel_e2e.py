"""Helpers for driving the real ombrel binary offscreen."""
import os
import signal
import subprocess
import tempfile
import time


def binary():
    return os.environ["OMBREL_BIN"]


class Ombrel:
    """One run of the program with its own settings file and working directory."""

    def __init__(self, *args, ini_text=None, env=None, cwd=None, settings_fifo=False):
        self.dir = tempfile.TemporaryDirectory(prefix="ombrel_e2e_")
        self.ini = os.path.join(self.dir.name, "Ombrel.INI")
        if settings_fifo:
            os.mkfifo(self.ini)
        elif ini_text is not None:
            with open(self.ini, "wb") as f:
                f.write(ini_text.encode("cp1252") if isinstance(ini_text, str) else ini_text)
        full_env = dict(os.environ, OMBREL_INI=self.ini, QT_QPA_PLATFORM="offscreen",
                        XDG_CONFIG_HOME=os.path.join(self.dir.name, "config"),
                        XDG_RUNTIME_DIR=self.dir.name,
                        # serial lock files stay in the run's folder, also when a run is killed
                        OMBREL_LOCK_DIR=self.dir.name)
        full_env.update(env or {})
        self.stderr_path = os.path.join(self.dir.name, "stderr.txt")
        self._stderr = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen([binary(), "--verbose", *args], cwd=cwd or self.dir.name,
                                     env=full_env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self._stderr)

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_for(self, text, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.stderr():
                return True
            if self.proc.poll() is not None:
                return text in self.stderr()
            time.sleep(0.05)
        return False

    def terminate(self, timeout=30):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(timeout=timeout)
        finally:
            self._stderr.close()

    def read_ini(self):
        with open(self.ini, "rb") as f:
            return f.read()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._stderr.close()
        self.dir.cleanup()
