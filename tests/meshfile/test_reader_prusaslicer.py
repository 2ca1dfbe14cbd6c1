"""PrusaSlicer (Debian's prusa-slicer, run headless), the slicer makers print
from, reads the hollow shells cone-mesh writes as STL as they are: manifold,
one part, and the volume of the polygonal solid less its cavity. A sealed
cavity is a second, inner shell of the same solid, which the slicer counts
as a part of its own. It reads the 3MF files of every printable shape the
same way, at the size their unit says, and slices them into G-code."""

import math
import re
import shutil
import unittest

import meshtool
import readers
from solids import shell_volume, SOLIDS

PRUSA_SLICER = shutil.which("prusa-slicer")


# (name, radius, top radius, height, sectors, stacks, sweep, wall, caps,
# parts): in millimetres, as a slicer takes an STL.
SHELLS = (
    ("cup", 30, 40, 60, 72, 4, 360, 2, "base", 1),
    ("tube", 20, 20, 50, 64, 2, 360, 3, "none", 1),
    ("hollow cone", 30, 0, 60, 64, 6, 360, 3, "none", 1),
    ("sealed hollow wedge", 30, 15, 40, 48, 5, 270, 3, "all", 1),
    ("flat funnel wedge", 10, 40, 50, 30, 3, 200, 1.5, "cuts", 1),
    ("sealed hollow cone", 30, 0, 60, 64, 6, 360, 3, "all", 2),
)


def info(report, name):
    found = re.search(r"^%s\s*=\s*(\S+)" % re.escape(name), report, re.M)
    return found.group(1) if found else None


class PrusaSlicerShells(readers.ReaderCase):
    def test_shells_are_manifold_with_their_volume(self):
        # Installed by scripts/test.sh: without it the test fails, never skips.
        self.assertIsNotNone(PRUSA_SLICER, "prusa-slicer is not on PATH")
        for name, r, top, h, n, m, sweep, wall, caps, parts in SHELLS:
            with self.subTest(shell=name):
                path = self.path("shell.stl")
                args = ["-q", "--radius", str(r), "--top-radius", str(top), "--height", str(h),
                        "--sectors", str(n), "--stacks", str(m), "--sweep", str(sweep),
                        "--wall", str(wall), "--caps", caps, "--up", "z"]
                if name.startswith("flat"):
                    args.append("--flat")
                result = meshtool.run([*args, path])
                self.assertEqual(result.returncode, 0, result.stderr)
                result = readers.run([PRUSA_SLICER, "--info", path])
                report = result.stdout
                self.assertEqual(result.returncode, 0, report + result.stderr)
                self.assertEqual(info(report, "manifold"), "yes", report)
                self.assertEqual(info(report, "number_of_parts"), str(parts), report)
                capped = caps.split(",") if caps != "all" else ["base", "top", "cuts"]
                expected = shell_volume(r, top, h, n, sweep, wall, "base" in capped,
                                        "top" in capped)
                self.assertAlmostEqual(float(info(report, "volume")) / expected, 1.0, delta=1e-4,
                                       msg=report)


class PrusaSlicer3mf(readers.ReaderCase):
    def setUp(self):
        super().setUp()
        self.assertIsNotNone(PRUSA_SLICER, "prusa-slicer is not on PATH")

    def write(self, solid, *extra):
        path = self.path("solid.3mf")
        result = meshtool.run(["-q", *solid.args, *extra, path])
        self.assertEqual(result.returncode, 0, result.stderr)
        return path

    def test_solids_are_manifold_with_their_volume(self):
        for solid in SOLIDS:
            with self.subTest(solid=solid.name):
                result = readers.run([PRUSA_SLICER, "--info", self.write(solid)])
                report = result.stdout
                self.assertEqual(result.returncode, 0, report + result.stderr)
                self.assertEqual(info(report, "manifold"), "yes", report)
                self.assertEqual(info(report, "number_of_parts"), str(solid.parts), report)
                self.assertAlmostEqual(float(info(report, "volume")) / solid.volume, 1.0,
                                       delta=1e-4, msg=report)

    def test_the_unit_scales_the_part(self):
        cup = next(solid for solid in SOLIDS if solid.name == "cup")
        for unit, millimetres in (("micron", 0.001), ("millimeter", 1), ("centimeter", 10),
                                  ("inch", 25.4)):
            with self.subTest(unit=unit):
                result = readers.run([PRUSA_SLICER, "--info", self.write(cup, "--unit", unit)])
                report = result.stdout
                self.assertEqual(result.returncode, 0, report + result.stderr)
                self.assertAlmostEqual(float(info(report, "size_z")) / (60 * millimetres), 1.0,
                                       delta=1e-5, msg=report)

    def test_solids_slice(self):
        for solid in SOLIDS:
            with self.subTest(solid=solid.name):
                gcode = self.path("solid.gcode")
                result = readers.run([PRUSA_SLICER, "--export-gcode", "-o", gcode,
                                      self.write(solid)])
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                with open(gcode, encoding="ascii", errors="replace") as f:
                    moves = sum(1 for line in f if line.startswith("G1 "))
                self.assertGreater(moves, 100, result.stdout)


if __name__ == "__main__":
    unittest.main()
