// PLY, binary_little_endian or ascii 1.0, always exact (ConeExport.h).
//
// Binary PLY's vertex records are the cone's interleaved records, with the
// negative zeros of every format turned to zero (with tangents, each record
// followed by its vertex's four tangent floats); its edges are the line
// index array as it is on a little-endian machine, one write.
#include <cone/geometry/Cone.h>
#include <cone/meshfile/detail/MeshOutput.h>
#include <cone/meshfile/detail/MeshWriters.h>

#include <string>

namespace cone {
namespace detail {

namespace {

// The header fixes the layout that the body must follow byte for byte or word for word: vertices,
// then faces, then edges, with the properties of each in the order listed. A change to a property,
// its type or its order here needs the same change in both putBinary and putAscii.
std::string header(const Cone& cone, bool binary, bool lines, bool tangents) {
    std::string text =
        binary ? "ply\nformat binary_little_endian 1.0\n" : "ply\nformat ascii 1.0\n";
    text += "comment " + describeCone(cone) + "\nelement vertex " +
            std::to_string(cone.getVertexCount()) +
            "\nproperty float x\nproperty float y\nproperty float z"
            "\nproperty float nx\nproperty float ny\nproperty float nz"
            "\nproperty float s\nproperty float t" +
            (tangents ? "\nproperty float tx\nproperty float ty\nproperty float tz"
                        "\nproperty float tw"
                      : "") +
            "\nelement face " + std::to_string(cone.getTriangleCount()) +
            "\nproperty list uchar uint vertex_indices\n";
    // Each edge takes two entries of the line index array, so 10 indices declare 5 edges. Without
    // lines the element is not declared at all, and the body writers return before their edge part
    // to match.
    if (lines)
        text += "element edge " + std::to_string(cone.getLineIndexCount() / 2) +
                "\nproperty int vertex1\nproperty int vertex2\n";
    return text + "end_header\n";
}

// Without tangents the 8 floats per vertex (position, normal, texture coordinates) already lie in
// the declared order, so the whole array goes out in one call.
void putBinaryVertices(BufferedOutput& out, const Cone& cone, bool tangents) {
    const float* records = cone.getInterleavedVertices();
    if (!tangents) {
        // The std::size_t factor keeps the product out of 32-bit arithmetic, where 8 times the
        // count would wrap from 536,870,912 vertices on.
        putFloats(out, records, std::size_t(8) * cone.getVertexCount());
        return;
    }
    const float* tangent = cone.getTangents();
    const unsigned int vertexCount = cone.getVertexCount();
    for (unsigned int v = 0; v < vertexCount && out.ok(); ++v) {
        // Both parts of a record go into one stretch of buffer room and are committed by a single
        // advance: 8 + 4 floats, 48 bytes.
        char* p = putFloatBits(out.room(), records + std::size_t(8) * v, 8);
        out.advance(putFloatBits(p, tangent + std::size_t(4) * v, 4));
    }
}

void putBinary(BufferedOutput& out, const Cone& cone, bool lines, bool tangents) {
    const unsigned int triangleCount = cone.getTriangleCount();
    const unsigned int* indices = cone.getIndices();
    putBinaryVertices(out, cone, tangents);
    for (unsigned int t = 0; t < triangleCount && out.ok(); ++t) {
        // A face is 13 bytes with no padding: the list's uchar count, 3, then three 4-byte
        // indices.
        char* p = out.room();
        *p++ = 3;
        p = putU32(p, indices[3 * t]);
        p = putU32(p, indices[3 * t + 1]);
        p = putU32(p, indices[3 * t + 2]);
        out.advance(p);
    }
    if (!lines)
        return;
    const unsigned int* lineIndices = cone.getLineIndices();
    const std::size_t lineIndexCount = cone.getLineIndexCount();
    // The array's bytes already are the file's bytes here, 4 per index; other hosts go through the
    // loop below, index by index.
    if (LITTLE_ENDIAN_HOST) {
        out.put(lineIndices, 4 * lineIndexCount);
        return;
    }
    for (std::size_t i = 0; i < lineIndexCount && out.ok(); ++i)
        out.advance(putU32(out.room(), lineIndices[i]));
}

// Values come from the separate position, normal and texture coordinate arrays rather than the
// interleaved records, but in the same order per line as the header declares.
void putAscii(BufferedOutput& out, const Cone& cone, bool lines, bool tangents) {
    const unsigned int vertexCount = cone.getVertexCount();
    const float* positions = cone.getVertices();
    const float* normals = cone.getNormals();
    const float* texCoords = cone.getTexCoords();
    const float* tangent = cone.getTangents();
    for (unsigned int v = 0; v < vertexCount && out.ok(); ++v) {
        char* p = out.room();
        for (int i = 0; i < 3; ++i) {
            p = putFloatText(p, positions[3 * v + i]);
            *p++ = ' ';
        }
        for (int i = 0; i < 3; ++i) {
            p = putFloatText(p, normals[3 * v + i]);
            *p++ = ' ';
        }
        // putFloatLine ends the line, so it must write the last values of the vertex: the texture
        // coordinates here, or the tangent below, where the coordinates are followed by spaces
        // instead.
        if (!tangents) {
            out.advance(putFloatLine(p, texCoords + 2 * v, 2));
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            p = putFloatText(p, texCoords[2 * v + i]);
            *p++ = ' ';
        }
        out.advance(putFloatLine(p, tangent + std::size_t(4) * v, 4));
    }
    const unsigned int triangleCount = cone.getTriangleCount();
    const unsigned int* indices = cone.getIndices();
    for (unsigned int t = 0; t < triangleCount && out.ok(); ++t) {
        // Each corner brings its own leading space, so a face reads "3 0 1 2" with no trailing
        // blank.
        char* p = out.room();
        *p++ = '3';
        for (int corner = 0; corner < 3; ++corner) {
            *p++ = ' ';
            p = putUnsigned(p, indices[3 * t + corner]);
        }
        *p++ = '\n';
        out.advance(p);
    }
    if (!lines)
        return;
    const unsigned int segmentCount = cone.getLineIndexCount() / 2;
    const unsigned int* lineIndices = cone.getLineIndices();
    for (unsigned int s = 0; s < segmentCount && out.ok(); ++s) {
        char* p = putUnsigned(out.room(), lineIndices[2 * s]);
        *p++ = ' ';
        p = putUnsigned(p, lineIndices[2 * s + 1]);
        *p++ = '\n';
        out.advance(p);
    }
}

} // namespace

// False means that the output could not be opened, with summary left untouched. True does not
// vouch for the writes: the loops stop quietly once out.ok() turns false, so that state has to be
// checked on out itself.
bool writePly(const Cone& cone, const ExportOptions& options, BufferedOutput& out,
              ExportSummary& summary, std::string& reason) {
    if (!out.open(reason))
        return false;
    out.put(header(cone, options.binary, options.lines, options.tangents));
    if (options.binary)
        putBinary(out, cone, options.lines, options.tangents);
    else
        putAscii(out, cone, options.lines, options.tangents);
    // Triangles without area are written too, so the count is the cone's own and nothing is
    // reported as left out.
    summary.triangles = cone.getTriangleCount();
    return true;
}

} // namespace detail
} // namespace cone
