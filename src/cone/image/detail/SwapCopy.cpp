// The copies take restrict-qualified pointers and fixed pixel sizes so that
// the compiler vectorises them. Shuffling 3-byte pixels needs byte shuffles
// that the x86-64 baseline lacks, so there the loop is also built for SSSE3
// and AVX2 and the best one the processor runs is picked once, at the first
// copy. The pick is a plain function pointer rather than GCC's
// target_clones, which needs the ELF loader's ifunc: Windows has none.
#include <cone/image/detail/SwapCopy.h>

namespace cone {

namespace bmpdetail {
namespace {

#if defined(__GNUC__)
#define BMP_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define BMP_ALWAYS_INLINE inline
#endif

// Inlined into each variant, so that each is vectorised for its own target.
template <std::size_t PIXEL_BYTES>
BMP_ALWAYS_INLINE void swapLoop(unsigned char* __restrict dst, const unsigned char* __restrict src,
                                std::size_t pixelCount) {
    for (std::size_t i = 0; i < pixelCount; ++i) {
        dst[PIXEL_BYTES * i] = src[PIXEL_BYTES * i + 2];
        dst[PIXEL_BYTES * i + 1] = src[PIXEL_BYTES * i + 1];
        dst[PIXEL_BYTES * i + 2] = src[PIXEL_BYTES * i];
        if constexpr (PIXEL_BYTES == 4)
            dst[4 * i + 3] = src[4 * i + 3];
    }
}

template <std::size_t PIXEL_BYTES>
void copySwappedPortable(unsigned char* __restrict dst, const unsigned char* __restrict src,
                         std::size_t pixelCount) {
    swapLoop<PIXEL_BYTES>(dst, src, pixelCount);
}

#if defined(__GNUC__) && defined(__x86_64__)
#define BMP_X86_VARIANTS 1

template <std::size_t PIXEL_BYTES>
__attribute__((target("ssse3"))) void copySwappedSsse3(unsigned char* __restrict dst,
                                                       const unsigned char* __restrict src,
                                                       std::size_t pixelCount) {
    swapLoop<PIXEL_BYTES>(dst, src, pixelCount);
}

template <std::size_t PIXEL_BYTES>
__attribute__((target("avx2"))) void copySwappedAvx2(unsigned char* __restrict dst,
                                                     const unsigned char* __restrict src,
                                                     std::size_t pixelCount) {
    swapLoop<PIXEL_BYTES>(dst, src, pixelCount);
}
#endif

const SwapCopyVariant PORTABLE{"portable", copySwappedPortable<3>, copySwappedPortable<4>};

#ifdef BMP_X86_VARIANTS
const SwapCopyVariant SSSE3{"ssse3", copySwappedSsse3<3>, copySwappedSsse3<4>};
const SwapCopyVariant AVX2{"avx2", copySwappedAvx2<3>, copySwappedAvx2<4>};

// A static constructor may get here before libgcc's own has read the
// processor's features, hence the init.
bool runsSsse3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

bool runsAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

// Allocates nothing, so that no copy can fail.
const SwapCopyVariant& pickBest() {
#ifdef BMP_X86_VARIANTS
    if (runsAvx2())
        return AVX2;
    if (runsSsse3())
        return SSSE3;
#endif
    return PORTABLE;
}

const SwapCopyVariant& bestVariant() {
    static const SwapCopyVariant& best = pickBest();
    return best;
}

} // namespace

std::vector<SwapCopyVariant> swapCopyVariants() {
    std::vector<SwapCopyVariant> variants{PORTABLE};
#ifdef BMP_X86_VARIANTS
    if (runsSsse3())
        variants.push_back(SSSE3);
    if (runsAvx2())
        variants.push_back(AVX2);
#endif
    return variants;
}

void copySwapped3(unsigned char* dst, const unsigned char* src, std::size_t pixelCount) {
    bestVariant().copy3(dst, src, pixelCount);
}

void copySwapped4(unsigned char* dst, const unsigned char* src, std::size_t pixelCount) {
    bestVariant().copy4(dst, src, pixelCount);
}

} // namespace bmpdetail

} // namespace cone
