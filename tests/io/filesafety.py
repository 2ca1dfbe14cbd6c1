"""What the file-safety tests share: the programs under test (paths from
CONE_MESH and CONE_MAKE_GRID), the two ways a new file is made (unnamed,
O_TMPFILE; or named, as on a file system without unnamed files, which
CONE_NO_UNNAMED_FILES, a preload library, makes of any file system), and
a program stopped in the middle of writing a large file.

A test file that cannot run here exits with status 77 after saying why,
which CTest reports as skipped (scripts/test.sh counts that as a failure).
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

CONE_MESH = os.environ.get("CONE_MESH", "")
MAKE_GRID = os.environ.get("CONE_MAKE_GRID", "")
NO_UNNAMED_FILES = os.environ.get("CONE_NO_UNNAMED_FILES", "")
# The sanitizer runtime, which must come first in a sanitizer build.
PRELOAD = os.environ.get("CONE_PRELOAD", "")

SKIP_STATUS = 77

# The two kinds of new file, by the environment that gives each.
KINDS = ("unnamed", "named")

# A mesh that takes a while to write (about 460 MB as OBJ), so that it can
# be caught in the middle; it is stopped long before its end.
LARGE = ["-q", "--sectors", "2000", "--stacks", "1000"]


def skip_unless(condition, reason):
    """Exits with the skip status unless `condition` holds."""
    if not condition:
        print("skipped: " + reason)
        sys.exit(SKIP_STATUS)


def environment(kind, libraries=None, leak_check=True):
    """The environment for a run making a new file of `kind`. With
    `libraries`, a folder that other users may read, the preloaded
    libraries of the build tree are copied there and taken from there.
    Without `leak_check`, a sanitizer build leaves out LeakSanitizer, which
    cannot stop the world under strace or as PID 1 of a namespace."""
    env = dict(os.environ)
    if not leak_check and "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":detect_leaks=0"
    preload = [p for p in PRELOAD.split(":") if p]
    if kind == "named":
        preload.append(NO_UNNAMED_FILES)
    if libraries:
        copies = []
        for library in preload:
            if not library.startswith("/usr/"):
                copy = os.path.join(libraries, os.path.basename(library))
                if not os.path.exists(copy):
                    shutil.copy(library, copy)
                    os.chmod(copy, 0o755)
                library = copy
            copies.append(library)
        preload = copies
    if preload:
        env["LD_PRELOAD"] = ":".join(preload)
    else:
        env.pop("LD_PRELOAD", None)
    return env


def files(folder):
    return sorted(os.listdir(folder))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def written_descriptor(pid, folder):
    """The size of a file in `folder` that process `pid` has open for
    writing, or None: the new file, named or not."""
    fds = "/proc/%d/fd" % pid
    try:
        names = os.listdir(fds)
    except OSError:
        return None
    for name in names:
        try:
            target = os.readlink(os.path.join(fds, name))
            if not target.startswith(folder + "/"):
                continue
            return os.stat(os.path.join(fds, name)).st_size
        except OSError:
            continue
    return None


def stopped_while_writing(args, folder, **kwargs):
    """Starts `args` and stops it (SIGSTOP) once its new file in `folder`
    holds some bytes. Returns the stopped Popen; fails the calling test
    (AssertionError) if the program ends first."""
    process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kwargs)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        size = written_descriptor(process.pid, folder)
        if size:
            os.kill(process.pid, signal.SIGSTOP)
            return process
        if process.poll() is not None:
            break
        time.sleep(0.001)
    process.kill()
    process.wait()
    raise AssertionError("%s ended (status %s) before it was seen writing" %
                         (args[0], process.returncode))


class Folder(unittest.TestCase):
    """A test with its own empty folder, removed afterwards."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="cone-safety-")
        self.addCleanup(self.tmp.cleanup)
        self.folder = self.tmp.name

    def path(self, name):
        return os.path.join(self.folder, name)
