// Binary STL facets: the normal of one triangle, its 50-byte record, and
// the records of many at once, the one path of this module that a
// processor's wider vectors pay for (docs/PERFORMANCE.md, "Mesh files").
#pragma once

#include <cone/meshfile/Export.h>
#include <cone/meshfile/detail/MeshOutput.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace cone {
namespace detail {

constexpr std::size_t STL_FACET_SIZE = 50;

// Unit normal of the triangle (a, b, c), right-handed with its
// counter-clockwise winding: (b - a) x (c - a), normalised. (0, 0, 0) for a
// triangle without area, as STL readers expect.
// Inline: binary STL calls it once per facet, and the call would cost as much
// as the arithmetic.
inline std::array<float, 3> facetNormal(const float* a, const float* b, const float* c) {
    // In double: the edges of a thin facet far from the origin are small
    // differences of large coordinates, and their cross product would lose
    // most of its digits in float; and no product of float differences can
    // overflow a double.
    const double e1x = static_cast<double>(b[0]) - a[0], e1y = static_cast<double>(b[1]) - a[1],
                 e1z = static_cast<double>(b[2]) - a[2];
    const double e2x = static_cast<double>(c[0]) - a[0], e2y = static_cast<double>(c[1]) - a[1],
                 e2z = static_cast<double>(c[2]) - a[2];
    const double x = e1y * e2z - e1z * e2y;
    const double y = e1z * e2x - e1x * e2z;
    const double z = e1x * e2y - e1y * e2x;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0))
        return {0.0f, 0.0f, 0.0f};
    // One division; x * (1 / L) is within a double ulp of x / L, far below
    // what the float keeps.
    const double inverse = 1.0 / length;
    return {static_cast<float>(x * inverse), static_cast<float>(y * inverse),
            static_cast<float>(z * inverse)};
}

// Binary STL bytes of one facet at `out`: the normal, the corners a, b and c
// (each three little-endian floats, fileBits()) and a zero attribute byte
// count, STL_FACET_SIZE bytes in all; returns the end.
inline char* putStlFacet(char* out, const float* normal, const float* a, const float* b,
                         const float* c) {
    for (const float* v : {normal, a, b, c}) {
        for (int i = 0; i < 3; ++i)
            out = putU32(out, fileBits(v + i));
    }
    out[0] = 0;
    out[1] = 0;
    return out + 2;
}

// putStlFacet() for `count` triangles, each with facetNormal()'s normal:
// triangle t has the corners positions + 3 * indices[3 t + k], k = 0, 1, 2
// (every index below vertexCount, the vertices that `positions` holds).
// STL_FACET_SIZE * count bytes at `out`, nothing past them; returns the end.
CONE_MESHFILE_EXPORT char* putStlFacets(char* out, const float* positions, std::size_t vertexCount,
                                        const unsigned int* indices, std::size_t count);

// One build of putStlFacets(): "plain" for any compiler and processor,
// "avx2" four normals per vector and each record in four 16-byte stores.
struct StlFacetsVariant {
    const char* name;
    char* (*facets)(char* out, const float* positions, std::size_t vertexCount,
                    const unsigned int* indices, std::size_t count);
};

// The builds this processor runs, "plain" first; the last is what
// putStlFacets() uses.
CONE_MESHFILE_EXPORT std::vector<StlFacetsVariant> stlFacetsVariants();

} // namespace detail
} // namespace cone
