"""Runs the built cone-mesh and cone_dump (paths from CONE_MESH and
CONE_DUMP) and reads cone_dump's reference arrays.

Run with Debian's /usr/bin/python3, which has numpy and Open3D.
"""

import os
import subprocess
import tempfile
import unittest

PROGRAM = os.environ.get("CONE_MESH", "")
DUMP = os.environ.get("CONE_DUMP", "")

AXES = ("x", "y", "z")
# cone::conePartName's names, in cone::ConePart's order.
PART_NAMES = ("side", "base", "top", "cuts", "inner")
SIZES = ((3, 1), (7, 4), (360, 180))


def require_programs():
    if not PROGRAM or not DUMP:
        raise unittest.SkipTest("CONE_MESH and CONE_DUMP are not set")


def run(args, **kwargs):
    """cone-mesh with args; returns the CompletedProcess with bytes output."""
    return subprocess.run([PROGRAM, *map(str, args)], capture_output=True, timeout=120, **kwargs)


def export(path, smooth, axis, sectors, stacks, *extra):
    result = run(["-q", "--smooth" if smooth else "--flat", "--up", axis, "--sectors", sectors,
                  "--stacks", stacks, *extra, path])
    if result.returncode != 0:
        raise AssertionError("cone-mesh failed: %s" % result.stderr.decode())
    return path


class ConeMeshCase(unittest.TestCase):
    """A test with its own empty folder, removed afterwards."""

    def setUp(self):
        require_programs()
        self.folder = tempfile.TemporaryDirectory(prefix="cone-mesh-")
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def run_in_folder(self, args):
        return run(args, cwd=self.folder.name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def files(self):
        return sorted(os.listdir(self.folder.name))


class Reference:
    """A cone's arrays as Cone holds them and the exact files carry them:
    pos, nrm (V x 3), tex (V x 2), tri (T x 3), lines (S x 2), and tan
    (V x 4) for a shape with tangents, else None; parts, the name and
    triangles (first, count) of each part the cone has, in the list's
    order. `shape`: cone_dump's words for the shape ("top-radius=0.5",
    "tangents"), and for a mesh file of it written through the library
    ("export=PATH", "groups")."""

    def __init__(self, folder, smooth, axis, sectors, stacks, shape=()):
        import numpy as np
        path = os.path.join(folder, "reference.bin")
        subprocess.run([DUMP, "1", "2", str(sectors), str(stacks),
                        "smooth" if smooth else "flat", axis, path, *shape], check=True,
                       timeout=60)
        with open(path, "rb") as f:
            data = f.read()
        os.remove(path)
        vertices, indices, line_indices, tangents = np.frombuffer(data, "<u4", 4)
        offset = 20

        def take(kind, count, columns):
            nonlocal offset
            array = np.frombuffer(data, kind, int(count), offset)
            offset += array.nbytes
            return array.reshape(-1, columns)

        # Every file writes negative zero as zero; adding zero turns -0 into
        # 0 and leaves every other float as it is.
        self.pos = take("<f4", 3 * vertices, 3) + np.float32(0)
        self.nrm = take("<f4", 3 * vertices, 3) + np.float32(0)
        self.tex = take("<f4", 2 * vertices, 2) + np.float32(0)
        self.tri = take("<u4", indices, 3)
        self.lines = take("<u4", line_indices, 2)
        self.tan = take("<f4", tangents, 4) + np.float32(0) if tangents else None
        ranges = take("<u4", 2 * len(PART_NAMES), 2) // 3
        self.parts = [(name, int(first), int(count))
                      for name, (first, count) in zip(PART_NAMES, ranges) if count > 0]
        assert offset == len(data)

    def with_area(self):
        """Which triangles have area by their corners' positions: those the
        welded files keep, on shapes whose only triangles without area are
        at an apex."""
        import numpy as np
        corners = self.pos[self.tri].astype(np.float64)
        cross = np.cross(corners[:, 1] - corners[:, 0], corners[:, 2] - corners[:, 0])
        return np.any(cross != 0, axis=1)

    def part_triangles(self, welded):
        """The triangles of each part the cone has, as (name, count), all of
        them or (welded) those with area."""
        import numpy as np
        area = self.with_area()
        return [(name, int(np.count_nonzero(area[first:first + count])) if welded else count)
                for name, first, count in self.parts]


def cases():
    """Both shadings, the three axes, the odd sizes."""
    for smooth in (True, False):
        for axis in AXES:
            for sectors, stacks in SIZES:
                yield smooth, axis, sectors, stacks


def case_name(smooth, axis, sectors, stacks):
    return "%s up %s %dx%d" % ("smooth" if smooth else "flat", axis, sectors, stacks)
