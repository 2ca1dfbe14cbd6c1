"""make-grid512 run in an empty folder: --help and usage errors write no
file (a mistyped option once became the name of a new file), and what it
does write is the committed texture, byte for byte."""

import os
import subprocess
import tempfile
import unittest

PROGRAM = os.environ.get("CONE_MAKE_GRID", "")
DATA_DIR = os.environ.get("CONE_DATA_DIR", "")
USAGE_LINE = "Usage: make-grid512 [FILE]"

# (arguments, the one-line reason)
USAGE_ERRORS = (
    (["--bogus"], "unknown option '--bogus'"),
    (["-x", "grid.bmp"], "unknown option '-x'"),
    (["grid.bmp", "--output=x"], "unknown option '--output=x'"),
    (["-"], "unknown option '-'"),
    (["a.bmp", "b.bmp"], "more than one FILE: 'a.bmp' and 'b.bmp'"),
    (["--", "a.bmp", "-b.bmp"], "more than one FILE: 'a.bmp' and '-b.bmp'"),
)


class MakeGrid512(unittest.TestCase):
    def setUp(self):
        if not PROGRAM or not DATA_DIR:
            self.skipTest("CONE_MAKE_GRID and CONE_DATA_DIR are not set")
        self.folder = tempfile.TemporaryDirectory(prefix="make-grid512-")
        self.addCleanup(self.folder.cleanup)

    def run_in_folder(self, args):
        return subprocess.run([PROGRAM, *args], cwd=self.folder.name, capture_output=True,
                              text=True, timeout=60)

    def files(self):
        return sorted(os.listdir(self.folder.name))

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def test_help_goes_to_standard_output_and_writes_nothing(self):
        for args in (["--help"], ["-h"], ["grid.bmp", "--help"]):
            with self.subTest(args=args):
                result = self.run_in_folder(args)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertTrue(result.stdout.startswith(USAGE_LINE + "\n"), result.stdout)
                self.assertIn("--help", result.stdout)
                self.assertEqual(self.files(), [])

    def test_usage_errors_name_the_argument_and_write_nothing(self):
        for args, reason in USAGE_ERRORS:
            with self.subTest(args=args):
                result = self.run_in_folder(args)
                self.assertEqual((result.returncode, result.stdout), (2, ""))
                self.assertEqual(result.stderr.splitlines()[:2],
                                 ["make-grid512: " + reason, USAGE_LINE])
                self.assertEqual(self.files(), [])

    def test_writes_the_committed_texture_by_default_or_to_the_file_named(self):
        committed = self.read(os.path.join(DATA_DIR, "grid512.bmp"))
        for args, name in (([], "grid512.bmp"), (["grid.bmp"], "grid.bmp"),
                           (["--", "-grid.bmp"], "-grid.bmp")):
            with self.subTest(args=args):
                result = self.run_in_folder(args)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertEqual(result.stdout, "Wrote %s (512 x 512, 24 bits)\n" % name)
                self.assertEqual(self.files(), [name])
                self.assertEqual(self.read(os.path.join(self.folder.name, name)), committed)
                os.remove(os.path.join(self.folder.name, name))

    def test_a_file_that_cannot_be_written_is_said_on_standard_error(self):
        result = self.run_in_folder(["missing/grid.bmp"])
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertEqual(result.stderr,
                         "make-grid512: missing/grid.bmp: Failed to open an optput file.\n")
        self.assertEqual(self.files(), [])


if __name__ == "__main__":
    unittest.main()
