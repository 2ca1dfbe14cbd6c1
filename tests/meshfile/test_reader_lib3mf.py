"""lib3mf, the 3MF Consortium's own library (Debian's lib3mf, through
read_3mf), reads every 3MF file cone-mesh writes in its strict mode without
a warning: one mesh object, manifold and oriented by lib3mf's own check, of
the polygonal solid's volume, one build item, the unit asked for and the
metadata naming cone-mesh and the shape. The package itself is checked with
Python's zipfile: the three parts of a 3MF core package, deflated, with
fixed times and no data descriptors, the same bytes on every run and to
standard output."""

import json
import os
import re
import subprocess
import unittest
import zipfile

import meshtool
import readers
from solids import SOLIDS

READ_3MF = os.environ.get("CONE_READ_3MF", "")
# lib3mf's numbers for the units (eModelUnit).
UNITS = ("micron", "millimeter", "centimeter", "inch", "foot", "meter")


def report_value(report, label):
    found = re.search(r"^\s*%s: (.*)$" % re.escape(label), report, re.M)
    return found.group(1) if found else None


class Lib3mfReads(readers.ReaderCase):
    def setUp(self):
        super().setUp()
        self.assertTrue(READ_3MF, "read_3mf was not built: install lib3mf-dev and configure again")

    def write(self, name, *args):
        path = self.path(name)
        result = meshtool.run([*args, path])
        self.assertEqual(result.returncode, 0, result.stderr)
        return path, result.stderr.decode()

    def read(self, path):
        result = readers.run([READ_3MF, path])
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def test_solids(self):
        for solid in SOLIDS:
            with self.subTest(solid=solid.name):
                path, report = self.write("solid.3mf", *solid.args)
                model = self.read(path)
                self.assertEqual(model["warnings"], [])
                self.assertEqual(model["unit"], UNITS.index("millimeter"))
                self.assertEqual(model["build_items"], 1)
                self.assertEqual(len(model["meshes"]), 1)
                mesh = model["meshes"][0]
                self.assertTrue(mesh["manifold_and_oriented"], mesh)
                self.assertEqual(mesh["name"], "cone")
                left_out = int((report_value(report, "Left Out") or "0").split()[0])
                self.assertEqual(mesh["triangles"],
                                 int(report_value(report, "Triangle Count")) - left_out)
                self.assertAlmostEqual(mesh["volume"] / solid.volume, 1.0, delta=1e-5)
                # What cone-mesh says it made is what lib3mf finds.
                said = float(report_value(report, "Volume").split()[0])
                self.assertAlmostEqual(said / mesh["volume"], 1.0, delta=1e-5)
                self.assertEqual(model["metadata"]["Application"].split()[0], "cone-mesh")
                self.assertTrue(model["metadata"]["Title"].startswith("cone radius "),
                                model["metadata"])

    def test_units(self):
        for unit in UNITS:
            with self.subTest(unit=unit):
                path, report = self.write("unit.3mf", "--unit", unit)
                self.assertEqual(self.read(path)["unit"], UNITS.index(unit))
                self.assertIn("(cubic %s)" % unit, report_value(report, "Volume"))

    def test_package(self):
        path, _ = self.write("cone.3mf", "-q", "--sectors", 360, "--stacks", 180)
        with zipfile.ZipFile(path) as package:
            self.assertIsNone(package.testzip())
            entries = package.infolist()
            self.assertEqual([entry.filename for entry in entries],
                             ["[Content_Types].xml", "_rels/.rels", "3D/3dmodel.model"])
            for entry in entries:
                self.assertEqual(entry.compress_type, zipfile.ZIP_DEFLATED)
                self.assertEqual(entry.date_time, (1980, 1, 1, 0, 0, 0))
                self.assertEqual(entry.flag_bits & 0x8, 0, "no data descriptor")
            model = package.read("3D/3dmodel.model").decode("utf-8")
        self.assertIn('<model unit="millimeter"', model)
        self.assertEqual(model.count("<object "), 1)
        self.assertEqual(model.count("<item "), 1)
        with open(path, "rb") as f:
            first = f.read()
        again, _ = self.write("again.3mf", "-q", "--sectors", 360, "--stacks", 180)
        with open(again, "rb") as f:
            self.assertEqual(f.read(), first, "the same cone makes the same bytes")
        piped = meshtool.run(["-q", "--sectors", 360, "--stacks", 180, "--format", "3mf", "-"])
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertEqual(piped.stdout, first)

    def test_refusals(self):
        # (options, the export rules' words): nothing is written.
        cases = (
            (["--caps", "none"], "3MF holds closed solids"),
            (["--top-radius", 0.5, "--caps", "base"], "3MF holds closed solids"),
            (["--sweep", 90, "--caps", "base,top"], "3MF holds closed solids"),
            (["--lines"], "lines need OBJ, PLY or glTF"),
            (["--ascii"], "ASCII with 3mf"),
            (["--exact"], "exact with 3mf"),
            (["--groups"], "groups need OBJ or glTF"),
            (["--tangents"], "tangents need PLY or glTF"),
        )
        for options, words in cases:
            with self.subTest(options=options):
                result = meshtool.run([*options, self.path("refused.3mf")])
                self.assertEqual(result.returncode, 2)
                self.assertIn(words, result.stderr.decode())
                self.assertEqual(self.files(), [])
        for extension in (".stl", ".obj", ".ply", ".glb", ".gltf"):
            with self.subTest(unit_with=extension):
                result = meshtool.run(["--unit", "inch", self.path("refused" + extension)])
                self.assertEqual(result.returncode, 2)
                self.assertIn("a unit needs 3MF", result.stderr.decode())


if __name__ == "__main__":
    unittest.main()
