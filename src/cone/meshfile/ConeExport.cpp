// The OBJ, PLY and STL encoders, all writing through one chunked buffer;
// glTF's is in GltfExport.cpp.
//
// The exact writers go through the cone's arrays in order; the welded ones
// (writeWeldedObj, writeWeldedStl) through SurfacePoints, which numbers the
// points the cone means as one (detail/Welding.h).
//
// Speed: AtomicFile hands every write straight to the system, so elements
// are formatted into a 1 MiB buffer that goes out whole; numbers become text
// through std::to_chars (no iostreams, no locale, no call per element).
// Binary PLY's vertex records are the cone's interleaved records byte for
// byte on a little-endian machine but for negative zeros, so they are
// copied into the buffer a few records at a time with those turned to zero;
// its edges are the line index array, which goes out in one write. Binary
// STL's facets, exact or welded, go out a few at a time, their normals in
// vectors and their records in 16-byte stores (detail/StlFacets.h).
#include <cone/meshfile/ConeExport.h>

#include <cone/geometry/Cone.h>
#include <cone/io/AtomicFile.h>
#include <cone/meshfile/detail/BufferedOutput.h>
#include <cone/meshfile/detail/FileBits.h>
#include <cone/meshfile/detail/Gltf.h>
#include <cone/meshfile/detail/MeshEncoding.h>
#include <cone/meshfile/detail/StlFacets.h>
#include <cone/meshfile/detail/Welding.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace cone {

