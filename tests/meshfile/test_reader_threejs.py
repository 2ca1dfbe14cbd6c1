"""three.js's loaders (npm three, pinned in tests/js) read every file that
cone-mesh writes as a web page would, under node: OBJLoader a mesh with the
cone's triangles and, with --lines, a separate LineSegments object with its
segments; PLYLoader the cone's vertices and triangles with normals and
texture coordinates; STLLoader the closed solid's facets."""

import json
import os
import shutil
import unittest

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


if __name__ == "__main__":
    unittest.main()
