"""Runs the real cone-demo under the X server named by DISPLAY and drives it
the way a user does: xdotool for keys, mouse and window size, ImageMagick's
import for screenshots of the window as presented.

Only the standard library is used; run with Debian's /usr/bin/python3.
"""

import ctypes
import glob
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

PROGRAM = os.environ.get("CONE_DEMO", "")
DATA_DIR = os.environ.get("CONE_DATA_DIR", "")
# Another ImageMagick may come first on PATH.
IMPORT = "/usr/bin/import"
CONVERT = "/usr/bin/convert"
# Where a failed test's screenshots go: the build tree's Testing folder
# under CTest, a temporary folder when a suite is run by hand.
SCREENSHOT_DIR = os.environ.get("CONE_SCREENSHOT_DIR") or os.path.join(
    tempfile.gettempdir(), "cone-e2e-screenshots")

# The screenshots handed to the running test to judge, oldest first;
# ScreenshotResult empties it when a test starts.
_judged = []

WIDTH, HEIGHT = 1500, 500


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                            timeout=30)
    if check and result.returncode != 0:
        raise RuntimeError("xdotool %s failed: %s" % (" ".join(map(str, args)), result.stderr))
    return result.stdout.strip()


class Image:
    """An RGB screenshot; pixel (x, y) counts from the top-left corner."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, x0, y0, x1, y1):
        """Raw bytes of the rectangle [x0, x1) x [y0, y1)."""
        rows = []
        for y in range(y0, y1):
            start = (y * self.width + x0) * 3
            rows.append(self.data[start:start + (x1 - x0) * 3])
        return b"".join(rows)

    def count_lit(self, x0, y0, x1, y1, threshold=8):
        """Pixels in the rectangle brighter than the cleared background."""
        count = 0
        for y in range(y0, y1):
            row = self.data[(y * self.width + x0) * 3:(y * self.width + x1) * 3]
            for i in range(0, len(row), 3):
                if row[i] > threshold or row[i + 1] > threshold or row[i + 2] > threshold:
                    count += 1
        return count

    def scene(self):
        """The picture without the frame-rate text, which changes on its own."""
        return self.region(0, 20, self.width, self.height) + self.region(0, 0, self.width - 200, 20)


class Demo:
    """One run of the program. Use as a context manager; the program is
    stopped on exit if a test left it running."""

    def __init__(self, cwd=None, env=None, separate_stderr=False):
        """With `separate_stderr` standard error is kept apart (errors());
        otherwise it is merged into output() in order."""
        if not PROGRAM:
            raise unittest.SkipTest("CONE_DEMO is not set")
        self.cwd = cwd or DATA_DIR
        self.env = dict(os.environ if env is None else env)
        self.separate_stderr = separate_stderr
        # Sanitizer builds: the runtime and the dlclose stub are preloaded;
        # their reports reach the output and fail the exact-output checks.
        if os.environ.get("CONE_PRELOAD"):
            self.env["LD_PRELOAD"] = os.environ["CONE_PRELOAD"]
        self.lines = []
        self.error_lines = []
        self._lock = threading.Lock()
        self.process = None
        self.window = None

    def __enter__(self):
        stderr = subprocess.PIPE if self.separate_stderr else subprocess.STDOUT
        self.process = subprocess.Popen([PROGRAM], cwd=self.cwd, env=self.env,
                                        stdout=subprocess.PIPE, stderr=stderr,
                                        text=True, bufsize=1)
        self._readers = [threading.Thread(target=self._read, daemon=True,
                                          args=(self.process.stdout, self.lines))]
        if self.separate_stderr:
            self._readers.append(threading.Thread(target=self._read, daemon=True,
                                                  args=(self.process.stderr, self.error_lines)))
        for reader in self._readers:
            reader.start()
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._join_readers()
        self.process.stdout.close()
        if self.process.stderr:
            self.process.stderr.close()

    def _read(self, stream, lines):
        for line in stream:
            with self._lock:
                lines.append(line.rstrip("\n"))

    def _join_readers(self):
        for reader in self._readers:
            reader.join(timeout=5)

    def output(self):
        with self._lock:
            return list(self.lines)

    def errors(self):
        """Standard error's lines, for a run with `separate_stderr`."""
        with self._lock:
            return list(self.error_lines)

    def wait_for_line(self, predicate, timeout=10, start=0):
        """The first line from index `start` on that matches."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in self.output()[start:]:
                if predicate(line):
                    return line
            if self.process.poll() is not None:
                self._join_readers()
                break
            time.sleep(0.02)
        for line in self.output()[start:]:
            if predicate(line):
                return line
        raise AssertionError("no matching line in output:\n" + "\n".join(self.output()))

    def wait_for_window(self, timeout=20):
        """Waits until the window is mapped, has the focus and shows frames."""
        self.window = xdotool("search", "--sync", "--onlyvisible", "--pid",
                              self.process.pid).splitlines()[0]
        deadline = time.monotonic() + timeout
        while xdotool("getwindowfocus", check=False) != self.window:
            if time.monotonic() > deadline:
                raise AssertionError("the window never got the focus")
            time.sleep(0.02)
        self.wait_for_line(lambda line: line.startswith("GLSL Version: "))
        # A mapped window is black until the first frame is presented.
        while not self.grab().data.strip(b"\x00"):
            if time.monotonic() > deadline:
                raise AssertionError("the window never showed a frame")
            time.sleep(0.05)
        self.settle()
        return self.window

    @staticmethod
    def settle():
        # Frames are not throttled under Xvfb (hundreds per second), so a
        # short pause always covers several presented frames.
        time.sleep(0.25)

    def key(self, *names):
        for name in names:
            xdotool("key", name)
        self.settle()

    def drag(self, button, start, end, steps=10):
        """Presses `button` at `start`, moves to `end` in steps, releases."""
        xdotool("mousemove", "--window", self.window, *start)
        time.sleep(0.05)
        xdotool("mousedown", button)
        time.sleep(0.05)
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            xdotool("mousemove", "--window", self.window, x, y)
            time.sleep(0.02)
        xdotool("mouseup", button)
        self.settle()

    def screenshot(self, timeout=10):
        """The window once two grabs in a row show the same scene, so that
        the last event's effect is on screen even on a slow machine."""
        deadline = time.monotonic() + timeout
        previous = self.grab()
        while True:
            time.sleep(0.05)
            current = self.grab()
            if current.scene() == previous.scene() or time.monotonic() > deadline:
                _judged.append(current)
                return current
            previous = current

    def wait_for_scene(self, expected, timeout=60):
        """Grabs until the scene is `expected`: for pictures that take the
        program a while to reach (frames at a huge window size), where two
        equal grabs in a row may still show an old frame. Returns whether it
        came."""
        deadline = time.monotonic() + timeout
        while True:
            image = self.grab()
            if image.scene() == expected:
                return True
            if time.monotonic() > deadline:
                _judged.append(image)
                return False
            time.sleep(0.1)

    def grab(self):
        geometry = xdotool("getwindowgeometry", "--shell", self.window)
        size = dict(line.split("=") for line in geometry.splitlines())
        width, height = int(size["WIDTH"]), int(size["HEIGHT"])
        data = subprocess.run([IMPORT, "-window", self.window, "-depth", "8", "rgb:-"],
                              capture_output=True, check=True, timeout=30).stdout
        if len(data) != width * height * 3:
            raise AssertionError("screenshot of %d bytes for %dx%d" % (len(data), width, height))
        return Image(width, height, data)

    def save_png(self, path):
        subprocess.run([IMPORT, "-window", self.window, path], check=True, timeout=30)

    def wait_exit(self, timeout=20):
        status = self.process.wait(timeout=timeout)
        self._join_readers()
        return status


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def request_close(window):
    """Asks the window to close the way a window manager's close button does:
    a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW."""
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_XEvent)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = xlib.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display")
    try:
        event = _XEvent()
        message = event.xclient
        message.type = 33  # ClientMessage
        message.window = int(window)
        message.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", False)
        message.format = 32
        message.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", False)
        message.data[1] = 0  # CurrentTime
        if not xlib.XSendEvent(display, int(window), False, 0, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)


