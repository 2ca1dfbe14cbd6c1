"""The Python module `cone` as a Python user meets it, against the real
cone-mesh: its arrays are the values of cone-mesh's binary PLY bit for bit;
they are read-only views of the cone's memory that keep the cone alive; a
bad value is refused in cone-mesh's words; its files are cone-mesh's byte
for byte, and a failed write leaves the target as it was; its report,
counts, parts, bounds, area and volume agree with cone-mesh's report and
files and with the polygonal formulas; and the python blocks of
docs/python.md run as written.

    CONE_PYTHON_DIR=<the module's build folder> CONE_MESH=<cone-mesh> \\
        /usr/bin/python3 test_module.py

Without CONE_PYTHON_DIR (the module was not built) the suite prints why and
exits with the status CTest reports as skipped (CONE_TEST_SKIP_RETURN_CODE).
Run with Debian's /usr/bin/python3, which has numpy."""

import gc
import math
import os
import pathlib
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

import numpy as np

MODULE_DIR = os.environ.get("CONE_PYTHON_DIR", "")
CONE_MESH = os.environ.get("CONE_MESH", "")
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GRID = os.path.join(SOURCE_DIR, "data", "grid512.bmp")

if MODULE_DIR:
    sys.path.insert(0, MODULE_DIR)
    import cone

# The shapes every comparison runs on: the right cone, its flat shading,
# and each part of the shape that takes another path through the
# generator (the top ring and cut faces, the wall's inner surface, a
# direction of any length, the apex's triangles left out).
SHAPES = (
    ("default", {}),
    ("flat 7 x 4", dict(smooth=False, sectors=7, stacks=4)),
    ("frustum wedge with tangents", dict(top_radius=0.3, sweep=123.4, start=-20, origin="base",
                                         sectors=11, stacks=3, tangents=True)),
    ("hollow shell", dict(wall=0.1, top_radius=0.4, radius=1.5, sectors=9, stacks=2)),
    ("hollow open wedge", dict(wall=0.05, sweep=200, caps="base", smooth=False, sectors=6,
                               stacks=2)),
    ("direction", dict(direction=(0.3, -2, 7), smooth=False, sectors=8, stacks=3,
                       tangents=True)),
    ("drop zero area", dict(drop_zero_area=True, up="z", caps="cuts", sweep=300, origin="top",
                            sectors=10, stacks=2)),
    ("outside, sectors from a max error", dict(fit="outside", max_error=0.02, top_radius=0.5,
                                               sweep=270, wall=0.1, stacks=2)),
)
SHAPE = dict(SHAPES)

# The export options as cone-mesh's; a file name's extension is the format
# unless format is given.
EXPORTS = (
    ("cone.obj", {}),
    ("cone-weld-lines.obj", dict(weld=True, lines=True)),
    ("cone-groups.obj", dict(groups=True)),
    ("cone.ply", {}),
    ("cone-ascii-lines.ply", dict(ascii=True, lines=True)),
    ("cone-tangents.ply", dict(tangents=True)),
    ("cone-tangents-ascii.ply", dict(tangents=True, ascii=True)),
    ("cone.stl", {}),
    ("cone-ascii.stl", dict(ascii=True)),
    ("cone-exact.stl", dict(weld=False)),
    ("cone.glb", {}),
    ("cone-lines.gltf", dict(lines=True)),
    ("cone-groups-texture.glb", dict(groups=True, texture=GRID)),
    ("cone-tangents-texture-lines.gltf", dict(tangents=True, texture=GRID, lines=True)),
    ("cone-stl.data", dict(format="stl", ascii=True)),
    ("CONE.PLY", {}),
    ("cone.3mf", {}),
    ("cone-inch.3mf", dict(unit="inch")),
)


def cone_mesh_options(kwargs):
    """cone-mesh's options for the module's keyword arguments (a cone's or
    an export's), --opt=value so that a negative value stays a value."""
    args = []
    for name, value in kwargs.items():
        if name == "smooth":
            args.append("--smooth" if value else "--flat")
        elif name == "weld":
            args.append("--weld" if value else "--exact")
        elif isinstance(value, bool):
            if value:
                args.append("--" + name.replace("_", "-"))
        elif name == "direction":
            args.append("--up=" + ",".join(map(str, value)))
        else:
            args.append("--%s=%s" % (name.replace("_", "-"), value))
    return args