namespace {

constexpr std::size_t CHUNK_SIZE = std::size_t(1) << 20;
// Welded binary STL facets gathered at a time (12 KiB of their corners),
// and the bytes of each.
constexpr unsigned int STL_BLOCK = 1024;
constexpr std::size_t STL_FACET_SIZE = 50;

template <std::size_t N>
char* putText(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

// Flattened, so that to_chars' digit loop is compiled into it: with enough
// callers in this file GCC otherwise keeps that loop out of line, a call per
// number that cost an OBJ file about 4% more instructions. On a cache line of
// its own start, so that where the loop falls does not follow what comes
// before it in the file: the same instructions 48 bytes further on made the
// welded OBJ writer 5-9% slower.
#if defined(__GNUC__)
__attribute__((flatten, aligned(64)))
#endif
char* putUnsigned(char* out, unsigned int value) {
    return std::to_chars(out, out + 10, value).ptr;
}

// Every float goes out through this or putFloat, negative zero as zero
// (FileBits.h).
char* putFloatText(char* out, float value) {
    return writeFloat(out, withoutNegativeZero(value));
}

// `count` floats separated by spaces, then a newline.
char* putFloatLine(char* out, const float* values, int count) {
    out = putFloatText(out, values[0]);
    for (int i = 1; i < count; ++i) {
        *out++ = ' ';
        out = putFloatText(out, values[i]);
    }
    *out++ = '\n';
    return out;
}

char* putFloat(char* out, float value) {
    return putU32(out, fileBits(&value));
}

// `count` floats as little-endian binary, through the buffer a piece at a time.
void putFloats(BufferedOutput& out, const float* values, std::size_t count) {
    constexpr std::size_t PIECE = BufferedOutput::ELEMENT_ROOM / 4;
    for (std::size_t done = 0; done < count && out.ok(); done += PIECE) {
        const std::size_t piece = count - done < PIECE ? count - done : PIECE;
        char* p = out.room();
        for (std::size_t i = 0; i < piece; ++i)
            p = putFloat(p, values[done + i]);
        out.advance(p);
    }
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

void writeObj(BufferedOutput& out, const Cone& cone, bool lines) {
    const unsigned int vertexCount = cone.getVertexCount();
    const unsigned int triangleCount = cone.getTriangleCount();
    const unsigned int segmentCount = cone.getLineIndexCount() / 2;
    std::string header = "# " + describe(cone) + "\n# " + std::to_string(vertexCount) +
                         " vertices, " + std::to_string(triangleCount) + " triangles";
    if (lines)
        header += ", " + std::to_string(segmentCount) + " line segments";
    out.put(header + "\no cone\n");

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
    out.put(std::string("o outline\n"));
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

void writePly(BufferedOutput& out, const Cone& cone, bool binary, bool lines) {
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
                  "\nproperty int vertex1\nproperty int vertex2\n";
    out.put(header + "end_header\n");

    const unsigned int* indices = cone.getIndices();
    const unsigned int* lineIndices = cone.getLineIndices();
    if (binary) {
        putFloats(out, cone.getInterleavedVertices(), std::size_t(8) * vertexCount);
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
            p = putFloatText(p, positions[3 * v + i]);
            *p++ = ' ';
        }
        for (int i = 0; i < 3; ++i) {
            p = putFloatText(p, normals[3 * v + i]);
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

// Binary STL facets of `count` triangles given as putStlFacets() takes
// them, as many at a time as the buffer holds.
void putBinaryFacets(BufferedOutput& out, const float* positions, std::size_t vertexCount,
                     const unsigned int* indices, std::size_t count) {
    for (std::size_t k = 0, n = 0; k < count && out.ok(); k += n) {
        std::size_t size = 0;
        char* p = out.roomLeft(size);
        n = std::min(count - k, size / STL_FACET_SIZE);
        out.advance(putStlFacets(p, positions, vertexCount, indices + 3 * k, n));
    }
}

void writeStl(BufferedOutput& out, const Cone& cone, bool binary) {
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
        // The facets with their normals (detail/StlFacets.h), four at a
        // time where the processor has vectors for them.
        putBinaryFacets(out, positions, vertexCount, indices, triangleCount);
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

// The points of a triangle's corners; false when two of them are the same
// point, which leaves the triangle without area: the welded writers leave
// it out. (The cone has one per sector, where its top stack meets the apex.)
bool cornerPoints(const SurfacePoints& points, const unsigned int* corners, unsigned int* out) {
    out[0] = points.pointOf(corners[0]);
    out[1] = points.pointOf(corners[1]);
    out[2] = points.pointOf(corners[2]);
    return out[0] != out[1] && out[1] != out[2] && out[2] != out[0];
}

unsigned int countTrianglesWithArea(const Cone& cone, const SurfacePoints& points) {
    const unsigned int* indices = cone.getIndices();
    unsigned int count = 0;
    unsigned int corner[3];
    for (unsigned int t = 0; t < cone.getTriangleCount(); ++t)
        count += cornerPoints(points, indices + 3 * t, corner);
    return count;
}

char* putCorner(char* p, unsigned int point, unsigned int texCoord, unsigned int normal) {
    p = putUnsigned(p, point + 1);
    *p++ = '/';
    p = putUnsigned(p, texCoord + 1);
    *p++ = '/';
    return putUnsigned(p, normal + 1);
}

// One `v` per point, one `vt` and `vn` per distinct texture coordinate and
// normal, corners indexed apart: closed by index, and each corner still
// carries its vertex's own texture coordinate and normal, so the seams stay
// where texturing and flat shading need them.
void writeWeldedObj(BufferedOutput& out, const Cone& cone, const SurfacePoints& points, bool lines,
                    ExportSummary& summary) {
    const unsigned int vertexCount = cone.getVertexCount();
    const unsigned int* indices = cone.getIndices();
    const unsigned int* lineIndices = cone.getLineIndices();
    const unsigned int triangleCount = cone.getTriangleCount();
    const unsigned int segmentCount = cone.getLineIndexCount() / 2;

    // Only the corners of the triangles that are written need a texture
    // coordinate and a normal: the seam's apex copy, for one, has none left.
    std::vector<bool> used(vertexCount, false);
    unsigned int corner[3];
    summary.triangles = 0;
    for (unsigned int t = 0; t < triangleCount; ++t) {
        if (!cornerPoints(points, indices + 3 * t, corner))
            continue;
        ++summary.triangles;
        for (int c = 0; c < 3; ++c)
            used[indices[3 * t + c]] = true;
    }
    summary.trianglesLeftOut = triangleCount - summary.triangles;
    std::vector<unsigned int> texCoordOf, normalOf;
    const std::vector<unsigned int> texCoordRows =
        numberDistinctRows(cone.getTexCoords(), vertexCount, 2, used, texCoordOf);
    const std::vector<unsigned int> normalRows =
        numberDistinctRows(cone.getNormals(), vertexCount, 3, used, normalOf);
    // The apex ring's segments have no length once its copies are one point.
    unsigned int segmentsWritten = 0;
    for (unsigned int s = 0; s < segmentCount && lines; ++s)
        segmentsWritten +=
            points.pointOf(lineIndices[2 * s]) != points.pointOf(lineIndices[2 * s + 1]);

    std::string header = "# " + describe(cone) + "\n# welded: " + std::to_string(points.count()) +
                         " points, " + std::to_string(texCoordRows.size()) +
                         " texture coordinates, " + std::to_string(normalRows.size()) +
                         " normals, " + std::to_string(summary.triangles) + " triangles (" +
                         std::to_string(summary.trianglesLeftOut) + " without area left out)";
    if (lines)
        header += ", " + std::to_string(segmentsWritten) + " line segments";
    out.put(header + "\no cone\n");

    const float* positions = cone.getVertices();
    for (unsigned int point = 0; point < points.count() && out.ok(); ++point)
        out.advance(putFloatLine(putText(out.room(), "v "),
                                 positions + 3 * std::size_t(points.vertexAt(point)), 3));
    const float* texCoords = cone.getTexCoords();
    for (std::size_t r = 0; r < texCoordRows.size() && out.ok(); ++r)
        out.advance(putFloatLine(putText(out.room(), "vt "),
                                 texCoords + 2 * std::size_t(texCoordRows[r]), 2));
    const float* normals = cone.getNormals();
    for (std::size_t r = 0; r < normalRows.size() && out.ok(); ++r)
        out.advance(
            putFloatLine(putText(out.room(), "vn "), normals + 3 * std::size_t(normalRows[r]), 3));

    for (unsigned int t = 0; t < triangleCount && out.ok(); ++t) {
        const unsigned int* vertex = indices + 3 * t;
        if (!cornerPoints(points, vertex, corner))
            continue;
        char* p = putText(out.room(), "f");
        for (int c = 0; c < 3; ++c) {
            *p++ = ' ';
            p = putCorner(p, corner[c], texCoordOf[vertex[c]], normalOf[vertex[c]]);
        }
        *p++ = '\n';
        out.advance(p);
    }

    if (!lines)
        return;
    out.put(std::string("o outline\n"));
    for (unsigned int s = 0; s < segmentCount && out.ok(); ++s) {
        const unsigned int a = points.pointOf(lineIndices[2 * s]);
        const unsigned int b = points.pointOf(lineIndices[2 * s + 1]);
        if (a == b)
            continue;
        char* p = putText(out.room(), "l ");
        p = putUnsigned(p, a + 1);
        *p++ = ' ';
        p = putUnsigned(p, b + 1);
        *p++ = '\n';
        out.advance(p);
    }
}

char* putTextFacet(char* p, const float* a, const float* b, const float* c) {
    const std::array<float, 3> normal = facetNormal(a, b, c);
    p = putText(p, "facet normal ");
    p = putFloatLine(p, normal.data(), 3);
    p = putText(p, "outer loop\n");
    for (const float* corner : {a, b, c}) {
        p = putText(p, "vertex ");
        p = putFloatLine(p, corner, 3);
    }
    return putText(p, "endloop\nendfacet\n");
}

// A closed solid for tools that join corners by their exact position (STL
// has nothing else to join them by): each corner is written as its point's
// one vertex, so the seam, the apex and the base rim come out with the same
// bits wherever they recur, and the triangles without area are left out.
void writeWeldedStl(BufferedOutput& out, const Cone& cone, const SurfacePoints& points, bool binary,
                    ExportSummary& summary) {
    const unsigned int triangleCount = cone.getTriangleCount();
    summary.triangles = countTrianglesWithArea(cone, points);
    summary.trianglesLeftOut = triangleCount - summary.triangles;
    if (binary) {
        // "cone ..." as in the exact form: never "solid", which some
        // readers take for ASCII STL.
        char header[84] = {};
        const std::string text = describe(cone);
        std::memcpy(header, text.data(), text.size() < 80 ? text.size() : 80);
        putU32(header + 80, summary.triangles);
        out.put(header, sizeof header);
    } else {
        out.put(std::string("solid cone\n"));
    }

    const unsigned int* indices = cone.getIndices();
    const float* positions = cone.getVertices();
    unsigned int corner[3];
    if (binary) {
        // Each block's corners gathered as their points' vertices, then
        // written as the exact form writes the cone's own.
        const std::size_t vertexCount = cone.getVertexCount();
        const std::unique_ptr<unsigned int[]> block(new unsigned int[3 * STL_BLOCK]);
        unsigned int gathered = 0;
        for (unsigned int t = 0; t < triangleCount && out.ok(); ++t) {
            if (!cornerPoints(points, indices + 3 * t, corner))
                continue;
            unsigned int* vertex = block.get() + 3 * std::size_t(gathered);
            vertex[0] = points.vertexAt(corner[0]);
            vertex[1] = points.vertexAt(corner[1]);
            vertex[2] = points.vertexAt(corner[2]);
            if (++gathered == STL_BLOCK) {
                putBinaryFacets(out, positions, vertexCount, block.get(), gathered);
                gathered = 0;
            }
        }
        if (out.ok())
            putBinaryFacets(out, positions, vertexCount, block.get(), gathered);
        return;
    }
    for (unsigned int t = 0; t < triangleCount && out.ok(); ++t) {
        if (!cornerPoints(points, indices + 3 * t, corner))
            continue;
        const float* a = positions + 3 * std::size_t(points.vertexAt(corner[0]));
        const float* b = positions + 3 * std::size_t(points.vertexAt(corner[1]));
        const float* c = positions + 3 * std::size_t(points.vertexAt(corner[2]));
        out.advance(putTextFacet(out.room(), a, b, c));
    }
    out.put(std::string("endsolid cone\n"));
}

} // namespace

bool exportCone(const Cone& cone, const char* path, const ExportOptions& options,
                std::string& error) {
    ExportSummary summary;
    return exportCone(cone, path, options, summary, error);
}

bool exportCone(const Cone& cone, const char* path, const ExportOptions& options,
                ExportSummary& summary, std::string& error) {
    const bool toStandardOutput = path != nullptr && std::strcmp(path, "-") == 0;
    try {
        error.clear();
        summary = ExportSummary{};
        const std::string target =
            toStandardOutput ? "standard output" : "'" + std::string(path ? path : "") + "'";
        std::string refusal;
        if (!checkExportOptions(options, refusal)) {
            error = "cannot write " + target + ": " + refusal;
            return false;
        }
        const bool gltf = options.format == MeshFormat::Glb || options.format == MeshFormat::Gltf;
        const bool welded = writesWelded(options);
        GltfPlan gltfPlan;
        std::string reason;
        if (gltf && !planGltf(cone, options, gltfPlan, reason)) {
            error = "cannot write " + target + ": " + reason;
            return false;
        }
        // Made before the file is opened: a cone whose arrays are not the
        // layout the points are read from is an error, not a file that
        // looks closed and is not.
        std::unique_ptr<SurfacePoints> points;
        if (welded) {
            points.reset(new SurfacePoints(cone));
            if (!points->matchesLayout()) {
                error = "cannot write " + target +
                        ": the cone's arrays do not have the layout that welding reads";
                return false;
            }
        }

        AtomicFile file;
        if (toStandardOutput ? !file.openStandardOutput() : !file.open(path)) {
            error = "cannot write " + target + ": " + file.errorText();
            return false;
        }
        ExportSummary written;
        written.triangles = cone.getTriangleCount();
        {
            BufferedOutput out(file, CHUNK_SIZE);
            switch (options.format) {
            case MeshFormat::Obj:
                if (welded)
                    writeWeldedObj(out, cone, *points, options.lines, written);
                else
                    writeObj(out, cone, options.lines);
                break;
            case MeshFormat::Ply:
                writePly(out, cone, options.binary, options.lines);
                break;
            case MeshFormat::Stl:
                if (welded)
                    writeWeldedStl(out, cone, *points, options.binary, written);
                else
                    writeStl(out, cone, options.binary);
                break;
            case MeshFormat::Glb:
            case MeshFormat::Gltf:
                writeGltf(file, cone, gltfPlan);
                break;
            }
            out.flush();
        }
        if (!file.commit()) {
            error = "cannot write " + target + ": " + file.errorText();
            return false;
        }
        summary = written;
        return true;
    } catch (const std::bad_alloc&) {
        // The file's destructor has removed the temporary file by now.
        error = "cannot write: out of memory";
        return false;
    }
}

} // namespace cone
