// A cone's current mesh as a file that other tools load: Wavefront OBJ,
// PLY or STL.
//
// Every format carries exactly the cone's arrays: vertex numbers, triangles
// and their counter-clockwise winding as the cone holds them, floats that
// read back to the very same bits (binary: the float itself; text: the
// shortest decimal that converts back to it, without any locale).
// - OBJ (always text): `v`, `vt`, `vn` for each vertex, `f a/a/a b/b/b c/c/c`
//   for each triangle (1-based), `l a b` for each line segment when asked.
// - PLY, binary_little_endian or ascii 1.0: vertex properties
//   x y z nx ny nz s t (float), a face element (list uchar uint
//   vertex_indices) and, when asked, an edge element (vertex1 vertex2, uint).
// - STL, binary (80-byte header, facet count, 50-byte facets) or ASCII: each
//   facet's normal is the unit normal of its triangle, taken from the
//   positions; a triangle without area gets (0, 0, 0). STL has no lines:
//   asking for them is an error.
//
// The file is written beside the target and renamed over it once every byte
// and the close succeeded (io/AtomicFile.h): a failed export leaves an
// existing target as it was. The path "-" means standard output.
#pragma once

#include <cone/meshfile/Export.h>

#include <string>

namespace cone {

class Cone;

enum class MeshFormat { Obj, Ply, Stl };

struct ExportOptions {
    MeshFormat format = MeshFormat::Ply;
    bool binary = true; // PLY and STL; OBJ is always text
    bool lines = false; // OBJ and PLY only
};

// Writes the cone's current mesh to path; false with a message in error on any failure.
CONE_MESHFILE_EXPORT bool exportCone(const Cone& cone, const char* path,
                                     const ExportOptions& options, std::string& error);

} // namespace cone
