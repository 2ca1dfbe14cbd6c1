#include "cone-mesh/Values.h"

#include <cone/meshfile/detail/MeshOutput.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

std::string quoted(const std::string& value) {
    return "'" + value + "'";
}

// Any finite float, read as the mesh files write floats.
bool readFiniteValue(const std::string& what, const std::string& text, float& value,
                     std::string& message) {
    float parsed = 0.0f;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = cone::detail::readFloat(text.data(), end, parsed);
    if (ec == std::errc::result_out_of_range) {
        message = what + " " + quoted(text) + " is out of the range of a float";
        return false;
    }
    if (ec != std::errc() || ptr != end || !std::isfinite(parsed)) {
        message = what + " " + quoted(text) + " is not a finite number";
        return false;
    }
    value = parsed;
    return true;
}

// A finite float within the bounds `refusal` holds it to: `refusal` gives
// the words said of a value out of them ("is not above 0"), nullptr for one
// within. "-0" is kept as +0, so that no -0 reaches the report.
bool readBoundedValue(const std::string& what, const std::string& text, float& value,
                      std::string& message, const char* (*refusal)(float)) {
    float parsed = 0.0f;
    if (!readFiniteValue(what, text, parsed, message))
        return false;
    if (const char* refused = refusal(parsed)) {
        message = what + " " + quoted(text) + " " + refused;
        return false;
    }
    value = parsed + 0.0f;
    return true;
}

const char* notAboveZero(float value) {
    return value > 0.0f ? nullptr : "is not above 0";
}

} // namespace

bool parsePositiveValue(const std::string& what, const std::string& text, float& value,
                        std::string& message) {
    return readBoundedValue(what, text, value, message, notAboveZero);
}

bool parseNonNegativeValue(const std::string& what, const std::string& text, float& value,
                           std::string& message) {
    return readBoundedValue(what, text, value, message, [](float parsed) -> const char* {
        return parsed < 0.0f ? "is below 0" : nullptr;
    });
}

bool parseSweepValue(const std::string& what, const std::string& text, float& value,
                     std::string& message) {
    return readBoundedValue(what, text, value, message, [](float parsed) -> const char* {
        return parsed > 360.0f ? "is above 360 degrees" : notAboveZero(parsed);
    });
}

bool parseFiniteValue(const std::string& what, const std::string& text, float& value,
                      std::string& message) {
    return readBoundedValue(what, text, value, message,
                            [](float) -> const char* { return nullptr; });
}

bool parseCapsValue(const std::string& text, cone::ConeShape& shape, std::string& message) {
    if (text == "all" || text == "none") {
        shape.baseCap = shape.topCap = shape.cutCaps = text == "all";
        return true;
    }
    bool base = false;
    bool top = false;
    bool cuts = false;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string word =
            text.substr(start, comma == std::string::npos ? comma : comma - start);
        if (word == "base") {
            base = true;
        } else if (word == "top") {
            top = true;
        } else if (word == "cuts") {
            cuts = true;
        } else {
            message = "unknown cap " + quoted(word) + " in --caps " + quoted(text) +
                      " (all, none, or a comma list of base, top and cuts)";
            return false;
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    shape.baseCap = base;
    shape.topCap = top;
    shape.cutCaps = cuts;
    return true;
}

bool parseOriginValue(const std::string& text, cone::ConeOrigin& origin, std::string& message) {
    if (text == "center") {
        origin = cone::ConeOrigin::Center;
    } else if (text == "base") {
        origin = cone::ConeOrigin::Base;
    } else if (text == "top") {
        origin = cone::ConeOrigin::Top;
    } else {
        message = "unknown origin " + quoted(text) + " (center, base or top)";
        return false;
    }
    return true;
}

bool parseUpValue(const std::string& text, int& upAxis, float (&direction)[3],
                  std::string& message) {
    for (int axis = 1; axis <= 3; ++axis) {
        if (text.size() == 1 && (text[0] == "xyz"[axis - 1] || text[0] == "XYZ"[axis - 1])) {
            upAxis = axis;
            direction[0] = direction[1] = direction[2] = 0.0f;
            return true;
        }
    }
    if (text.find(',') == std::string::npos) {
        message = "unknown axis " + quoted(text) + " (x, y or z, or a direction X,Y,Z)";
        return false;
    }
    float parsed[3] = {0.0f, 0.0f, 0.0f};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', start);
        const bool last = i == 2;
        if (last != (comma == std::string::npos)) {
            message = "up direction " + quoted(text) + " is not three numbers X,Y,Z";
            return false;
        }
        const std::string part = text.substr(start, last ? comma : comma - start);
        std::string ignored;
        if (!readFiniteValue("", part, parsed[i], ignored)) {
            message = "up direction " + quoted(text) + " is not three finite numbers X,Y,Z";
            return false;
        }
        start = comma + 1;
    }
    if (parsed[0] == 0.0f && parsed[1] == 0.0f && parsed[2] == 0.0f) {
        message = "up direction " + quoted(text) + " is zero: it has no direction";
        return false;
    }
    for (int i = 0; i < 3; ++i)
        direction[i] = parsed[i] + 0.0f;
    return true;
}

bool parseCountValue(const std::string& what, const std::string& text, long long& value,
                     std::string& message) {
    long long parsed = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    if (ec == std::errc::result_out_of_range) {
        value = text[0] == '-' ? -1 : static_cast<long long>(1) << 62; // checked against bounds
        return true;
    }
    if (ec != std::errc() || ptr != end) {
        message = what + " " + quoted(text) + " is not a whole number";
        return false;
    }
    value = parsed;
    return true;
}

bool checkCountValue(const std::string& what, const std::string& text, long long value,
                     long long minimum, long long largest, const std::string& largestNote,
                     std::string& message) {
    if (value < minimum) {
        message = what + " " + quoted(text) + " is below the minimum, " + std::to_string(minimum);
        return false;
    }
    if (value > largest) {
        message = what + " " + quoted(text) + " is above the largest" + largestNote + ", " +
                  std::to_string(largest);
        return false;
    }
    return true;
}
