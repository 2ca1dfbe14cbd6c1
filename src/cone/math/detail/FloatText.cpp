// Float text both ways, the same in every build (FloatText.h), and printf's
// numbers with a decimal point.
//
// std::to_chars and std::from_chars do it where the standard library
// converts floats. Not every one does (Emscripten's libc++ has only the
// integer overloads), and there the portable forms take over: the shortest
// digits from {fmt} (Dragonbox), the reading from fast_float (the code
// libstdc++'s own from_chars is built on), both header-only, laid out in
// to_chars's plain form: the shortest round-trip digits, fixed or
// scientific by the length rule below, whole numbers printed exactly. The
// portable forms are compiled everywhere, so that the tests hold them to the
// standard library's results wherever it has them (and once, off-line, over
// all 2^32 floats).
#include <cone/math/detail/FloatText.h>

#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace cone {
namespace detail {

namespace {

template <std::size_t N>
char* putText(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

char* putUnsigned64(char* out, std::uint64_t value) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// The shortest digits of a finite, non-zero, positive value: value is
// digits x 10^exponent, the digits without leading or trailing zeros.
// {fmt} prints them in fixed or exponent form by its own rule; either way
// the digit string and the place of the point give them back.
int shortestDigits(float value, char* digits, int& exponent) {
    char text[MAX_FLOAT_TEXT + 32];
    char* const end = fmt::format_to(text, FMT_COMPILE("{}"), value);
    int count = 0;
    bool point = false;
    int pointAt = 0; // digits before the point, negative for "0.00123"
    const char* p = text;
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') {
            point = true;
            pointAt = count;
        } else if (count > 0 || *p != '0') {
            digits[count++] = *p;
        } else if (point) {
            --pointAt;
        }
    }
    if (!point)
        pointAt = count;
    int written = 0;
    if (p != end) {
        bool negative = false;
        for (++p; p != end; ++p) {
            if (*p == '-')
                negative = true;
            else if (*p != '+')
                written = written * 10 + (*p - '0');
        }
        if (negative)
            written = -written;
    }
    while (count > 1 && digits[count - 1] == '0') {
        --count; // {fmt}'s fixed form pads whole numbers with zeros
    }
    exponent = written + pointAt - count;
    return count;
}

} // namespace

char* writeFloatPortable(char* out, float value) {
    if (std::signbit(value))
        *out++ = '-';
    if (std::isnan(value))
        return putText(out, "nan");
    const float magnitude = std::fabs(value);
    if (std::isinf(magnitude))
        return putText(out, "inf");
    if (magnitude == 0.0f) {
        *out++ = '0';
        return out;
    }

    char digits[MAX_FLOAT_TEXT];
    int exponent = 0;
    const int count = shortestDigits(magnitude, digits, exponent);

    // std::to_chars's choice, fixed when it is no longer than scientific:
    // one digit is fixed from 1e-3 ("0.001" against "1e-03") to 1e4
    // ("10000" against "1e+04"); more digits from an exponent of
    // -(count + 3) ("0.0001234" against "1.234e-04") to 5 ("123400000"
    // against "1.234e+08").
    const int lowest = count == 1 ? -3 : -(count + 3);
    const int highest = count == 1 ? 4 : 5;
    if (exponent >= lowest && exponent <= highest) {
        if (exponent >= 0) {
            // A whole number below 10^14, exact in 64 bits: printed as its
            // exact value, as printf would ("123456792", not "123456790").
            return putUnsigned64(out, static_cast<std::uint64_t>(magnitude));
        }
        const int whole = count + exponent; // digits before the point
        if (whole <= 0) {
            out = putText(out, "0.");
            for (int i = whole; i < 0; ++i)
                *out++ = '0';
            std::memcpy(out, digits, count);
            return out + count;
        }
        std::memcpy(out, digits, whole);
        out += whole;
        *out++ = '.';
        std::memcpy(out, digits + whole, count - whole);
        return out + (count - whole);
    }

    *out++ = digits[0];
    if (count > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, count - 1);
        out += count - 1;
    }
    int scientific = exponent + count - 1;
    *out++ = 'e';
    *out++ = scientific < 0 ? '-' : '+';
    if (scientific < 0)
        scientific = -scientific;
    if (scientific < 10)
        *out++ = '0';
    return putUnsigned64(out, static_cast<std::uint64_t>(scientific));
}

FloatReadResult readFloatPortable(const char* first, const char* last, float& value) {
    float parsed = 0.0f;
    const fast_float::from_chars_result result = fast_float::from_chars(first, last, parsed);
    if (result.ec != std::errc())
        return {result.ptr, result.ec};
    // fast_float gives an infinity or a zero for a number beyond the float's
    // range, where std::from_chars reports it and leaves `value` alone.
    bool outOfRange = false;
    if (std::isinf(parsed)) {
        const char* p = first + (*first == '-');
        outOfRange = *p != 'i' && *p != 'I';
    } else if (parsed == 0.0f) {
        for (const char* p = first; p != result.ptr && *p != 'e' && *p != 'E'; ++p)
            outOfRange = outOfRange || (*p >= '1' && *p <= '9');
    }
    if (outOfRange)
        return {result.ptr, std::errc::result_out_of_range};
    value = parsed;
    return {result.ptr, std::errc()};
}

char* writeFloat(char* out, float value) {
#ifdef __cpp_lib_to_chars
    return std::to_chars(out, out + MAX_FLOAT_TEXT, value).ptr;
#else
    return writeFloatPortable(out, value);
#endif
}

FloatReadResult readFloat(const char* first, const char* last, float& value) {
#ifdef __cpp_lib_to_chars
    const std::from_chars_result result = std::from_chars(first, last, value);
    return {result.ptr, result.ec};
#else
    return readFloatPortable(first, last, value);
#endif
}

std::string printfNumber(const char* format, int precision, double value) {
    char text[512];
    const int length = std::snprintf(text, sizeof text, format, precision, value);
    std::string result(text, length > 0 ? std::min<std::size_t>(length, sizeof text - 1) : 0);
    // Only the radix character differs between locales for these forms.
    const char* point = std::localeconv()->decimal_point;
    if (point && std::strcmp(point, ".") != 0) {
        const std::size_t at = result.find(point);
        if (at != std::string::npos)
            result.replace(at, std::strlen(point), ".");
    }
    return result;
}

} // namespace detail
} // namespace cone