def temporary_directory(test):
    """A fresh folder removed after the test."""
    path = tempfile.mkdtemp(prefix="cone-e2e-")
    test.addCleanup(shutil.rmtree, path, True)
    return path


def _write_png(image, path):
    subprocess.run([CONVERT, "-size", "%dx%d" % (image.width, image.height), "-depth", "8",
                    "rgb:-", "png:" + path], input=image.data, check=True, timeout=30)


class ScreenshotResult(unittest.TextTestResult):
    """Saves the screenshots a failed test judged as PNG files under
    SCREENSHOT_DIR and names them in its failure message, so that a failure
    seen only in a log can still be looked at."""

    def startTest(self, test):
        del _judged[:]
        self._saved = []
        super().startTest(test)

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._name_screenshots(test, self.failures)

    def addError(self, test, err):
        super().addError(test, err)
        self._name_screenshots(test, self.errors)

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            failed = issubclass(err[0], test.failureException)
            self._name_screenshots(test, self.failures if failed else self.errors)

    def _name_screenshots(self, test, reports):
        try:
            paths = self._save(test)
        except (OSError, subprocess.SubprocessError) as error:
            paths = ["(not saved: %s)" % error]
        if paths:
            failed, text = reports[-1]
            reports[-1] = (failed, text + "\nScreenshots judged, oldest first:\n" +
                           "".join("  %s\n" % path for path in paths))

    def _save(self, test):
        """Saves what was judged since the last save; returns every path."""
        if not self._saved:
            os.makedirs(SCREENSHOT_DIR, exist_ok=True)
            # A test that fails again replaces its pictures from the last run.
            for old in glob.glob(os.path.join(SCREENSHOT_DIR, glob.escape(test.id()) + "-*.png")):
                os.remove(old)
        for image in _judged[len(self._saved):]:
            path = os.path.join(SCREENSHOT_DIR, "%s-%d.png" % (test.id(), len(self._saved) + 1))
            _write_png(image, path)
            self._saved.append(path)
        return list(self._saved)
