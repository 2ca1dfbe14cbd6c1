// The reference for the reader round trips: a cone's own arrays, straight
// from Cone, as raw little-endian data that the Python tests map with numpy.
//
// cone_dump RADIUS HEIGHT SECTORS STACKS smooth|flat x|y|z FILE [SHAPE...]
// SHAPE: the fields of a ConeShape that differ from the default, each as
// top-radius=R, sweep=DEG, start=DEG, caps=base,top,cuts (any of them, or
// none), origin=center|base|top, up=X,Y,Z, tangents or drop-zero-area.
// FILE: five uint32 counts (vertices, triangle indices, line indices, tangent
// floats, 0), then positions (3V float32), normals (3V), texture
// coordinates (2V), triangle indices and line indices (uint32), and the
// tangents (4V float32) when the shape has them.
#include <cone/geometry/Cone.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool put(std::FILE* file, const void* data, std::size_t size) {
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

} // namespace

int main(int argc, char** argv) {
    cone::ConeShape shape;
    bool known = argc >= 8;
    for (int i = 8; i < argc && known; ++i)
        known = takeShapeWord(argv[i], shape);
    if (!known) {
        std::fputs("usage: cone_dump RADIUS HEIGHT SECTORS STACKS smooth|flat x|y|z FILE "
                   "[SHAPE...]\n",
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
    const bool written = put(file, counts, sizeof counts) &&
                         put(file, cone.getVertices(), 12 * std::size_t(v)) &&
                         put(file, cone.getNormals(), 12 * std::size_t(v)) &&
                         put(file, cone.getTexCoords(), 8 * std::size_t(v)) &&
                         put(file, cone.getIndices(), cone.getIndexSize()) &&
                         put(file, cone.getLineIndices(), cone.getLineIndexSize()) &&
                         put(file, cone.getTangents(), 4 * std::size_t(tangentFloats));
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[7]);
        return 1;
    }
    return 0;
}
