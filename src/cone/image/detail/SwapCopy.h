// The red/blue swapping copies behind the BMP reader and writer, for 3- and
// 4-byte pixels: a plain loop and, where <cone/cpu/Cpu.h> allows x86 paths,
// the same loop built for SSSE3, which the copies use when the processor
// runs it. Internal to the image module and not installed; the variants are
// listed so that the tests can hold each one to the plain loop and the
// benchmark can time each beside it.
#pragma once

#include <cone/image/Export.h>

#include <cstddef>
#include <vector>

namespace cone {
namespace detail {

// Copies pixelCount pixels from src to dst, which do not overlap, swapping
// the first and third byte of each.
using SwapCopy = void (*)(unsigned char* dst, const unsigned char* src, std::size_t pixelCount);

struct SwapCopyVariant {
    const char* name;
    SwapCopy copy3; // 3-byte pixels
    SwapCopy copy4; // 4-byte pixels, the fourth byte copied as it is
};

// The variants this processor runs, the plain one first; the last is the one
// copySwapped3 and copySwapped4 use.
CONE_IMAGE_EXPORT std::vector<SwapCopyVariant> swapCopyVariants();

void copySwapped3(unsigned char* dst, const unsigned char* src, std::size_t pixelCount);
void copySwapped4(unsigned char* dst, const unsigned char* src, std::size_t pixelCount);

} // namespace detail
} // namespace cone
