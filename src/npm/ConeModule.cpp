// The WebAssembly side of the npm package (index.js is the other): the
// generator, its table of fields and the exporter, as plain C functions
// over numbers and UTF-8 texts.
//
// A cone is asked for as cone-mesh is: index.js turns each option into the
// text cone-mesh's option of the row would be given and hands it to
// coneRead, which reads it by the row of the library's table of cone fields
// (<cone/geometry/ConeFields.h>); coneMake checks them together and makes
// the cone. So the package takes and refuses what cone-mesh does, in its
// words, and a new row is a new option there with no change here.
//
// One cone at a time lives here: index.js copies its arrays out into
// JavaScript's own typed arrays and lets it go (coneRelease), so nothing is
// left for a caller to free and no array of a caller's is a view of a
// memory that may grow. An export makes the cone again from its values.
#include <emscripten/emscripten.h>

#include <cone/geometry/Cone.h>
#include <cone/geometry/ConeFields.h>
#include <cone/geometry/ConeMeasure.h>
#include <cone/image/Bmp.h>
#include <cone/meshfile/ConeExport.h>
#include <cone/meshfile/ExportOptions.h>

#include "cone-mesh/Texture.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using cone::ConeField;
using cone::ConeFieldKind;

// What a call returns besides its status.
enum Status { OK = 0, REFUSED = 1, OUT_OF_MEMORY = 2 };

cone::ConeParameters values;
std::vector<std::string> texts; // as given, for the refusals' quotes (checkConeParameters)
std::unique_ptr<cone::Cone> current;
cone::ConeMeasure measure;
double measureNumbers[9];
std::string message; // the last refusal's words
std::string text;    // what the last call returning text returned
std::string fileBytes;

