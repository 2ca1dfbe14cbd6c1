// Binary STL facets a few at a time: their normals (facetNormal()'s, four
// triangles per vector where the processor has them) and their records.
#pragma once

#include <cone/meshfile/Export.h>
#include <cone/meshfile/detail/FileBits.h>

#include <cstddef>
#include <cstdint>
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

// Binary STL bytes of one facet at `out`: the normal, the corners a, b and c
// (each three little-endian floats, fileBits()) and a zero attribute byte
// count, 50 bytes in all; returns the end.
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

// putStlFacet() for `count` triangles given as for facetNormals(), each with
// the normal facetNormals() gives: 50 * count bytes at `out`, nothing past
// them; returns the end.
CONE_MESHFILE_EXPORT char* putStlFacets(char* out, const float* positions, std::size_t vertexCount,
                                        const unsigned int* indices, std::size_t count);

} // namespace cone
