// The OBJ, PLY and STL encoders, all writing through one chunked buffer.
//
// Speed: AtomicFile hands every write straight to the system, so elements
// are formatted into a 1 MiB buffer that goes out whole; numbers become text
// through std::to_chars (no iostreams, no locale, no call per element).
// Binary PLY's vertex records are the cone's interleaved records byte for
// byte on a little-endian machine, and its edges are the line index array:
// both go out in one write each, without a copy.
#include <cone/meshfile/ConeExport.h>

#include <cone/geometry/Cone.h>
#include <cone/io/AtomicFile.h>
#include <cone/meshfile/detail/MeshEncoding.h>
#include <cone/meshfile/detail/StlFacets.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace cone {

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool LITTLE_ENDIAN_HOST = false;
#else
constexpr bool LITTLE_ENDIAN_HOST = true;
#endif

constexpr std::size_t CHUNK_SIZE = std::size_t(1) << 20;
// More than the text or record of any one element takes.
constexpr std::size_t ELEMENT_ROOM = 512;
// Binary STL facets whose normals are computed together (12 KiB of them),
// and those that one room() holds.
constexpr unsigned int STL_NORMAL_BLOCK = 1024;
constexpr unsigned int STL_FACETS_PER_ROOM = ELEMENT_ROOM / 50;

class ChunkedOutput {
public:
    explicit ChunkedOutput(AtomicFile& file) : file_(file), buffer_(new char[CHUNK_SIZE]) {}

