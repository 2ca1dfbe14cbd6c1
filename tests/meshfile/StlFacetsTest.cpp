// The binary STL facets a few at a time: every build of putStlFacets() writes
// the bytes of putStlFacet() with facetNormal()'s normals one facet after
// another, whatever the count, wherever the last vertex is used and whichever triangles have no
// area; the negative zeros that no file holds cleared, nothing else. The
// position arrays are exactly as long as their vertices, so that a sanitizer
// build sees a read past the last one.
#include <cone/geometry/Cone.h>
#include <cone/meshfile/detail/StlFacets.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace cone {

namespace {

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct Mesh {
    const char* name;
    std::vector<float> positions; // exactly 3 floats per vertex
    std::vector<unsigned int> indices;
    std::size_t vertexCount() const { return positions.size() / 3; }
    std::size_t triangleCount() const { return indices.size() / 3; }
};

Mesh fromCone(const char* name, const Cone& cone) {
    Mesh mesh{name, {}, {}};
    mesh.positions.assign(cone.getVertices(), cone.getVertices() + 3 * cone.getVertexCount());
    mesh.positions.shrink_to_fit();
    mesh.indices.assign(cone.getIndices(), cone.getIndices() + cone.getIndexCount());
    return mesh;
}

// Triangles a cone never has: without area in several ways, not finite,
// huge, tiny far from the origin, with normals that have negative zeros; the
// last vertex (9) is used in the first, a middle and the last triangle.
Mesh awkward() {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float vertices[][3] = {
        {0, 0, 0},
        {1, 0, 0},
        {0, 1, 0},
        {-0.0f, -0.0f, 1},
        {1e4f, 1e4f + 0.0009765625f, 0},
        {1e4f + 0.0009765625f, 1e4f, 0},
        {-3e38f, 3e38f, 0},
        {nan, 0, 0},
        {inf, 0, 0},
        {0, 0, -1}, // the last
    };
    Mesh mesh{"awkward", {}, {}};
    for (const float* vertex : vertices)
        mesh.positions.insert(mesh.positions.end(), vertex, vertex + 3);
    mesh.positions.shrink_to_fit();
    mesh.indices = {
        9, 1, 2, // the last vertex first
        0, 1, 2, // +z
        0, 2, 1, // -z
        0, 0, 1, // two corners the same
        1, 1, 1, // all three
        0, 1, 1, //
        0, 3, 9, // in a line along z, through -0
        0, 1, 3, // normal (0, -1, 0) with a -0 x
        3, 2, 0, //
        4, 5, 0, // tiny, far from the origin
        5, 4, 6, // huge
        6, 1, 2, //
        7, 1, 2, // NaN corner
        0, 8, 2, // infinite corner
        8, 8, 2, //
        2, 9, 1, // the last vertex in the middle
        1, 2, 3, //
        2, 3, 1, //
        3, 1, 9, // and last
    };
    return mesh;
}

std::vector<Mesh> meshes() {
    std::vector<Mesh> list;
    list.push_back(awkward());
    // The apex triangles of the top stack have no area; the base ring's
    // last vertex is the arrays' last.
    list.push_back(fromCone("smooth cone", Cone(1.5f, 0.75f, 13, 3, true, 2)));
    list.push_back(fromCone("flat cone", Cone(2.0f, 3.0f, 11, 2, false, 3)));
    list.push_back(fromCone("flat cone, x up", Cone(0.5f, 1e-3f, 7, 4, false, 1)));
    return list;
}

// Each start and count of a few, and the whole mesh from each start: every
// length that is not a multiple of four and every place the last vertex can
// take in a vector's four.
template <typename F>
void forEachRange(const Mesh& mesh, F&& check) {
    const std::size_t triangles = mesh.triangleCount();
    for (std::size_t first = 0; first <= triangles; ++first) {
        for (std::size_t count = 0; count <= 9 && first + count <= triangles; ++count)
            check(first, count);
        if (triangles - first > 9)
            check(first, triangles - first);
    }
}

// What every build of putStlFacets() must write: putStlFacet() one facet
// after another, each with facetNormal()'s normal.
std::string facetsOneByOne(const float* positions, const unsigned int* indices, std::size_t count) {
    std::string bytes(50 * count, '\0');
    char* p = &bytes[0];
    for (std::size_t t = 0; t < count; ++t) {
        const unsigned int* corner = indices + 3 * t;
        const float* a = positions + 3 * std::size_t(corner[0]);
        const float* b = positions + 3 * std::size_t(corner[1]);
        const float* c = positions + 3 * std::size_t(corner[2]);
        p = detail::putStlFacet(p, detail::facetNormal(a, b, c).data(), a, b, c);
    }
    EXPECT_EQ(p, bytes.data() + bytes.size());
    return bytes;
}

TEST(StlFacets, AreTheFacetsOneByOneAndNothingPastThem) {
    constexpr char GUARD = '\x5a';
    for (const detail::StlFacetsVariant& variant : detail::stlFacetsVariants()) {
        for (const Mesh& mesh : meshes()) {
            forEachRange(mesh, [&](std::size_t first, std::size_t count) {
                const unsigned int* indices = mesh.indices.data() + 3 * first;
                std::string actual(50 * count + 16, GUARD);
                const char* end = variant.facets(&actual[0], mesh.positions.data(),
                                                 mesh.vertexCount(), indices, count);
                ASSERT_EQ(end, actual.data() + 50 * count) << mesh.name << ", " << variant.name;
                ASSERT_EQ(actual.substr(0, 50 * count),
                          facetsOneByOne(mesh.positions.data(), indices, count))
                    << mesh.name << ", " << variant.name << ", facets " << first << " + " << count;
                ASSERT_EQ(actual.substr(50 * count), std::string(16, GUARD))
                    << mesh.name << ", " << variant.name << ", facets " << first << " + " << count
                    << ": written past the last facet";
            });
        }
    }
}

// Through every float of the corners, in the facets written four at a time
// and in the ones after them; and in the normals that come from them.
TEST(StlFacets, OnlyNegativeZerosAreCleared) {
    const std::uint32_t cases[][2] = {
        {0x80000000u, 0u},          // -0
        {0u, 0u},                   // +0
        {0x80000001u, 0x80000001u}, // the smallest negative subnormal
        {0xbf800000u, 0xbf800000u}, // -1
        {0xff800000u, 0xff800000u}, // -infinity
        {0xffc00000u, 0xffc00000u}, // a NaN with its sign bit set
        {0x7fc00001u, 0x7fc00001u}, // a NaN with a payload
    };
    const float base[] = {1, 2, 3, 4, 5, 7, 8, 6, 9, 11, 10, 12, 13, 15, 14, 16, 18, 17};
    const unsigned int indices[] = {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5, 4, 5,
                                    0, 5, 0, 1, 0, 2, 4, 1, 3, 5, 5, 3, 1};
    constexpr std::size_t FACETS = 9, VERTICES = 6;
    for (const detail::StlFacetsVariant& variant : detail::stlFacetsVariants()) {
        for (const auto& c : cases) {
            for (std::size_t at = 0; at < 3 * VERTICES; ++at) {
                std::vector<float> positions(base, base + 3 * VERTICES);
                std::memcpy(&positions[at], &c[0], sizeof(float));
                std::string bytes(50 * FACETS, '\0');
                variant.facets(&bytes[0], positions.data(), VERTICES, indices, FACETS);
                ASSERT_EQ(bytes, facetsOneByOne(positions.data(), indices, FACETS))
                    << variant.name << ", " << std::hex << c[0] << " at " << at;
                for (std::size_t t = 0; t < FACETS; ++t) {
                    for (int k = 0; k < 12; ++k) {
                        std::uint32_t bits;
                        std::memcpy(&bits, &bytes[50 * t + 4 * k], sizeof bits);
                        ASSERT_NE(bits, 0x80000000u) << variant.name << ", facet " << t;
                        if (k < 3)
                            continue;
                        const std::size_t source = 3 * indices[3 * t + (k - 3) / 3] + (k - 3) % 3;
                        ASSERT_EQ(bits, source == at ? c[1] : bitsOf(positions[source]))
                            << variant.name << ", " << std::hex << c[0] << " at " << at
                            << ", facet " << t << ", float " << k;
                    }
                    ASSERT_EQ(bytes.substr(50 * t + 48, 2), std::string(2, '\0'));
                }
            }
        }
    }
}

} // namespace

} // namespace cone
