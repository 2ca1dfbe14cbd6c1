"""cone-mesh's glTF files in the programs people load them into. One table of
files, written once: both shadings, the three axes, 3 x 1, 7 x 4 and
360 x 180, with and without lines and the grid texture, as .glb and .gltf;
and a flat 7 x 4 cone wearing an 8-bit and a 32-bit BMP. Then:

- the Khronos glTF-Validator (npm gltf-validator) finds no error and no
  warning in any of them;
- three.js's GLTFLoader (npm three, in node) builds the node "cone" whose
  attributes and indices hash to the cone's own arrays, and whose texture
  has the BMP's size and pixels;
- Blender's importer (once per container, all its files in one run) has the
  triangles, with each loop's corner and UV those of the cone's vertex, the
  lines as loose edges, and the image's pixels;
- assimp and Open3D count the triangles.

node, blender and assimp are installed by scripts/test.sh; a missing one
fails the run, never skips it. Without tests/js's npm packages the
validator's and three.js's tests are skipped (npmpackages.py). Run with Debian's /usr/bin/python3 (numpy,
Open3D)."""

import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

import numpy as np
import open3d as o3d

import meshtool
import npmpackages

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
JS_DIR = os.path.join(SOURCE_DIR, "tests", "js", "meshfile")
GRID = os.path.join(SOURCE_DIR, "data", "grid512.bmp")
BMPSUITE = os.path.join(SOURCE_DIR, "tests", "data", "bmpsuite", "g")
# Other kinds of BMP on one small cone: palette indices (shown in gray, as
# the demo shows them) and 32 bits (red, green, blue and a fourth byte).
OTHER_TEXTURES = (os.path.join(BMPSUITE, "pal8.bmp"), os.path.join(BMPSUITE, "rgb32.bmp"))
CONTAINERS = ("glb", "gltf")
# The readers are separate programs, run side by side.
WORKERS = max(2, min(8, os.cpu_count() or 2))


def in_parallel(function, items):
    """function(item) for every item, in threads; the results in order."""
    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        return list(pool.map(function, items))


