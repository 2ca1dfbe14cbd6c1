// The reference for the reader round trips: a cone's own arrays, straight
// from Cone, as raw little-endian data that the Python tests map with numpy;
// and, when asked, the same cone's mesh file, written through the library
// with options that cone-mesh may not offer.
//
// cone_dump RADIUS HEIGHT SECTORS STACKS smooth|flat x|y|z FILE [WORD...]
// WORD: the fields of a ConeShape that differ from the default, each as
// top-radius=R, sweep=DEG, start=DEG, caps=base,top,cuts (any of them, or
// none), origin=center|base|top, up=X,Y,Z, tangents or drop-zero-area; or
// export=MESHFILE, which also writes the cone to MESHFILE (the format its
// extension names, tangents when the shape has them and the format takes
// them), with the export's options groups, lines, weld and texture=BMP.
// FILE: five uint32 counts (vertices, triangle indices, line indices, tangent
// floats, 0), then positions (3V float32), normals (3V), texture
// coordinates (2V), triangle indices and line indices (uint32), and the
// tangents (4V float32) when the shape has them; then the part ranges,
// CONE_PART_COUNT pairs of uint32 (first index, index count).
#include <cone/geometry/Cone.h>
#include <cone/image/Bmp.h>
#include <cone/meshfile/ConeExport.h>

#include "cone-mesh/Texture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool startsWith(const char* text, const char* prefix, const char*& rest) {
    const std::size_t length = std::strlen(prefix);
    rest = text + length;
    return std::strncmp(text, prefix, length) == 0;
}

// One SHAPE word into `shape`; false for one it does not know.
bool takeShapeWord(const char* word, cone::ConeShape& shape) {
    const char* value = nullptr;
    if (startsWith(word, "top-radius=", value)) {
        shape.topRadius = std::strtof(value, nullptr);
    } else if (startsWith(word, "sweep=", value)) {
        shape.sweepDegrees = std::strtof(value, nullptr);
    } else if (startsWith(word, "start=", value)) {
        shape.startDegrees = std::strtof(value, nullptr);
    } else if (startsWith(word, "caps=", value)) {
        shape.baseCap = std::strstr(value, "base") != nullptr;
        shape.topCap = std::strstr(value, "top") != nullptr;
        shape.cutCaps = std::strstr(value, "cuts") != nullptr;
    } else if (startsWith(word, "origin=", value)) {
        shape.origin = std::strcmp(value, "base") == 0  ? cone::ConeOrigin::Base
                       : std::strcmp(value, "top") == 0 ? cone::ConeOrigin::Top
                                                        : cone::ConeOrigin::Center;
    } else if (startsWith(word, "up=", value)) {
        char* end = nullptr;
        for (float& component : shape.direction) {
            component = std::strtof(value, &end);
            value = *end == ',' ? end + 1 : end;
        }
    } else if (std::strcmp(word, "tangents") == 0) {
        shape.tangents = true;
    } else if (std::strcmp(word, "drop-zero-area") == 0) {
        shape.dropZeroArea = true;
    } else {
        return false;
    }
    return true;
}

// What export= asks for.
struct ExportRequest {
    const char* path = nullptr;
    const char* texture = nullptr;
    cone::ExportOptions options;
};

// One export WORD into `request`; false for one it does not know.
bool takeExportWord(const char* word, ExportRequest& request) {
    const char* value = nullptr;
    if (startsWith(word, "export=", value)) {
        request.path = value;
    } else if (startsWith(word, "texture=", value)) {
        request.texture = value;
    } else if (std::strcmp(word, "groups") == 0) {
        request.options.groups = true;
    } else if (std::strcmp(word, "lines") == 0) {
        request.options.lines = true;
    } else if (std::strcmp(word, "weld") == 0) {
        request.options.welding = cone::Welding::Welded;
    } else {
        return false;
    }
    return true;
}

bool put(std::FILE* file, const void* data, std::size_t size) {
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

bool putPartRanges(std::FILE* file, const cone::Cone& cone) {
    std::uint32_t ranges[2 * cone::CONE_PART_COUNT];
    for (int p = 0; p < cone::CONE_PART_COUNT; ++p) {
        const cone::ConeIndexRange range = cone.getPartRange(static_cast<cone::ConePart>(p));
        ranges[2 * p] = range.first;
        ranges[2 * p + 1] = range.count;
    }
    return put(file, ranges, sizeof ranges);
}

// The mesh file that `request` asks for; false with the message on standard
// error.
bool exportMesh(const cone::Cone& cone, ExportRequest& request) {
    std::string error;
    cone::MeshFormat format = cone::MeshFormat::Ply;
    if (!cone::meshFormatFromPath(request.path, format, error)) {
        std::fprintf(stderr, "cone_dump: %s\n", error.c_str());
        return false;
    }
    request.options.format = format;
    request.options.tangents =
        cone.getTangents() != nullptr && cone::formatTakes(format, cone::ExportOption::Tangents);
    cone::Bmp bmp;
    cone::TextureImage texture;
    if (request.texture != nullptr) {
        if (!bmp.read(request.texture)) {
            std::fprintf(stderr, "cone_dump: %s: %s\n", request.texture,
                         bmp.errorMessage().c_str());
            return false;
        }
        if (!textureOfBmp(bmp, request.texture, texture, error)) {
            std::fprintf(stderr, "cone_dump: %s\n", error.c_str());
            return false;
        }
        request.options.texture = &texture;
    }
    if (!cone::exportCone(cone, request.path, request.options, error)) {
        std::fprintf(stderr, "cone_dump: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    cone::ConeShape shape;
    ExportRequest request;
    bool known = argc >= 8;
    for (int i = 8; i < argc && known; ++i)
        known = takeShapeWord(argv[i], shape) || takeExportWord(argv[i], request);
    if (!known) {
        std::fputs("usage: cone_dump RADIUS HEIGHT SECTORS STACKS smooth|flat x|y|z FILE "
                   "[WORD...]\n",
                   stderr);
        return 2;
    }
    const int axis = std::strchr("xyz", argv[6][0]) - "xyz" + 1;
    const cone::Cone cone(std::strtof(argv[1], nullptr), std::strtof(argv[2], nullptr),
                          std::atoi(argv[3]), std::atoi(argv[4]),
                          std::strcmp(argv[5], "smooth") == 0, axis, shape);
    const std::uint32_t v = cone.getVertexCount();
    const std::uint32_t tangentFloats = cone.getTangents() != nullptr ? 4 * v : 0;
    const std::uint32_t counts[5] = {v, cone.getIndexCount(), cone.getLineIndexCount(),
                                     tangentFloats, 0};
    std::FILE* file = std::fopen(argv[7], "wb");
    if (file == nullptr) {
        std::perror(argv[7]);
        return 1;
    }
    const bool written =
        put(file, counts, sizeof counts) && put(file, cone.getVertices(), 12 * std::size_t(v)) &&
        put(file, cone.getNormals(), 12 * std::size_t(v)) &&
        put(file, cone.getTexCoords(), 8 * std::size_t(v)) &&
        put(file, cone.getIndices(), cone.getIndexSize()) &&
        put(file, cone.getLineIndices(), cone.getLineIndexSize()) &&
        put(file, cone.getTangents(), 4 * std::size_t(tangentFloats)) && putPartRanges(file, cone);
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[7]);
        return 1;
    }
    return request.path == nullptr || exportMesh(cone, request) ? 0 : 1;
}
