// glTF 2.0 files of a cone, .glb and .gltf (ConeExport.h): the JSON, the one
// buffer and the two containers. Written in two steps so that nothing is
// opened before everything that can fail without the file has: planGltf
// encodes the texture and lays out the buffer and the JSON, then the file
// is written.
//
// The buffer holds, each view starting on a multiple of 4 and the gaps
// zero: the cone's interleaved records (32 bytes a vertex, which POSITION,
// NORMAL and TEXCOORD_0 read at offsets 0, 12 and 24), the triangle
// indices, the line indices when asked for, the tangents when asked for (16
// bytes a vertex, TANGENT's x, y, z, w), the PNG file when there is a
// texture. With groups, each part's primitive reads its run of the one
// triangle view, so the buffer is the same. Negative zero is written as
// zero, as in every format; every other float keeps its bits. Speed: on a little-endian machine the
// records and 32-bit indices are already glTF's bytes, so a .glb goes out as a few writes from the
// cone's arrays (the records through a small block that turns negative zeros into zeros), and a
// .gltf as base64 text through one 256 KiB buffer. Every number in the JSON is the output layer's
// text, as in the other formats, so the files are the same bytes everywhere.
#include <cone/geometry/Cone.h>
#include <cone/geometry/ConeFields.h>
#include <cone/geometry/ConeMeasure.h>
#include <cone/meshfile/detail/Base64.h>
#include <cone/meshfile/detail/MeshOutput.h>
#include <cone/meshfile/detail/MeshWriters.h>
#include <cone/meshfile/detail/Png.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace cone {
namespace detail {

namespace {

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
    bool tangents = false;
    // 2 (UNSIGNED_SHORT) while every vertex number fits below 65535, which
    // glTF keeps for primitive restart; else 4 (UNSIGNED_INT).
    unsigned int indexSize = 4;
    View vertices;      // the interleaved records, byteStride 32
    View indices;       // triangles
    View lineIndices;   // empty without lines
    View tangentValues; // empty without tangents
    View image;         // the PNG file; empty without a texture
    // The triangle primitives: the whole list, or with groups one per part.
    std::vector<TriangleRun> runs;
    std::uint64_t bufferLength = 0; // the end of the last view
    std::vector<unsigned char> png;
    // .glb: the whole JSON chunk, padded. .gltf: the text before and after
    // the base64 characters of the buffer.
    std::string json;
    std::string jsonTail;
};

constexpr std::uint32_t GLB_MAGIC = 0x46546c67;       // "glTF"
constexpr std::uint32_t GLB_JSON_CHUNK = 0x4e4f534a;  // "JSON"
constexpr std::uint32_t GLB_BIN_CHUNK = 0x004e4942;   // "BIN\0"
constexpr std::uint64_t GLB_HEADER_SIZE = 12 + 8 + 8; // file header, two chunk headers
constexpr std::uint64_t GLB_MAX_SIZE = 0xffffffffu;   // its length field is 32-bit

constexpr int ARRAY_BUFFER = 34962;
constexpr int ELEMENT_ARRAY_BUFFER = 34963;
constexpr int LINEAR = 9729;
constexpr int LINEAR_MIPMAP_LINEAR = 9987;
constexpr int REPEAT = 10497;

// Large enough that the system calls cost nothing beside the copying, small
// enough to stay in the processor's cache while the base64 text passes.
constexpr std::size_t BUFFER_SIZE = std::size_t(1) << 18;

std::uint64_t paddedTo4(std::uint64_t size) {
    return (size + 3) & ~std::uint64_t(3);
}

// --- The JSON ---------------------------------------------------------------

void appendNumber(std::string& json, std::uint64_t value) {
    char text[24];
    json.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Negative zero as zero, as in the buffer (an axis-aligned bound may be one).
void appendFloat(std::string& json, float value) {
    char text[MAX_FLOAT_TEXT];
    json.append(text, putFloatText(text, value));
}

void appendFloats(std::string& json, const float* values, int count) {
    json += '[';
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            json += ',';
        appendFloat(json, values[i]);
    }
    json += ']';
}

void appendAccessor(std::string& json, int bufferView, std::uint64_t byteOffset, int componentType,
                    std::uint64_t count, const char* type) {
    json += "{\"bufferView\":";
    appendNumber(json, static_cast<std::uint64_t>(bufferView));
    json += ",\"byteOffset\":";
    appendNumber(json, byteOffset);
    json += ",\"componentType\":";
    appendNumber(json, static_cast<std::uint64_t>(componentType));
    json += ",\"count\":";
    appendNumber(json, count);
    json += ",\"type\":\"";
    json += type;
    json += '"';
}

void appendBufferView(std::string& json, const GltfPlan::View& view, int stride, int target) {
    json += "{\"buffer\":0,\"byteOffset\":";
    appendNumber(json, view.offset);
    json += ",\"byteLength\":";
    appendNumber(json, view.length);
    if (stride > 0) {
        json += ",\"byteStride\":";
        appendNumber(json, static_cast<std::uint64_t>(stride));
    }
    if (target > 0) {
        json += ",\"target\":";
        appendNumber(json, static_cast<std::uint64_t>(target));
    }
    json += '}';
}

// Accessors 0-2 the vertex attributes, then one per triangle run, then the
// lines and the tangents; views 0 the records, 1 the triangles, then the
// lines, the tangents and the image.
struct GltfNumbers {
    int triangleAccessor = 3; // the first run's
    int lineAccessor = 0;
    int tangentAccessor = 0;
    int lineView = 2;
    int tangentView = 2;
    int imageView = 2;

