// The red/blue swapping copies behind the BMP reader, for 3- and 4-byte
// pixels: a portable loop and, on x86-64 with GCC or clang, the same loop
// built for SSSE3 and AVX2, of which the reader uses the best the processor
// runs. Internal to the image module and not installed; the variants are
// listed so that the tests can hold each one to the portable loop.
#pragma once

#include <cone/image/Export.h>

#include <cstddef>
#include <vector>

namespace cone {

namespace bmpdetail {

// Copies pixelCount pixels from src to dst, which do not overlap, swapping
// the first and third byte of each.
using SwapCopy = void (*)(unsigned char* dst, const unsigned char* src, std::size_t pixelCount);

struct SwapCopyVariant {
    const char* name;
    SwapCopy copy3; // 3-byte pixels
    SwapCopy copy4; // 4-byte pixels, the fourth byte copied as it is
};

// The variants this processor runs, the portable one first; the last is the
// one the reader uses.
CONE_IMAGE_EXPORT std::vector<SwapCopyVariant> swapCopyVariants();

CONE_IMAGE_EXPORT void copySwapped3(unsigned char* dst, const unsigned char* src,
                                    std::size_t pixelCount);
CONE_IMAGE_EXPORT void copySwapped4(unsigned char* dst, const unsigned char* src,
                                    std::size_t pixelCount);

} // namespace bmpdetail

} // namespace cone