std::string json(const std::string& value) {
    std::string quoted = "\"";
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// The kinds by the names index.js knows them by; a kind it does not know
// takes a string as the row's text.
struct KindName {
    ConeFieldKind kind;
    const char* name;
};
const KindName KIND_NAMES[] = {
    {ConeFieldKind::Number, "number"},   {ConeFieldKind::Count, "count"},
    {ConeFieldKind::Shading, "shading"}, {ConeFieldKind::Up, "up"},
    {ConeFieldKind::Caps, "caps"},       {ConeFieldKind::Origin, "origin"},
    {ConeFieldKind::Switch, "switch"},   {ConeFieldKind::Fit, "fit"},
    {ConeFieldKind::Tolerance, "tolerance"},
};

const char* kindName(ConeFieldKind kind) {
    for (const KindName& entry : KIND_NAMES) {
        if (entry.kind == kind)
            return entry.name;
    }
    return "text";
}

std::string outOfMemory() {
    return cone::outOfMemoryFor(values);
}

// The cone of `values`, or null without memory for it: the generator then
// throws, or keeps a small cone of its own (or one without vertices).
std::unique_ptr<cone::Cone> tryMakeCone() {
    try {
        auto made = std::make_unique<cone::Cone>(cone::makeCone(values));
        if (cone::isConeOf(*made, values))
            return made;
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

bool hasDirection(const cone::ConeParameters& p) {
    const float* d = p.shape.direction;
    return d[0] != 0.0f || d[1] != 0.0f || d[2] != 0.0f;
}

} // namespace

extern "C" {

// The table as JSON: every row (its name, kind, words, default text and
// help), the formats' words and the parts' names, in their orders.
EMSCRIPTEN_KEEPALIVE const char* coneTable() {
    const cone::ConeParameters defaults;
    text = "{\"fields\":[";
    for (std::size_t i = 0; i < cone::coneFieldCount(); ++i) {
        const ConeField& row = cone::coneFields()[i];
        text += std::string(i > 0 ? "," : "") + "{\"name\":" + json(row.name) +
                ",\"kind\":" + json(kindName(row.kind)) + ",\"what\":" + json(row.what) +
                ",\"valueName\":" + json(row.valueName != nullptr ? row.valueName : "") +
                ",\"default\":" + json(cone::coneFieldText(row, defaults)) +
                ",\"help\":" + json(row.help) + ",\"shape\":" + (row.shape ? "true" : "false") +
                "}";
    }
    text += "],\"formats\":[";
    for (int i = 0;; ++i) {
        const std::string word = cone::meshFormatName(static_cast<cone::MeshFormat>(i));
        if (word.empty())
            break;
        text += (i > 0 ? "," : "") + json(word);
    }
    text += "],\"parts\":[";
    for (int i = 0; i < cone::CONE_PART_COUNT; ++i)
        text += (i > 0 ? "," : "") + json(cone::conePartName(static_cast<cone::ConePart>(i)));
    return (text += "]}").c_str();
}

// cone-mesh's defaults again, before the rows of a call are read.
EMSCRIPTEN_KEEPALIVE void coneBegin() {
    values = cone::ConeParameters();
    texts.assign(cone::coneFieldCount(), std::string());
}

// Reads `value` by row `row`, as cone-mesh's option of the row reads it.
EMSCRIPTEN_KEEPALIVE int coneRead(int row, const char* value) {
    const ConeField& field = cone::coneFields()[row];
    if (!cone::readConeField(field, value, values, message))
        return REFUSED;
    texts[static_cast<std::size_t>(row)] = value;
    return OK;
}

// The values read since coneBegin, checked together, then their cone made
// and measured.
EMSCRIPTEN_KEEPALIVE int coneMake() {
    current.reset();
    if (!cone::checkConeParameters(values, message, texts.data()))
        return REFUSED;
    current = tryMakeCone();
    if (!current) {
        message = outOfMemory();
        return OUT_OF_MEMORY;
    }
    measure = cone::measureCone(*current);
    for (int i = 0; i < 3; ++i) {
        measureNumbers[i] = measure.minimum[i];
        measureNumbers[3 + i] = measure.maximum[i];
    }
    measureNumbers[6] = measure.area;
    measureNumbers[7] = measure.volume;
    measureNumbers[8] = measure.closed ? 1.0 : 0.0;
    return OK;
}

// The format a word names, in any case, as cone-mesh's --format takes it;
// -1 with its refusal.
EMSCRIPTEN_KEEPALIVE int coneFormat(const char* word) {
    cone::MeshFormat format = cone::MeshFormat::Ply;
    if (!cone::parseMeshFormat(word, format, message))
        return -1;
    return static_cast<int>(format);
}

// Whether the format takes the option (cone::ExportOption's order: ASCII,
// lines, a texture, welding, tangents, groups).
EMSCRIPTEN_KEEPALIVE int coneFormatTakes(int format, int option) {
    return cone::formatTakes(static_cast<cone::MeshFormat>(format),
                             static_cast<cone::ExportOption>(option))
               ? 1
               : 0;
}

EMSCRIPTEN_KEEPALIVE const char* coneMessage() {
    return message.c_str();
}

EMSCRIPTEN_KEEPALIVE void coneRelease() {
    current.reset();
}

// The made cone's arrays: 0 positions, 1 normals, 2 texture coordinates,
// 3 tangents (null without), 4 the interleaved records; 5 the triangles'
// and 6 the lines' indices.
EMSCRIPTEN_KEEPALIVE const void* coneArray(int which) {
    const cone::Cone& c = *current;
    switch (which) {
    case 0:
        return c.getVertices();
    case 1:
        return c.getNormals();
    case 2:
        return c.getTexCoords();
    case 3:
        return c.getTangents();
    case 4:
        return c.getInterleavedVertices();
    case 5:
        return c.getIndices();
    case 6:
        return c.getLineIndices();
    default:
        return nullptr;
    }
}

EMSCRIPTEN_KEEPALIVE unsigned int coneVertexCount() {
    return current->getVertexCount();
}

EMSCRIPTEN_KEEPALIVE unsigned int coneIndexCount() {
    return current->getIndexCount();
}

EMSCRIPTEN_KEEPALIVE unsigned int coneLineIndexCount() {
    return current->getLineIndexCount();
}

// The bounds' smallest and largest x, y, z, the area, the volume, and 1
// when the shape is closed.
EMSCRIPTEN_KEEPALIVE const double* coneMeasure() {
    return measureNumbers;
}

EMSCRIPTEN_KEEPALIVE const char* coneReport() {
    return (text = current->report()).c_str();
}

// Each part with triangles, in the triangle list's order, as JSON.
EMSCRIPTEN_KEEPALIVE const char* coneParts() {
    text = "[";
    for (int i = 0; i < cone::CONE_PART_COUNT; ++i) {
        const auto part = static_cast<cone::ConePart>(i);
        const cone::ConeIndexRange range = current->getPartRange(part);
        if (range.count == 0)
            continue;
        text += std::string(text.size() > 1 ? "," : "") +
                "{\"name\":" + json(cone::conePartName(part)) +
                ",\"start\":" + std::to_string(range.first) +
                ",\"count\":" + std::to_string(range.count) + "}";
    }
    return (text += "]").c_str();
}

// The values the cone was made from as the rows write them, which coneRead
// reads back: each row's text (the up row's axis word), then the
// direction's, "" for none, as JSON.
EMSCRIPTEN_KEEPALIVE const char* coneValues() {
    cone::ConeParameters axis = values;
    for (float& d : axis.shape.direction)
        d = 0.0f;
    text = "{\"texts\":[";
    for (std::size_t i = 0; i < cone::coneFieldCount(); ++i)
        text += (i > 0 ? "," : "") + json(cone::coneFieldText(cone::coneFields()[i], axis));
    const ConeField* up = nullptr;
    for (std::size_t i = 0; i < cone::coneFieldCount() && up == nullptr; ++i) {
        if (cone::coneFields()[i].kind == ConeFieldKind::Up)
            up = &cone::coneFields()[i];
    }
    text += "],\"direction\":" +
            json(up != nullptr && hasDirection(values) ? cone::coneFieldText(*up, values) : "");
    return (text += "}").c_str();
}

// The file of the values read since coneBegin (which coneMake took before),
// as cone-mesh --format FORMAT [--ascii] [--lines] [--weld|--exact]
// [--tangents] [--groups] [--texture FILE.bmp] [--unit UNIT] writes it:
// `welding` 0 the format's own form, 1 exact, 2 welded; `bmp` a BMP file's
// `bmpSize` bytes, null for no texture; `unit` a unit's word, "" for none.
// The format's rules first, in their words, then tangents asked of a cone
// read without them, then the texture, then the cone and its file.
EMSCRIPTEN_KEEPALIVE int coneExport(int format, int ascii, int lines, int welding, int tangents,
                                    int groups, const unsigned char* bmp, int bmpSize,
                                    const char* unit) {
    fileBytes.clear();
    cone::ExportOptions options;
    options.format = static_cast<cone::MeshFormat>(format);
    options.binary = ascii == 0;
    options.lines = lines != 0;
    options.welding = welding == 1   ? cone::Welding::Exact
                      : welding == 2 ? cone::Welding::Welded
                                     : cone::Welding::FormatDefault;
    options.tangents = tangents != 0;
    options.groups = groups != 0;
    if (unit[0] != '\0' && !cone::parseMeshUnit(unit, options.unit, message))
        return REFUSED;
    cone::Bmp image;
    cone::TextureImage texture;
    if (bmp != nullptr)
        options.texture = &texture;
    if (!cone::checkExportOptions(options, values.shape, message))
        return REFUSED;
    if (options.tangents && !values.shape.tangents) {
        message = "tangents need a cone made with tangents: true";
        return REFUSED;
    }
    if (bmp != nullptr) {
        if (!image.decode(bmp, static_cast<std::size_t>(bmpSize))) {
            message = "cannot read texture: " + image.errorMessage();
            return REFUSED;
        }
        if (!textureOfBmp(image, "texture", texture, message))
            return REFUSED;
    }
    std::unique_ptr<cone::Cone> made = tryMakeCone();
    if (!made) {
        message = outOfMemory();
        return OUT_OF_MEMORY;
    }
    cone::ExportSummary summary;
    if (!cone::exportConeToMemory(*made, options, fileBytes, summary, message))
        return message == "out of memory" ? OUT_OF_MEMORY : REFUSED;
    return OK;
}

EMSCRIPTEN_KEEPALIVE const char* coneFileData() {
    return fileBytes.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t coneFileSize() {
    return fileBytes.size();
}

EMSCRIPTEN_KEEPALIVE void coneFileRelease() {
    std::string().swap(fileBytes);
}

} // extern "C"
