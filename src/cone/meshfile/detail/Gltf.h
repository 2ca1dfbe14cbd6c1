// The glTF encoder behind exportCone (ConeExport.h describes the files). It
// works in two steps so that nothing is opened before everything that can
// fail without the file has: planGltf encodes the texture and lays out the
// buffer and the JSON, writeGltf then writes them.
#pragma once

#include <cone/meshfile/ConeExport.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cone {

class AtomicFile;

// glTF's numbers for what the file refers to.
constexpr int GLTF_UNSIGNED_SHORT = 5123;
constexpr int GLTF_UNSIGNED_INT = 5125;
constexpr int GLTF_FLOAT = 5126;

struct GltfPlan {
    // A byte range of the one buffer; each starts on a multiple of 4.
    struct View {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };

    bool binary = true; // .glb, else .gltf
    bool lines = false;
    // 2 (UNSIGNED_SHORT) while every vertex number fits below 65535, which
    // glTF keeps for primitive restart; else 4 (UNSIGNED_INT).
    unsigned int indexSize = 4;
    View vertices;    // the interleaved records, byteStride 32
    View indices;     // triangles
    View lineIndices; // empty without lines
    View image;       // the PNG file; empty without a texture
    std::uint64_t bufferLength = 0; // the end of the last view
    std::vector<unsigned char> png;
    // .glb: the whole JSON chunk, padded. .gltf: the text before and after
    // the base64 characters of the buffer.
    std::string json;
    std::string jsonTail;
};

// False, with the reason, for a texture that cannot be embedded or a file
// too large for its container. Running out of memory throws std::bad_alloc.
bool planGltf(const Cone& cone, const ExportOptions& options, GltfPlan& plan,
              std::string& reason);

// Writes the planned file; a failed write shows in file.errorNumber().
void writeGltf(AtomicFile& file, const Cone& cone, const GltfPlan& plan);

} // namespace cone
