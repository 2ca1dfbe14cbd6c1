// The unit normal of a triangle, as the generator gives a flat cone's faces
// and the STL writer its facets: one function, so that a facet's normal is
// its face's to the bit, and both call a triangle without area alike.
//
// Its bits are those of the plain transcription below only where no
// a * b + c is fused into one rounding: every file that includes this
// header compiles with -ffp-contract=off (GCC and Clang), as Cone.cpp and
// the meshfile module do, and with the same -fno-math-errno and
// -fno-trapping-math, which leave the square root the processor's
// correctly rounded instruction. Clang is also told so here, in the
// function itself; GCC has no such pragma in C++ and relies on the flag.
#pragma once

#include <array>
#include <cmath>

namespace cone {
namespace detail {

// The unit normal of the triangle (p1, p2, p3), right-handed with its
// counter-clockwise winding: (p2 - p1) x (p3 - p1), normalised. In double,
// so that neither a tiny nor a huge triangle loses it to underflow or
// overflow (no product of float differences leaves a double's range), and a
// thin one far from the origin keeps its digits. (0, 0, 0) when the edges
// are parallel to within about 1e-6 radians (their cross product's square
// at most 1e-12 times the product of their squared lengths), which takes
// in every triangle without area: an absolute area threshold would also
// zero the small but sound quads near the apex of a finely divided or small
// cone, and a normal of a sliver that thin is mostly rounding. Chosen
// rather than branched to, so that a loop of them vectorises.
inline std::array<float, 3> faceNormal(std::array<float, 3> p1, std::array<float, 3> p2,
                                       std::array<float, 3> p3) {
#ifdef __clang__
#pragma STDC FP_CONTRACT OFF
#endif
    const double e1x = static_cast<double>(p2[0]) - p1[0];
    const double e1y = static_cast<double>(p2[1]) - p1[1];
    const double e1z = static_cast<double>(p2[2]) - p1[2];
    const double e2x = static_cast<double>(p3[0]) - p1[0];
    const double e2y = static_cast<double>(p3[1]) - p1[1];
    const double e2z = static_cast<double>(p3[2]) - p1[2];
    const double cx = e1y * e2z - e1z * e2y;
    const double cy = e1z * e2x - e1x * e2z;
    const double cz = e1x * e2y - e1y * e2x;
    const double crossSquared = cx * cx + cy * cy + cz * cz;
    const double edgeProduct =
        (e1x * e1x + e1y * e1y + e1z * e1z) * (e2x * e2x + e2y * e2y + e2z * e2z);
    const bool sound = crossSquared > 1e-12 * edgeProduct;
    const double inverseLength = 1.0 / std::sqrt(crossSquared);
    return {sound ? static_cast<float>(cx * inverseLength) : 0.0f,
            sound ? static_cast<float>(cy * inverseLength) : 0.0f,
            sound ? static_cast<float>(cz * inverseLength) : 0.0f};
}

} // namespace detail
} // namespace cone
