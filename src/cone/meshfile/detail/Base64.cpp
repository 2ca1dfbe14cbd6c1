// Speed: a .gltf file is mostly this text. Each group of 3 bytes becomes its
// 4 characters through two look-ups in a table of every 12-bit value's two
// characters.
#include <cone/meshfile/detail/Base64.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace cone {
namespace detail {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<char, 2 * 4096> makePairs() {
    std::array<char, 2 * 4096> pairs{};
    for (int value = 0; value < 4096; ++value) {
        pairs[2 * value] = ALPHABET[value >> 6];
        pairs[2 * value + 1] = ALPHABET[value & 63];
    }
    return pairs;
}

constexpr std::array<char, 2 * 4096> PAIRS = makePairs();

} // namespace

char* encodeBase64Groups(const unsigned char* in, std::size_t groups, char* out) {
    for (std::size_t g = 0; g < groups; ++g, in += 3, out += 4) {
        const std::uint32_t bits = std::uint32_t(in[0]) << 16 | std::uint32_t(in[1]) << 8 | in[2];
        std::memcpy(out, &PAIRS[2 * (bits >> 12)], 2);
        std::memcpy(out + 2, &PAIRS[2 * (bits & 0xfff)], 2);
    }
    return out;
}

char* encodeBase64Tail(const unsigned char* in, std::size_t size, char* out) {
    if (size == 0)
        return out;
    const std::uint32_t bits =
        std::uint32_t(in[0]) << 16 | (size > 1 ? std::uint32_t(in[1]) << 8 : 0);
    out[0] = ALPHABET[bits >> 18];
    out[1] = ALPHABET[(bits >> 12) & 63];
    out[2] = size > 1 ? ALPHABET[(bits >> 6) & 63] : '=';
    out[3] = '=';
    return out + 4;
}

} // namespace detail
} // namespace cone
