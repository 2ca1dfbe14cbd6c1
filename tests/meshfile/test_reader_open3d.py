"""Open3D (Debian's python3-open3d 0.16) finds every STL that cone-mesh
writes by default, once its exactly equal positions are merged, an edge- and
vertex-manifold, orientable surface without boundary; and reads every OBJ,
--lines and --weld included, with all of the cone's triangles.

(Its is_watertight() also runs a self-intersection test that flags coplanar
neighbours, such as the base fan's triangles: it is not used.)"""

import unittest

# Installed by scripts/test.sh: a missing module fails the run, never skips it.
import numpy as np
import open3d as o3d

import readers


class Open3DReads(readers.ReaderCase):
    def test_every_stl_is_a_closed_manifold_once_equal_positions_are_merged(self):
        for mesh in self.write_files(readers.kinds(".stl")):
            with self.subTest(file=str(mesh)):
                read = o3d.io.read_triangle_mesh(mesh.path)
                self.assertEqual(len(read.triangles), mesh.triangles)
                # As read, before any merging: a triangle without area made
                # this call crash the process (Open3D 0.16).
                read.is_vertex_manifold()
                # Exactly equal positions only: the STL's corners.
                read.remove_duplicated_vertices()
                self.assertEqual(len(read.vertices), mesh.points)
                self.assertTrue(read.is_edge_manifold(allow_boundary_edges=False))
                self.assertTrue(read.is_vertex_manifold())
                self.assertTrue(read.is_orientable())
                self.assertEqual(len(read.get_non_manifold_edges(allow_boundary_edges=False)), 0)

    def test_every_obj_has_all_the_cones_triangles(self):
        for mesh in self.write_files(readers.kinds(".obj")):
            with self.subTest(file=str(mesh)):
                read = o3d.io.read_triangle_mesh(mesh.path)
                self.assertEqual(len(read.triangles), mesh.triangles)
                self.assertTrue(read.has_triangle_uvs())
                if not mesh.kind.welded:
                    continue
                read.remove_duplicated_vertices()
                self.assertEqual(len(read.vertices), mesh.points)
                self.assertTrue(read.is_edge_manifold(allow_boundary_edges=False))
                self.assertTrue(read.is_vertex_manifold())
                self.assertTrue(read.is_orientable())


if __name__ == "__main__":
    unittest.main()
