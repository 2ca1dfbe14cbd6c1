"""Open3D (Debian's python3-open3d) reads what cone-mesh writes: every PLY
back to exactly the cone's positions, normals and triangles, every OBJ to
the same triangle corners."""

import unittest

# Installed by scripts/test.sh: a missing module fails the run, never skips it.
import numpy as np
import open3d as o3d

import meshtool


def float_bits(array):
    return np.ascontiguousarray(array, dtype=np.float32).view(np.uint32)


class Open3DRoundTrip(meshtool.ConeMeshCase):
    def assertSameFloats(self, actual, expected, what):
        # Compared as float bits, so that a -0 written as 0 shows too.
        self.assertEqual(actual.shape, expected.shape, what)
        differ = np.flatnonzero(float_bits(actual) != float_bits(expected))
        if differ.size:
            self.fail("%s: %d floats differ, first at %d: %r instead of %r" % (
                what, differ.size, differ[0], actual.flat[differ[0]], expected.flat[differ[0]]))

    def test_ply_reads_back_exactly(self):
        for case in meshtool.cases():
            reference = meshtool.Reference(self.folder.name, *case)
            for extra in ([], ["--ascii"], ["--lines"]):
                with self.subTest(case=meshtool.case_name(*case), options=extra):
                    path = meshtool.export(self.path("cone.ply"), *case, *extra)
                    mesh = o3d.io.read_triangle_mesh(path)
                    vertices = np.asarray(mesh.vertices)
                    normals = np.asarray(mesh.vertex_normals)
                    if not extra or extra == ["--lines"]:
                        # Binary floats arrive as themselves, nothing added.
                        np.testing.assert_array_equal(vertices, reference.pos.astype(np.float64))
                    self.assertSameFloats(vertices, reference.pos, "positions")
                    self.assertSameFloats(normals, reference.nrm, "normals")
                    np.testing.assert_array_equal(np.asarray(mesh.triangles),
                                                  reference.tri.astype(np.int64))

    def test_shapes_with_tangents_read_back_exactly(self):
        # Open3D has no tangents: it must read past the four properties to
        # the cone's own vertices and triangles. The tangents themselves are
        # read here from the binary records and the ASCII columns.
        shapes = ((["--top-radius", "0.5", "--sweep", "200"], ["top-radius=0.5", "sweep=200"]),
                  (["--flat", "--up", "1,-2,0.5", "--caps", "none", "--origin", "base"],
                   ["up=1,-2,0.5", "caps=none", "origin=base"]))
        for args, words in shapes:
            smooth = "--flat" not in args
            reference = meshtool.Reference(self.folder.name, smooth, "y", 9, 4,
                                           [*words, "tangents"])
            for extra in ([], ["--ascii"]):
                with self.subTest(shape=words, options=extra):
                    path = self.path("shape.ply")
                    result = meshtool.run(["-q", "--sectors", "9", "--stacks", "4", "--tangents",
                                           *args, *extra, path])
                    self.assertEqual(result.returncode, 0, result.stderr)
                    mesh = o3d.io.read_triangle_mesh(path)
                    self.assertSameFloats(np.asarray(mesh.vertices), reference.pos, "positions")
                    self.assertSameFloats(np.asarray(mesh.vertex_normals), reference.nrm,
                                          "normals")
                    np.testing.assert_array_equal(np.asarray(mesh.triangles),
                                                  reference.tri.astype(np.int64))
                    with open(path, "rb") as f:
                        data = f.read()
                    body = data[data.index(b"end_header\n") + len(b"end_header\n"):]
                    count = len(reference.pos)
                    if extra:
                        rows = body.decode().splitlines()[:count]
                        tangents = np.array([row.split()[8:] for row in rows], np.float32)
                    else:
                        tangents = np.frombuffer(body, "<f4", 12 * count).reshape(-1, 12)[:, 8:]
                    self.assertSameFloats(tangents, reference.tan, "tangents")

    def test_obj_gives_the_same_triangle_corners(self):
        # Open3D reads OBJ through assimp, which joins equal vertices (so
        # vertex numbers and normals change) and whose float parser is not
        # correctly rounded: corner positions are compared, within two float
        # ulps. Their exact text is checked by meshfile_test's own reader.
        for case in meshtool.cases():
            reference = meshtool.Reference(self.folder.name, *case)
            with self.subTest(case=meshtool.case_name(*case)):
                mesh = o3d.io.read_triangle_mesh(meshtool.export(self.path("cone.obj"), *case))
                triangles = np.asarray(mesh.triangles)
                self.assertEqual(triangles.shape, reference.tri.shape)
                np.testing.assert_allclose(np.asarray(mesh.vertices)[triangles],
                                           reference.pos[reference.tri], rtol=2.0**-22, atol=0)


if __name__ == "__main__":
    unittest.main()