def pieces(items, count):
    """items cut into at most `count` runs, in order."""
    size = -(-len(items) // count)
    return [items[i:i + size] for i in range(0, len(items), size)]


def read_bmp(path):
    """The pixels of an uncompressed 8-, 24- or 32-bit BMP as the project's
    reader gives them: rows top first, red first, 8-bit as the palette
    indices. Shape (height, width, channels)."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    _, width, height, _, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    assert compression == 0 and bits in (8, 24, 32), path
    channels = bits // 8
    stride = (width * channels + 3) // 4 * 4
    rows = np.frombuffer(data, np.uint8, stride * abs(height), offset).reshape(abs(height), stride)
    pixels = rows[:, :width * channels].reshape(abs(height), width, channels)
    if height > 0:
        pixels = pixels[::-1]
    if channels >= 3:
        pixels = pixels[:, :, [2, 1, 0] + ([3] if channels == 4 else [])]
    return np.ascontiguousarray(pixels)


# The npm package that each of tests/js's node scripts loads.
SCRIPT_PACKAGES = {"validate_gltf.mjs": "gltf-validator", "load_gltf_three.mjs": "three"}


def node_reports(test, script, cases):
    """The script's report on every case (each with a .path): a few node
    processes at once, each over a run of the files. Skips the test when
    the script's npm package is not installed."""
    npmpackages.require(SCRIPT_PACKAGES[script])
    def run(part):
        return subprocess.run(["node", os.path.join(JS_DIR, script),
                               *[case.path for case in part]],
                              capture_output=True, text=True, timeout=600)
    reports = []
    for result in in_parallel(run, pieces(cases, WORKERS)):
        test.assertEqual(result.returncode, 0, result.stderr)
        reports += [json.loads(line) for line in result.stdout.splitlines()]
    test.assertEqual([r["file"] for r in reports], [case.path for case in cases])
    return reports


def sha256(array, dtype):
    return hashlib.sha256(np.ascontiguousarray(array, dtype=dtype).tobytes()).hexdigest()


def turn_to_blender(positions):
    """glTF's +Y up is Blender's +Z: (x, y, z) becomes (x, -z, y)."""
    return np.stack([positions[:, 0], -positions[:, 2], positions[:, 1]], axis=1)


class Case:
    def __init__(self, folder, number, cone, lines, texture, container):
        self.cone = cone  # (smooth, axis, sectors, stacks)
        self.lines = lines
        self.texture = texture
        self.container = container
        smooth, axis, sectors, stacks = cone
        self.triangles = 2 * sectors * stacks + sectors
        self.segments = 2 * sectors * stacks + sectors
        self.path = os.path.join(folder, "%03d.%s" % (number, container))
        self.name = "%s%s%s .%s" % (meshtool.case_name(*cone), " lines" if lines else "",
                                    " texture " + os.path.basename(texture) if texture else "",
                                    container)

    def arguments(self):
        extra = ["--lines"] if self.lines else []
        if self.texture:
            extra += ["--texture", self.texture]
        return extra


class GltfReaders(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        meshtool.require_programs()
        cls.folder = tempfile.TemporaryDirectory(prefix="cone-mesh-gltf-")
        folder = cls.folder.name
        table = [(cone, lines, texture, container)
                 for cone in meshtool.cases()
                 for lines in (False, True)
                 for texture in (None, GRID)
                 for container in CONTAINERS]
        table += [((False, "y", 7, 4), True, texture, container)
                  for texture in OTHER_TEXTURES for container in CONTAINERS]
        cls.cases = [Case(folder, number, *entry) for number, entry in enumerate(table)]
        in_parallel(lambda case: meshtool.export(case.path, *case.cone, *case.arguments()),
                    cls.cases)
        cls.references = {}
        for cone in {case.cone for case in cls.cases}:
            cls.references[cone] = meshtool.Reference(folder, *cone)
        cls.pixels = {path: read_bmp(path) for path in (GRID, *OTHER_TEXTURES)}

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_khronos_validator_finds_no_error_and_no_warning(self):
        for case, report in zip(self.cases, node_reports(self, "validate_gltf.mjs", self.cases)):
            with self.subTest(case=case.name):
                self.assertEqual((report["errors"], report["warnings"]), (0, 0),
                                 "\n".join(report["messages"]))
                info = report["info"]
                self.assertEqual(info["totalTriangleCount"], case.triangles)
                self.assertEqual(info["drawCallCount"], 2 if case.lines else 1)
                self.assertEqual(info["hasTextures"], case.texture is not None)
                self.assertRegex(info["generator"], r"^cone-mesh \d+\.\d+\.\d+$")

    def test_three_js_builds_the_cone_with_its_arrays_and_texture(self):
        for case, report in zip(self.cases, node_reports(self, "load_gltf_three.mjs", self.cases)):
            with self.subTest(case=case.name):
                reference = self.references[case.cone]
                self.assertEqual(report["nodes"], ["cone"])
                drawables = report["drawables"]
                self.assertEqual([d["kind"] for d in drawables],
                                 ["Mesh", "LineSegments"] if case.lines else ["Mesh"])
                mesh = drawables[0]
                attributes = mesh["attributes"]
                self.assertEqual(sorted(attributes), ["normal", "position", "uv"])
                vertices = len(reference.pos)
                for name, values in (("position", reference.pos), ("normal", reference.nrm),
                                     ("uv", reference.tex)):
                    self.assertEqual(attributes[name]["count"], vertices, name)
                    self.assertEqual(attributes[name]["stride"], 8, name)
                    self.assertEqual(attributes[name]["sha256"], sha256(values, "<f4"), name)
                self.assertEqual(mesh["indexCount"], 3 * case.triangles)
                self.assertEqual(mesh["indexType"],
                                 "Uint16Array" if vertices <= 65535 else "Uint32Array")
                self.assertEqual(mesh["indexSha256"], sha256(reference.tri, "<u4"))
                self.assertEqual(mesh["material"], {"type": "MeshStandardMaterial",
                                                    "color": [1, 1, 1], "metalness": 0,
                                                    "roughness": 1})
                if case.lines:
                    lines = drawables[1]
                    self.assertEqual(lines["attributes"]["position"]["sha256"],
                                     sha256(reference.pos, "<f4"))
                    self.assertEqual(lines["indexSha256"], sha256(reference.lines, "<u4"))
                    self.assertIsNone(lines["texture"])
                texture = mesh["texture"]
                if case.texture is None:
                    self.assertIsNone(texture)
                    continue
                pixels = self.pixels[case.texture]
                height, width, channels = pixels.shape
                self.assertEqual((texture["width"], texture["height"], texture["channels"]),
                                 (width, height, channels))
                self.assertEqual(texture["pixelsSha256"], sha256(pixels, np.uint8))
                self.assertEqual((texture["wrapS"], texture["wrapT"], texture["minFilter"],
                                  texture["magFilter"], texture["flipY"]),
                                 ("repeat", "repeat", "linear-mipmap-linear", "linear", False))

    def test_blender_imports_the_triangles_uvs_lines_and_image(self):
        # One Blender per container, both at once: it takes a second or two
        # to start.
        def run(container):
            cases = [case for case in self.cases if case.container == container]
            output = tempfile.mkdtemp(prefix="blender-", dir=self.folder.name)
            result = subprocess.run(
                ["blender", "-b", "--factory-startup", "--python",
                 os.path.join(HERE, "blender_gltf.py"), "--", output,
                 *[case.path for case in cases]],
                capture_output=True, text=True, timeout=900)
            return cases, output, result

        for cases, output, result in in_parallel(run, CONTAINERS):
            self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-3000:])
            # Blender reports a failed script on standard output and still exits 0.
            self.assertNotIn("Traceback", result.stdout + result.stderr, result.stdout[-3000:])
            with open(os.path.join(output, "report.json")) as f:
                reports = json.load(f)
            self.assertEqual(len(reports), len(cases))
            for n, (case, report) in enumerate(zip(cases, reports)):
                with self.subTest(case=case.name):
                    self.check_blender(case, report, os.path.join(output, "%d-" % n))
            shutil.rmtree(output)

    def check_blender(self, case, report, prefix):
        reference = self.references[case.cone]
        self.assertEqual(report["result"], ["FINISHED"])
        self.assertEqual(len(report["objects"]), 1, report["objects"])
        mesh = report["objects"][0]
        self.assertEqual(mesh["name"], "cone")
        self.assertEqual((mesh["polygons"], mesh["triangles"]), (case.triangles, case.triangles))
        self.assertEqual(mesh["loose_edges"], case.segments if case.lines else 0)
        self.assertEqual(mesh["uv_layers"], ["UVMap"])
        self.assertEqual(mesh["materials"][0], "matte")

        # Loop k of polygon t is corner k of triangle t: its position and
        # UV are those of the cone's vertex there, in Blender's axes and
        # with Blender's UV origin at the bottom of the image.
        positions = np.load(prefix + "positions.npy")
        loops = np.load(prefix + "loops.npy")
        uv = np.load(prefix + "uv.npy")
        corners = reference.tri.reshape(-1)
        np.testing.assert_array_equal(positions[loops], turn_to_blender(reference.pos[corners]))
        expected_uv = np.stack([reference.tex[corners, 0],
                                np.float32(1) - reference.tex[corners, 1]], axis=1)
        np.testing.assert_allclose(uv, expected_uv, rtol=0, atol=1e-7)

        if case.texture is None:
            self.assertEqual(report["images"], [])
            return
        pixels = self.pixels[case.texture]
        height, width, channels = pixels.shape
        self.assertEqual(len(report["images"]), 1)
        self.assertEqual((report["images"][0]["width"], report["images"][0]["height"]),
                         (width, height))
        # Blender holds RGBA floats, bottom row first; gray is spread over
        # red, green and blue.
        image = np.rint(np.load(prefix + "image0.npy")[::-1] * 255).astype(np.uint8)
        if channels == 1:
            np.testing.assert_array_equal(image[:, :, :3], np.repeat(pixels, 3, axis=2))
        else:
            np.testing.assert_array_equal(image[:, :, :channels], pixels)

    def test_assimp_counts_the_faces(self):
        assimp = shutil.which("assimp")
        self.assertIsNotNone(assimp, "assimp (assimp-utils) is not on PATH")
        results = in_parallel(lambda case: subprocess.run(
            [assimp, "info", case.path], capture_output=True, text=True, timeout=120), self.cases)
        for case, result in zip(self.cases, results):
            with self.subTest(case=case.name):
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                faces = re.search(r"^Faces:\s+(\d+)$", result.stdout, re.M)
                self.assertIsNotNone(faces, result.stdout)
                # assimp counts line segments as faces, all but the apex
                # ring's, which have no length, as it does for OBJ.
                sectors = case.cone[2]
                expected = case.triangles + (case.segments - sectors if case.lines else 0)
                self.assertEqual(int(faces.group(1)), expected)

    def test_open3d_reads_the_triangles(self):
        o3d.utility.set_verbosity_level(o3d.utility.VerbosityLevel.Error)
        for case in self.cases:
            with self.subTest(case=case.name):
                reference = self.references[case.cone]
                mesh = o3d.io.read_triangle_mesh(case.path)
                triangles = np.asarray(mesh.triangles)
                self.assertEqual(len(triangles), case.triangles)
                # Open3D reads glTF through assimp, which joins equal
                # vertices (of flat cones and of the dropped lines): the
                # triangles' corners are what stays the cone's, exactly.
                np.testing.assert_array_equal(np.asarray(mesh.vertices)[triangles],
                                              reference.pos[reference.tri])

