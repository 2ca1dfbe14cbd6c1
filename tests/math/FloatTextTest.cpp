// The locale-free number text of math/detail/FloatText.h: floats as the
// shortest text that reads back to their bits, the portable forms against
// the standard library's, reading as std::from_chars does, and printf's
// forms with a decimal point.
#include <cone/math/detail/FloatText.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace cone {

namespace {

float fromBits(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string textOf(float value) {
    char text[detail::MAX_FLOAT_TEXT];
    return std::string(text, detail::writeFloat(text, value));
}

// strtod is correctly rounded in glibc; strtof straight to float, without
// a detour through double that could round twice.
bool readsBackTo(const std::string& text, float value) {
    char* end = nullptr;
    const float back = std::strtof(text.c_str(), &end);
    return *end == '\0' && std::memcmp(&back, &value, sizeof value) == 0;
}

// Significant digits of a decimal text: leading and trailing zeros of the
// digit string do not count.
int significantDigits(const std::string& text) {
    std::string digits;
    for (char c : text.substr(0, text.find('e')))
        if (c >= '0' && c <= '9')
            digits += c;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return 1;
    return static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

struct FloatTextCase {
    std::uint32_t bits;
    const char* text;
};

TEST(FloatText, ShortestTextThatReadsBack) {
    const FloatTextCase cases[] = {
        {0x3f800000u, "1"},
        {0x3dcccccdu, "0.1"},
        {0x80000000u, "-0"},
        {0x00000000u, "0"},
        {0x4b800000u, "16777216"},
        {0x4ceb79a3u, "123456792"},
        {0x7f7fffffu, "3.4028235e+38"},
        {0x00800000u, "1.1754944e-38"},
        {0x00000001u, "1e-45"},
        {0x322bcc77u, "1e-08"},
        // Values that need all nine significant digits.
        {0x41216d68u, "10.0892105"},
        {0x41231f69u, "10.1951685"},
        {0x3238f730u, "1.07664135e-08"},
        {0xb238f730u, "-1.07664135e-08"},
        {0x324145e7u, "1.12499725e-08"},
    };
    for (const FloatTextCase& c : cases) {
        const float value = fromBits(c.bits);
        EXPECT_EQ(textOf(value), c.text) << std::hex << c.bits;
        EXPECT_TRUE(readsBackTo(c.text, value)) << c.text;
    }
}

// Each side of the length rule that picks fixed or scientific: the fixed
// text when it is no longer (ties go to fixed), else the scientific one.
TEST(FloatText, FixedOrScientificWhicheverIsShorter) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.001f, "0.001"},
        {0.0001f, "1e-04"},
        {0.00125f, "0.00125"},
        {0.000125f, "0.000125"},
        {1.25e-5f, "1.25e-05"},
        {0.0001234f, "0.0001234"},
        {1.234e-5f, "1.234e-05"},
        {10000.0f, "10000"},
        {100000.0f, "1e+05"},
        {150000.0f, "150000"},
        {1.5e6f, "1500000"},
        {1.5e7f, "1.5e+07"},
        {12345678.0f, "12345678"},
        {1.2345678e12f, "1234567823360"},
        {1.2345678e13f, "1.2345678e+13"},
        {-0.0001f, "-1e-04"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textOf(c.value), c.text) << c.text;
}

// Over a spread of bit patterns from the smallest subnormal to the largest
// float, both signs: every text reads back exactly, and the nearest text
// with one significant digit fewer would not (so no text is longer than it
// needs to be).
TEST(FloatText, EveryTextReadsBackAndNoneIsLonger) {
    int nineDigitTexts = 0;
    for (std::uint64_t bits = 1; bits < 0x7f800000u; bits += 65521) {
        for (std::uint32_t sign : {0u, 0x80000000u}) {
            const float value = fromBits(static_cast<std::uint32_t>(bits) | sign);
            const std::string text = textOf(value);
            ASSERT_LE(text.size(), 15u);
            ASSERT_TRUE(readsBackTo(text, value)) << text;
            const int digits = significantDigits(text);
            nineDigitTexts += digits == 9;
            // A whole number such as "123456792" is already as short as
            // "1.2345679e+08" could make it in characters, which is what
            // to_chars minimises; elsewhere fewer digits mean fewer characters.
            const bool whole = text.find_first_of(".e") == std::string::npos;
            if (digits > 1 && !whole) {
                char shorter[320];
                std::snprintf(shorter, sizeof shorter, "%.*g", digits - 1,
                              static_cast<double>(value));
                ASSERT_FALSE(readsBackTo(shorter, value)) << text << " could be " << shorter;
            }
        }
    }
    EXPECT_GT(nineDigitTexts, 0);
}

// The portable writer, which builds without a float std::to_chars (the
// browser's) use, gives the standard library's text byte for byte where
// there is one to compare with: over the same spread of bit patterns and at
// the edges of each form.
TEST(FloatText, PortableTextIsTheStandardLibrarysText) {
#ifdef __cpp_lib_to_chars
    std::vector<float> values = {0.001f,
                                 0.000999f,
                                 0.0001f,
                                 10000.0f,
                                 100000.0f,
                                 123456.0f,
                                 1234567.0f,
                                 99999.99f,
                                 1e13f,
                                 1e14f,
                                 1.5e-4f,
                                 1.25e-3f,
                                 16777217.0f,
                                 3.0e38f,
                                 FLT_MAX,
                                 FLT_MIN,
                                 FLT_TRUE_MIN,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN()};
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 4093)
        values.push_back(fromBits(static_cast<std::uint32_t>(bits)));
    for (int exponent = -45; exponent <= 38; ++exponent)
        for (float mantissa : {1.0f, 1.5f, 9.875f, 1.2345678f})
            values.push_back(mantissa * std::pow(10.0f, static_cast<float>(exponent)));
    for (float value : values) {
        char expected[64];
        const auto result = std::to_chars(expected, expected + sizeof expected, value);
        char portable[detail::MAX_FLOAT_TEXT];
        ASSERT_EQ(std::string(portable, detail::writeFloatPortable(portable, value)),
                  std::string(expected, result.ptr));
    }
#else
    GTEST_SKIP() << "this standard library has no float to_chars to compare with";
#endif
}

