"""cone-mesh as a user runs it: options and their forms, the report on
standard error, usage errors (status 2, nothing written) and I/O errors
(status 1, an existing target untouched, no temporary file left)."""

import os
import re
import subprocess
import unittest

import meshtool
from solids import shell_volume

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GRID = os.path.join(SOURCE_DIR, "data", "grid512.bmp")
BMPSUITE = os.path.join(SOURCE_DIR, "tests", "data", "bmpsuite", "g")

# Cone's bounds: at most 2^24 vertices in either shading.
MAX_VERTEX_COUNT = 1 << 24
MAX_SECTORS = (MAX_VERTEX_COUNT - 1) // 5


def max_stacks(sectors):
    return (MAX_VERTEX_COUNT - 1 - sectors) // (4 * sectors)


DEFAULT_REPORT = (
    "===== Cone =====\n"
    "   Base Radius: 1\n"
    "        Height: 2\n"
    "  Sector Count: 36\n"
    "   Stack Count: 18\n"
    "Smooth Shading: true\n"
    "       Up Axis: Y\n"
    "Triangle Count: 1332\n"
    "   Index Count: 3996\n"
    "  Vertex Count: 740\n"
    "  Normal Count: 740\n"
    "TexCoord Count: 740\n")

# A welded file says what it left out of the cone's triangles.
LEFT_OUT_36 = "      Left Out: 36 triangles without area\n"


def made(written, form, welded, unit="units"):
    """What cone-mesh says it made of the default cone, after the report:
    the mesh's bounds, area and volume (a polygon of 36 sectors: 18 sin 10
    degrees times 2 over 3) in the file's unit, and what it wrote."""
    return ("        Bounds: -1 -1 -1 to 1 1 1 (%s)\n"
            "  Surface Area: 10.1362 (square %s)\n"
            "        Volume: 2.08378 (cubic %s)\n"
            "       Written: %s, %s, %s\n" % (unit, unit, unit, written, form,
                                             "welded" if welded else "exact"))


