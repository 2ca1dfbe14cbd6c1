// What a cone's mesh file can be asked for, and every rule of which format
// takes which option, with the words said when one does not. exportCone()
// holds itself to these rules, and cone-mesh, the mesh page and the examples
// ask them before they write, so that all of them accept and refuse alike,
// in the same words.
#pragma once

#include <cone/meshfile/Export.h>

#include <string>

namespace cone {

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

// The two forms of ConeExport.h; FormatDefault is Welded for STL, Exact for
// the others.
enum class Welding { FormatDefault, Exact, Welded };

struct ExportOptions {
    MeshFormat format = MeshFormat::Ply;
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
};

// The format's word: "obj", "ply", "stl", "glb" or "gltf".
CONE_MESHFILE_EXPORT const char* meshFormatName(MeshFormat format);

// The format a word names ("obj", "ply", "stl", "glb", "gltf", in any case).
// False with the words of the refusal in `error`, which is otherwise left
// alone.
CONE_MESHFILE_EXPORT bool parseMeshFormat(const std::string& word, MeshFormat& format,
                                          std::string& error);

// The format a file name's extension names (the word after its last '.',
// in the last component of the path). False with the words of the refusal
// in `error`, which is otherwise left alone.
CONE_MESHFILE_EXPORT bool meshFormatFromPath(const std::string& path, MeshFormat& format,
                                             std::string& error);

// The options that depend on the format, as cone-mesh names them.
enum class ExportOption { Ascii, Lines, Texture, Weld, Tangents, Groups };

// True when `format` takes `option`: ASCII all but glb (OBJ and .gltf are
// text anyway), lines all but STL, a texture glTF alone, welding OBJ and STL,
// tangents PLY and glTF, groups OBJ and glTF.
CONE_MESHFILE_EXPORT bool formatTakes(MeshFormat format, ExportOption option);

// True when the options write the welded form (ConeExport.h).
CONE_MESHFILE_EXPORT bool writesWelded(const ExportOptions& options);

// True when the format takes every option asked for; otherwise false with
// the words of the first refusal in `error`, which is otherwise left alone.
CONE_MESHFILE_EXPORT bool checkExportOptions(const ExportOptions& options, std::string& error);

} // namespace cone
