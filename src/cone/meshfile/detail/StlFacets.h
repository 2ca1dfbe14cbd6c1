// Binary STL facets a block at a time: their normals (facetNormal()'s, four
// triangles per vector where the processor has them) and their records.
#pragma once

#include <cone/meshfile/Export.h>

#include <cstddef>
#include <cstring>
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

// One build of facetNormals(): "plain" for any compiler and processor, "avx2"
// four triangles per vector.
struct FacetNormalsVariant {
    const char* name;
    void (*normals)(const float* positions, std::size_t vertexCount, const unsigned int* indices,
                    std::size_t count, float* normals);
};

// The builds this processor runs, "plain" first; the last is what
// facetNormals() uses.
CONE_MESHFILE_EXPORT std::vector<FacetNormalsVariant> facetNormalsVariants();

// Binary STL bytes of one facet at `out`: the normal, the corners a, b and c
// (each three little-endian floats) and a zero attribute byte count, 50 bytes
// in all; returns the end.
inline char* putStlFacet(char* out, const float* normal, const float* a, const float* b,
                         const float* c) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (const float* v : {normal, a, b, c}) {
        for (int i = 0; i < 3; ++i, out += 4) {
            unsigned char bytes[4];
            std::memcpy(bytes, v + i, 4);
            for (int k = 0; k < 4; ++k)
                out[k] = static_cast<char>(bytes[3 - k]);
        }
    }
#else
    std::memcpy(out, normal, 12);
    std::memcpy(out + 12, a, 12);
    std::memcpy(out + 24, b, 12);
    std::memcpy(out + 36, c, 12);
    out += 48;
#endif
    out[0] = 0;
    out[1] = 0;
    return out + 2;
}

// putStlFacet() for `count` triangles given as for facetNormals(), with their
// normals as it gives them: 50 * count bytes at `out`, nothing past them;
// returns the end.
CONE_MESHFILE_EXPORT char* putStlFacets(char* out, const float* positions,
                                        std::size_t vertexCount, const unsigned int* indices,
                                        const float* normals, std::size_t count);

} // namespace cone
