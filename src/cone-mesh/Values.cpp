#include "cone-mesh/Values.h"

#include <cone/meshfile/detail/MeshOutput.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

std::string quoted(const std::string& value) {
    return "'" + value + "'";
}

} // namespace

bool parsePositiveValue(const std::string& what, const std::string& text, float& value,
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
    if (!(parsed > 0.0f)) {
        message = what + " " + quoted(text) + " is not above 0";
        return false;
    }
    value = parsed;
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
