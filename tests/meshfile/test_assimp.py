"""assimp (Debian's assimp-utils) loads every format cone-mesh writes and
counts the cone's triangles; and, in the files with groups written through
the library, finds a mesh per part with the part's triangles (OBJ: named
after it; glTF: with a material of its name)."""

import os
import re
import shutil
import subprocess
import unittest

import meshtool

ASSIMP = shutil.which("assimp")

FORMATS = (("cone.obj", []), ("cone.obj", ["--lines"]), ("cone.obj", ["--weld"]),
           ("cone.obj", ["--weld", "--lines"]), ("cone.ply", []),
           ("cone.ply", ["--ascii", "--lines"]), ("cone.stl", []), ("cone.stl", ["--ascii"]),
           ("cone.stl", ["--exact"]))


def expected_faces(sectors, stacks, extra, name):
    # The welded forms, STL's default, leave out the apex triangles, which
    # have no area, and the apex ring's segments, which have no length.
    welded = "--weld" in extra or (name.endswith(".stl") and "--exact" not in extra)
    triangles = 2 * sectors * stacks + (0 if welded else sectors)
    if name.endswith(".obj") and "--lines" in extra:
        # assimp counts OBJ line segments as faces too, all but the
        # zero-length ones of the exact form's apex ring. (It ignores PLY's
        # edge element.)
        return triangles + 2 * sectors * stacks
    return triangles


class AssimpFaceCount(meshtool.ConeMeshCase):
    def test_every_format_has_the_cones_faces(self):
        # Installed by scripts/test.sh: without it the test fails, never skips.
        self.assertIsNotNone(ASSIMP, "assimp (assimp-utils) is not on PATH")
        for smooth, axis, sectors, stacks in meshtool.cases():
            # The large cone is there to cross the writer's buffer
            # boundaries, which one axis does as well as three.
            if sectors * stacks > 1000 and axis != "y":
                continue
            for name, extra in FORMATS:
                with self.subTest(case=meshtool.case_name(smooth, axis, sectors, stacks),
                                  file=name, options=extra):
                    path = meshtool.export(self.path(name), smooth, axis,
                                           sectors, stacks, *extra)
                    result = subprocess.run([ASSIMP, "info", path], capture_output=True,
                                            text=True, timeout=120)
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    faces = re.search(r"^Faces:\s+(\d+)$", result.stdout, re.M)
                    self.assertIsNotNone(faces, result.stdout)
                    self.assertEqual(int(faces.group(1)),
                                     expected_faces(sectors, stacks, extra, name))


# assimp info --raw (no post-processing, which would merge meshes and
# materials): "    0 (side): [126 / 0 / 42 | triangle]" per mesh, and a
# "    'side' (prop) ..." line per material.
MESH_LINE = re.compile(r"^\s+\d+ \((.*)\): \[\d+ / \d+ / (\d+) \| (\w+)\]$", re.M)
MATERIAL_LINE = re.compile(r"^\s+'(.*)' \(prop\)", re.M)


class AssimpGroups(meshtool.ConeMeshCase):
    def test_a_mesh_per_part(self):
        self.assertIsNotNone(ASSIMP, "assimp (assimp-utils) is not on PATH")
        shapes = (("flat frustum wedge", False, ["top-radius=0.25", "sweep=200", "start=30"]),
                  ("smooth cone", True, []))
        for name, smooth, words in shapes:
            for file, form in (("cone.obj", []), ("cone.obj", ["weld", "lines"]),
                               ("cone.glb", ["lines"]), ("cone.gltf", [])):
                with self.subTest(case=name, file=file, options=form):
                    path = self.path(file)
                    reference = meshtool.Reference(self.folder.name, smooth, "y", 7, 3,
                                                   [*words, *form, "export=" + path, "groups"])
                    result = subprocess.run([ASSIMP, "info", path, "--raw"],
                                            capture_output=True, text=True, timeout=120)
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    meshes = MESH_LINE.findall(result.stdout)
                    parts = reference.part_triangles("weld" in form)
                    self.assertEqual([(int(n), kind) for _, n, kind in meshes[:len(parts)]],
                                     [(n, "triangle") for _, n in parts], result.stdout)
                    self.assertEqual([kind for _, _, kind in meshes[len(parts):]],
                                     ["line"] if "lines" in form else [])
                    names = [part for part, _ in parts]
                    if file.endswith(".obj"):
                        self.assertEqual([mesh for mesh, _, _ in meshes[:len(parts)]], names)
                    else:
                        materials = MATERIAL_LINE.findall(result.stdout)
                        self.assertEqual(materials[:len(parts)], names, result.stdout)


if __name__ == "__main__":
    unittest.main()