    explicit GltfNumbers(const GltfPlan& plan) {
        lineAccessor = triangleAccessor + static_cast<int>(plan.runs.size());
        tangentAccessor = lineAccessor + (plan.lines ? 1 : 0);
        tangentView = plan.lines ? 3 : 2;
        imageView = tangentView + (plan.tangents ? 1 : 0);
    }
};

// One triangle primitive per run, each over the same attributes with its
// own indices and material; then the lines, when asked for.
void appendPrimitives(std::string& json, const GltfPlan& plan, const GltfNumbers& numbers) {
    json += "\"primitives\":[";
    for (std::size_t r = 0; r < plan.runs.size(); ++r) {
        if (r > 0)
            json += ',';
        json += "{\"attributes\":{\"POSITION\":0,\"NORMAL\":1,\"TEXCOORD_0\":2";
        if (plan.tangents) {
            json += ",\"TANGENT\":";
            appendNumber(json, static_cast<std::uint64_t>(numbers.tangentAccessor));
        }
        json += "},\"indices\":";
        appendNumber(json, static_cast<std::uint64_t>(numbers.triangleAccessor) + r);
        json += ",\"material\":";
        appendNumber(json, r);
        json += ",\"mode\":4}";
    }
    // The lines have no texture coordinates: the default material, not the
    // textured one, which would ask for them.
    if (plan.lines) {
        json += ",{\"attributes\":{\"POSITION\":0},\"indices\":";
        appendNumber(json, static_cast<std::uint64_t>(numbers.lineAccessor));
        json += ",\"mode\":1}";
    }
    json += ']';
}

void appendMesh(std::string& json, const Cone& cone, const GltfPlan& plan,
                const GltfNumbers& numbers) {
    json += "\"meshes\":[{\"name\":\"cone\",";
    appendPrimitives(json, plan, numbers);
    json += ",\"extras\":{\"radius\":";
    appendFloat(json, cone.getBaseRadius());
    json += ",\"height\":";
    appendFloat(json, cone.getHeight());
    json += ",\"sectors\":";
    appendNumber(json, static_cast<std::uint64_t>(cone.getSectorCount()));
    json += ",\"stacks\":";
    appendNumber(json, static_cast<std::uint64_t>(cone.getStackCount()));
    json += cone.getSmoothShading() ? ",\"shading\":\"smooth\"" : ",\"shading\":\"flat\"";
    json += ",\"up\":\"";
    json += "XYZ"[cone.getUpAxis() - 1];
    json += '"';
    json += coneShapeExtras(coneParameters(cone));
    json += "}}],";
}

// The one matte material per run, named after its part (or "matte" for the
// whole list), each with the texture when there is one.
void appendMaterials(std::string& json, const GltfPlan& plan, const GltfNumbers& numbers) {
    const bool textured = !plan.png.empty();
    json += "\"materials\":[";
    for (std::size_t r = 0; r < plan.runs.size(); ++r) {
        const char* name = plan.runs[r].name;
        json += r > 0 ? ",{\"name\":\"" : "{\"name\":\"";
        json += name != nullptr ? name : "matte";
        json += "\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,1,1,1],";
        if (textured)
            json += "\"baseColorTexture\":{\"index\":0},";
        json += "\"metallicFactor\":0,\"roughnessFactor\":1}}";
    }
    json += "],";
    if (!textured)
        return;
    json += "\"textures\":[{\"sampler\":0,\"source\":0}],\"samplers\":[{\"magFilter\":";
    appendNumber(json, LINEAR);
    json += ",\"minFilter\":";
    appendNumber(json, LINEAR_MIPMAP_LINEAR);
    json += ",\"wrapS\":";
    appendNumber(json, REPEAT);
    json += ",\"wrapT\":";
    appendNumber(json, REPEAT);
    json += "}],\"images\":[{\"bufferView\":";
    appendNumber(json, static_cast<std::uint64_t>(numbers.imageView));
    json += ",\"mimeType\":\"image/png\"}],";
}

// Each run's indices are a range of the one triangle view: whole triangles,
// so its byte offset is a multiple of the index size, as glTF asks.
void appendAccessors(std::string& json, const Cone& cone, const GltfPlan& plan,
                     const GltfNumbers& numbers) {
    const std::uint64_t vertexCount = cone.getVertexCount();
    const int indexType = plan.indexSize == 2 ? GLTF_UNSIGNED_SHORT : GLTF_UNSIGNED_INT;
    float minimum[3], maximum[3];
    positionBounds(cone.getVertices(), vertexCount, minimum, maximum);
    json += "\"accessors\":[";
    appendAccessor(json, 0, 0, GLTF_FLOAT, vertexCount, "VEC3");
    json += ",\"min\":";
    appendFloats(json, minimum, 3);
    json += ",\"max\":";
    appendFloats(json, maximum, 3);
    json += "},";
    appendAccessor(json, 0, 12, GLTF_FLOAT, vertexCount, "VEC3");
    json += "},";
    appendAccessor(json, 0, 24, GLTF_FLOAT, vertexCount, "VEC2");
    json += '}';
    for (const TriangleRun& run : plan.runs) {
        json += ',';
        appendAccessor(json, 1, std::uint64_t(plan.indexSize) * run.first, indexType, run.count,
                       "SCALAR");
        json += '}';
    }
    if (plan.lines) {
        json += ',';
        appendAccessor(json, numbers.lineView, 0, indexType, cone.getLineIndexCount(), "SCALAR");
        json += '}';
    }
    if (plan.tangents) {
        json += ',';
        appendAccessor(json, numbers.tangentView, 0, GLTF_FLOAT, vertexCount, "VEC4");
        json += '}';
    }
    json += "],";
}

void appendBufferViews(std::string& json, const GltfPlan& plan) {
    json += "\"bufferViews\":[";
    appendBufferView(json, plan.vertices, 32, ARRAY_BUFFER);
    json += ',';
    appendBufferView(json, plan.indices, 0, ELEMENT_ARRAY_BUFFER);
    if (plan.lines) {
        json += ',';
        appendBufferView(json, plan.lineIndices, 0, ELEMENT_ARRAY_BUFFER);
    }
    if (plan.tangents) {
        json += ',';
        appendBufferView(json, plan.tangentValues, 0, ARRAY_BUFFER);
    }
    if (!plan.png.empty()) {
        json += ',';
        appendBufferView(json, plan.image, 0, 0);
    }
    json += "],";
}

// Everything up to the buffer's own entry, whose end differs between the
// containers.
std::string documentJson(const Cone& cone, const GltfPlan& plan) {
    const GltfNumbers numbers(plan);
    std::string json = "{\"asset\":{\"generator\":\"";
    json += generatorName();
    json += "\",\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
            "\"nodes\":[{\"mesh\":0,\"name\":\"cone\"}],";
    appendMesh(json, cone, plan, numbers);
    appendMaterials(json, plan, numbers);
    appendAccessors(json, cone, plan, numbers);
    appendBufferViews(json, plan);
    json += "\"buffers\":[{\"byteLength\":";
    appendNumber(json, plan.bufferLength);
    return json;
}

// --- The buffer's bytes -----------------------------------------------------

// The base64 text of every byte put, through a BufferedOutput. Up to two
// bytes wait for the next piece to complete their group.
class Base64Output {
public:
    explicit Base64Output(BufferedOutput& out) : out_(out) {}

