// The mesh files' output layer (MeshOutput.h): the buffered file, and float
// text both ways, the same in every build.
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
#include <cone/meshfile/detail/MeshOutput.h>

#include <cone/geometry/Cone.h>

#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace cone {
namespace detail {

namespace {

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

namespace {

std::string floatText(float value) {
    char text[MAX_FLOAT_TEXT];
    return std::string(text, putFloatText(text, value));
}

// The shape's fields that differ from the default, in cone-mesh's words.
std::string describeShape(const ConeShape& shape) {
    const ConeShape plain;
    std::string text;
    if (shape.topRadius != plain.topRadius)
        text += " top-radius " + floatText(shape.topRadius);
    if (shape.sweepDegrees != plain.sweepDegrees)
        text += " sweep " + floatText(shape.sweepDegrees);
    if (shape.startDegrees != plain.startDegrees)
        text += " start " + floatText(shape.startDegrees);
    if (!shape.baseCap || !shape.topCap || !shape.cutCaps) {
        std::string caps;
        if (shape.baseCap)
            caps += ",base";
        if (shape.topCap)
            caps += ",top";
        if (shape.cutCaps)
            caps += ",cuts";
        text += " caps " + (caps.empty() ? std::string("none") : caps.substr(1));
    }
    if (shape.origin != plain.origin)
        text += shape.origin == ConeOrigin::Base ? " origin base" : " origin top";
    if (shape.tangents)
        text += " tangents";
    if (shape.dropZeroArea)
        text += " drop-zero-area";
    return text;
}

} // namespace

std::string describeCone(const Cone& cone) {
    char text[2 * MAX_FLOAT_TEXT + 80];
    char* p = putText(text, "cone radius ");
    p = writeFloat(p, cone.getBaseRadius());
    p = putText(p, " height ");
    p = writeFloat(p, cone.getHeight());
    p = putText(p, " sectors ");
    p = putUnsigned(p, static_cast<unsigned int>(cone.getSectorCount()));
    p = putText(p, " stacks ");
    p = putUnsigned(p, static_cast<unsigned int>(cone.getStackCount()));
    p = cone.getSmoothShading() ? putText(p, " smooth") : putText(p, " flat");
    std::string description(text, p);
    const float* direction = cone.getShape().direction;
    if (direction[0] != 0.0f || direction[1] != 0.0f || direction[2] != 0.0f)
        description += " up " + floatText(direction[0]) + "," + floatText(direction[1]) + "," +
                       floatText(direction[2]);
    else
        description += std::string(" up ") + "XYZ"[cone.getUpAxis() - 1];
    return description + describeShape(cone.getShape());
}

std::vector<TriangleRun> triangleRuns(const Cone& cone, bool groups) {
    if (!groups)
        return {{nullptr, 0, cone.getIndexCount()}};
    std::vector<TriangleRun> runs;
    for (int p = 0; p < CONE_PART_COUNT; ++p) {
        const ConePart part = static_cast<ConePart>(p);
        const ConeIndexRange range = cone.getPartRange(part);
        if (range.count > 0)
            runs.push_back({conePartName(part), range.first, range.count});
    }
    return runs;
}

bool BufferedOutput::open(std::string& reason, std::size_t capacity) {
    buffer_.reset(new char[capacity]);
    capacity_ = capacity;
    if (toStandardOutput_ ? file_.openStandardOutput() : file_.open(path_))
        return true;
    reason = file_.errorText();
    return false;
}

void BufferedOutput::put(const void* data, std::size_t size) {
    if (size >= capacity_ / 4) {
        flush();
        file_.write(data, size);
        return;
    }
    char* p = room(size);
    std::memcpy(p, data, size);
    advance(p + size);
}

void BufferedOutput::flush() {
    if (used_ > 0)
        file_.write(buffer_.get(), used_);
    used_ = 0;
}

bool BufferedOutput::commit(std::string& reason) {
    flush();
    if (file_.commit())
        return true;
    reason = file_.errorText();
    return false;
}

} // namespace detail
} // namespace cone
