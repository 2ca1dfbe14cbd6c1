// Binary STL facets a few at a time.
//
// The avx2 build computes four facet normals per step in AVX2 vectors
// (picked at run time; the plain loop everywhere else): the arithmetic is
// facetNormal()'s lane for lane - the same operations in the same order, in
// double, the square root the correctly rounded vsqrtpd and no fused
// multiply-add (the module is built with -ffp-contract=off) - so each normal
// is the same bits. Its four records go out before the next four normals
// are begun, each record as four 16-byte stores: the stores wait on the
// cache and the normals on the square roots and divisions, and only side by
// side do the two overlap.
#include <cone/meshfile/detail/StlFacets.h>

#include <cone/cpu/Cpu.h>

#include <algorithm>
#include <cstring>

#if CONE_X86_PATHS
#include <immintrin.h>
#endif

namespace cone {
namespace detail {

namespace {

char* putFacetsPlain(char* out, const float* positions, std::size_t, const unsigned int* indices,
                     std::size_t count) {
    for (std::size_t t = 0; t < count; ++t) {
        const unsigned int* corner = indices + 3 * t;
        const float* a = positions + 3 * std::size_t(corner[0]);
        const float* b = positions + 3 * std::size_t(corner[1]);
        const float* c = positions + 3 * std::size_t(corner[2]);
        out = putStlFacet(out, facetNormal(a, b, c).data(), a, b, c);
    }
    return out;
}

const StlFacetsVariant PLAIN{"plain", putFacetsPlain};

#if CONE_X86_PATHS
// One facet that another follows, from 16-byte reads at `normal` and at each
// corner: each piece as one 16-byte store with its negative zeros cleared,
// its four spare bytes overwritten by the next piece (the attribute bytes,
// last, by the next facet). Returns the end of the facet.
CONE_TARGET_AVX2 __attribute__((always_inline)) inline char*
putFollowedFacet(char* out, const float* normal, const float* positions,
                 const unsigned int* corner) {
    const float* pieces[4] = {normal, positions + 3 * std::size_t(corner[0]),
                              positions + 3 * std::size_t(corner[1]),
                              positions + 3 * std::size_t(corner[2])};
    const __m128i negativeZero = _mm_set1_epi32(static_cast<int>(NEGATIVE_ZERO_BITS));
    for (int k = 0; k < 4; ++k) {
        const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pieces[k]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12 * k),
                         _mm_andnot_si128(_mm_cmpeq_epi32(bits, negativeZero), bits));
    }
    out[48] = 0;
    out[49] = 0;
    return out + STL_FACET_SIZE;
}

// Whether a 16-byte read at every corner of `count` triangles stays inside
// `positions`: each corner's three floats and the next vertex's x. Only a
// block that uses the last vertex fails this.
bool cornersReadWhole(const unsigned int* indices, std::size_t count, std::size_t vertexCount) {
    if (count == 0)
        return false;
    const unsigned int largest = *std::max_element(indices, indices + 3 * count);
    return std::size_t(largest) + 1 < vertexCount;
}

typedef float Float4 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));

// The x, y and z of four corners, each read as one 16-byte vector (its
// fourth float, the next vertex's x, unused).
struct Corners {
    Double4 x, y, z;
};

CONE_TARGET_AVX2 __attribute__((always_inline)) inline Corners
corners(const float* positions, const unsigned int* indices, int k) {
    Float4 p[4];
    for (int t = 0; t < 4; ++t)
        std::memcpy(&p[t], positions + 3 * std::size_t(indices[3 * t + k]), sizeof p[t]);
    const Float4 xy01 = __builtin_shufflevector(p[0], p[1], 0, 4, 1, 5);
    const Float4 xy23 = __builtin_shufflevector(p[2], p[3], 0, 4, 1, 5);
    const Float4 zw01 = __builtin_shufflevector(p[0], p[1], 2, 6, 3, 7);
    const Float4 zw23 = __builtin_shufflevector(p[2], p[3], 2, 6, 3, 7);
    // As floats, then exactly widened.
    return {_mm256_cvtps_pd(__builtin_shufflevector(xy01, xy23, 0, 1, 4, 5)),
            _mm256_cvtps_pd(__builtin_shufflevector(xy01, xy23, 2, 3, 6, 7)),
            _mm256_cvtps_pd(__builtin_shufflevector(zw01, zw23, 0, 1, 4, 5))};
}

