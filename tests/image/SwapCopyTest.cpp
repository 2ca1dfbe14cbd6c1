// Every red/blue copy this processor runs gives the bytes of a plain
// byte-by-byte swap, for each pixel count around the vector widths and for
// unaligned buffers, and writes nothing past the last pixel.
#include <cone/image/detail/SwapCopy.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace cone {

namespace {

using Bytes = std::vector<unsigned char>;

// The destination is filled with this before each copy, so a byte outside the pixels that differs
// from it was written by the copy.
constexpr unsigned char UNTOUCHED = 0xA5;
// Bytes after the last pixel that a vector store running over would hit.
constexpr std::size_t GUARD = 64;

// A linear congruential generator with a fixed seed: the same size gives the same bytes on every
// run, so a failure repeats. Bits 16 to 23 of the state are used because the low bits of such a
// generator repeat after very few steps.
Bytes patternOf(std::size_t size) {
    Bytes bytes(size);
    unsigned state = 12345;
    for (unsigned char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    return bytes;
}

// The reference result, built one byte at a time. Bytes 0 and 2 trade places and the others stay:
// 10 20 30 40 becomes 30 20 10 40. The offset applies to src only; the result starts at the first
// pixel and is empty for a count of 0.
Bytes swappedOf(const Bytes& src, std::size_t offset, std::size_t pixelBytes,
                std::size_t pixelCount) {
    Bytes expected(pixelBytes * pixelCount);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const unsigned char* pixel = &src[offset + pixelBytes * i];
        for (std::size_t b = 0; b < pixelBytes; ++b)
            expected[pixelBytes * i + b] = b == 0 ? pixel[2] : b == 2 ? pixel[0] : pixel[b];
    }
    return expected;
}

} // namespace

TEST(SwapCopy, EveryVariantSwapsRedAndBlueAndStopsAtTheLastPixel) {
    const std::vector<detail::SwapCopyVariant> variants = detail::swapCopyVariants();
    // An empty list would let the loops below pass without testing anything, and front() needs an
    // element.
    ASSERT_FALSE(variants.empty());
    EXPECT_EQ(std::string("plain"), variants.front().name);

    const std::size_t counts[] = {0,  1,  2,  3,  5,  7,   8,   15,  16,  17,  31,
                                  32, 33, 63, 64, 65, 127, 128, 129, 511, 512, 1000};
    for (const detail::SwapCopyVariant& variant : variants) {
        for (const std::size_t pixelBytes : {std::size_t{3}, std::size_t{4}}) {
            const detail::SwapCopy copy = pixelBytes == 3 ? variant.copy3 : variant.copy4;
            for (const std::size_t count : counts) {
                // Offsets 1 put both buffers off any vector alignment.
                for (const std::size_t offset : {std::size_t{0}, std::size_t{1}}) {
                    SCOPED_TRACE(std::string(variant.name) + ", " + std::to_string(pixelBytes) +
                                 "-byte pixels, " + std::to_string(count) + " of them, offset " +
                                 std::to_string(offset));
                    const std::size_t bytes = pixelBytes * count;
                    const Bytes src = patternOf(offset + bytes + GUARD);
                    Bytes dst(offset + bytes + GUARD, UNTOUCHED);
                    // The count is in pixels, not bytes.
                    copy(dst.data() + offset, src.data() + offset, count);

                    const Bytes expected = swappedOf(src, offset, pixelBytes, count);
                    ASSERT_EQ(expected, Bytes(dst.begin() + offset, dst.begin() + offset + bytes));
                    for (std::size_t i = 0; i < offset; ++i)
                        ASSERT_EQ(UNTOUCHED, dst[i]) << "before the first pixel, byte " << i;
                    // With 5 three-byte pixels at offset 1, the pixels fill bytes 1 to 15 and this
                    // checks bytes 16 to 79.
                    for (std::size_t i = offset + bytes; i < dst.size(); ++i)
                        ASSERT_EQ(UNTOUCHED, dst[i]) << "past the last pixel, byte " << i;
                }
            }
        }
    }
}

} // namespace cone
