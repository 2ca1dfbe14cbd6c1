// Numbers as text without the locale: floats both ways as the shortest
// text that reads back to the same bits (what the mesh files, the cone's
// field table and cone-mesh write and read), and printf's forms of a double
// with a decimal point whatever locale the program has set (the report, the
// overlay).
#pragma once

#include <cone/math/Export.h>

#include <cstddef>
#include <string>
#include <system_error>

namespace cone {
namespace detail {

// Room writeFloat may need; its longest texts take 15, e.g. "-1.00211145e-36".
constexpr std::size_t MAX_FLOAT_TEXT = 24;

// The shortest text that reads back to exactly `value`, byte for byte what
// std::to_chars's plain form gives (fixed or scientific, whichever is
// shorter; never the locale's decimal comma), in every build: where the
// standard library has no float to_chars, writeFloatPortable writes it.
// Writes at most MAX_FLOAT_TEXT bytes, no terminator; returns the end.
// Negative zero stays "-0" here: the files' text goes through putFloatText.
CONE_MATH_EXPORT char* writeFloat(char* out, float value);
CONE_MATH_EXPORT char* writeFloatPortable(char* out, float value);

struct FloatReadResult {
    const char* ptr;
    std::errc ec;
};

// std::from_chars for a float in its general format, in every build (where
// the standard library has none, readFloatPortable reads): correctly
// rounded; no leading space or '+'; "inf", "infinity" and "nan" in any
// case; result_out_of_range, with `value` left alone, for a number that
// would round to an infinity or to zero. What reads numbers back as the
// files write them.
CONE_MATH_EXPORT FloatReadResult readFloat(const char* first, const char* last, float& value);
CONE_MATH_EXPORT FloatReadResult readFloatPortable(const char* first, const char* last,
                                                   float& value);

// `value` through C's snprintf with `format`, one conversion of a double
// whose precision is the argument before it ("%.*f", "%.*g"), and '.' for
// the locale's decimal point: C stdio keeps iostreams out of the programs
// that print through it. At most 511 characters.
CONE_MATH_EXPORT std::string printfNumber(const char* format, int precision, double value);

} // namespace detail
} // namespace cone
