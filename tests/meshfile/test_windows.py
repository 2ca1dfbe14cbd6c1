"""cone-mesh.exe, the Windows build, under Wine against the Linux program:
every format of the default cone and of a flat 7 x 4 cone is the same file
byte for byte (no CRLF in the text formats, no locale in the numbers, the
same PNG bytes for a glTF texture from each build's own encoder), also
on standard output, and also under names with spaces and non-ASCII letters,
which Windows hands a program only through its wide-character calls.

CONE_MESH_EXE is the Windows program, CONE_MESH the Linux one, CONE_WINE the
Wine loader and WINEPREFIX the prefix to run it in."""

import os
import shutil
import subprocess
import tempfile
import unittest

from cone_mesh_cases import CONES, GRID, file_cases, read, written_report

# Wine turns the Unix arguments into the Windows command line, and Windows
# names into Unix ones, in the locale's character set.
UTF8_ENVIRONMENT = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "WINEDEBUG": "-all"}


class WindowsConeMesh(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.exe = os.environ["CONE_MESH_EXE"]
        cls.linux = os.environ["CONE_MESH"]
        cls.wine = os.environ["CONE_WINE"]
        cls.env = dict(os.environ, **UTF8_ENVIRONMENT)

    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="cone-mesh-windows-")
        self.addCleanup(folder.cleanup)
        self.dir = folder.name
        # Beside the outputs, so that both programs name it alike.
        shutil.copy(GRID, os.path.join(self.dir, "grid512.bmp"))

    def run_windows(self, args, cwd):
        # Into files, not pipes: a Wine server that the run starts keeps the
        # run's pipes open for seconds after it ends, and reading a pipe to
        # its end would wait for the server.
        with tempfile.TemporaryFile() as stdout, tempfile.TemporaryFile() as stderr:
            result = subprocess.run([self.wine, self.exe] + args, cwd=cwd, env=self.env,
                                    stdout=stdout, stderr=stderr, timeout=60)
            stdout.seek(0)
            stderr.seek(0)
            result.stdout = stdout.read()
            result.stderr = stderr.read()
        return result

    def run_linux(self, args, cwd):
        return subprocess.run([self.linux] + args, cwd=cwd, capture_output=True, timeout=60)

    def expect_same(self, args, windows_output, linux_output, windows_file=None):
        """Both programs write `args` to their output path, relative to the
        test's folder; the files and the report on standard error agree.
        `windows_file` is where a Windows path given as `windows_output` lies."""
        windows = self.run_windows(args + [windows_output], self.dir)
        linux = self.run_linux(args + [linux_output], self.dir)
        self.assertEqual(0, linux.returncode, linux.stderr)
        self.assertEqual(0, windows.returncode, windows.stderr)
        # Standard error is a console stream, in text mode on Windows.
        self.assertEqual(written_report(linux.stderr, linux_output),
                         written_report(windows.stderr.replace(b"\r\n", b"\n"), windows_output))
        expected = read(os.path.join(self.dir, linux_output))
        written = read(windows_file or os.path.join(self.dir, windows_output))
        self.assertEqual(len(expected), len(written))
        self.assertTrue(expected == written, "the bytes differ")

    def test_every_format_is_the_linux_programs_file(self):
        for cone, name, args in file_cases():
            with self.subTest(cone=cone, file=name):
                self.expect_same(args, "windows-" + name, "linux-" + name)

    def test_standard_output_carries_the_same_bytes(self):
        for cone, cone_args in CONES:
            for fmt in (["--format", "ply"], ["--format", "ply", "--ascii"],
                        ["--format", "obj"], ["--format", "stl", "--ascii"],
                        ["--format", "glb", "--texture", "grid512.bmp"]):
                with self.subTest(cone=cone, format=fmt):
                    args = cone_args + fmt + ["-q", "-"]
                    windows = self.run_windows(args, self.dir)
                    linux = self.run_linux(args, self.dir)
                    self.assertEqual(0, windows.returncode, windows.stderr)
                    self.assertEqual(len(linux.stdout), len(windows.stdout))
                    self.assertTrue(linux.stdout == windows.stdout, "the bytes differ")

    def test_names_with_spaces_and_non_ascii_letters(self):
        folder = "sous-dossier été"
        os.mkdir(os.path.join(self.dir, folder))
        name = "cône 7 × 4 конус 円.obj"
        # Wine's drive Z: is the Unix root.
        absolute = os.path.join(self.dir, folder, "abs " + name)
        for output, file in ((folder + "/" + name, None),
                             ("Z:" + absolute.replace("/", "\\"), absolute)):
            with self.subTest(output=output):
                self.expect_same(CONES[1][1], output, folder + "/linux.obj", file)
        self.assertEqual(sorted(["abs " + name, name, "linux.obj"]),
                         sorted(os.listdir(os.path.join(self.dir, folder))))

    def test_a_folder_named_like_a_format_gives_no_format(self):
        # A dot before the last backslash is in a folder's name, not the file's.
        result = self.run_windows(["cone.ply\\mesh"], self.dir)
        self.assertEqual(2, result.returncode)
        self.assertIn(b"cannot tell the format of 'cone.ply\\mesh'", result.stderr)
        self.assertEqual(["grid512.bmp"], os.listdir(self.dir))


if __name__ == "__main__":
    unittest.main()
