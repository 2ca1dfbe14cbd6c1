// Wavefront OBJ, exact and welded (ConeExport.h describes both).
//
// The exact form goes through the cone's arrays in order; the welded one
// through SurfacePoints, which numbers the points the cone means as one
// (detail/Welding.h).
#include <cone/geometry/Cone.h>
#include <cone/meshfile/detail/MeshOutput.h>
#include <cone/meshfile/detail/MeshWriters.h>
#include <cone/meshfile/detail/Welding.h>

#include <cstring>
#include <string>
#include <vector>

namespace cone {
namespace detail {

namespace {

char* putSegment(char* p, unsigned int a, unsigned int b) {
    p = putText(p, "l ");
    p = putUnsigned(p, a + 1);
    *p++ = ' ';
    p = putUnsigned(p, b + 1);
    *p++ = '\n';
    return p;
}

// A group's `g` line; none for a run without a name.
void putGroup(BufferedOutput& out, const char* name) {
    if (name != nullptr)
        out.put(std::string("g ") + name + "\n");
}

// Every vertex has one position, texture coordinate and normal, so each
// corner repeats its one number three times.
void putExactFaces(BufferedOutput& out, const unsigned int* indices, unsigned int triangleCount) {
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
}

bool writeExact(const Cone& cone, bool lines, bool groups, BufferedOutput& out,
                std::string& reason) {
    const unsigned int vertexCount = cone.getVertexCount();
    const unsigned int triangleCount = cone.getTriangleCount();
    const unsigned int segmentCount = cone.getLineIndexCount() / 2;
    if (!out.open(reason))
        return false;
    std::string header = "# " + describeCone(cone) + "\n# " + std::to_string(vertexCount) +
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

    for (const TriangleRun& run : triangleRuns(cone, groups)) {
        putGroup(out, run.name);
        putExactFaces(out, cone.getIndices() + run.first, run.count / 3);
    }

    if (!lines)
        return true;
    out.put(std::string("o outline\n"));
    const unsigned int* lineIndices = cone.getLineIndices();
    for (unsigned int s = 0; s < segmentCount && out.ok(); ++s)
        out.advance(putSegment(out.room(), lineIndices[2 * s], lineIndices[2 * s + 1]));
    return true;
}

char* putCorner(char* p, unsigned int point, unsigned int texCoord, unsigned int normal) {
    p = putUnsigned(p, point + 1);
    *p++ = '/';
    p = putUnsigned(p, texCoord + 1);
    *p++ = '/';
    return putUnsigned(p, normal + 1);
}

// The faces of a run's triangles that have area, each corner's point,
// texture coordinate and normal numbered apart; the run's group line
// before the first of them, so that a part whose every triangle is left out
// has no group.
void putWeldedFaces(BufferedOutput& out, const unsigned int* indices, const TriangleRun& run,
                    const SurfacePoints& points, const std::vector<unsigned int>& texCoordOf,
                    const std::vector<unsigned int>& normalOf) {
    const char* group = run.name;
    const unsigned int end = (run.first + run.count) / 3;
    unsigned int corner[3];
    for (unsigned int t = run.first / 3; t < end && out.ok(); ++t) {
        const unsigned int* vertex = indices + 3 * t;
        if (!cornerPoints(points, vertex, corner))
            continue;
        putGroup(out, group);
        group = nullptr;
        char* p = putText(out.room(), "f");
        for (int c = 0; c < 3; ++c) {
            *p++ = ' ';
            p = putCorner(p, corner[c], texCoordOf[vertex[c]], normalOf[vertex[c]]);
        }
        *p++ = '\n';
        out.advance(p);
    }
}

// One `v` per point, one `vt` and `vn` per distinct texture coordinate and
// normal, corners indexed apart: closed by index, and each corner still
// carries its vertex's own texture coordinate and normal, so the seams stay
// where texturing and flat shading need them.
bool writeWelded(const Cone& cone, bool lines, bool groups, BufferedOutput& out,
                 ExportSummary& summary, std::string& reason) {
    const SurfacePoints points(cone);
    if (!points.check(reason))
        return false;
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

    if (!out.open(reason))
        return false;
    std::string header =
        "# " + describeCone(cone) + "\n# welded: " + std::to_string(points.count()) + " points, " +
        std::to_string(texCoordRows.size()) + " texture coordinates, " +
        std::to_string(normalRows.size()) + " normals, " + std::to_string(summary.triangles) +
        " triangles (" + std::to_string(summary.trianglesLeftOut) + " without area left out)";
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

    for (const TriangleRun& run : triangleRuns(cone, groups))
        putWeldedFaces(out, indices, run, points, texCoordOf, normalOf);

    if (!lines)
        return true;
    out.put(std::string("o outline\n"));
    for (unsigned int s = 0; s < segmentCount && out.ok(); ++s) {
        const unsigned int a = points.pointOf(lineIndices[2 * s]);
        const unsigned int b = points.pointOf(lineIndices[2 * s + 1]);
        if (a != b)
            out.advance(putSegment(out.room(), a, b));
    }
    return true;
}

} // namespace

bool writeObj(const Cone& cone, const ExportOptions& options, BufferedOutput& out,
              ExportSummary& summary, std::string& reason) {
    if (writesWelded(options))
        return writeWelded(cone, options.lines, options.groups, out, summary, reason);
    summary.triangles = cone.getTriangleCount();
    return writeExact(cone, options.lines, options.groups, out, reason);
}

} // namespace detail
} // namespace cone
