// The reference for the reader round trips: a cone's own arrays, straight
// from Cone, as raw little-endian data that the Python tests map with numpy.
//
// cone_dump RADIUS HEIGHT SECTORS STACKS smooth|flat x|y|z FILE
// FILE: five uint32 counts (vertices, triangle indices, line indices, and
// two zeros), then positions (3V float32), normals (3V), texture
// coordinates (2V), triangle indices and line indices (uint32).
#include <cone/geometry/Cone.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool put(std::FILE* file, const void* data, std::size_t size) {
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fputs("usage: cone_dump RADIUS HEIGHT SECTORS STACKS smooth|flat x|y|z FILE\n",
                   stderr);
        return 2;
    }
    const int axis = std::strchr("xyz", argv[6][0]) - "xyz" + 1;
    const cone::Cone cone(std::strtof(argv[1], nullptr), std::strtof(argv[2], nullptr),
                          std::atoi(argv[3]), std::atoi(argv[4]),
                          std::strcmp(argv[5], "smooth") == 0, axis);
    const std::uint32_t v = cone.getVertexCount();
    const std::uint32_t counts[5] = {v, cone.getIndexCount(), cone.getLineIndexCount(), 0, 0};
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
                         put(file, cone.getLineIndices(), cone.getLineIndexSize());
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[7]);
        return 1;
    }
    return 0;
}
