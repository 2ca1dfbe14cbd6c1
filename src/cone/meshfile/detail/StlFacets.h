// Binary STL facets a few at a time: their normals (facetNormal()'s, four
// triangles per vector where the processor has them) and their records.
#pragma once

#include <cone/meshfile/Export.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace cone {

// The normals of `count` triangles: triangle t has the corners
// positions + 3 * indices[3 t + k], k = 0, 1, 2 (every index below
// vertexCount, the vertices that `positions` holds), and its normal goes to
// normals[3 t] ... normals[3 t + 2], the very bits facetNormal() gives.
// Several triangles at a time in vectors, where the processor has them: the
// square roots and divisions, which bound this, then overlap.
CONE_MESHFILE_EXPORT void facetNormals(const float* positions, std::size_t vertexCount,
                                       const unsigned int* indices, std::size_t count,
                                       float* normals);

// One build of facetNormals() and putStlFacets(): "plain" for any compiler
// and processor, "avx2" four triangles per vector.
struct FacetNormalsVariant {
    const char* name;
    void (*normals)(const float* positions, std::size_t vertexCount, const unsigned int* indices,
                    std::size_t count, float* normals);
    char* (*facets)(char* out, const float* positions, std::size_t vertexCount,
                    const unsigned int* indices, std::size_t count);
};

// The builds this processor runs, "plain" first; the last is what
// facetNormals() and putStlFacets() use.
CONE_MESHFILE_EXPORT std::vector<FacetNormalsVariant> facetNormalsVariants();

// A float's bits as every file holds them: a negative zero as zero (every
// other value, NaN included, as it is), so that a point on an axis plane has
// one position for readers that join corners by their bits.
inline std::uint32_t fileBits(const float* value) {
    std::uint32_t bits;
    std::memcpy(&bits, value, sizeof bits);
    return bits == 0x80000000u ? 0u : bits;
}

// Binary STL bytes of one facet at `out`: the normal, the corners a, b and c
// (each three little-endian floats, fileBits()) and a zero attribute byte
// count, 50 bytes in all; returns the end.
inline char* putStlFacet(char* out, const float* normal, const float* a, const float* b,
                         const float* c) {
    for (const float* v : {normal, a, b, c}) {
        for (int i = 0; i < 3; ++i, out += 4) {
            std::uint32_t bits = fileBits(v + i);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            bits =
                (bits >> 24) | ((bits >> 8) & 0xff00u) | ((bits << 8) & 0xff0000u) | (bits << 24);
#endif
            std::memcpy(out, &bits, sizeof bits);
        }
    }
    out[0] = 0;
    out[1] = 0;
    return out + 2;
}

// putStlFacet() for `count` triangles given as for facetNormals(), each with
// the normal facetNormals() gives: 50 * count bytes at `out`, nothing past
// them; returns the end.
CONE_MESHFILE_EXPORT char* putStlFacets(char* out, const float* positions, std::size_t vertexCount,
                                        const unsigned int* indices, std::size_t count);

} // namespace cone