def run_cone_mesh(args, cwd=None):
    return subprocess.run([CONE_MESH, *args], capture_output=True, text=True, timeout=120,
                          cwd=cwd)


def cone_mesh_file(path, kwargs, export=None, quiet=True):
    """Writes path with cone-mesh; returns its standard error (the report)."""
    options = cone_mesh_options(kwargs) + cone_mesh_options(export or {})
    # Tangents are the cone's and the file's at once in cone-mesh.
    options = list(dict.fromkeys(options))
    result = run_cone_mesh((["-q"] if quiet else []) + options + ["--", path])
    if result.returncode != 0:
        raise AssertionError("cone-mesh %s: %s" % (" ".join(options), result.stderr))
    return result.stderr


def cone_mesh_refusal(args):
    """cone-mesh's words for a usage error: the first line of its standard
    error without the program's name, and the exit status 2."""
    result = run_cone_mesh(args + ["c.ply"], cwd=tempfile.gettempdir())
    if result.returncode != 2:
        raise AssertionError("cone-mesh %s: exit %d, %s" % (args, result.returncode,
                                                           result.stderr))
    return result.stderr.splitlines()[0].removeprefix("cone-mesh: ")


def read_binary_ply(path):
    """The elements of a little-endian binary PLY as numpy arrays: vertex
    and edge as records by property name, face as an (m, 3) array of its
    indices (each face a uchar count 3 and three uints)."""
    with open(path, "rb") as f:
        data = f.read()
    end = data.index(b"end_header\n") + len(b"end_header\n")
    header = data[:end].decode("ascii").splitlines()
    if header[:2] != ["ply", "format binary_little_endian 1.0"]:
        raise AssertionError("not a little-endian binary PLY: %r" % header[:2])
    elements = []
    for line in header:
        words = line.split()
        if words[0] == "element":
            elements.append((words[1], int(words[2]), []))
        elif words[0] == "property":
            elements[-1][2].append(words[1:])
    types = {"float": "<f4", "int": "<i4", "uint": "<u4", "uchar": "u1"}
    result, offset = {}, end
    for name, count, properties in elements:
        if properties[0][0] == "list":
            if properties != [["list", "uchar", "uint", "vertex_indices"]]:
                raise AssertionError("face properties %r" % properties)
            dtype = np.dtype([("count", "u1"), ("indices", "<u4", (3,))])
            records = np.frombuffer(data, dtype, count, offset)
            if not (records["count"] == 3).all():
                raise AssertionError("a face that is not a triangle")
            result[name] = records["indices"]
        else:
            dtype = np.dtype([(words[1], types[words[0]]) for words in properties])
            result[name] = np.frombuffer(data, dtype, count, offset)
        offset += dtype.itemsize * count
    if offset != len(data):
        raise AssertionError("%d bytes after the last element" % (len(data) - offset))
    return result


def columns(records, names):
    return np.stack([records[name] for name in names], axis=1)


def float_bits(array):
    """The bits of a float32 array, -0 read as +0 as the files write it."""
    array = np.asarray(array, dtype=np.float32)
    return np.where(array == 0, np.float32(0), array).view(np.uint32)


def read_obj_groups(path):
    """An OBJ file's groups in order: (name, faces as 0-based vertex
    numbers of an exact file's f a/a/a lines)."""
    groups = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if words and words[0] == "g":
                groups.append((words[1], []))
            elif words and words[0] == "f":
                groups[-1][1].append([int(word.split("/")[0]) - 1 for word in words[1:]])
    return groups


def base_of(array):
    """The object at the end of an array's chain of bases."""
    while isinstance(array, np.ndarray):
        array = array.base
    return array


def polygon_area(radius, sectors, sweep_degrees):
    """The fan of sectors triangles from the axis that a cone's ring of
    the given radius spans."""
    step = math.radians(sweep_degrees) / sectors
    return sectors * radius * radius * math.sin(step) / 2


def enclosed_volume(positions, triangles):
    """The volume a closed, outward-facing triangle list encloses (the
    divergence theorem over its triangles), in float64."""
    p = positions.astype(np.float64)[triangles]
    return np.einsum("ij,ij->i", p[:, 0], np.cross(p[:, 1], p[:, 2])).sum() / 6


