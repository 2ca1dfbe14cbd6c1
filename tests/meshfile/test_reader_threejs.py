"""three.js's loaders (npm three, pinned in tests/js) read every file that
cone-mesh writes as a web page would, under node: OBJLoader a mesh with the
cone's triangles and, with --lines, a separate LineSegments object with its
segments; PLYLoader the cone's vertices and triangles with normals and
texture coordinates; STLLoader the closed solid's facets. And OBJ files
with groups, written through the library: OBJLoader a mesh per part."""

import json
import os
import shutil
import unittest

import numpy as np

import meshtool
import npmpackages
import readers

NODE = shutil.which("node")
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "js", "read_meshes.mjs")


def expected(mesh):
    """What three.js should give for the file, in read_meshes.mjs's terms."""
    # OBJ and STL geometries are not indexed: a position per corner.
    if mesh.kind.extension == ".stl":
        return {"attributes": ["normal", "position"], "positions": 3 * mesh.triangles,
                "indices": None}
    if mesh.kind.extension == ".ply":
        # PLYLoader keeps the vertices and an index; it has no use for edges.
        return {"attributes": ["normal", "position", "uv"], "positions": mesh.vertices,
                "indices": 3 * mesh.triangles}
    objects = [{"name": "cone", "type": "Mesh", "attributes": ["normal", "position", "uv"],
                "positions": 3 * mesh.triangles, "indices": None}]
    if mesh.kind.lines:
        objects.append({"name": "outline", "type": "LineSegments", "attributes": ["position"],
                        "positions": 2 * mesh.segments, "indices": None})
    return {"objects": objects}


class ThreeJsLoaders(readers.ReaderCase):
    def test_every_file_has_the_cones_triangles_and_segments(self):
        # node is installed by scripts/test.sh: without it the test fails, never
        # skips; three.js is npm's, brought by npm ci in tests/js.
        self.assertIsNotNone(NODE, "node is not on PATH")
        npmpackages.require("three")
        files = self.write_files(readers.KINDS)
        # One node for all files: its start-up is most of the time.
        result = readers.run([NODE, SCRIPT] + [mesh.path for mesh in files])
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertEqual([line["file"] for line in lines], [mesh.path for mesh in files])
        for mesh, line in zip(files, lines):
            with self.subTest(file=str(mesh)):
                self.assertNotIn("error", line)
                del line["file"]
                self.assertEqual(line, expected(mesh))

    def test_groups_are_a_mesh_per_part(self):
        # OBJLoader starts an object at each `g` as at each `o`, and drops
        # those without faces: the object "cone" gives way to its parts'.
        self.assertIsNotNone(NODE, "node is not on PATH")
        npmpackages.require("three")
        cases = []
        for name, smooth, words in GROUPED:
            for form in FORMS:
                path = os.path.join(self.files_folder.name, "groups-%d.obj" % len(cases))
                reference = meshtool.Reference(self.files_folder.name, smooth, "y", 7, 3,
                                               [*words, *form, "export=" + path, "groups"])
                cases.append(("%s %s" % (name, " ".join(form)), path, form, reference))
        result = readers.run([NODE, SCRIPT] + [path for _, path, _, _ in cases])
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertEqual(len(lines), len(cases))
        for (name, path, form, reference), line in zip(cases, lines):
            with self.subTest(case=name):
                self.assertEqual(line["file"], path)
                self.assertNotIn("error", line)
                self.assertEqual(line["objects"], grouped_objects(reference, "weld" in form,
                                                                  "lines" in form))


# Grouped OBJ files, written through the library by cone_dump (export= and
# its options): (name, smooth, cone_dump's words), each in every form.
GROUPED = (
    ("flat frustum wedge", False, ["top-radius=0.25", "sweep=200", "start=30"]),
    ("smooth cone", True, []),
)
FORMS = ((), ("lines",), ("weld",), ("weld", "lines"))


def grouped_objects(reference, welded, lines):
    """What OBJLoader should give for a grouped file of the reference's cone:
    a mesh per part, with a position per corner of its triangles (in the
    welded form only those with area), then the outline (welded: only the
    segments with length)."""
    objects = []
    for part, triangles in reference.part_triangles(welded):
        objects.append({"name": part, "type": "Mesh", "attributes": ["normal", "position", "uv"],
                        "positions": 3 * triangles, "indices": None})
    if lines:
        ends = reference.pos[reference.lines]
        segments = (int(np.count_nonzero(np.any(ends[:, 0] != ends[:, 1], axis=1))) if welded
                    else len(reference.lines))
        objects.append({"name": "outline", "type": "LineSegments", "attributes": ["position"],
                        "positions": 2 * segments, "indices": None})
    return objects


if __name__ == "__main__":
    unittest.main()
