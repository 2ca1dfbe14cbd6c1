// A float as every file here holds it, and the byte order of the binary
// formats. A negative zero goes out as zero (every other value, NaN
// included, as it is), so that a point on an axis plane has one position:
// readers that join corners by their bits, as STL tools do, would otherwise
// see the apex, which the cone holds with the signs of each sector's sine
// and cosine, as several points. Binary numbers are little-endian in every
// format (PLY's binary_little_endian, STL, glTF).
#pragma once

#include <cstdint>
#include <cstring>

namespace cone {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool LITTLE_ENDIAN_HOST = false;
#else
constexpr bool LITTLE_ENDIAN_HOST = true;
#endif

constexpr std::uint32_t NEGATIVE_ZERO_BITS = 0x80000000u;

// The value for the float text.
inline float withoutNegativeZero(float value) {
    return value == 0.0f ? 0.0f : value;
}

// The bits for binary files and for joining corners, taken on the bits
// without a floating-point compare.
inline std::uint32_t fileBits(const float* value) {
    std::uint32_t bits;
    std::memcpy(&bits, value, sizeof bits);
    return bits == NEGATIVE_ZERO_BITS ? 0u : bits;
}

// `value` as four little-endian bytes at `out`; returns the end.
inline char* putU32(char* out, std::uint32_t value) {
    if (!LITTLE_ENDIAN_HOST)
        value =
            (value >> 24) | ((value >> 8) & 0xff00u) | ((value << 8) & 0xff0000u) | (value << 24);
    std::memcpy(out, &value, sizeof value);
    return out + sizeof value;
}

} // namespace cone