class ModuleCase(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="cone-python-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def path(self, name):
        return os.path.join(self.folder, name)

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()


class Arrays(ModuleCase):
    def test_every_array_is_cone_meshs_binary_ply_bit_for_bit(self):
        for name, kwargs in SHAPES:
            with self.subTest(shape=name):
                c = cone.Cone(**kwargs)
                ply = self.path(name + ".ply")
                cone_mesh_file(ply, kwargs, dict(lines=True))
                elements = read_binary_ply(ply)
                vertex = elements["vertex"]
                expected = {"positions": ("x", "y", "z"), "normals": ("nx", "ny", "nz"),
                            "texcoords": ("s", "t")}
                if kwargs.get("tangents"):
                    expected["tangents"] = ("tx", "ty", "tz", "tw")
                self.assertEqual(vertex.dtype.names, sum(expected.values(), ()))
                for array, properties in expected.items():
                    np.testing.assert_array_equal(float_bits(getattr(c, array)),
                                                  float_bits(columns(vertex, properties)),
                                                  err_msg=array)
                np.testing.assert_array_equal(c.triangles, elements["face"])
                np.testing.assert_array_equal(c.lines,
                                              columns(elements["edge"], ("vertex1", "vertex2")))
                # The 32-byte record is the three arrays side by side.
                np.testing.assert_array_equal(
                    float_bits(c.interleaved),
                    float_bits(np.hstack([c.positions, c.normals, c.texcoords])))

    def test_shapes_and_types_are_what_the_interface_says(self):
        c = cone.Cone(**SHAPE["frustum wedge with tangents"])
        n, m = c.counts["vertices"], c.counts["triangles"]
        k = c.counts["line_indices"] // 2
        self.assertEqual((n, m), (len(c.positions), len(c.triangles)))
        for name, shape, dtype in (("positions", (n, 3), np.float32),
                                   ("normals", (n, 3), np.float32),
                                   ("texcoords", (n, 2), np.float32),
                                   ("tangents", (n, 4), np.float32),
                                   ("interleaved", (n, 8), np.float32),
                                   ("triangles", (m, 3), np.uint32),
                                   ("lines", (k, 2), np.uint32)):
            with self.subTest(array=name):
                array = getattr(c, name)
                self.assertIsInstance(array, np.ndarray)
                self.assertEqual(array.shape, shape)
                self.assertEqual(array.dtype, dtype)
        self.assertIsNone(cone.Cone().tangents)
        self.assertIsNone(cone.Cone(**SHAPE["hollow shell"]).tangents)


class Views(ModuleCase):
    NAMES = ("positions", "normals", "texcoords", "tangents", "interleaved", "triangles",
             "lines")

    def test_each_array_is_a_read_only_view_of_the_cones_own_memory(self):
        c = cone.Cone(sectors=12, stacks=3, tangents=True)
        for name in self.NAMES:
            with self.subTest(array=name):
                first, second = getattr(c, name), getattr(c, name)
                self.assertIs(base_of(first), c)
                self.assertFalse(first.flags.owndata)
                self.assertTrue(np.shares_memory(first, second))
                self.assertFalse(first.flags.writeable)
                before = first.copy()
                with self.assertRaises(ValueError):
                    first[0] = 7
                with self.assertRaises(ValueError):
                    first.flags.writeable = True
                with self.assertRaises(ValueError):
                    np.add(first, 1, out=first)
                np.testing.assert_array_equal(getattr(c, name), before)

    def test_an_array_outlives_its_cone_and_keeps_its_values(self):
        c = cone.Cone(sectors=40, stacks=20, tangents=True)
        views = {name: getattr(c, name) for name in self.NAMES}
        copies = {name: view.copy() for name, view in views.items()}
        del c
        gc.collect()
        # Cones of the same sizes with other values: memory freed too early
        # would be handed to them and overwritten.
        others = [cone.Cone(radius=2 + i, height=5, sectors=40, stacks=20, tangents=True,
                            smooth=bool(i % 2)) for i in range(40)]
        del others
        gc.collect()
        others = [cone.Cone(radius=9, sectors=40, stacks=20, tangents=True) for _ in range(20)]
        for name, view in views.items():
            with self.subTest(array=name):
                self.assertIsInstance(base_of(view), cone.Cone)
                np.testing.assert_array_equal(view.view(np.uint32), copies[name].view(np.uint32))
        del others

    def test_the_cone_is_immutable_and_keeps_the_values_it_was_made_from(self):
        for name, kwargs in SHAPES:
            with self.subTest(shape=name):
                c = cone.Cone(**kwargs)
                for field, value in kwargs.items():
                    if field == "tangents":
                        continue
                    given = tuple(map(float, value)) if field == "direction" else value
                    self.assertEqual(getattr(c, field), given, field)
                positions = c.positions.copy()
                with self.assertRaises(AttributeError):
                    c.radius = 5.0
                with self.assertRaises(AttributeError):
                    c.positions = positions
                np.testing.assert_array_equal(c.positions, positions)
        self.assertIsNone(cone.Cone().direction)


# (the cone's keyword arguments, the exception, its words); the words of a
# ValueError are cone-mesh's for the same value, which the test checks too.
REFUSALS = (
    (dict(radius=-3), ValueError, "radius '-3' is not above 0"),
    (dict(height=0), ValueError, "height '0' is not above 0"),
    (dict(sectors=2), ValueError, "sector count '2' is below the minimum, 3"),
    (dict(stacks=0), ValueError, "stack count '0' is below the minimum, 1"),
    (dict(top_radius=-1), ValueError, "top radius '-1' is below 0"),
    (dict(sweep=400), ValueError, "sweep '400' is above 360 degrees"),
    (dict(sweep=1e-30), ValueError,
     "sweep '1e-30' is too thin for 36 sectors: each sector must span at least 0.0001 "
     "degrees, or its corners meet in floats and its triangles have no area"),
    (dict(origin="middle"), ValueError, "unknown origin 'middle' (center, base or top)"),
    (dict(caps="lid"), ValueError,
     "unknown cap 'lid' in --caps 'lid' (all, none, or a comma list of base, top and cuts)"),
    (dict(up="w"), ValueError, "unknown axis 'w' (x, y or z, or a direction X,Y,Z)"),
    (dict(direction=(0, 0, 0)), ValueError, "up direction '0,0,0' is zero: it has no direction"),
    (dict(wall=-1), ValueError, "wall thickness '-1' is below 0"),
    (dict(wall=1), ValueError,
     "wall thickness '1' leaves no cavity: the inner radius at the base would be 0 or less"),
    (dict(fit="middle"), ValueError, "unknown fit 'middle' (inside or outside)"),
    (dict(max_error=0), ValueError, "max error '0' is not above 0"),
    (dict(max_error=float("nan")), ValueError, "max error 'nan' is not a finite number"),
    (dict(max_error=1e-30), ValueError,
     "max error '1e-30' needs more sectors than the largest, 3355443"),
    # Given, even as the default's 36, the sector count is refused beside a
    # max error, which chooses it.
    (dict(sectors=36, max_error=0.01), ValueError,
     "max error '0.01' and sector count '36' are both given: give one or the other"),
    (dict(radius="x"), TypeError, "radius"),
    (dict(colour="red"), TypeError, "colour"),
    (dict(max_error="0.01"), TypeError, "'max_error' must be None or a number, not str"),
    (dict(fit=True), TypeError, "'fit' must be a str"),
)


class Refusals(ModuleCase):
    def test_each_bad_value_is_refused_in_cone_meshs_words(self):
        for kwargs, error, words in REFUSALS:
            with self.subTest(**{k: repr(v) for k, v in kwargs.items()}):
                with self.assertRaises(error) as caught:
                    cone.Cone(**kwargs)
                if error is ValueError:
                    self.assertEqual(cone_mesh_refusal(cone_mesh_options(kwargs)), words)
                    self.assertEqual(str(caught.exception), words)
                else:
                    self.assertIn(words, str(caught.exception))


class FitAndMaxError(ModuleCase):
    def test_a_max_error_chooses_the_sector_count(self):
        c = cone.Cone(max_error=0.01, fit="outside", radius=2)
        self.assertEqual((c.sectors, c.max_error, c.fit), (32, 0.01, "outside"))
        self.assertEqual(c.counts, cone.Cone(sectors=32, fit="outside", radius=2).counts)
        # None is the argument left out; a sector count given positionally
        # is given.
        self.assertIsNone(cone.Cone(max_error=None).max_error)
        self.assertEqual(cone.Cone(max_error=None).sectors, 36)
        with self.assertRaises(ValueError) as caught:
            cone.Cone(1.0, 2.0, 36, max_error=0.01)
        self.assertIn("are both given", str(caught.exception))
        # The repr says the max error, not the count it chose, and makes
        # the same cone again.
        self.assertEqual(repr(c), "cone.Cone(radius=2.0, max_error=0.01, fit='outside')")
        again = eval(repr(c), {"cone": cone})
        np.testing.assert_array_equal(float_bits(again.positions), float_bits(c.positions))

    def test_outside_puts_the_vertices_beyond_the_circle(self):
        inside, outside = cone.Cone(sectors=6, stacks=1), cone.Cone(sectors=6, stacks=1,
                                                                    fit="outside")
        scale = 1 / math.cos(math.pi / 6)
        # The right cone's seam is a hair from sector 0; another shape's on it.
        np.testing.assert_allclose(outside.positions[:, [0, 2]],
                                   scale * inside.positions[:, [0, 2]], rtol=1e-6, atol=1e-6)
        np.testing.assert_array_equal(outside.positions[:, 1], inside.positions[:, 1])
        self.assertAlmostEqual(outside.bounds[1][0], scale, delta=1e-6)


TEXTURE_NEEDS_GLTF = "a texture needs glTF (glb or gltf): only glTF embeds a texture"
WELDING_NEEDS_OBJ_OR_STL = ("welding needs OBJ, STL or 3MF: the other formats keep one normal and "
                            "texture coordinate per vertex")
# (file name, export's keyword arguments, the words, cone-mesh's words for
# the same file and options where they differ: it names its own option).
EXPORT_REFUSALS = (
    ("c.stl", dict(lines=True), "lines need OBJ, PLY or glTF: STL has no line elements", None),
    ("c.ply", dict(groups=True),
     "groups need OBJ or glTF: PLY and STL have no groups of faces", None),
    ("c.stl", dict(groups=True, weld=False),
     "groups need OBJ or glTF: PLY and STL have no groups of faces", None),
    ("c.obj", dict(tangents=True),
     "tangents need PLY or glTF: OBJ and STL have no tangent per vertex", None),
    ("c.glb", dict(ascii=True), "ASCII with glb: the text form of glTF is gltf", None),
    ("c.ply", dict(texture=GRID), TEXTURE_NEEDS_GLTF, None),
    ("c.obj", dict(format="stl", texture=GRID), TEXTURE_NEEDS_GLTF, None),
    ("c.ply", dict(weld=True), WELDING_NEEDS_OBJ_OR_STL, None),
    ("c.glb", dict(weld=True), WELDING_NEEDS_OBJ_OR_STL, None),
    ("c.ply", dict(format="fbx"), "unknown format 'fbx' (obj, ply, stl, glb, gltf or 3mf)", None),
    ("c.stl", dict(unit="inch"),
     "a unit needs 3MF: glTF is in metres by definition, and STL, OBJ and PLY carry no unit", None),
    ("c.3mf", dict(unit="mm"),
     "unknown unit 'mm' (micron, millimeter, centimeter, inch, foot or meter)", None),
    ("c.3mf", dict(lines=True), "lines need OBJ, PLY or glTF: 3MF has no line elements", None),
    ("c.txt", {}, "cannot tell the format of '{path}' from its extension: give a format",
     "cannot tell the format of '{path}' from its extension: use --format"),
    ("cone", {}, "cannot tell the format of '{path}' from its extension: give a format",
     "cannot tell the format of '{path}' from its extension: use --format"),
)


class Exports(ModuleCase):
    def test_every_file_is_cone_meshs_byte_for_byte(self):
        for shape in ("default", "frustum wedge with tangents", "hollow open wedge",
                      "direction"):
            kwargs = {k: v for k, v in SHAPE[shape].items() if k != "tangents"}
            for name, export in EXPORTS:
                with self.subTest(shape=shape, file=name):
                    c = cone.Cone(**kwargs, tangents=bool(export.get("tangents")))
                    if name.endswith(".3mf") and c.volume is None:
                        continue  # open: 3MF holds closed solids (refused below)
                    ours, theirs = self.path("module-" + name), self.path("cone-mesh-" + name)
                    # A path as str or as a PathLike, the texture's too.
                    c.export(pathlib.Path(ours), **{k: pathlib.Path(v) if k == "texture" else v
                                                   for k, v in export.items()})
                    cone_mesh_file(theirs, kwargs, export)
                    self.assertEqual(self.read(ours), self.read(theirs))

    def test_3mf_refuses_an_open_shape_as_cone_mesh_does(self):
        for kwargs in (dict(caps="none"), dict(sweep=90, caps="base")):
            with self.subTest(**kwargs):
                path = self.path("open.3mf")
                result = run_cone_mesh(cone_mesh_options(kwargs) + [path])
                self.assertEqual(result.returncode, 2)
                with self.assertRaises(ValueError) as caught:
                    cone.Cone(**kwargs).export(path)
                self.assertEqual("cone-mesh: " + str(caught.exception),
                                 result.stderr.splitlines()[0])
                self.assertEqual(os.listdir(self.folder), [])

    def test_refused_options_say_why_and_write_nothing(self):
        c = cone.Cone(tangents=True)
        for name, export, words, cone_mesh_words in EXPORT_REFUSALS:
            with self.subTest(file=name, **{k: repr(v) for k, v in export.items()}):
                path = self.path(name)
                result = run_cone_mesh(cone_mesh_options(export) + [path])
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.splitlines()[0],
                                 "cone-mesh: " + (cone_mesh_words or words).format(path=path))
                with self.assertRaises(ValueError) as caught:
                    c.export(path, **export)
                self.assertEqual(str(caught.exception), words.format(path=path))
                self.assertEqual(os.listdir(self.folder), [])
        # The file's tangents are the cone's: one made without has none.
        with self.assertRaises(ValueError) as caught:
            cone.Cone().export(self.path("c.ply"), tangents=True)
        self.assertEqual(str(caught.exception), "tangents need a cone made with tangents=True")
        self.assertEqual(os.listdir(self.folder), [])

    def test_a_failed_write_names_the_path_and_leaves_the_target_as_it_was(self):
        c = cone.Cone()
        missing = self.path("missing/cone.ply")
        with self.assertRaises(OSError) as caught:
            c.export(missing)
        self.assertEqual(str(caught.exception),
                         "cannot write '%s': No such file or directory" % missing)
        self.assertEqual(os.listdir(self.folder), [])

        # A folder as the target: refused, the folder untouched.
        target = self.path("folder.ply")
        os.mkdir(target)
        with self.assertRaises(OSError) as caught:
            c.export(target)
        self.assertIn("'%s'" % target, str(caught.exception))
        self.assertEqual(os.listdir(self.folder), ["folder.ply"])
        self.assertEqual(os.listdir(target), [])
        os.rmdir(target)

        # A write cut short (the file size limit, which binds root as well,
        # unlike a read-only folder): the old file stays, no temporary file
        # is left beside it.
        large = cone.Cone(sectors=360, stacks=180)
        for name in ("cone.ply", "cone.obj", "cone.stl", "cone.glb"):
            with self.subTest(file=name):
                target = self.path(name)
                with open(target, "wb") as f:
                    f.write(b"old bytes")
                limits = resource.getrlimit(resource.RLIMIT_FSIZE)
                handler = signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (64 * 1024, limits[1]))
                try:
                    with self.assertRaises(OSError) as caught:
                        large.export(target)
                finally:
                    resource.setrlimit(resource.RLIMIT_FSIZE, limits)
                    signal.signal(signal.SIGXFSZ, handler)
                self.assertEqual(str(caught.exception), "cannot write '%s': File too large"
                                 % target)
                self.assertEqual(self.read(target), b"old bytes")
                self.assertEqual(os.listdir(self.folder), [name])
                os.remove(target)

    def test_an_unreadable_texture_is_an_error_and_nothing_is_written(self):
        c = cone.Cone()
        bmp = self.path("not.bmp")
        with open(bmp, "wb") as f:
            f.write(b"not a bmp")
        for texture in (bmp, self.path("absent.bmp")):
            with self.subTest(texture=texture):
                result = run_cone_mesh(["--texture", texture, self.path("c.glb")])
                self.assertEqual(result.returncode, 1)
                with self.assertRaises(OSError) as caught:
                    c.export(self.path("c.glb"), texture=texture)
                self.assertEqual(str(caught.exception),
                                 result.stderr.strip().removeprefix("cone-mesh: "))
                self.assertEqual(os.listdir(self.folder), ["not.bmp"])


