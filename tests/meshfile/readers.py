"""The files that the reader tests (test_reader_*.py) load into the programs
users load them into: every cone of the table (both shadings, the three
axes, 3 x 1, 7 x 5 and 360 x 180) in each form a user can write, with what a
reader should find in it.

Exact forms carry the cone's own vertices and triangles; welded ones (STL by
default, OBJ with --weld) each point of the surface once and no triangle
without area, so that they are closed solids.
"""

import collections
import os
import subprocess
import tempfile

import meshtool

SIZES = ((3, 1), (7, 5), (360, 180))

Kind = collections.namedtuple("Kind", "name extension args welded lines")

KINDS = (
    Kind("stl", ".stl", [], True, False),
    Kind("stl-ascii", ".stl", ["--ascii"], True, False),
    Kind("obj", ".obj", [], False, False),
    Kind("obj-lines", ".obj", ["--lines"], False, True),
    Kind("obj-weld", ".obj", ["--weld"], True, False),
    Kind("obj-weld-lines", ".obj", ["--weld", "--lines"], True, True),
    Kind("ply", ".ply", [], False, False),
    Kind("ply-ascii", ".ply", ["--ascii"], False, False),
    Kind("ply-lines", ".ply", ["--lines"], False, True),
    Kind("ply-ascii-lines", ".ply", ["--ascii", "--lines"], False, True),
)


class MeshFile:
    """One written file and what the cone puts in it."""

    def __init__(self, path, kind, smooth, axis, sectors, stacks):
        self.path = path
        self.kind = kind
        self.smooth, self.axis, self.sectors, self.stacks = smooth, axis, sectors, stacks
        n, m = sectors, stacks
        # The cone's own counts (Cone.h), and those of its closed surface:
        # each ring's points, the apex and the base centre; no apex triangle
        # or apex segment, which have no area or length there.
        self.cone_vertices = (m + 1) * (n + 1) + n + 1 if smooth else 4 * n * m + n + 1
        self.points = n * m + 2
        self.triangles = 2 * n * m + (0 if kind.welded else n)
        self.segments = (2 * n * m + (0 if kind.welded else n)) if kind.lines else 0
        # What an exact file has as vertices; a welded one, as points.
        self.vertices = self.points if kind.welded else self.cone_vertices

    def __str__(self):
        return "%s %s" % (meshtool.case_name(self.smooth, self.axis, self.sectors, self.stacks),
                          self.kind.name)


def cones():
    for smooth in (True, False):
        for axis in meshtool.AXES:
            for sectors, stacks in SIZES:
                yield smooth, axis, sectors, stacks


class ReaderCase(meshtool.ConeMeshCase):
    """A test whose files are written once for the whole class, in a folder
    removed afterwards."""

    @classmethod
    def setUpClass(cls):
        meshtool.require_programs()
        cls.files_folder = tempfile.TemporaryDirectory(prefix="cone-mesh-readers-")

    @classmethod
    def tearDownClass(cls):
        cls.files_folder.cleanup()

    @classmethod
    def write_files(cls, kinds):
        """Writes every cone of the table in each of `kinds`; returns the
        MeshFiles in table order."""
        files = []
        for smooth, axis, sectors, stacks in cones():
            for kind in kinds:
                name = "%s-%s-%dx%d-%s%s" % ("smooth" if smooth else "flat", axis, sectors,
                                             stacks, kind.name, kind.extension)
                path = os.path.join(cls.files_folder.name, name)
                meshtool.export(path, smooth, axis, sectors, stacks, *kind.args)
                files.append(MeshFile(path, kind, smooth, axis, sectors, stacks))
        return files


def kinds(extension=None, welded=None):
    return [kind for kind in KINDS if (extension is None or kind.extension == extension)
            and (welded is None or kind.welded == welded)]


def run(args, timeout=600, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)