    void put(const void* data, std::size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        while (carried_ > 0 && carried_ < 3 && size > 0) {
            carry_[carried_++] = *bytes++;
            --size;
        }
        if (carried_ == 3) {
            out_.advance(encodeBase64Groups(carry_, 1, out_.room(4)));
            carried_ = 0;
        }
        // Groups in blocks that fill the output buffer.
        constexpr std::size_t BLOCK_GROUPS = BUFFER_SIZE / 4 / 4;
        while (size >= 3) {
            if (!out_.ok())
                return;
            const std::size_t groups = size / 3 < BLOCK_GROUPS ? size / 3 : BLOCK_GROUPS;
            out_.advance(encodeBase64Groups(bytes, groups, out_.room(4 * groups)));
            bytes += 3 * groups;
            size -= 3 * groups;
        }
        while (size > 0) {
            carry_[carried_++] = *bytes++;
            --size;
        }
    }
    void finish() {
        out_.advance(encodeBase64Tail(carry_, carried_, out_.room(4)));
        carried_ = 0;
    }
    bool ok() const { return out_.ok(); }

private:
    BufferedOutput& out_;
    unsigned char carry_[3] = {};
    std::size_t carried_ = 0;
};

void putFloats(Base64Output& out, const float* values, std::size_t count) {
    char block[4096];
    for (std::size_t done = 0, n = 0; done < count && out.ok(); done += n) {
        n = count - done < sizeof block / 4 ? count - done : sizeof block / 4;
        out.put(block, static_cast<std::size_t>(putFloatBits(block, values + done, n) - block));
    }
}

template <typename Output>
void putZeros(Output& out, std::size_t count) {
    static const unsigned char ZEROS[4] = {};
    out.put(ZEROS, count);
}

template <typename Output>
void putIndices(Output& out, const unsigned int* indices, std::size_t count, unsigned int size) {
    if (size == 4 && LITTLE_ENDIAN_HOST) {
        out.put(indices, count * 4);
        return;
    }
    char block[4096];
    const std::size_t perBlock = sizeof block / size;
    for (std::size_t done = 0; done < count && out.ok();) {
        const std::size_t piece = count - done < perBlock ? count - done : perBlock;
        char* p = block;
        for (std::size_t i = done; i < done + piece; ++i)
            p = size == 2 ? putU16(p, static_cast<std::uint16_t>(indices[i]))
                          : putU32(p, indices[i]);
        out.put(block, static_cast<std::size_t>(p - block));
        done += piece;
    }
}

// Zeros from `end` up to the next view's start.
template <typename Output>
void padTo4(Output& out, std::uint64_t end) {
    putZeros(out, static_cast<std::size_t>(paddedTo4(end) - end));
}

template <typename Output>
void putBuffer(Output& out, const Cone& cone, const GltfPlan& plan) {
    putFloats(out, cone.getInterleavedVertices(), std::size_t(8) * cone.getVertexCount());
    putIndices(out, cone.getIndices(), cone.getIndexCount(), plan.indexSize);
    std::uint64_t end = plan.indices.offset + plan.indices.length;
    if (plan.lines) {
        padTo4(out, end);
        putIndices(out, cone.getLineIndices(), cone.getLineIndexCount(), plan.indexSize);
        end = plan.lineIndices.offset + plan.lineIndices.length;
    }
    if (plan.tangents) {
        padTo4(out, end);
        putFloats(out, cone.getTangents(), std::size_t(4) * cone.getVertexCount());
        end = plan.tangentValues.offset + plan.tangentValues.length;
    }
    if (!plan.png.empty()) {
        padTo4(out, end);
        out.put(plan.png.data(), plan.png.size());
    }
}

// False, with the reason, for a texture that cannot be embedded or a file
// too large for its container.
bool planGltf(const Cone& cone, const ExportOptions& options, GltfPlan& plan, std::string& reason) {
    plan = GltfPlan();
    if (cone.getVertexCount() == 0) {
        reason = "the cone has no vertices";
        return false;
    }
    plan.binary = options.format == MeshFormat::Glb;
    plan.lines = options.lines;
    plan.tangents = options.tangents;
    plan.runs = triangleRuns(cone, options.groups);
    if (options.texture != nullptr && !encodePng(*options.texture, plan.png, reason))
        return false;

    plan.indexSize = cone.getVertexCount() <= 65535 ? 2 : 4;
    plan.vertices = {0, std::uint64_t(32) * cone.getVertexCount()};
    plan.indices = {plan.vertices.length, std::uint64_t(plan.indexSize) * cone.getIndexCount()};
    std::uint64_t end = plan.indices.offset + plan.indices.length;
    if (plan.lines) {
        plan.lineIndices = {paddedTo4(end),
                            std::uint64_t(plan.indexSize) * cone.getLineIndexCount()};
        end = plan.lineIndices.offset + plan.lineIndices.length;
    }
    if (plan.tangents) {
        plan.tangentValues = {paddedTo4(end), std::uint64_t(16) * cone.getVertexCount()};
        end = plan.tangentValues.offset + plan.tangentValues.length;
    }
    if (!plan.png.empty()) {
        plan.image = {paddedTo4(end), plan.png.size()};
        end = plan.image.offset + plan.image.length;
    }
    plan.bufferLength = end;

    plan.json = documentJson(cone, plan);
    if (plan.binary) {
        plan.json += "}]}";
        // The JSON chunk is padded with spaces, the BIN chunk with zeros.
        plan.json.append(static_cast<std::size_t>(paddedTo4(plan.json.size()) - plan.json.size()),
                         ' ');
        if (GLB_HEADER_SIZE + plan.json.size() + paddedTo4(plan.bufferLength) > GLB_MAX_SIZE) {
            reason = "the mesh is too large for a .glb file (4 GiB at most)";
            return false;
        }
    } else {
        plan.json += ",\"uri\":\"data:application/octet-stream;base64,";
        plan.jsonTail = "\"}]}\n";
    }
    return true;
}

void putFile(BufferedOutput& out, const Cone& cone, const GltfPlan& plan) {
    if (!plan.binary) {
        out.put(plan.json.data(), plan.json.size());
        Base64Output text(out);
        putBuffer(text, cone, plan);
        text.finish();
        out.put(plan.jsonTail.data(), plan.jsonTail.size());
        return;
    }

    const std::uint64_t binLength = paddedTo4(plan.bufferLength);
    char head[20];
    char* p = putU32(head, GLB_MAGIC);
    p = putU32(p, 2);
    p = putU32(p, static_cast<std::uint32_t>(GLB_HEADER_SIZE + plan.json.size() + binLength));
    p = putU32(p, static_cast<std::uint32_t>(plan.json.size()));
    putU32(p, GLB_JSON_CHUNK);
    out.put(head, sizeof head);
    out.put(plan.json);
    p = putU32(head, static_cast<std::uint32_t>(binLength));
    putU32(p, GLB_BIN_CHUNK);
    out.put(head, 8);
    putBuffer(out, cone, plan);
    padTo4(out, plan.bufferLength);
}

} // namespace

bool writeGltf(const Cone& cone, const ExportOptions& options, BufferedOutput& out,
               ExportSummary& summary, std::string& reason) {
    GltfPlan plan;
    if (!planGltf(cone, options, plan, reason) || !out.open(reason, BUFFER_SIZE))
        return false;
    putFile(out, cone, plan);
    summary.triangles = cone.getTriangleCount();
    return true;
}

} // namespace detail
} // namespace cone