# The cone's shapes: (name, cone-mesh's options, cone_dump's words). Most
# with tangents, which the validator checks for unit length and sign.
SHAPES = (
    ("frustum", ["--top-radius", "0.5", "--tangents"], ["top-radius=0.5", "tangents"]),
    ("open frustum", ["--top-radius", "0.5", "--caps", "base"], ["top-radius=0.5", "caps=base"]),
    ("wedge", ["--sweep", "90", "--start", "30", "--tangents"],
     ["sweep=90", "start=30", "tangents"]),
    ("open flat wedge", ["--flat", "--sweep", "270", "--caps", "none", "--tangents"],
     ["sweep=270", "caps=none", "tangents"]),
    ("tilted frustum wedge on its base",
     ["--top-radius", "0.25", "--sweep", "200", "--origin", "base", "--up", "1,2,3",
      "--tangents", "--lines"],
     ["top-radius=0.25", "sweep=200", "origin=base", "up=1,2,3", "tangents"]),
    ("flat cone from its apex, no empty triangles",
     ["--flat", "--origin", "top", "--drop-zero-area", "--tangents"],
     ["origin=top", "drop-zero-area", "tangents"]),
)


class ShapeCase:
    def __init__(self, folder, number, shape, container):
        self.name, self.args, self.words = shape
        self.smooth = "--flat" not in self.args
        self.lines = "--lines" in self.args
        self.tangents = "tangents" in self.words
        self.container = container
        self.path = os.path.join(folder, "shape-%02d.%s" % (number, container))
        self.name += " ." + container


