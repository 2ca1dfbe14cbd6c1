"""Blender (Debian's blender 3.4), started once, headless, imports every
file that cone-mesh writes as File > Import does: the cone's counts, a UV
layer wherever the format has texture coordinates, custom normals from OBJ,
the --lines outline as an object of its own; and the welded OBJ and the STL
(whose corners Blender joins by position) without an open edge."""

import json
import os
import shutil
import unittest

import readers

BLENDER = shutil.which("blender")
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "blender_import.py")


def expected(mesh):
    """The objects Blender should make of the file, by name, in
    blender_import.py's terms, leaving out what the case does not fix."""
    stem = os.path.splitext(os.path.basename(mesh.path))[0]
    extension = mesh.kind.extension
    surface = {
        "name": "cone" if extension == ".obj" else stem,
        "vertices": mesh.vertices,
        "faces": mesh.triangles,
        "triangles": mesh.triangles,
        "loose_edges": 0,
        # Blender's PLY importer reads s and t; STL has none.
        "uv_layers": 0 if extension == ".stl" else 1,
        # Only its OBJ importer keeps the file's normals.
        "custom_normals": extension == ".obj",
    }
    if mesh.kind.welded:
        surface["open_edges"] = 0
        surface["edges"] = 3 * mesh.triangles // 2
    objects = [surface]
    if extension == ".obj" and mesh.kind.lines:
        objects.append({"name": "outline", "edges": mesh.segments, "loose_edges": mesh.segments,
                        "faces": 0})
    return objects


class BlenderImports(readers.ReaderCase):
    def test_every_file_imports_with_the_cones_counts(self):
        # Installed by scripts/test.sh: without it the test fails, never skips.
        self.assertIsNotNone(BLENDER, "blender is not on PATH")
        files = self.write_files(readers.KINDS)
        result_path = os.path.join(self.files_folder.name, "blender.json")
        # Blender takes seconds to start: one run imports every file.
        result = readers.run([BLENDER, "-b", "--factory-startup", "--python-exit-code", "1",
                              "--python", SCRIPT, "--", result_path] +
                             [mesh.path for mesh in files])
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-3000:])
        with open(result_path) as f:
            lines = [json.loads(line) for line in f]
        self.assertEqual([line["file"] for line in lines], [mesh.path for mesh in files])
        for mesh, line in zip(files, lines):
            with self.subTest(file=str(mesh)):
                self.assertNotIn("error", line)
                objects = expected(mesh)
                self.assertEqual(len(line["objects"]), len(objects), line["objects"])
                found = [{key: obj[key] for key in want if key in obj}
                         for obj, want in zip(line["objects"], objects)]
                self.assertEqual(found, objects)


if __name__ == "__main__":
    unittest.main()
