// The two pieces of the mesh encoders whose results are checked on their
// own: the text of a float and the normal of an STL facet.
#pragma once

#include <cone/meshfile/Export.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace cone {

// Room writeFloat may need; its longest texts take 15, e.g. "-1.00211145e-36".
constexpr std::size_t MAX_FLOAT_TEXT = 24;

// The shortest text that reads back to exactly `value`, byte for byte what
// std::to_chars's plain form gives (fixed or scientific, whichever is
// shorter; never the locale's decimal comma), in every build: where the
// standard library has no float to_chars, writeFloatPortable writes it.
// Writes at most MAX_FLOAT_TEXT bytes, no terminator; returns the end.
CONE_MESHFILE_EXPORT char* writeFloat(char* out, float value);
CONE_MESHFILE_EXPORT char* writeFloatPortable(char* out, float value);

struct FloatReadResult {
    const char* ptr;
    std::errc ec;
};

// std::from_chars for a float in its general format, in every build (where
// the standard library has none, readFloatPortable reads): correctly
// rounded; no leading space or '+'; "inf", "infinity" and "nan" in any
// case; result_out_of_range, with `value` left alone, for a number that
// would round to an infinity or to zero.
CONE_MESHFILE_EXPORT FloatReadResult readFloat(const char* first, const char* last, float& value);
CONE_MESHFILE_EXPORT FloatReadResult readFloatPortable(const char* first, const char* last,
                                                       float& value);

// Unit normal of the triangle (a, b, c), right-handed with its
// counter-clockwise winding: (b - a) x (c - a), normalised. (0, 0, 0) for a
// triangle without area, as STL readers expect.
// Inline: binary STL calls it once per facet, and the call would cost as much
// as the arithmetic.
inline std::array<float, 3> facetNormal(const float* a, const float* b, const float* c) {
    // In double: the edges of a thin facet far from the origin are small
    // differences of large coordinates, and their cross product would lose
    // most of its digits in float; and no product of float differences can
    // overflow a double.
    const double e1x = static_cast<double>(b[0]) - a[0], e1y = static_cast<double>(b[1]) - a[1],
                 e1z = static_cast<double>(b[2]) - a[2];
    const double e2x = static_cast<double>(c[0]) - a[0], e2y = static_cast<double>(c[1]) - a[1],
                 e2z = static_cast<double>(c[2]) - a[2];
    const double x = e1y * e2z - e1z * e2y;
    const double y = e1z * e2x - e1x * e2z;
    const double z = e1x * e2y - e1y * e2x;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0))
        return {0.0f, 0.0f, 0.0f};
    // One division; x * (1 / L) is within a double ulp of x / L, far below
    // what the float keeps.
    const double inverse = 1.0 / length;
    return {static_cast<float>(x * inverse), static_cast<float>(y * inverse),
            static_cast<float>(z * inverse)};
}

} // namespace cone
