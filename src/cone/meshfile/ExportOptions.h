// What a cone's mesh file can be asked for, and every rule of which format
// takes which option, with the words said when one does not. exportCone()
// holds itself to these rules, and cone-mesh, the mesh page and the examples
// ask them before they write, so that all of them accept and refuse alike,
// in the same words.
#pragma once

#include <cone/meshfile/Export.h>

#include <cone/geometry/Cone.h>

#include <optional>
#include <string>

namespace cone {

enum class MeshFormat { Obj, Ply, Stl, Glb, Gltf, ThreeMf };

// An image for the glTF material's base colour: `width` x `height` pixels of
// `channels` bytes each (1 gray, 2 gray and alpha, 3 RGB, 4 RGBA), rows
// packed and the top row first, as Bmp::rgbPixels() holds them. Only read.
struct TextureImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    const unsigned char* pixels = nullptr;
};

// The two forms of ConeExport.h; FormatDefault is Welded for STL and 3MF
// (which is never anything else), Exact for the others.
enum class Welding { FormatDefault, Exact, Welded };

// The length that one unit of the mesh's coordinates stands for, as 3MF's
// model says it (<model unit="...">); FormatDefault is its default, the
// millimetre. Only 3MF says a unit: glTF's are metres by definition, and
// STL, OBJ and PLY carry none.
enum class MeshUnit { FormatDefault, Micron, Millimeter, Centimeter, Inch, Foot, Meter };

struct ExportOptions {
    // None: exportCone takes it from its path's extension (meshFormatFromPath).
    std::optional<MeshFormat> format;
    bool binary = true; // false (ASCII): PLY and STL; OBJ and .gltf are text, .glb binary
    bool lines = false; // OBJ, PLY and glTF
    // glTF only: embedded as a PNG file. The image must outlive the call.
    const TextureImage* texture = nullptr;
    Welding welding = Welding::FormatDefault; // Welded: OBJ and STL only
    // PLY and glTF: each vertex's tangent (x, y, z, w), which the cone must
    // hold (ConeShape::tangents). Last, so that the brace forms written
    // before it still mean what they did.
    bool tangents = false;
    // OBJ and glTF: the triangles in one group per part of the cone
    // (conePartName: OBJ's `g side` ..., glTF's primitive and material per
    // part). Off, every file keeps the one object or primitive it had.
    bool groups = false;
    // 3MF only: the model's unit.
    MeshUnit unit = MeshUnit::FormatDefault;
};

// The format's word: "obj", "ply", "stl", "glb", "gltf" or "3mf".
CONE_MESHFILE_EXPORT const char* meshFormatName(MeshFormat format);

// The format a word names ("obj", "ply", "stl", "glb", "gltf", "3mf", in
// any case).
// False with the words of the refusal in `error`, which is otherwise left
// alone.
CONE_MESHFILE_EXPORT bool parseMeshFormat(const std::string& word, MeshFormat& format,
                                          std::string& error);

// The format a file name's extension names (the word after its last '.',
// in the last component of the path). False with the words of the refusal
// in `error`, which is otherwise left alone.
CONE_MESHFILE_EXPORT bool meshFormatFromPath(const std::string& path, MeshFormat& format,
                                             std::string& error);

// The unit's word, as 3MF writes it: "micron", "millimeter", "centimeter",
// "inch", "foot" or "meter" (FormatDefault: "millimeter").
CONE_MESHFILE_EXPORT const char* meshUnitName(MeshUnit unit);

// The unit a word names (one of meshUnitName's, in any case). False with the
// words of the refusal in `error`, which is otherwise left alone.
CONE_MESHFILE_EXPORT bool parseMeshUnit(const std::string& word, MeshUnit& unit,
                                        std::string& error);

// The options that depend on the format, as cone-mesh names them.
enum class ExportOption { Ascii, Lines, Texture, Weld, Tangents, Groups, Unit };

// True when `format` takes `option`: ASCII all but glb and 3MF (OBJ and
// .gltf are text anyway), lines OBJ, PLY and glTF, a texture glTF alone,
// welding OBJ, STL and 3MF (whose mesh is always welded), tangents PLY and
// glTF, groups OBJ and glTF, a unit 3MF alone.
CONE_MESHFILE_EXPORT bool formatTakes(MeshFormat format, ExportOption option);

// True when the options write the welded form (ConeExport.h).
CONE_MESHFILE_EXPORT bool writesWelded(const ExportOptions& options);

// True when the format takes every option asked for; otherwise false with
// the words of the first refusal in `error`, which is otherwise left alone.
// Options without a format are refused: the format is the rules' subject
// (exportCone takes it from the path first).
CONE_MESHFILE_EXPORT bool checkExportOptions(const ExportOptions& options, std::string& error);
// The same, and whether the format holds a cone of `shape`: 3MF holds
// closed solids, which an open shape (isClosedShape) is not.
CONE_MESHFILE_EXPORT bool checkExportOptions(const ExportOptions& options, const ConeShape& shape,
                                             std::string& error);

} // namespace cone