class Measures(ModuleCase):
    def test_report_is_cone_meshs_and_the_counts_are_its_counts(self):
        for name, kwargs in SHAPES:
            with self.subTest(shape=name):
                c = cone.Cone(**kwargs)
                report = cone_mesh_file(self.path("c.ply"), kwargs, quiet=False)
                # cone-mesh goes on with what it made of the cone.
                report = report[:report.index("        Bounds: ")]
                self.assertEqual(c.report, report)
                counts = dict(re.findall(r"^ *(\w[\w ]*): (\d+)$", report, re.M))
                self.assertEqual(c.counts, {
                    "vertices": int(counts["Vertex Count"]),
                    "triangles": int(counts["Triangle Count"]),
                    "indices": int(counts["Index Count"]),
                    "line_indices": c.lines.size})
                self.assertEqual(c.counts["vertices"], len(c.positions))
                self.assertEqual(c.counts["indices"], c.triangles.size)

    def test_parts_cover_the_triangle_list_in_order_as_the_files_groups(self):
        names = {
            "default": ["side", "base"],
            "flat 7 x 4": ["side", "base"],
            "frustum wedge with tangents": ["side", "base", "top", "cuts"],
            "hollow shell": ["side", "base", "top", "inner"],
            "hollow open wedge": ["side", "base", "inner"],
            "direction": ["side", "base"],
            "drop zero area": ["side", "cuts"],
            "outside, sectors from a max error": ["side", "base", "top", "cuts", "inner"],
        }
        for name, kwargs in SHAPES:
            with self.subTest(shape=name):
                c = cone.Cone(**kwargs)
                parts = c.parts
                self.assertEqual([part["name"] for part in parts], names[name])
                start = 0
                for part in parts:
                    self.assertEqual(part["start"], start, part)
                    self.assertGreater(part["count"], 0, part)
                    self.assertEqual(part["count"] % 3, 0, part)
                    start += part["count"]
                self.assertEqual(start, c.triangles.size)
                obj = self.path("groups.obj")
                # OBJ has no tangents; the parts are the same without them.
                cone_mesh_file(obj, {k: v for k, v in kwargs.items() if k != "tangents"},
                               dict(groups=True))
                indices = c.triangles.ravel()
                groups = read_obj_groups(obj)
                self.assertEqual([group for group, _ in groups], names[name])
                for part, (_, faces) in zip(parts, groups):
                    np.testing.assert_array_equal(
                        indices[part["start"]:part["start"] + part["count"]],
                        np.array(faces, dtype=np.uint32).ravel(), err_msg=part["name"])

    def test_bounds_and_area_are_the_arrays(self):
        for name, kwargs in SHAPES:
            with self.subTest(shape=name):
                c = cone.Cone(**kwargs)
                low, high = c.bounds
                self.assertEqual(low, tuple(float(v) for v in c.positions.min(axis=0)))
                self.assertEqual(high, tuple(float(v) for v in c.positions.max(axis=0)))
                p = c.positions.astype(np.float64)[c.triangles]
                area = np.linalg.norm(np.cross(p[:, 1] - p[:, 0], p[:, 2] - p[:, 0]),
                                      axis=1).sum() / 2
                self.assertAlmostEqual(c.area, area, delta=area * 1e-6)
        # The right cone's side and base, from their formulas.
        c = cone.Cone(sectors=4000, stacks=1)
        exact = math.pi * (1 + math.sqrt(1 + 2 * 2))
        self.assertAlmostEqual(c.area, exact, delta=exact * 1e-5)

    def test_volume_of_a_closed_shape_is_the_polygonal_formula_and_none_when_open(self):
        h = 2.0
        # (the cone's keyword arguments, its volume from the polygons of its
        # rings: a pyramid's or a frustum's on the base's fan of sectors)
        def frustum(r1, r2, n, sweep=360.0, height=h):
            a1, a2 = polygon_area(r1, n, sweep), polygon_area(r2, n, sweep)
            return height / 3 * (a1 + a2 + math.sqrt(a1 * a2))
        closed = (
            ({}, frustum(1, 0, 36)),
            (dict(smooth=False, sectors=7, stacks=4), frustum(1, 0, 7)),
            (dict(radius=0.5, height=3, sectors=5, up="z", origin="top"),
             frustum(0.5, 0, 5, height=3)),
            (dict(top_radius=0.3, sectors=11, stacks=3), frustum(1, 0.3, 11)),
            (dict(top_radius=0.3, sweep=123.4, start=-20, origin="base", sectors=11, stacks=3),
             frustum(1, 0.3, 11, 123.4)),
            (dict(direction=(0.3, -2, 7), sweep=90, sectors=8), frustum(1, 0, 8, 90)),
            (dict(drop_zero_area=True, sectors=20), frustum(1, 0, 20)),
            # Fitted outside, every ring 1 / cos(half a sector) wider.
            (dict(fit="outside", top_radius=0.5, sectors=6),
             frustum(1 / math.cos(math.pi / 6), 0.5 / math.cos(math.pi / 6), 6)),
        )
        for kwargs, volume in closed:
            with self.subTest(**{k: repr(v) for k, v in kwargs.items()}):
                c = cone.Cone(**kwargs)
                self.assertAlmostEqual(c.volume, volume, delta=volume * 1e-5)
                self.assertAlmostEqual(c.volume, enclosed_volume(c.positions, c.triangles),
                                       delta=volume * 1e-5)
        # A hollow shell encloses its wall alone.
        for kwargs in (SHAPE["hollow shell"], dict(wall=0.2, sweep=250, sectors=7),
                       dict(wall=0.1, caps="none", top_radius=0.5)):
            with self.subTest(**{k: repr(v) for k, v in kwargs.items()}):
                c = cone.Cone(**kwargs)
                solid = cone.Cone(**{k: v for k, v in kwargs.items() if k != "wall"})
                wall = enclosed_volume(c.positions, c.triangles)
                self.assertGreater(wall, 0)
                self.assertAlmostEqual(c.volume, wall, delta=wall * 1e-5)
                if solid.volume is not None:
                    self.assertLess(c.volume, solid.volume)
        for kwargs in (dict(caps="none"), dict(top_radius=0.5, caps="base"),
                       dict(sweep=270, caps="base"), dict(sweep=270, caps="cuts"),
                       SHAPE["drop zero area"]):
            with self.subTest(open=repr(kwargs)):
                self.assertIsNone(cone.Cone(**kwargs).volume)

    def test_version_is_cone_meshs(self):
        result = run_cone_mesh(["--version"])
        self.assertEqual("cone-mesh %s\n" % cone.__version__, result.stdout)


