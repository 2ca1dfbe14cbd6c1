"""admesh (Debian's admesh), which joins facets by the exact bits of their
corners as STL tools and slicers do, finds every STL that cone-mesh writes by
default a closed solid: one part, nothing to fix, no degenerate facet; and
so for every shape that keeps the parts that close it (frustums, wedges with
their cut faces, any origin and direction), while the shapes left open are
open to it too."""

import re
import shutil
import unittest

import meshtool
import readers

ADMESH = shutil.which("admesh")

# What admesh would have had to change or found wrong: all zero for a
# closed, consistently wound solid without degenerate facets.
REPAIRS = ("Degenerate facets", "Edges fixed", "Facets removed", "Facets added",
           "Facets reversed", "Backwards edges", "Normals fixed")


def statistic(report, name):
    found = re.search(r"^%s\s*:\s*(\d+)" % re.escape(name), report, re.M)
    return int(found.group(1)) if found else None


class AdmeshClosedSolid(readers.ReaderCase):
    def test_every_stl_is_one_part_with_nothing_to_repair(self):
        # Installed by scripts/test.sh: without it the test fails, never skips.
        self.assertIsNotNone(ADMESH, "admesh is not on PATH")
        for mesh in self.write_files(readers.kinds(".stl")):
            with self.subTest(file=str(mesh)):
                # Without options admesh checks and repairs in memory only.
                result = readers.run([ADMESH, mesh.path])
                report = result.stdout
                self.assertEqual(result.returncode, 0, report + result.stderr)
                self.assertEqual(statistic(report, "Number of parts"), 1, report)
                for name in REPAIRS:
                    self.assertEqual(statistic(report, name), 0, "%s\n%s" % (name, report))
                facets = re.search(r"^Number of facets\s*:\s*(\d+)\s+(\d+)", report, re.M)
                self.assertIsNotNone(facets, report)
                self.assertEqual((int(facets.group(1)), int(facets.group(2))),
                                 (mesh.triangles, mesh.triangles))
                self.assertEqual(statistic(report, "Total disconnected facets"), 0, report)


# (name, cone-mesh's options, closed): frustums, wedges and open shapes.
SHAPES = (
    ("frustum", ["--top-radius", "0.5"], True),
    ("flat frustum wider at the top", ["--flat", "--top-radius", "1.5"], True),
    ("wedge", ["--sweep", "90", "--start", "30"], True),
    ("flat frustum wedge", ["--flat", "--top-radius", "0.25", "--sweep", "300"], True),
    ("tilted wedge on its base", ["--sweep", "45", "--origin", "base", "--up", "-1,2,0.5"], True),
    ("frustum hanging from its top", ["--top-radius", "0.5", "--origin", "top", "--up", "0,-1,0"],
     True),
    ("flat cone without empty triangles", ["--flat", "--drop-zero-area"], True),
    ("frustum without its top", ["--top-radius", "0.5", "--caps", "base"], False),
    ("wedge without its cut faces", ["--sweep", "120", "--caps", "base"], False),
    ("cone without its base", ["--caps", "none"], False),
    # Hollow shells, each one part with its wall's ends and cut faces.
    ("cup", ["--top-radius", "1.3", "--wall", "0.1", "--caps", "base"], True),
    ("tube", ["--top-radius", "1", "--wall", "0.2", "--caps", "none"], True),
    ("hollow cone", ["--wall", "0.1", "--caps", "none"], True),
    ("flat sealed hollow frustum wedge",
     ["--flat", "--top-radius", "0.5", "--sweep", "270", "--wall", "0.1"], True),
    # (With a floor but no cut faces, the cavity's surface would be a part
    # of its own: the rings join the two.)
    ("hollow wedge without its cut faces", ["--sweep", "120", "--wall", "0.1", "--caps", "none"],
     False),
)


class AdmeshShapes(readers.ReaderCase):
    def test_closed_shapes_are_solids_and_open_ones_open(self):
        self.assertIsNotNone(ADMESH, "admesh is not on PATH")
        for name, args, closed in SHAPES:
            for size in (["--sectors", "5", "--stacks", "2"], []):
                with self.subTest(shape=name, size=size):
                    path = self.path("shape.stl")
                    result = meshtool.run(["-q", *size, *args, path])
                    self.assertEqual(result.returncode, 0, result.stderr)
                    result = readers.run([ADMESH, path])
                    report = result.stdout
                    self.assertEqual(result.returncode, 0, report + result.stderr)
                    self.assertEqual(statistic(report, "Number of parts"), 1, report)
                    self.assertEqual(statistic(report, "Degenerate facets"), 0, report)
                    self.assertEqual(statistic(report, "Backwards edges"), 0, report)
                    disconnected = statistic(report, "Total disconnected facets")
                    if closed:
                        for repair in REPAIRS:
                            self.assertEqual(statistic(report, repair), 0,
                                             "%s\n%s" % (repair, report))
                        self.assertEqual(disconnected, 0, report)
                    else:
                        self.assertGreater(disconnected, 0, report)


if __name__ == "__main__":
    unittest.main()