    // At least ELEMENT_ROOM writable bytes; advance() past what was written.
    char* room() {
        if (CHUNK_SIZE - used_ < ELEMENT_ROOM)
            flush();
        return buffer_.get() + used_;
    }
    void advance(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

    // Large pieces bypass the buffer.
    void put(const void* data, std::size_t size) {
        if (size <= ELEMENT_ROOM) {
            char* p = room();
            std::memcpy(p, data, size);
            advance(p + size);
            return;
        }
        flush();
        file_.write(data, size);
    }
    void put(const std::string& text) { put(text.data(), text.size()); }

    void flush() {
        if (used_ > 0)
            file_.write(buffer_.get(), used_);
        used_ = 0;
    }
    // False once a write failed: nothing more can reach the file, so the
    // encoders stop early.
    bool ok() const { return file_.errorNumber() == 0; }

private:
    AtomicFile& file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

template <std::size_t N>
char* putText(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

char* putUnsigned(char* out, unsigned int value) {
    return std::to_chars(out, out + 10, value).ptr;
}

// `count` floats separated by spaces, then a newline.
char* putFloatLine(char* out, const float* values, int count) {
    out = writeFloat(out, values[0]);
    for (int i = 1; i < count; ++i) {
        *out++ = ' ';
        out = writeFloat(out, values[i]);
    }
    *out++ = '\n';
    return out;
}

char* putU32(char* out, std::uint32_t value) {
    if (!LITTLE_ENDIAN_HOST)
        value =
            (value >> 24) | ((value >> 8) & 0xff00u) | ((value << 8) & 0xff0000u) | (value << 24);
    std::memcpy(out, &value, 4);
    return out + 4;
}

char* putFloat(char* out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return putU32(out, bits);
}

const char* axisName(int upAxis) {
    return upAxis == 1 ? "X" : (upAxis == 2 ? "Y" : "Z");
}

// One line naming the parameters, for the files' comments and STL header.
std::string describe(const Cone& cone) {
    char text[2 * MAX_FLOAT_TEXT + 80];
    char* p = putText(text, "cone radius ");
    p = writeFloat(p, cone.getBaseRadius());
    p = putText(p, " height ");
    p = writeFloat(p, cone.getHeight());
    p = putText(p, " sectors ");
    p = putUnsigned(p, static_cast<unsigned int>(cone.getSectorCount()));
    p = putText(p, " stacks ");
    p = putUnsigned(p, static_cast<unsigned int>(cone.getStackCount()));
    p = cone.getSmoothShading() ? putText(p, " smooth") : putText(p, " flat");
    p = putText(p, " up ");
    *p++ = *axisName(cone.getUpAxis());
    return std::string(text, p);
}

void writeObj(ChunkedOutput& out, const Cone& cone, bool lines) {
    const unsigned int vertexCount = cone.getVertexCount();
    const unsigned int triangleCount = cone.getTriangleCount();
    const unsigned int segmentCount = cone.getLineIndexCount() / 2;
    std::string header = "# " + describe(cone) + "\n# " + std::to_string(vertexCount) +
                         " vertices, " + std::to_string(triangleCount) + " triangles";
    if (lines)
        header += ", " + std::to_string(segmentCount) + " line segments";
    out.put(header + '\n');

    const float* positions = cone.getVertices();
    const float* normals = cone.getNormals();
    const float* texCoords = cone.getTexCoords();
    for (unsigned int v = 0; v < vertexCount && out.ok(); ++v) {
        char* p = putText(out.room(), "v ");
        p = putFloatLine(p, positions + 3 * v, 3);
        p = putText(p, "vt ");
        p = putFloatLine(p, texCoords + 2 * v, 2);
        p = putText(p, "vn ");
        p = putFloatLine(p, normals + 3 * v, 3);
        out.advance(p);
    }

    // Every vertex has one position, texture coordinate and normal, so each
    // corner repeats its one number three times.
    const unsigned int* indices = cone.getIndices();
    for (unsigned int t = 0; t < triangleCount && out.ok(); ++t) {
        char* p = putText(out.room(), "f");
        for (int corner = 0; corner < 3; ++corner) {
            *p++ = ' ';
            char* number = p;
            p = putUnsigned(p, indices[3 * t + corner] + 1);
            const std::size_t length = static_cast<std::size_t>(p - number);
            for (int copy = 0; copy < 2; ++copy) {
                *p = '/';
                std::memcpy(p + 1, number, length);
                p += length + 1;
            }
        }
        *p++ = '\n';
        out.advance(p);
    }

    if (!lines)
        return;
    const unsigned int* lineIndices = cone.getLineIndices();
    for (unsigned int s = 0; s < segmentCount && out.ok(); ++s) {
        char* p = putText(out.room(), "l ");
        p = putUnsigned(p, lineIndices[2 * s] + 1);
        *p++ = ' ';
        p = putUnsigned(p, lineIndices[2 * s + 1] + 1);
        *p++ = '\n';
        out.advance(p);
    }
}

void writePly(ChunkedOutput& out, const Cone& cone, bool binary, bool lines) {
    const unsigned int vertexCount = cone.getVertexCount();
    const unsigned int triangleCount = cone.getTriangleCount();
    const unsigned int segmentCount = cone.getLineIndexCount() / 2;
    std::string header =
        binary ? "ply\nformat binary_little_endian 1.0\n" : "ply\nformat ascii 1.0\n";
    header += "comment " + describe(cone) + "\nelement vertex " + std::to_string(vertexCount) +
              "\nproperty float x\nproperty float y\nproperty float z"
              "\nproperty float nx\nproperty float ny\nproperty float nz"
              "\nproperty float s\nproperty float t\nelement face " +
              std::to_string(triangleCount) + "\nproperty list uchar uint vertex_indices\n";
    if (lines)
        header += "element edge " + std::to_string(segmentCount) +
                  "\nproperty uint vertex1\nproperty uint vertex2\n";
    out.put(header + "end_header\n");

    const unsigned int* indices = cone.getIndices();
    const unsigned int* lineIndices = cone.getLineIndices();
    if (binary) {
        if (LITTLE_ENDIAN_HOST) {
            out.put(cone.getInterleavedVertices(), std::size_t(32) * vertexCount);
        } else {
            const float* records = cone.getInterleavedVertices();
            for (std::size_t f = 0; f < std::size_t(8) * vertexCount && out.ok(); f += 8) {
                char* p = out.room();
                for (int i = 0; i < 8; ++i)
                    p = putFloat(p, records[f + i]);
                out.advance(p);
            }
        }
        for (unsigned int t = 0; t < triangleCount && out.ok(); ++t) {
            char* p = out.room();
            *p++ = 3;
            p = putU32(p, indices[3 * t]);
            p = putU32(p, indices[3 * t + 1]);
            p = putU32(p, indices[3 * t + 2]);
            out.advance(p);
        }
        if (!lines)
            return;
        if (LITTLE_ENDIAN_HOST) {
            out.put(lineIndices, std::size_t(8) * segmentCount);
        } else {
            for (unsigned int s = 0; s < segmentCount && out.ok(); ++s)
                out.advance(putU32(putU32(out.room(), lineIndices[2 * s]), lineIndices[2 * s + 1]));
        }
        return;
    }

    const float* positions = cone.getVertices();
    const float* normals = cone.getNormals();
    const float* texCoords = cone.getTexCoords();
    for (unsigned int v = 0; v < vertexCount && out.ok(); ++v) {
        char* p = out.room();
        for (int i = 0; i < 3; ++i) {
            p = writeFloat(p, positions[3 * v + i]);
            *p++ = ' ';
        }
        for (int i = 0; i < 3; ++i) {
            p = writeFloat(p, normals[3 * v + i]);
            *p++ = ' ';
        }
        out.advance(putFloatLine(p, texCoords + 2 * v, 2));
    }
    for (unsigned int t = 0; t < triangleCount && out.ok(); ++t) {
        char* p = putText(out.room(), "3");
        for (int corner = 0; corner < 3; ++corner) {
            *p++ = ' ';
            p = putUnsigned(p, indices[3 * t + corner]);
        }
        *p++ = '\n';
        out.advance(p);
    }
    if (!lines)
        return;
    for (unsigned int s = 0; s < segmentCount && out.ok(); ++s) {
        char* p = putUnsigned(out.room(), lineIndices[2 * s]);
        *p++ = ' ';
        p = putUnsigned(p, lineIndices[2 * s + 1]);
        *p++ = '\n';
        out.advance(p);
    }
}

void writeStl(ChunkedOutput& out, const Cone& cone, bool binary) {
    const unsigned int triangleCount = cone.getTriangleCount();
    const std::size_t vertexCount = cone.getVertexCount();
    const unsigned int* indices = cone.getIndices();
    const float* positions = cone.getVertices();

    if (binary) {
        // The header is free text, but one that starts with "solid" makes
        // some readers take the file for ASCII STL; "cone ..." never does.
        char header[84] = {};
        const std::string text = describe(cone);
        std::memcpy(header, text.data(), text.size() < 80 ? text.size() : 80);
        putU32(header + 80, triangleCount);
        out.put(header, sizeof header);
        // The facet normals a block at a time (detail/MeshEncoding.h): one
        // by one, the square root and the division of each would wait for
        // the last.
        const std::unique_ptr<float[]> normals(new float[3 * STL_NORMAL_BLOCK]);
        for (unsigned int first = 0; first < triangleCount && out.ok();
             first += STL_NORMAL_BLOCK) {
            const unsigned int count = std::min(STL_NORMAL_BLOCK, triangleCount - first);
            const unsigned int* block = indices + 3 * std::size_t(first);
            facetNormals(positions, vertexCount, block, count, normals.get());
            for (unsigned int k = 0; k < count; k += STL_FACETS_PER_ROOM) {
                const unsigned int n = std::min(STL_FACETS_PER_ROOM, count - k);
                out.advance(putStlFacets(out.room(), positions, vertexCount,
                                         block + 3 * std::size_t(k),
                                         normals.get() + 3 * std::size_t(k), n));
            }
        }
        return;
    }

    out.put(std::string("solid cone\n"));
    for (unsigned int t = 0; t < triangleCount && out.ok(); ++t) {
        const float* a = positions + 3 * indices[3 * t];
        const float* b = positions + 3 * indices[3 * t + 1];
        const float* c = positions + 3 * indices[3 * t + 2];
        const std::array<float, 3> normal = facetNormal(a, b, c);
        char* p = putText(out.room(), "facet normal ");
        p = putFloatLine(p, normal.data(), 3);
        p = putText(p, "outer loop\n");
        for (const float* corner : {a, b, c}) {
            p = putText(p, "vertex ");
            p = putFloatLine(p, corner, 3);
        }
        p = putText(p, "endloop\nendfacet\n");
        out.advance(p);
    }
    out.put(std::string("endsolid cone\n"));
}

} // namespace

bool exportCone(const Cone& cone, const char* path, const ExportOptions& options,
                std::string& error) {
    const bool toStandardOutput = path != nullptr && std::strcmp(path, "-") == 0;
    try {
        error.clear();
        const std::string target =
            toStandardOutput ? "standard output" : "'" + std::string(path ? path : "") + "'";
        if (options.lines && options.format == MeshFormat::Stl) {
            error = "cannot write " + target + ": STL has no line elements";
            return false;
        }

        AtomicFile file;
        if (toStandardOutput ? !file.openStandardOutput() : !file.open(path)) {
            error = "cannot write " + target + ": " + std::strerror(file.errorNumber());
            return false;
        }
        {
            ChunkedOutput out(file);
            switch (options.format) {
            case MeshFormat::Obj:
                writeObj(out, cone, options.lines);
                break;
            case MeshFormat::Ply:
                writePly(out, cone, options.binary, options.lines);
                break;
            case MeshFormat::Stl:
                writeStl(out, cone, options.binary);
                break;
            }
            out.flush();
        }
        if (!file.commit()) {
            error = "cannot write " + target + ": " + std::strerror(file.errorNumber());
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        // The file's destructor has removed the temporary file by now.
        error = "cannot write: out of memory";
        return false;
    }
}

} // namespace cone
