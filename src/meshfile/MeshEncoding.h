// The two pieces of the mesh encoders whose results are checked on their
// own: the text of a float and the normal of an STL facet.
#pragma once

#include <array>
#include <cstddef>

// Room writeFloat may need; its longest text is "-1.17549435e-38" (15).
constexpr std::size_t MAX_FLOAT_TEXT = 24;

// The shortest text that reads back to exactly `value` (std::to_chars: fixed
// or scientific, whichever is shorter; never the locale's decimal comma).
// Writes at most MAX_FLOAT_TEXT bytes, no terminator; returns the end.
char* writeFloat(char* out, float value);

// Unit normal of the triangle (a, b, c), right-handed with its
// counter-clockwise winding: (b - a) x (c - a), normalised. (0, 0, 0) for a
// triangle without area, as STL readers expect.
std::array<float, 3> facetNormal(const float* a, const float* b, const float* c);