class GltfShapes(unittest.TestCase):
    """Frustums, wedges, open shapes, origins and directions, with tangents:
    valid glTF to the Khronos validator, and three.js builds each with the
    cone's arrays, TANGENT among them."""

    @classmethod
    def setUpClass(cls):
        meshtool.require_programs()
        cls.folder = tempfile.TemporaryDirectory(prefix="cone-mesh-gltf-shapes-")
        folder = cls.folder.name
        table = [(shape, container) for shape in SHAPES for container in CONTAINERS]
        cls.cases = [ShapeCase(folder, number, *entry) for number, entry in enumerate(table)]
        for case in cls.cases:
            result = meshtool.run(["-q", "--sectors", "9", "--stacks", "4", *case.args,
                                   case.path])
            assert result.returncode == 0, result.stderr.decode()
            case.reference = meshtool.Reference(folder, case.smooth, "y", 9, 4, case.words)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_khronos_validator_finds_no_error_and_no_warning(self):
        for case, report in zip(self.cases, node_reports(self, "validate_gltf.mjs", self.cases)):
            with self.subTest(case=case.name):
                self.assertEqual((report["errors"], report["warnings"]), (0, 0),
                                 "\n".join(report["messages"]))
                self.assertEqual(report["info"]["totalTriangleCount"], len(case.reference.tri))

    def test_three_js_builds_the_shape_with_its_arrays_and_tangents(self):
        reports = node_reports(self, "load_gltf_three.mjs", self.cases)
        for case, report in zip(self.cases, reports):
            with self.subTest(case=case.name):
                reference = case.reference
                self.assertEqual([d["kind"] for d in report["drawables"]],
                                 ["Mesh", "LineSegments"] if case.lines else ["Mesh"])
                mesh = report["drawables"][0]
                attributes = mesh["attributes"]
                values = {"position": reference.pos, "normal": reference.nrm,
                          "uv": reference.tex}
                if case.tangents:
                    values["tangent"] = reference.tan
                self.assertEqual(sorted(attributes), sorted(values))
                for name, array in values.items():
                    self.assertEqual(attributes[name]["count"], len(reference.pos), name)
                    self.assertEqual(attributes[name]["sha256"], sha256(array, "<f4"), name)
                self.assertEqual(mesh["indexSha256"], sha256(reference.tri, "<u4"))
                if case.lines:
                    self.assertEqual(report["drawables"][1]["indexSha256"],
                                     sha256(reference.lines, "<u4"))


# Grouped files, written through the library by cone_dump (export= and its
# options): (name, smooth, cone_dump's words).
GROUPED = (
    ("flat frustum wedge, lines, tangents, texture", False,
     ["top-radius=0.25", "sweep=200", "start=30", "tangents", "lines", "texture=" + GRID]),
    ("smooth frustum wedge, tangents", True,
     ["top-radius=0.25", "sweep=200", "start=30", "tangents"]),
    ("cone, lines", True, ["lines"]),
    ("side alone, texture", True, ["top-radius=0.5", "sweep=90", "caps=none", "texture=" + GRID]),
)


