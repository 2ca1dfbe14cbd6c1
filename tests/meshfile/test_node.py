"""cone-mesh.js, the browser build's exporter, under Node.js against the
Linux program: every format of the default cone, of a flat 7 x 4 cone and of
cones with awkward parameters (their floats need the float text that the
browser build writes with its own code, having no float std::to_chars) is
the same file byte for byte, textured glTF included, on standard output too,
with the same permissions (Emscripten's own umask is not the process's); so
is a usage error.

CONE_MESH_JS is the browser build's program, CONE_MESH the Linux one,
CONE_NODE the Node.js command that runs it."""

import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

import cone_mesh_cases
from cone_mesh_cases import GRID, file_cases, read, written_report

# Beside the shared cones, some whose floats need the float text that the
# browser build writes with its own code, having no float std::to_chars.
CONES = cone_mesh_cases.CONES + (
    ("awkward floats", ["--radius", "0.1", "--height", "1e-7", "--sectors", "13", "--stacks", "5"]),
    ("large, z up", ["--radius", "123456.79", "--height", "3.4e38", "--up", "z", "--sectors", "5"]),
    ("wide and flat", ["--radius", "15000000", "--height", "2.5e-5", "--sectors", "9", "--stacks", "3"]),
)


class NodeConeMesh(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.node = shlex.split(os.environ["CONE_NODE"]) + [os.environ["CONE_MESH_JS"]]
        cls.linux = [os.environ["CONE_MESH"]]

    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="cone-mesh-node-")
        self.addCleanup(folder.cleanup)
        self.dir = folder.name
        # Beside the outputs, so that both programs name it alike.
        shutil.copy(GRID, os.path.join(self.dir, "grid512.bmp"))

    def run_program(self, program, args):
        return subprocess.run(program + args, cwd=self.dir, capture_output=True, timeout=120)

    def run_both(self, args):
        return self.run_program(self.node, args), self.run_program(self.linux, args)

    def test_every_format_is_the_linux_programs_file(self):
        for cone, name, args in file_cases(CONES):
            with self.subTest(cone=cone, file=name):
                node = self.run_program(self.node, args + ["node-" + name])
                linux = self.run_program(self.linux, args + ["linux-" + name])
                self.assertEqual(0, linux.returncode, linux.stderr)
                self.assertEqual(0, node.returncode, node.stderr)
                # The cone's report, floats included.
                self.assertEqual(written_report(linux.stderr, "linux-" + name),
                                 written_report(node.stderr, "node-" + name))
                expected = read(os.path.join(self.dir, "linux-" + name))
                written = read(os.path.join(self.dir, "node-" + name))
                self.assertEqual(len(expected), len(written))
                self.assertTrue(expected == written, "the bytes differ")
                self.assertEqual(oct(os.stat(os.path.join(self.dir, "linux-" + name)).st_mode),
                                 oct(os.stat(os.path.join(self.dir, "node-" + name)).st_mode))

    def test_a_3mf_of_many_runs_is_the_linux_programs_file(self):
        # Deflated in runs of pieces, each from the text before it: pako's
        # dictionaries and flushes must make zlib's bytes too.
        for args in (["--sectors", "360", "--stacks", "180"],
                     ["--sectors", "300", "--stacks", "40", "--flat", "--wall", "0.05"]):
            with self.subTest(args=args):
                node, linux = self.run_both(args + ["-q", "--format", "3mf", "-"])
                self.assertEqual(0, node.returncode, node.stderr)
                self.assertEqual(0, linux.returncode, linux.stderr)
                self.assertGreater(len(linux.stdout), 100000)
                self.assertTrue(linux.stdout == node.stdout, "the bytes differ")

    def test_standard_output_carries_the_same_bytes(self):
        for cone, cone_args in CONES:
            for fmt in (["--format", "ply"], ["--format", "obj"], ["--format", "stl", "--ascii"]):
                with self.subTest(cone=cone, format=fmt):
                    node, linux = self.run_both(cone_args + fmt + ["-q", "-"])
                    self.assertEqual(0, node.returncode, node.stderr)
                    self.assertEqual(len(linux.stdout), len(node.stdout))
                    self.assertTrue(linux.stdout == node.stdout, "the bytes differ")

    def test_usage_errors_read_alike(self):
        for args in (["--height", "1e39", "c.ply"], ["--radius", "7e-46", "c.ply"],
                     ["--sectors", "2", "c.ply"], ["c.dat"], ["--top-radius", "-1e-45", "c.ply"],
                     ["--sweep", "360.00003", "c.ply"], ["--up", "1,2", "c.ply"],
                     ["--up", "0,1e39,0", "c.ply"], ["--tangents", "c.obj"]):
            with self.subTest(args=args):
                node, linux = self.run_both(args)
                self.assertEqual(2, node.returncode)
                self.assertEqual(linux.stderr, node.stderr)
        self.assertEqual(["grid512.bmp"], os.listdir(self.dir))


if __name__ == "__main__":
    unittest.main()
