// Speed: a .gltf file is mostly this text. The portable loop turns each
// group of 3 bytes into its 4 characters through two look-ups in a table of
// every 12-bit value's two characters. On x86-64 an SSSE3 loop does 4
// groups at a time: one byte shuffle puts each group's bytes where two
// 16-bit multiplies can cut out its four 6-bit values, and a second shuffle,
// of a 16-entry table, gives the offset from each value to its character.
// The best loop the processor runs is picked once, as a function pointer
// (no ifunc, which Windows lacks). All give the same text. (docs/PERFORMANCE.md
// has the figures that keep the SSSE3 loop.)
#include <cone/meshfile/detail/Base64.h>

#include <cone/cpu/Cpu.h>

#include <array>
#include <cstdint>
#include <cstring>

#if CONE_X86_PATHS
#include <immintrin.h>
#endif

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

char* encodePortable(const unsigned char* in, std::size_t groups, char* out) {
    for (std::size_t g = 0; g < groups; ++g, in += 3, out += 4) {
        const std::uint32_t bits = std::uint32_t(in[0]) << 16 | std::uint32_t(in[1]) << 8 | in[2];
        std::memcpy(out, &PAIRS[2 * (bits >> 12)], 2);
        std::memcpy(out + 2, &PAIRS[2 * (bits & 0xfff)], 2);
    }
    return out;
}

#if CONE_X86_PATHS
CONE_TARGET_SSSE3 char* encodeSsse3(const unsigned char* in, std::size_t groups, char* out) {
    // Each 32-bit lane gets its group's bytes a b c as b a c b: the 16-bit
    // words a:b and b:c. Masked, the multiplies move the first and third
    // 6-bit values down (high half of the product) and the second and fourth
    // up (low half), one byte each.
    const __m128i spread = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    const __m128i firstThird = _mm_set1_epi32(0x0fc0fc00);
    const __m128i firstThirdShift = _mm_set1_epi32(0x04000040);
    const __m128i secondFourth = _mm_set1_epi32(0x003f03f0);
    const __m128i secondFourthShift = _mm_set1_epi32(0x01000010);
    // Values 0-25 map to entry 13 ('A' + v), 26-51 to entry 0 ('a' + v - 26),
    // 52-61 to entries 1-10 ('0' + v - 52), 62 and 63 to 11 and 12.
    const __m128i offsets =
        _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                      '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    // 16 bytes are loaded for the 12 used: stop while 16 can still be read.
    std::size_t g = 0;
    for (; g + 6 <= groups; g += 4) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * g));
        bytes = _mm_shuffle_epi8(bytes, spread);
        const __m128i values =
            _mm_or_si128(_mm_mulhi_epu16(_mm_and_si128(bytes, firstThird), firstThirdShift),
                         _mm_mullo_epi16(_mm_and_si128(bytes, secondFourth), secondFourthShift));
        __m128i entry = _mm_subs_epu8(values, _mm_set1_epi8(51));
        const __m128i upper = _mm_cmpgt_epi8(_mm_set1_epi8(26), values);
        entry = _mm_or_si128(entry, _mm_and_si128(upper, _mm_set1_epi8(13)));
        const __m128i text = _mm_add_epi8(values, _mm_shuffle_epi8(offsets, entry));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * g), text);
    }
    return encodePortable(in + 3 * g, groups - g, out + 4 * g);
}
#endif

Base64Encoder pickBest() {
#if CONE_X86_PATHS
    if (cpuHasSsse3())
        return encodeSsse3;
#endif
    return encodePortable;
}

} // namespace

std::vector<Base64Variant> base64Variants() {
    std::vector<Base64Variant> variants{{"portable", encodePortable}};
#if CONE_X86_PATHS
    if (cpuHasSsse3())
        variants.push_back({"ssse3", encodeSsse3});
#endif
    return variants;
}

char* encodeBase64Groups(const unsigned char* in, std::size_t groups, char* out) {
    static const Base64Encoder best = pickBest();
    return best(in, groups, out);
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
