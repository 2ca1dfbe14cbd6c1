// A cone's current mesh as a file that other tools load: Wavefront OBJ,
// PLY, STL, glTF 2.0 or 3MF.
//
// Two forms. Exact: the cone's own arrays, vertex for vertex and triangle for
// triangle, in the counter-clockwise winding the cone holds them. Welded:
// the points that the cone means as one (the seam column at 2 pi and sector
// 0, the apex's copy per sector, the discs' rings and the side's lowest and
// top rings, the cut faces' edges and the side's first and last columns, a
// flat cone's four corners per quad) written once, with the same bits, and
// the triangles without area (one per sector at the apex, where two corners
// meet) left out, so that readers which join corners by position or by
// index see a closed solid wherever the cone's shape is closed. STL is welded unless asked for
// exact; 3MF is always welded; OBJ is exact unless asked for welded; PLY is always exact (one
// normal and texture coordinate per vertex leave it nothing to weld without losing the seams),
// and so is glTF.
//
// Floats read back to the very same bits (binary: the float itself; text:
// the shortest decimal that converts back to it, without any locale), with
// one exception in every format: negative zero is written as zero, so that
// a point on an axis plane has one position, not two.
// - OBJ (always text). Exact: `v`, `vt`, `vn` for each vertex and
//   `f a/a/a b/b/b c/c/c` for each triangle (1-based). Welded: one `v` per
//   point, `vt` and `vn` for each distinct texture coordinate and normal, and
//   `f p/t/n` corners indexed apart, which keeps the seams for texturing and
//   the smooth or flat normals. The triangles are the object `o cone`; the
//   line segments, when asked, the object `o outline` of `l a b` (readers
//   that take one kind of element per object would otherwise drop one).
//   With groups, `g side`, `g base`, `g top`, `g cuts`, `g inner`
//   (conePartName) before the faces of each part the cone has, in the
//   triangle list's order, the faces themselves unchanged; in the welded
//   form a part whose every triangle is left out has no group.
// - PLY, binary_little_endian or ascii 1.0: vertex properties
//   x y z nx ny nz s t (float), with tangents also tx ty tz tw, a face element (list uchar uint
//   vertex_indices) and, when asked, an edge element (int vertex1, int
//   vertex2, as the PLY description has it; readers reject uint there).
// - STL, binary (80-byte header, facet count, 50-byte facets) or ASCII: each
//   facet's normal is the unit normal of its triangle, taken from the
//   positions as the generator takes a flat face's normal
//   (geometry/detail/FaceNormal.h): (0, 0, 0) for a triangle without area
//   (the exact form's apex triangles) and for a sliver whose edges are
//   parallel to within about 1e-6 radians, whose direction would be
//   mostly the rounding of its corners. STL has no lines: asking for them
//   is an error.
// - glTF 2.0 (always exact): binary (.glb, a JSON and a BIN chunk) or one
//   self-contained JSON file (.gltf, its buffer as a base64 data: URI). One
//   scene, one node "cone", one mesh: a triangle primitive whose POSITION
//   (with its exact min and max), NORMAL and TEXCOORD_0 are the cone's
//   interleaved records as they are (one buffer view, byteStride 32), with
//   unsigned indices, 16-bit when the vertex count allows and 32-bit
//   otherwise; with tangents, TANGENT (VEC4 float) in a view of its own; with lines, a second
//   primitive of mode LINES over the same positions. A matte metallic-roughness material (white,
//   metallic 0, roughness 1); with a texture, the image as a PNG file on its base colour, sampled
//   with repeat and mipmaps as the demo samples it. TEXCOORD_0 is the cone's (s, t) unchanged: the
//   demo uploads the picture's top row first, so its t, like glTF's v, counts from the top of the
//   image. Only glTF embeds a texture; asking another format for one is an error.
//   With groups, one triangle primitive per part the cone has, in the
//   triangle list's order, each with a material of the part's name ("side",
//   "base", "top", "cuts", "inner") that is otherwise the matte one, all of
//   them over the same vertex accessors, each one's indices an accessor over
//   its part's run of the one triangle view: the buffer is the same bytes.
//   The lines' primitive, when asked, follows them.
//   Groups are OBJ's and glTF's: PLY and STL have no groups of faces, and
//   asking them for groups is an error.
// - 3MF (always welded): a 3MF core package, a ZIP file of
//   [Content_Types].xml, _rels/.rels and 3D/3dmodel.model, each deflated
//   (zlib's level 6; the same bytes from pako in the browser build), the
//   DOS epoch as every entry's time. The model: <model unit="millimeter">
//   or ExportOptions::unit, Application and Title metadata (cone-mesh and
//   its version, the cone's description), one mesh object "cone" of the
//   welded points and triangles, and one build item. 3MF holds closed
//   solids: a cone whose shape is open (isClosedShape) is refused, as are
//   lines, tangents, groups, a texture, text and the exact form.
//
// The file is written beside the target and renamed over it once every byte
// and the close succeeded (io/AtomicFile.h): a failed export leaves an
// existing target as it was. The path "-" means standard output.
//
// Options that name no format (ExportOptions::format left empty, as in
// ExportOptions{}) write the format the path's extension names, as
// cone-mesh does; a path whose extension names none, "-" among them, is
// refused in meshFormatFromPath's words.
#pragma once

#include <cone/meshfile/Export.h>
#include <cone/meshfile/ExportOptions.h>

#include <string>

namespace cone {

class Cone;

// What a successful export wrote.
struct ExportSummary {
    unsigned int triangles = 0;        // in the file
    unsigned int trianglesLeftOut = 0; // without area, left out of a welded file
};

// Writes the cone's current mesh to path; false with a message in error on
// any failure, an option the format does not take or a shape it does not
// hold (ExportOptions.h) among them.
CONE_MESHFILE_EXPORT bool exportCone(const Cone& cone, const char* path,
                                     const ExportOptions& options, std::string& error);
// The same, and on success what was written.
CONE_MESHFILE_EXPORT bool exportCone(const Cone& cone, const char* path,
                                     const ExportOptions& options, ExportSummary& summary,
                                     std::string& error);
// The same file as bytes in `bytes` (replaced), for a program with no file
// system to write to, as in a browser: false with the refusal in error and
// `bytes` emptied.
CONE_MESHFILE_EXPORT bool exportConeToMemory(const Cone& cone, const ExportOptions& options,
                                             std::string& bytes, ExportSummary& summary,
                                             std::string& error);

} // namespace cone
