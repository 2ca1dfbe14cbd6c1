"""PrusaSlicer (Debian's prusa-slicer, run headless with --info), the slicer
makers print from, reads the hollow shells cone-mesh writes as STL as they
are: manifold, one part, and the volume of the polygonal solid less its
cavity. A sealed cavity is a second, inner shell of the same solid, which
the slicer counts as a part of its own."""

import math
import re
import shutil
import unittest

import meshtool
import readers

PRUSA_SLICER = shutil.which("prusa-slicer")


def polygonal_volume(radius, top_radius, height, sectors, sweep):
    """A polygonal frustum of `sectors` sectors over `sweep` degrees."""
    angle = math.radians(sweep) / sectors
    a1 = sectors / 2 * radius * radius * math.sin(angle)
    a2 = sectors / 2 * top_radius * top_radius * math.sin(angle)
    return height / 3 * (a1 + a2 + math.sqrt(a1 * a2))


def shell_volume(radius, top_radius, height, sectors, sweep, wall, base, top):
    """The outer polygonal solid less its cavity: the inner surface `wall`
    inside the outer one perpendicular to the side, from the floor (with a
    base cap) to the lid (with a frustum's top cap) or its own apex."""
    offset = wall * math.sqrt(height ** 2 + (radius - top_radius) ** 2) / height
    low = wall if base else 0.0
    high = height - wall if top and top_radius > 0 else height

    def inner(z):
        return radius + (top_radius - radius) * z / height - offset

    if inner(high) <= 0:
        high = height * (radius - offset) / (radius - top_radius)
    cavity = polygonal_volume(inner(low), max(inner(high), 0.0), high - low, sectors, sweep)
    return polygonal_volume(radius, top_radius, height, sectors, sweep) - cavity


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


if __name__ == "__main__":
    unittest.main()
