// Binary STL facets a few at a time.
//
// The avx2 build computes four facet normals per step in AVX2 vectors
// (picked at run time; a plain loop everywhere else): the arithmetic is
// facetNormal()'s lane for lane - the same operations in the same order, in
// double, the square root the correctly rounded vsqrtpd and no fused
// multiply-add (the module is built with -ffp-contract=off) - so each normal
// is the same bits. Its four records go out before the next four normals
// are begun: the records' stores wait on the cache and the normals on the
// square roots and divisions, and only side by side do the two overlap (a
// block of normals first and its records after came out slower than one
// facet at a time).
#include <cone/meshfile/detail/StlFacets.h>

#include <cone/meshfile/detail/MeshEncoding.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#define CONE_SSE2_RECORDS 1
#include <emmintrin.h>
#endif

// Not on Windows: its ABI keeps the stack on 16 bytes, and GCC spills 32-byte
// vectors there with aligned moves.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32) && defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector)
#define CONE_AVX2_VARIANT 1
#include <immintrin.h>
#endif
#endif

#if defined(__GNUC__)
#define CONE_INLINE inline __attribute__((always_inline))
#else
#define CONE_INLINE inline
#endif

namespace cone {

namespace {

std::array<float, 3> normalOf(const float* positions, const unsigned int* corner) {
    return facetNormal(positions + 3 * std::size_t(corner[0]),
                       positions + 3 * std::size_t(corner[1]),
                       positions + 3 * std::size_t(corner[2]));
}

// One facet that another follows, from 16-byte reads at `normal` and at each
// corner: each piece as one 16-byte store with its negative zeros cleared,
// its four spare bytes overwritten by the next piece (the attribute bytes,
// last, by the next facet). Four stores instead of twelve. (The same through
// the compiler's generic vectors came out at half the speed.) Returns the
// end of the facet.
#ifdef CONE_SSE2_RECORDS
CONE_INLINE char* putFollowedFacet(char* out, const float* normal, const float* positions,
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
    return out + 50;
}
#endif

void facetNormalsPlain(const float* positions, std::size_t, const unsigned int* indices,
                       std::size_t count, float* normals) {
    for (std::size_t t = 0; t < count; ++t) {
        const std::array<float, 3> n = normalOf(positions, indices + 3 * t);
        std::memcpy(normals + 3 * t, n.data(), sizeof n);
    }
}

char* putFacetsPlain(char* out, const float* positions, std::size_t vertexCount,
                     const unsigned int* indices, std::size_t count) {
    std::size_t t = 0;
#ifdef CONE_SSE2_RECORDS
    // The last facet, and one with the last vertex for a corner, are written
    // exactly, so that nothing is read past the arrays nor written past the
    // facets.
    for (; t + 1 < count; ++t) {
        const unsigned int* corner = indices + 3 * t;
        float normal[4] = {};
        const std::array<float, 3> n = normalOf(positions, corner);
        std::memcpy(normal, n.data(), sizeof n);
        const unsigned int largest = std::max(std::max(corner[0], corner[1]), corner[2]);
        out = std::size_t(largest) + 1 < vertexCount
                  ? putFollowedFacet(out, normal, positions, corner)
                  : putStlFacet(out, normal, positions + 3 * std::size_t(corner[0]),
                                positions + 3 * std::size_t(corner[1]),
                                positions + 3 * std::size_t(corner[2]));
    }
#else
    (void)vertexCount;
#endif
    for (; t < count; ++t) {
        const unsigned int* corner = indices + 3 * t;
        const std::array<float, 3> n = normalOf(positions, corner);
        out = putStlFacet(out, n.data(), positions + 3 * std::size_t(corner[0]),
                          positions + 3 * std::size_t(corner[1]),
                          positions + 3 * std::size_t(corner[2]));
    }
    return out;
}

const FacetNormalsVariant PLAIN{"plain", facetNormalsPlain, putFacetsPlain};

#ifdef CONE_AVX2_VARIANT
// The largest of `count` indices, 0 for none.
unsigned int largestIndex(const unsigned int* indices, std::size_t count) {
    unsigned int largest = 0;
    for (std::size_t i = 0; i < count; ++i)
        largest = std::max(largest, indices[i]);
    return largest;
}

// Whether a 16-byte read at every corner of `count` triangles stays inside
// `positions`: each corner's three floats and the next vertex's x. Only a
// block that uses the last vertex fails this.
bool cornersReadWhole(const unsigned int* indices, std::size_t count, std::size_t vertexCount) {
    return count > 0 && std::size_t(largestIndex(indices, 3 * count)) + 1 < vertexCount;
}

typedef float Float4 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));

// The x, y and z of four corners, each read as one 16-byte vector (its
// fourth float, the next vertex's x, unused).
struct Corners {
    Double4 x, y, z;
};

__attribute__((target("avx2"), always_inline)) inline Corners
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
__attribute__((target("avx2"), always_inline)) inline void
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

__attribute__((target("avx2"))) void facetNormalsAvx2(const float* positions,
                                                      std::size_t vertexCount,
                                                      const unsigned int* indices,
                                                      std::size_t count, float* normals) {
    std::size_t t = 0;
    if (cornersReadWhole(indices, count, vertexCount)) {
        for (; t + 4 <= count; t += 4)
            fourNormals(positions, indices + 3 * t, normals + 3 * t);
    }
    facetNormalsPlain(positions, vertexCount, indices + 3 * t, count - t, normals + 3 * t);
}

__attribute__((target("avx2"))) char* putFacetsAvx2(char* out, const float* positions,
                                                    std::size_t vertexCount,
                                                    const unsigned int* indices,
                                                    std::size_t count) {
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

const FacetNormalsVariant AVX2{"avx2", facetNormalsAvx2, putFacetsAvx2};

// A static constructor may get here before libgcc's own has read the
// processor's features, hence the init.
bool runsAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

const FacetNormalsVariant& bestVariant() {
#ifdef CONE_AVX2_VARIANT
    if (runsAvx2())
        return AVX2;
#endif
    return PLAIN;
}

const FacetNormalsVariant& best() {
    static const FacetNormalsVariant& variant = bestVariant();
    return variant;
}

} // namespace

void facetNormals(const float* positions, std::size_t vertexCount, const unsigned int* indices,
                  std::size_t count, float* normals) {
    best().normals(positions, vertexCount, indices, count, normals);
}

char* putStlFacets(char* out, const float* positions, std::size_t vertexCount,
                   const unsigned int* indices, std::size_t count) {
    return best().facets(out, positions, vertexCount, indices, count);
}

std::vector<FacetNormalsVariant> facetNormalsVariants() {
    std::vector<FacetNormalsVariant> variants{PLAIN};
#ifdef CONE_AVX2_VARIANT
    if (runsAvx2())
        variants.push_back(AVX2);
#endif
    return variants;
}

} // namespace cone