# (arguments, a piece of the one-line reason)
USAGE_ERRORS = (
    (["--bogus", "c.ply"], "unknown option '--bogus'"),
    (["-x", "c.ply"], "unknown option '-x'"),
    (["--radius"], "'--radius' needs a value"),
    ([], "missing OUTPUT"),
    (["--flat"], "missing OUTPUT"),
    (["c.ply", "d.ply"], "more than one OUTPUT"),
    (["--radius", "abc", "c.ply"], "radius 'abc' is not a finite number"),
    (["--radius=", "c.ply"], "radius '' is not a finite number"),
    (["--radius", "1,5", "c.ply"], "radius '1,5' is not a finite number"),
    (["--radius=nan", "c.ply"], "radius 'nan' is not a finite number"),
    (["--height", "inf", "c.ply"], "height 'inf' is not a finite number"),
    (["--height", "1e39", "c.ply"], "height '1e39'"),
    (["--radius", "0", "c.ply"], "radius '0' is not above 0"),
    (["--radius", "-1", "c.ply"], "radius '-1' is not above 0"),
    (["--height=-0", "c.ply"], "height '-0' is not above 0"),
    (["--sectors", "2", "c.ply"], "sector count '2' is below the minimum, 3"),
    (["--sectors", "3.5", "c.ply"], "sector count '3.5' is not a whole number"),
    (["--sectors", "x", "c.ply"], "sector count 'x' is not a whole number"),
    (["--sectors", str(MAX_SECTORS + 1), "c.ply"],
     "sector count '%d' is above the largest, %d" % (MAX_SECTORS + 1, MAX_SECTORS)),
    (["--sectors", "99999999999999999999", "c.ply"], "sector count '99999999999999999999'"),
    (["--stacks", "0", "c.ply"], "stack count '0' is below the minimum, 1"),
    (["--stacks=-5", "c.ply"], "stack count '-5' is below the minimum, 1"),
    (["--sectors", "360", "--stacks", str(max_stacks(360) + 1), "c.ply"],
     "stack count '%d' is above the largest for 360 sectors, %d" % (
         max_stacks(360) + 1, max_stacks(360))),
    (["--up", "w", "c.ply"], "unknown axis 'w'"),
    (["--format", "fbx", "c.ply"], "unknown format 'fbx' (obj, ply, stl, glb, gltf or 3mf)"),
    (["--flat=1", "c.ply"], "option '--flat' takes no value"),
    (["--help=1"], "option '--help' takes no value"),
    (["-q=1", "c.ply"], "unknown option '-q=1'"),
    (["-qh", "c.ply"], "unknown option '-qh'"),
    (["--radius", "-1", "--sectors", "x", "c.ply"], "radius '-1' is not above 0"),
    # The default stack count, checked against a bound it does not fit.
    (["--sectors", str(MAX_SECTORS), "c.ply"],
     "stack count '18' is above the largest for %d sectors, %d" % (
         MAX_SECTORS, max_stacks(MAX_SECTORS))),
    # A shape with more parts has a lower bound than the right cone's.
    (["--top-radius", "1", "--sweep", "90", "--sectors", str(MAX_SECTORS), "--stacks", "1",
      "c.ply"], "sector count '%d' is above the largest for this shape, " % MAX_SECTORS),
    (["c.txt"], "cannot tell the format of 'c.txt'"),
    (["cone"], "cannot tell the format of 'cone'"),
    (["-"], "standard output ('-') needs --format"),
    (["--lines", "c.stl"], "lines need OBJ, PLY or glTF: STL has no line elements"),
    (["--lines", "--exact", "c.stl"], "lines need OBJ, PLY or glTF: STL has no line elements"),
    (["--texture", "t.bmp", "c.obj"], "a texture needs glTF (glb or gltf)"),
    (["--texture=t.bmp", "c.ply"], "a texture needs glTF"),
    (["--texture", "t.bmp", "--format", "stl", "c.glb"], "a texture needs glTF"),
    (["c.gltf", "--texture"], "option '--texture' needs a value"),
    (["--texture=", "c.gltf"], "option '--texture' needs a file name"),
    (["--ascii", "c.glb"], "ASCII with glb: the text form of glTF is gltf"),
    (["--weld", "c.ply"], "welding needs OBJ, STL or 3MF"),
    (["--weld", "c.glb"], "welding needs OBJ, STL or 3MF"),
    (["--exact", "--weld", "--format=ply", "-"], "welding needs OBJ, STL or 3MF"),
    (["--weld=yes", "c.obj"], "option '--weld' takes no value"),
    (["--exact=1", "c.stl"], "option '--exact' takes no value"),
    # The shape's values.
    (["--top-radius", "-1", "c.ply"], "top radius '-1' is below 0"),
    (["--top-radius", "nan", "c.ply"], "top radius 'nan' is not a finite number"),
    (["--top-radius=", "c.ply"], "top radius '' is not a finite number"),
    (["--top-radius", "1e39", "c.ply"], "top radius '1e39' is out of the range of a float"),
    (["--sweep", "0", "c.ply"], "sweep '0' is not above 0"),
    (["--sweep", "-90", "c.ply"], "sweep '-90' is not above 0"),
    (["--sweep", "361", "c.ply"], "sweep '361' is above 360 degrees"),
    (["--sweep", "360.00003", "c.ply"], "sweep '360.00003' is above 360 degrees"),
    (["--sweep", "inf", "c.ply"], "sweep 'inf' is not a finite number"),
    (["--start", "nan", "c.ply"], "start angle 'nan' is not a finite number"),
    (["--start", "ten", "c.ply"], "start angle 'ten' is not a finite number"),
    (["--caps", "lid", "c.ply"], "unknown cap 'lid' in --caps 'lid'"),
    (["--caps", "", "c.ply"], "unknown cap '' in --caps ''"),
    (["--caps", "base,", "c.ply"], "unknown cap '' in --caps 'base,'"),
    (["--caps", "base,all", "c.ply"], "unknown cap 'all' in --caps 'base,all'"),
    (["--caps", "Lid", "c.ply"], "unknown cap 'Lid' in --caps 'Lid'"),
    (["--caps", "Base,Lid", "c.ply"], "unknown cap 'Lid' in --caps 'Base,Lid'"),
    (["--origin", "middle", "c.ply"], "unknown origin 'middle' (center, base or top)"),
    (["--origin", "centre", "c.ply"], "unknown origin 'centre'"),
    (["--origin", "Middle", "c.ply"], "unknown origin 'Middle' (center, base or top)"),
    (["--up", "0,0,0", "c.ply"], "up direction '0,0,0' is zero"),
    (["--up", "-0,0,-0", "c.ply"], "up direction '-0,0,-0' is zero"),
    (["--up", "1,2", "c.ply"], "up direction '1,2' is not three numbers X,Y,Z"),
    (["--up", "1,2,3,4", "c.ply"], "up direction '1,2,3,4' is not three numbers X,Y,Z"),
    (["--up", "1,,3", "c.ply"], "up direction '1,,3' is not three finite numbers X,Y,Z"),
    (["--up", "1,nan,0", "c.ply"], "up direction '1,nan,0' is not three finite numbers"),
    (["--up", "1,1e39,0", "c.ply"], "up direction '1,1e39,0' is not three finite numbers"),
    (["--up", "xy", "c.ply"], "unknown axis 'xy' (x, y or z, or a direction X,Y,Z)"),
    (["--tangents", "c.obj"], "tangents need PLY or glTF: OBJ and STL have no tangent"),
    (["--tangents", "--exact", "c.stl"], "tangents need PLY or glTF"),
    (["--tangents=1", "c.ply"], "option '--tangents' takes no value"),
    (["--drop-zero-area=yes", "c.ply"], "option '--drop-zero-area' takes no value"),
    # A sweep whose sectors are too thin to have area.
    (["--sweep", "1e-30", "c.ply"],
     "sweep '1e-30' is too thin for 36 sectors: each sector must span at least 0.0001 "
     "degrees, or its corners meet in floats and its triangles have no area"),
    (["--sweep", "0.0035", "c.ply"], "sweep '0.0035' is too thin for 36 sectors"),
    (["--sweep", "0.36", "--sectors", "3601", "c.ply"], "sweep '0.36' is too thin for 3601 sectors"),
    # The wall: its own range, then a cavity it must leave (radius 1 and
    # height 2 unless given).
    (["--wall", "-1", "c.ply"], "wall thickness '-1' is below 0"),
    (["--wall", "inf", "c.ply"], "wall thickness 'inf' is not a finite number"),
    (["--wall", "1e39", "c.ply"], "wall thickness '1e39' is out of the range of a float"),
    (["--wall=", "c.ply"], "wall thickness '' is not a finite number"),
    (["--wall", "1", "c.ply"],
     "wall thickness '1' leaves no cavity: the inner radius at the base would be 0 or less"),
    (["--radius", "5", "--top-radius", "5", "--height", "1", "--wall", "0.5", "c.ply"],
     "wall thickness '0.5' leaves no cavity: the floor and the lid together are as thick as "
     "the height"),
    (["--wall", "0.70", "c.ply"],
     "wall thickness '0.70' leaves no cavity: the inner surface would close at or below the "
     "floor"),
    (["--wall", "1", "--sweep", "1e-30", "c.ply"], "sweep '1e-30' is too thin"),
    (["--groups", "c.ply"], "groups need OBJ or glTF: PLY and STL have no groups of faces"),
    (["--groups", "--format", "stl", "c.obj"],
     "groups need OBJ or glTF: PLY and STL have no groups of faces"),
    (["--groups=1", "c.obj"], "option '--groups' takes no value"),
    # Checked as they come: the first bad value is the one named.
    (["--sweep", "400", "--caps", "lid", "c.ply"], "sweep '400' is above 360 degrees"),
    # The fit, and the max error: its own range, one sector count at a
    # time, and the count it gives within the bounds.
    (["--fit", "middle", "c.ply"], "unknown fit 'middle' (inside or outside)"),
    (["--fit=", "c.ply"], "unknown fit '' (inside or outside)"),
    (["--max-error", "0", "c.ply"], "max error '0' is not above 0"),
    (["--max-error", "-0.1", "c.ply"], "max error '-0.1' is not above 0"),
    (["--max-error", "nan", "c.ply"], "max error 'nan' is not a finite number"),
    (["--max-error", "0.1mm", "c.ply"], "max error '0.1mm' is not a finite number"),
    (["c.ply", "--max-error"], "option '--max-error' needs a value"),
    (["--max-error", "0.01", "--sectors", "36", "c.ply"],
     "max error '0.01' and sector count '36' are both given: give one or the other"),
    (["--sectors=2", "--max-error=1e-3", "c.ply"],
     "max error '1e-3' and sector count '2' are both given: give one or the other"),
    (["--max-error", "1e-30", "c.ply"],
     "max error '1e-30' needs more sectors than the largest, %d" % MAX_SECTORS),
    (["--max-error", "1e-12", "c.ply"],
     "stack count '18' is above the largest for 2221442 sectors, %d" % max_stacks(2221442)),
)