// readFloat is std::from_chars, and its portable form gives the same
// results, out-of-range reports included.
struct FloatReadCase {
    const char* text;
    std::errc ec;
    std::size_t used; // characters taken
    std::uint32_t bits;
};

TEST(FloatText, ReadsAsStdFromChars) {
    const std::errc ok{};
    const std::errc invalid = std::errc::invalid_argument;
    const std::errc range = std::errc::result_out_of_range;
    const FloatReadCase cases[] = {
        {"1", ok, 1, 0x3f800000u},
        {"0.1", ok, 3, 0x3dcccccdu},
        {"-0", ok, 2, 0x80000000u},
        {"1e-45", ok, 5, 0x00000001u},
        {"8e-46", ok, 5, 0x00000001u}, // rounds up to the smallest subnormal
        {"7e-46", range, 5, 0},        // rounds to zero
        {"0e-999", ok, 6, 0x00000000u},
        {"3.4028235e+38", ok, 13, 0x7f7fffffu},
        {"3.40282356e38", ok, 13, 0x7f7fffffu}, // above FLT_MAX, below the halfway point
        {"3.4028236e38", range, 12, 0},         // above it
        {"1e39", range, 4, 0},
        {"-1e39", range, 5, 0},
        {"inf", ok, 3, 0x7f800000u},
        {"-Infinity", ok, 9, 0xff800000u},
        {"nan", ok, 3, 0x7fc00000u},
        {"16777217", ok, 8, 0x4b800000u}, // halfway: to even
        {"2.5x", ok, 3, 0x40200000u},
        {"5.", ok, 2, 0x40a00000u},
        {".5", ok, 2, 0x3f000000u},
        {"1e", ok, 1, 0x3f800000u},
        {"+1", invalid, 0, 0},
        {" 1", invalid, 0, 0},
        {"", invalid, 0, 0},
        {"e5", invalid, 0, 0},
    };
    for (const FloatReadCase& c : cases) {
        for (auto read : {detail::readFloat, detail::readFloatPortable}) {
            const char* end = c.text + std::strlen(c.text);
            float value = 42.0f;
            const detail::FloatReadResult result = read(c.text, end, value);
            EXPECT_EQ(result.ec, c.ec) << c.text;
            if (c.ec == ok) {
                EXPECT_EQ(static_cast<std::size_t>(result.ptr - c.text), c.used) << c.text;
                std::uint32_t bits;
                std::memcpy(&bits, &value, sizeof bits);
                EXPECT_EQ(bits, c.bits) << c.text;
            } else {
                EXPECT_EQ(value, 42.0f) << c.text << ": a failed read leaves the value alone";
            }
#ifdef __cpp_lib_to_chars
            float standard = 42.0f;
            const auto expected = std::from_chars(c.text, end, standard);
            EXPECT_EQ(result.ec, expected.ec) << c.text;
            if (expected.ec == ok) {
                EXPECT_EQ(result.ptr, expected.ptr) << c.text;
                EXPECT_EQ(std::memcmp(&value, &standard, sizeof value), 0) << c.text;
            }
#endif
        }
    }
}

// printf's forms as the report and the overlay use them, and the point
// where the locale would put its own radix character.
TEST(PrintfNumber, PrintfsFormWithAPointInEveryLocale) {
    const struct {
        const char* format;
        int precision;
        double value;
        const char* text;
    } cases[] = {
        {"%.*g", 6, 0.5, "0.5"},
        {"%.*g", 6, 1.0 / 3.0, "0.333333"},
        {"%.*g", 6, 1234567.0, "1.23457e+06"},
        {"%.*g", 6, -0.0, "-0"},
        {"%.*f", 1, 59.95001, "60.0"},
        {"%.*f", 3, 3.4028234663852886e38, "340282346638528859811704183484516925440.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::printfNumber(c.format, c.precision, c.value), c.text) << c.text;

    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name :
         {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8", "nl_NL.UTF-8"})
        if (comma == nullptr && std::setlocale(LC_NUMERIC, name) != nullptr)
            comma = name;
    if (comma == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    const std::string printed = detail::printfNumber("%.*f", 2, 1.5);
    const std::string general = detail::printfNumber("%.*g", 6, 0.25);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(printed, "1.50") << comma;
    EXPECT_EQ(general, "0.25") << comma;
}

} // namespace

} // namespace cone