// The normals of the four triangles at `indices` to normals[0] ... [11].
CONE_TARGET_AVX2 __attribute__((always_inline)) inline void
fourNormals(const float* positions, const unsigned int* indices, float* normals) {
    const Corners a = corners(positions, indices, 0);
    const Corners b = corners(positions, indices, 1);
    const Corners c = corners(positions, indices, 2);
    const Double4 e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
    const Double4 e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
    const Double4 x = e1y * e2z - e1z * e2y;
    const Double4 y = e1z * e2x - e1x * e2z;
    const Double4 z = e1x * e2y - e1y * e2x;
    const Double4 length = Double4(_mm256_sqrt_pd(x * x + y * y + z * z));
    const Double4 inverse = 1.0 / length;
    // All ones where the triangle has area; where it has none (or a corner
    // is not finite) the normal is (+0, +0, +0), as facetNormal's.
    const __m128 area = _mm256_cvtpd_ps(_mm256_cmp_pd(length, Double4{}, _CMP_GT_OQ));
    const __m128 mask = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(area), 31));
    const Float4 nx = Float4(_mm_and_ps(_mm256_cvtpd_ps(x * inverse), mask));
    const Float4 ny = Float4(_mm_and_ps(_mm256_cvtpd_ps(y * inverse), mask));
    const Float4 nz = Float4(_mm_and_ps(_mm256_cvtpd_ps(z * inverse), mask));
    // (x, y, z) of each triangle in turn.
    const Float4 xy01 = __builtin_shufflevector(nx, ny, 0, 4, 1, 5);
    const Float4 xy23 = __builtin_shufflevector(nx, ny, 2, 6, 3, 7);
    const Float4 first = __builtin_shufflevector(xy01, nz, 0, 1, 4, 2);
    const Float4 yz1 = __builtin_shufflevector(xy01, nz, 3, 5, 3, 5);
    const Float4 second = __builtin_shufflevector(yz1, xy23, 0, 1, 4, 5);
    const Float4 zx = __builtin_shufflevector(nz, xy23, 2, 6, 2, 6);
    const Float4 yz3 = __builtin_shufflevector(xy23, nz, 3, 7, 3, 7);
    const Float4 third = __builtin_shufflevector(zx, yz3, 0, 1, 4, 5);
    std::memcpy(normals, &first, sizeof first);
    std::memcpy(normals + 4, &second, sizeof second);
    std::memcpy(normals + 8, &third, sizeof third);
}

CONE_TARGET_AVX2 char* putFacetsAvx2(char* out, const float* positions, std::size_t vertexCount,
                                     const unsigned int* indices, std::size_t count) {
    std::size_t t = 0;
    // Four at a time while a facet follows the four, so that their last
    // store may spill into it.
    if (cornersReadWhole(indices, count, vertexCount)) {
        float normals[13] = {};
        for (; t + 4 < count; t += 4) {
            const unsigned int* four = indices + 3 * t;
            fourNormals(positions, four, normals);
            for (int k = 0; k < 4; ++k)
                out = putFollowedFacet(out, normals + 3 * k, positions, four + 3 * k);
        }
    }
    return putFacetsPlain(out, positions, vertexCount, indices + 3 * t, count - t);
}

const StlFacetsVariant AVX2{"avx2", putFacetsAvx2};
#endif

const StlFacetsVariant& best() {
#if CONE_X86_PATHS
    static const StlFacetsVariant& variant = cpuHasAvx2() ? AVX2 : PLAIN;
#else
    static const StlFacetsVariant& variant = PLAIN;
#endif
    return variant;
}

} // namespace

char* putStlFacets(char* out, const float* positions, std::size_t vertexCount,
                   const unsigned int* indices, std::size_t count) {
    return best().facets(out, positions, vertexCount, indices, count);
}

std::vector<StlFacetsVariant> stlFacetsVariants() {
    std::vector<StlFacetsVariant> variants{PLAIN};
#if CONE_X86_PATHS
    if (cpuHasAvx2())
        variants.push_back(AVX2);
#endif
    return variants;
}

} // namespace detail
} // namespace cone
