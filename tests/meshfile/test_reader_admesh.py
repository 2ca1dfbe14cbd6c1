"""admesh (Debian's admesh), which joins facets by the exact bits of their
corners as STL tools and slicers do, finds every STL that cone-mesh writes by
default a closed solid: one part, nothing to fix, no degenerate facet."""

import re
import shutil
import unittest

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


if __name__ == "__main__":
    unittest.main()
