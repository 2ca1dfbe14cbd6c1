// The copies take restrict-qualified pointers and fixed pixel sizes so that
// the compiler vectorises them. Shuffling 3-byte pixels wants byte shuffles
// that the x86-64 baseline lacks, so there the same loop is also built for
// SSSE3 and picked once, at the first copy (docs/PERFORMANCE.md has the
// figures that keep it).
#include <cone/image/detail/SwapCopy.h>

#include <cone/cpu/Cpu.h>

namespace cone {
namespace detail {
namespace {

// Inline, so that each build below gets the loop vectorised for its own target.
template <std::size_t PIXEL_BYTES>
inline void swapLoop(unsigned char* __restrict dst, const unsigned char* __restrict src,
                     std::size_t pixelCount) {
    for (std::size_t i = 0; i < pixelCount; ++i) {
        dst[PIXEL_BYTES * i] = src[PIXEL_BYTES * i + 2];
        dst[PIXEL_BYTES * i + 1] = src[PIXEL_BYTES * i + 1];
        dst[PIXEL_BYTES * i + 2] = src[PIXEL_BYTES * i];
        if constexpr (PIXEL_BYTES == 4)
            dst[4 * i + 3] = src[4 * i + 3];
    }
}

const SwapCopyVariant PLAIN{"plain", swapLoop<3>, swapLoop<4>};

#if CONE_X86_PATHS
template <std::size_t PIXEL_BYTES>
CONE_TARGET_SSSE3 void copySwappedSsse3(unsigned char* __restrict dst,
                                        const unsigned char* __restrict src,
                                        std::size_t pixelCount) {
    swapLoop<PIXEL_BYTES>(dst, src, pixelCount);
}

const SwapCopyVariant SSSE3{"ssse3", copySwappedSsse3<3>, copySwappedSsse3<4>};
#endif

// Allocates nothing, so that no copy can fail.
const SwapCopyVariant& pickBest() {
#if CONE_X86_PATHS
    if (cpuHasSsse3())
        return SSSE3;
#endif
    return PLAIN;
}

const SwapCopyVariant& bestVariant() {
    static const SwapCopyVariant& best = pickBest();
    return best;
}

} // namespace

std::vector<SwapCopyVariant> swapCopyVariants() {
    std::vector<SwapCopyVariant> variants{PLAIN};
    if (&pickBest() != &PLAIN)
        variants.push_back(pickBest());
    return variants;
}

void copySwapped3(unsigned char* dst, const unsigned char* src, std::size_t pixelCount) {
    bestVariant().copy3(dst, src, pixelCount);
}

void copySwapped4(unsigned char* dst, const unsigned char* src, std::size_t pixelCount) {
    bestVariant().copy4(dst, src, pixelCount);
}

} // namespace detail
} // namespace cone
