// A cone's current mesh as a file that other tools load: Wavefront OBJ,
// PLY, STL or glTF 2.0.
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
// - glTF 2.0: binary (.glb, a JSON and a BIN chunk) or one self-contained
//   JSON file (.gltf, its buffer as a base64 data: URI). One scene, one node
//   "cone", one mesh: a triangle primitive whose POSITION (with its exact
//   min and max), NORMAL and TEXCOORD_0 are the cone's interleaved records
//   as they are (one buffer view, byteStride 32), with unsigned indices,
//   16-bit when the vertex count allows and 32-bit otherwise; with lines, a
//   second primitive of mode LINES over the same positions. A matte
//   metallic-roughness material (white, metallic 0, roughness 1); with a
//   texture, the image as a PNG file on its base colour, sampled with
//   repeat and mipmaps as the demo samples it. TEXCOORD_0 is the cone's
//   (s, t) unchanged: the demo uploads the picture's top row first, so its
//   t, like glTF's v, counts from the top of the image. Only glTF embeds a
//   texture; asking another format for one is an error.
//
// The file is written beside the target and renamed over it once every byte
// and the close succeeded (io/AtomicFile.h): a failed export leaves an
// existing target as it was. The path "-" means standard output.
#pragma once

#include <cone/meshfile/Export.h>

#include <string>

namespace cone {

class Cone;

enum class MeshFormat { Obj, Ply, Stl, Glb, Gltf };

// An image for the glTF material's base colour: `width` x `height` pixels of
// `channels` bytes each (1 gray, 2 gray and alpha, 3 RGB, 4 RGBA), rows
// packed and the top row first, as Bmp::rgbPixels() holds them. Only read.
struct TextureImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    const unsigned char* pixels = nullptr;
};

struct ExportOptions {
    MeshFormat format = MeshFormat::Ply;
    bool binary = true; // PLY and STL; OBJ and .gltf are text, .glb binary
    bool lines = false; // OBJ, PLY and glTF
    // glTF only: embedded as a PNG file. The image must outlive the call.
    const TextureImage* texture = nullptr;
};

// Writes the cone's current mesh to path; false with a message in error on any failure.
CONE_MESHFILE_EXPORT bool exportCone(const Cone& cone, const char* path,
                                     const ExportOptions& options, std::string& error);

} // namespace cone
