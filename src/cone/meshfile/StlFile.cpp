// STL, binary or ASCII, welded or exact (ConeExport.h describes both).
//
// Both forms are facets over corner numbers: the exact form's are the
// cone's own indices; the welded form's are, block by block, each corner's
// point's one vertex (detail/Welding.h), so that the seam, the apex and the
// base rim come out with the same bits wherever they recur, for tools that
// join corners by their exact position (STL has nothing else to join them
// by), and the triangles without area are left out. Binary facets go out as
// many at a time as the buffer holds.
#include <cone/geometry/Cone.h>
#include <cone/geometry/detail/FaceNormal.h>
#include <cone/meshfile/detail/MeshOutput.h>
#include <cone/meshfile/detail/MeshWriters.h>
#include <cone/meshfile/detail/Welding.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace cone {
namespace detail {

namespace {

// Welded facets gathered at a time (12 KiB of their corners).
constexpr unsigned int WELDED_BLOCK = 1024;
constexpr std::size_t BINARY_FACET_SIZE = 50;

void putHeader(BufferedOutput& out, const Cone& cone, bool binary, unsigned int triangleCount) {
    if (!binary) {
        out.put(std::string("solid cone\n"));
        return;
    }
    // The header is free text, but one that starts with "solid" makes some
    // readers take the file for ASCII STL; "cone ..." never does.
    char header[84] = {};
    const std::string text = describeCone(cone);
    std::memcpy(header, text.data(), std::min<std::size_t>(text.size(), 80));
    putU32(header + 80, triangleCount);
    out.put(header, sizeof header);
}

// The normal, the corners a, b and c (each three little-endian floats) and
// a zero attribute byte count.
char* putBinaryFacet(char* out, const float* a, const float* b, const float* c) {
    const std::array<float, 3> normal = facetNormal(a, b, c);
    for (const float* v : {normal.data(), a, b, c}) {
        for (int i = 0; i < 3; ++i)
            out = putU32(out, fileBits(v + i));
    }
    out[0] = 0;
    out[1] = 0;
    return out + 2;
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

const float* position(const float* positions, const unsigned int* corners, int k) {
    return positions + 3 * std::size_t(corners[k]);
}

// The facets of `count` triangles whose corners are vertices
// `corners[3 t ... 3 t + 2]`. Binary ones as many at a time as the buffer
// holds, its checks once for them all.
void putFacets(BufferedOutput& out, const Cone& cone, bool binary, const unsigned int* corners,
               std::size_t count) {
    const float* positions = cone.getVertices();
    for (std::size_t t = 0, n = 0; t < count && out.ok(); t += n) {
        std::size_t size = 0;
        char* p = out.roomLeft(size);
        n = binary ? std::min(count - t, size / BINARY_FACET_SIZE) : 1;
        const unsigned int* const end = corners + 3 * (t + n);
        for (const unsigned int* triangle = corners + 3 * t; triangle != end; triangle += 3) {
            const float* a = position(positions, triangle, 0);
            const float* b = position(positions, triangle, 1);
            const float* c = position(positions, triangle, 2);
            p = binary ? putBinaryFacet(p, a, b, c) : putTextFacet(p, a, b, c);
        }
        out.advance(p);
    }
}

void putWeldedFacets(BufferedOutput& out, const Cone& cone, const SurfacePoints& points,
                     bool binary) {
    const unsigned int triangleCount = cone.getTriangleCount();
    const unsigned int* indices = cone.getIndices();
    const std::unique_ptr<unsigned int[]> block(new unsigned int[3 * WELDED_BLOCK]);
    unsigned int gathered = 0;
    unsigned int corner[3];
    for (unsigned int t = 0; t < triangleCount && out.ok(); ++t) {
        if (!cornerPoints(points, indices + 3 * t, corner))
            continue;
        unsigned int* vertex = block.get() + 3 * std::size_t(gathered);
        for (int c = 0; c < 3; ++c)
            vertex[c] = points.vertexAt(corner[c]);
        if (++gathered == WELDED_BLOCK) {
            putFacets(out, cone, binary, block.get(), gathered);
            gathered = 0;
        }
    }
    putFacets(out, cone, binary, block.get(), gathered);
}

} // namespace

std::array<float, 3> facetNormal(const float* a, const float* b, const float* c) {
    return faceNormal({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]});
}

bool writeStl(const Cone& cone, const ExportOptions& options, BufferedOutput& out,
              ExportSummary& summary, std::string& reason) {
    const unsigned int triangleCount = cone.getTriangleCount();
    std::unique_ptr<SurfacePoints> points;
    summary.triangles = triangleCount;
    if (writesWelded(options)) {
        points.reset(new SurfacePoints(cone));
        if (!points->check(reason))
            return false;
        summary.triangles = countTrianglesWithArea(cone, *points);
        summary.trianglesLeftOut = triangleCount - summary.triangles;
    }
    if (!out.open(reason))
        return false;
    putHeader(out, cone, options.binary, summary.triangles);
    if (points)
        putWeldedFacets(out, cone, *points, options.binary);
    else
        putFacets(out, cone, options.binary, cone.getIndices(), triangleCount);
    if (!options.binary)
        out.put(std::string("endsolid cone\n"));
    return true;
}

} // namespace detail
} // namespace cone