class Documentation(ModuleCase):
    def test_the_python_blocks_of_docs_python_md_run_as_written(self):
        # From a stand-in for the repository root, where the page's blocks
        # read data/ and write into build/, one script in the page's order.
        with open(os.path.join(SOURCE_DIR, "docs", "python.md")) as f:
            blocks = re.findall(r"^```python\n(.*?)^```", f.read(), re.S | re.M)
        self.assertTrue(blocks, "no ```python block in docs/python.md")
        os.makedirs(self.path("build"))
        os.makedirs(self.path("data"))
        shutil.copy(GRID, self.path("data"))
        environment = dict(os.environ, PYTHONPATH=MODULE_DIR)
        for number in range(len(blocks)):
            with self.subTest(block=number):
                script = "\n".join(blocks[:number + 1])
                result = subprocess.run(["/usr/bin/python3", "-c", script], cwd=self.folder,
                                        env=environment, capture_output=True, text=True,
                                        timeout=300)
                self.assertEqual(result.returncode, 0, result.stderr[-3000:])
                self.assertEqual(set(os.listdir(self.folder)) - {"build", "data"}, set(),
                                 "written outside build/")


if __name__ == "__main__":
    if not MODULE_DIR:
        print("skipped: the module cone was not built (CONE_PYTHON_DIR is empty)")
        sys.exit(int(os.environ.get("CONE_TEST_SKIP_RETURN_CODE", "77")))
    if not CONE_MESH:
        sys.exit("CONE_MESH is not set")
    unittest.main(verbosity=2)