class Options(meshtool.ConeMeshCase):
    def test_help_and_version_go_to_standard_output(self):
        for args in (["--help"], ["-h"], ["--sectors", "5", "--help", "c.ply"]):
            with self.subTest(args=args):
                result = self.run_in_folder(args)
                self.assertEqual(result.returncode, 0)
                self.assertTrue(result.stdout.startswith(b"Usage: cone-mesh [options] OUTPUT\n"))
                for option in (b"--format", b"--weld", b"--exact", b"\n  --wall T ",
                               b"\n  --groups ", b"\n  --fit inside|outside\n",
                               b"\n  --max-error E "):
                    self.assertIn(option, result.stdout)
                self.assertEqual(result.stderr, b"")
        result = self.run_in_folder(["--version"])
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout.decode(), r"^cone-mesh \d+\.\d+\.\d+\n$")
        self.assertEqual(self.files(), [])

    def test_report_on_standard_error_unless_quiet(self):
        result = self.run_in_folder(["cone.ply"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.decode(), DEFAULT_REPORT + made("cone.ply", "ply", False))
        self.assertEqual(result.stdout, b"")
        for quiet in ("-q", "--quiet"):
            result = self.run_in_folder([quiet, "cone.ply"])
            self.assertEqual((result.returncode, result.stderr, result.stdout), (0, b"", b""))

        result = self.run_in_folder(["--radius", "0.5", "--height", "3", "--sectors", "7",
                                     "--stacks", "4", "--flat", "--up", "z", "cone.obj"])
        report = result.stderr.decode()
        for line in ("   Base Radius: 0.5\n", "        Height: 3\n", "  Sector Count: 7\n",
                     "   Stack Count: 4\n", "Smooth Shading: false\n", "       Up Axis: Z\n",
                     "Triangle Count: 63\n", "  Vertex Count: 120\n"):
            self.assertIn(line, report)

    def test_both_option_forms_and_any_order_give_the_same_file(self):
        spaced = ["--radius", "0.25", "--height", "4", "--sectors", "9", "--stacks", "3",
                  "--up", "x", "--format", "ply", "--ascii", "--lines", "--flat", "-q"]
        joined = ["--radius=0.25", "--height=4", "--sectors=9", "--stacks=3", "--up=x",
                  "--format=ply", "--ascii", "--lines", "--flat", "--quiet"]
        self.assertEqual(self.run_in_folder([*spaced, "a.out"]).returncode, 0)
        self.assertEqual(self.run_in_folder(["b.out", *joined]).returncode, 0)
        self.assertEqual(self.run_in_folder(["--smooth", "--flat", "-q", "--ascii", "--lines",
                                             "--format=ply", "--up", "X", "--sectors", "9",
                                             "--stacks=3", "--height", "4", "--radius=0.25",
                                             "--", "-c.out"]).returncode, 0)
        self.assertEqual(self.read("a.out"), self.read("b.out"))
        self.assertEqual(self.read("a.out"), self.read("-c.out"))
        self.assertIn(b"comment cone radius 0.25 height 4 sectors 9 stacks 3 flat up X\n",
                      self.read("a.out"))

    def test_shape_options_reach_the_cone_and_the_files_description(self):
        # (options, the PLY comment after "cone radius 1 height 2 sectors 36
        # stacks 18 smooth")
        for extra, description in (
                ([], " up Y"),
                (["--top-radius", "0.5", "--sweep=90", "--start", "-30"],
                 " up Y top-radius 0.5 sweep 90 start -30"),
                (["--start", "-0", "--top-radius=-0"], " up Y"),
                (["--caps", "top,base", "--origin", "base"], " up Y caps base,top origin base"),
                (["--caps", "Top,BASE", "--origin", "Base"], " up Y caps base,top origin base"),
                (["--caps", "ALL", "--origin", "CENTER"], " up Y"),
                (["--caps", "cuts,cuts"], " up Y caps cuts"),
                (["--caps", "none", "--caps", "all"], " up Y"),
                (["--up", "-1,0,0.5", "--origin=top"], " up -1,0,0.5 origin top"),
                (["--up=-1,0,0"], " up -1,0,0"),
                (["--up", "1,2,3", "--up", "z"], " up Z"),
                (["--tangents", "--drop-zero-area"], " up Y tangents drop-zero-area"),
                (["--fit", "OUTSIDE", "--sweep", "90"], " up Y sweep 90 fit outside"),
                (["--fit", "inside"], " up Y"),
                (["--max-error="], " up Y")):
            with self.subTest(options=extra):
                result = self.run_in_folder(["-q", "--ascii", *extra, "c.ply"])
                self.assertEqual(result.returncode, 0, result.stderr)
                comment = self.read("c.ply").splitlines()[2].decode()
                self.assertEqual(comment, "comment cone radius 1 height 2 sectors 36 stacks 18 "
                                 "smooth" + description)
        # The report adds the shape's lines; a direction's last word wins.
        result = self.run_in_folder(["--top-radius", "0.25", "--sweep", "45", "c.obj"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Top Radius: 0.25\n", result.stderr.decode())
        self.assertEqual(self.run_in_folder(["-q", "--up", "1,2,3", "--up", "x", "a.stl"])
                         .returncode, 0)
        self.assertEqual(self.run_in_folder(["-q", "--up", "x", "b.stl"]).returncode, 0)
        self.assertEqual(self.read("a.stl"), self.read("b.stl"))

    def test_max_error_chooses_the_sector_count(self):
        # (the max error, the other options, the fewest sectors within it of
        # the largest circle, inside or outside)
        for error, extra, sectors in (("0.01", [], 23),
                                      ("0.1", [], 7),
                                      ("0.1", ["--fit", "outside"], 8),
                                      ("0.01", ["--top-radius", "2"], 32),
                                      ("1e-3", ["--radius", "2", "--sweep", "90"], 25)):
            with self.subTest(max_error=error, options=extra):
                result = self.run_in_folder(["--max-error", error, *extra, "--ascii", "a.ply"])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("  Sector Count: %d\n" % sectors, result.stderr.decode())
                self.assertIn(b" sectors %d stacks 18 " % sectors, self.read("a.ply"))
                # The cone of that count given as it.
                self.assertEqual(self.run_in_folder(
                    ["-q", "--sectors", str(sectors), *extra, "--ascii", "b.ply"]).returncode, 0)
                self.assertEqual(self.read("a.ply"), self.read("b.ply"))
        result = self.run_in_folder(["--fit", "outside", "c.obj"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("           Fit: Outside\n        Bounds: ", result.stderr.decode())

    def test_format_comes_from_the_extension_unless_given(self):
        for name, extra, start in (("c.obj", [], b"# cone radius"), ("c.PLY", [], b"ply\n"),
                                   ("c.Stl", [], b"cone radius"),
                                   ("c.stl", ["--ascii"], b"solid cone\n"),
                                   ("d.obj", ["--format", "stl"], b"cone radius"),
                                   ("d.ply", ["--format=OBJ"], b"# cone radius"),
                                   ("c.glb", [], b"glTF\x02\x00\x00\x00"),
                                   ("c.GLTF", [], b'{"asset":{"generator":"cone-mesh '),
                                   ("c.gltf", ["--ascii"], b'{"asset"'),
                                   ("d.stl", ["--format", "GLB"], b"glTF"),
                                   ("d.glb", ["--format=gltf"], b'{"asset"'),
                                   ("noextension", ["--format", "ply"], b"ply\n")):
            with self.subTest(name=name, options=extra):
                self.assertEqual(self.run_in_folder(["-q", *extra, name]).returncode, 0)
                self.assertTrue(self.read(name).startswith(start))

    def test_dash_writes_the_same_bytes_to_standard_output(self):
        out = "standard output"
        for form, extra, report in (
                ("obj", [], DEFAULT_REPORT + made(out, "obj", False)),
                ("ply", [], DEFAULT_REPORT + made(out, "ply", False)),
                ("stl", [], DEFAULT_REPORT + LEFT_OUT_36 + made(out, "stl", True)),
                ("glb", [], DEFAULT_REPORT + made(out, "glb", False, "meter")),
                ("gltf", ["--lines", "--texture", GRID], DEFAULT_REPORT +
                 made(out, "gltf", False, "meter")),
                ("3mf", ["--unit", "inch"], DEFAULT_REPORT + LEFT_OUT_36 +
                 made(out, "3mf", True, "inch"))):
            with self.subTest(format=form):
                self.assertEqual(self.run_in_folder(["-q", *extra, "cone." + form]).returncode, 0)
                result = self.run_in_folder(["--format", form, *extra, "-"])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, self.read("cone." + form))
                self.assertEqual(result.stderr.decode(), report)

    def test_the_report_says_how_many_triangles_a_welded_file_left_out(self):
        # (options, file, the report's last line when triangles were left out)
        for extra, name, left_out in (([], "c.stl", LEFT_OUT_36),
                                      (["--ascii"], "c.stl", LEFT_OUT_36),
                                      (["--weld"], "c.obj", LEFT_OUT_36),
                                      (["--exact", "--weld"], "c.stl", LEFT_OUT_36),
                                      (["--exact"], "c.stl", ""),
                                      (["--weld", "--exact"], "c.obj", ""),
                                      (["--exact"], "c.ply", ""),
                                      (["--sectors=7", "--stacks=5", "--flat"], "c.stl",
                                       "      Left Out: 7 triangles without area\n")):
            with self.subTest(options=extra, file=name):
                result = self.run_in_folder([*extra, name])
                self.assertEqual(result.returncode, 0, result.stderr)
                report = result.stderr.decode()
                self.assertIn("TexCoord Count: %d\n%s        Bounds: " % (
                    740 if "--flat" not in extra else 4 * 7 * 5 + 8, left_out), report)

    def test_what_was_made_in_the_files_unit(self):
        # (options, file, lines the report ends with): an open mesh has no
        # volume; a hollow shell's is the solid less its cavity.
        for extra, name, lines in (
                ([], "c.3mf", LEFT_OUT_36 + made("c.3mf", "3mf", True, "millimeter")),
                (["--unit", "micron"], "c.3mf", made("c.3mf", "3mf", True, "micron")),
                (["--weld"], "c.obj", made("c.obj", "obj", True)),
                (["--caps", "none"], "c.stl",
                 "        Bounds: -1 -1 -1 to 1 1 1 (units)\n"
                 "  Surface Area: 7.01057 (square units)\n"
                 "       Written: c.stl, stl, welded\n"),
                (["--radius", "30", "--top-radius", "40", "--height", "60", "--wall", "2",
                  "--caps", "base", "--up", "z", "--origin", "base", "--sectors", "4",
                  "--stacks", "1"], "cup.3mf",
                 "        Bounds: -40 -40 0 to 40 40 60 (millimeter)\n")):
            with self.subTest(options=extra, file=name):
                result = self.run_in_folder([*extra, name])
                self.assertEqual(result.returncode, 0, result.stderr)
                report = result.stderr.decode()
                self.assertIn(lines, report)
        volume = re.search(r"Volume: (\S+) \(cubic millimeter\)", report)
        self.assertAlmostEqual(float(volume.group(1)) / shell_volume(30, 40, 60, 4, 360, 2, True, False),
                               1.0, delta=1e-5)

    def test_weld_and_exact_choose_the_form_and_the_last_one_counts(self):
        def triangles(extra, name):
            self.assertEqual(self.run_in_folder(["-q", *extra, name]).returncode, 0)
            data = self.read(name)
            if name.endswith(".stl"):
                return int.from_bytes(data[80:84], "little")
            return sum(1 for line in data.splitlines() if line.startswith(b"f "))
        # 1332 triangles in the cone, 36 of them without area.
        self.assertEqual(triangles([], "a.stl"), 1296)
        self.assertEqual(triangles(["--weld"], "b.stl"), 1296)
        self.assertEqual(triangles(["--exact"], "c.stl"), 1332)
        self.assertEqual(triangles(["--weld", "--exact"], "d.stl"), 1332)
        self.assertEqual(triangles([], "a.obj"), 1332)
        self.assertEqual(triangles(["--exact"], "b.obj"), 1332)
        self.assertEqual(triangles(["--weld"], "c.obj"), 1296)
        self.assertEqual(triangles(["--exact", "--weld"], "d.obj"), 1296)
        self.assertEqual(self.read("a.stl"), self.read("b.stl"))
        self.assertEqual(self.read("c.stl"), self.read("d.stl"))
        self.assertEqual(self.read("a.obj"), self.read("b.obj"))
        self.assertEqual(self.read("c.obj"), self.read("d.obj"))


class UsageErrors(meshtool.ConeMeshCase):
    def test_each_bad_invocation_names_the_bad_value_and_writes_nothing(self):
        for args, reason in USAGE_ERRORS:
            with self.subTest(args=args):
                result = self.run_in_folder(args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                lines = result.stderr.decode().splitlines()
                self.assertGreaterEqual(len(lines), 2, result.stderr)
                self.assertTrue(lines[0].startswith("cone-mesh: "), lines[0])
                self.assertIn(reason, lines[0])
                self.assertEqual(lines[1], "Usage: cone-mesh [options] OUTPUT")
                self.assertEqual(self.files(), [])


class TextureErrors(meshtool.ConeMeshCase):
    def test_a_texture_that_cannot_be_read_is_an_error_and_nothing_is_written(self):
        with open(self.path("not.bmp"), "wb") as f:
            f.write(b"PNG? no, nothing at all")
        # (texture, the whole line after "cone-mesh: "; the reader's own
        # message where it is not spelled out, never an empty one)
        missing, garbage = self.path("missing.bmp"), self.path("not.bmp")
        rgb16 = os.path.join(BMPSUITE, "rgb16.bmp")
        cases = (
            (missing, re.escape("cannot read texture '%s': Failed to open a BMP file to read."
                                % missing)),
            (garbage, re.escape("cannot read texture '%s': " % garbage) + r"\S.*"),
            (self.folder.name, re.escape("cannot read texture '%s': " % self.folder.name)
             + r"\S.*"),
            (rgb16, re.escape("cannot use texture '%s': it has 16 bits per pixel; only 8, 24 "
                              "and 32 bits per pixel make a texture" % rgb16)),
        )
        for name in ("cone.glb", "cone.gltf"):
            target = self.path(name)
            with open(target, "wb") as f:
                f.write(b"old bytes")
            for texture, message in cases:
                with self.subTest(target=name, texture=texture):
                    result = meshtool.run(["--texture", texture, target])
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stdout, b"")
                    self.assertRegex(result.stderr.decode(), "^cone-mesh: " + message + "\n$")
                    self.assertEqual(self.read(name), b"old bytes")
            os.remove(target)
        self.assertEqual(self.files(), ["not.bmp"])


class WriteErrors(meshtool.ConeMeshCase):
    def test_missing_directory_or_directory_as_target(self):
        for target, reason in ((self.path("missing/cone.ply"), "No such file or directory"),
                               (self.folder.name, "Is a directory")):
            with self.subTest(target=target):
                result = meshtool.run(["--format", "ply", target])
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode(),
                                 "cone-mesh: cannot write '%s': %s\n" % (target, reason))
                self.assertEqual(result.stdout, b"")
                self.assertEqual(self.files(), [])

    def test_write_cut_short_keeps_the_old_target_and_leaves_no_temporary_file(self):
        # An ignored SIGXFSZ stays ignored across exec, so the write that
        # crosses the limit fails with EFBIG instead of killing the process.
        limited = ["bash", "-c", 'trap "" XFSZ; ulimit -f 64; exec "$@"', "bash",
                   meshtool.PROGRAM]
        for name, extra in (("cone.ply", []), ("cone.obj", []), ("cone.stl", ["--ascii"]),
                            ("cone.glb", []), ("cone.gltf", ["--texture", GRID])):
            with self.subTest(name=name, options=extra):
                target = self.path(name)
                with open(target, "wb") as f:
                    f.write(b"old bytes")
                result = subprocess.run([*limited, "--sectors", "360", "--stacks", "180",
                                         *extra, target], capture_output=True, timeout=120)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode(),
                                 "cone-mesh: cannot write '%s': File too large\n" % target)
                self.assertEqual(self.read(name), b"old bytes")
                self.assertEqual(self.files(), [name])
                os.remove(target)

    @unittest.skipIf(os.environ.get("CONE_PRELOAD"), "the sanitizers need the address space")
    def test_a_cone_too_large_for_memory_is_an_error_not_a_smaller_file(self):
        # Without the memory, Cone keeps a small cone of its own; that must
        # not be written as if it were the one asked for.
        limited = ["bash", "-c", 'ulimit -v 300000; exec "$@"', "bash", meshtool.PROGRAM]
        target = self.path("cone.ply")
        result = subprocess.run([*limited, "--sectors", "4000", "--stacks", "1000", target],
                                capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         "cone-mesh: out of memory for a cone of 4000 x 1000\n")
        self.assertEqual(self.files(), [])


if __name__ == "__main__":
    unittest.main()