class GroupCase:
    def __init__(self, folder, number, entry, container):
        name, self.smooth, words = entry
        self.lines = "lines" in words
        self.tangents = "tangents" in words
        self.textured = any(word.startswith("texture=") for word in words)
        self.path = os.path.join(folder, "groups-%02d.%s" % (number, container))
        self.name = "%s .%s" % (name, container)
        self.reference = meshtool.Reference(folder, self.smooth, "y", 9, 4,
                                            [*words, "export=" + self.path, "groups"])


class GltfGroups(unittest.TestCase):
    """With groups, a triangle primitive per part of the cone, each with a
    material of the part's name: valid to the Khronos validator, and three.js
    builds the node "cone" as a group of one mesh per part, with the part's
    triangles and material, over the cone's arrays."""

    @classmethod
    def setUpClass(cls):
        meshtool.require_programs()
        cls.folder = tempfile.TemporaryDirectory(prefix="cone-mesh-gltf-groups-")
        table = [(entry, container) for entry in GROUPED for container in CONTAINERS]
        cls.cases = [GroupCase(cls.folder.name, number, *entry)
                     for number, entry in enumerate(table)]
        cls.grid = read_bmp(GRID)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_khronos_validator_finds_no_error_and_no_warning(self):
        for case, report in zip(self.cases, node_reports(self, "validate_gltf.mjs", self.cases)):
            with self.subTest(case=case.name):
                self.assertEqual((report["errors"], report["warnings"]), (0, 0),
                                 "\n".join(report["messages"]))
                info = report["info"]
                self.assertEqual(info["totalTriangleCount"], len(case.reference.tri))
                self.assertEqual(info["drawCallCount"],
                                 len(case.reference.parts) + (1 if case.lines else 0))
                self.assertEqual(info["materialCount"], len(case.reference.parts))
                self.assertEqual(info["hasTextures"], case.textured)

    def test_three_js_builds_a_mesh_per_part_with_its_material(self):
        for case, report in zip(self.cases, node_reports(self, "load_gltf_three.mjs", self.cases)):
            with self.subTest(case=case.name):
                reference = case.reference
                parts = reference.parts
                self.assertEqual(report["nodes"], ["cone"])
                drawables = report["drawables"]
                self.assertEqual([d["kind"] for d in drawables],
                                 ["Mesh"] * len(parts) + (["LineSegments"] if case.lines else []))
                self.assertEqual([d["materialName"] for d in drawables[:len(parts)]],
                                 [name for name, _, _ in parts])
                values = {"position": reference.pos, "normal": reference.nrm, "uv": reference.tex}
                if case.tangents:
                    values["tangent"] = reference.tan
                # A node of one primitive is that mesh itself; of more, a
                # group of them.
                alone = len(drawables) == 1
                holder = {"name": "" if alone else "cone", "type": "Group"}
                for mesh, (name, first, count) in zip(drawables, parts):
                    self.assertEqual(mesh["parent"], holder, name)
                    if alone:
                        self.assertEqual(mesh["name"], "cone")
                    self.assertEqual(sorted(mesh["attributes"]), sorted(values), name)
                    for attribute, array in values.items():
                        self.assertEqual(mesh["attributes"][attribute]["sha256"],
                                         sha256(array, "<f4"), (name, attribute))
                    self.assertEqual(mesh["indexCount"], 3 * count, name)
                    self.assertEqual(mesh["indexSha256"],
                                     sha256(reference.tri[first:first + count], "<u4"), name)
                    self.assertEqual(mesh["material"], {"type": "MeshStandardMaterial",
                                                        "color": [1, 1, 1], "metalness": 0,
                                                        "roughness": 1}, name)
                    texture = mesh["texture"]
                    if not case.textured:
                        self.assertIsNone(texture, name)
                        continue
                    height, width, channels = self.grid.shape
                    self.assertEqual((texture["width"], texture["height"],
                                      texture["pixelsSha256"]),
                                     (width, height, sha256(self.grid, np.uint8)), name)
                if case.lines:
                    lines = drawables[-1]
                    self.assertEqual(lines["parent"], holder)
                    self.assertEqual(lines["indexSha256"], sha256(reference.lines, "<u4"))
                    self.assertIsNone(lines["texture"])


if __name__ == "__main__":
    unittest.main()
