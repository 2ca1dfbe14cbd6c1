#include "meshfile/MeshEncoding.h"

#include <charconv>
#include <cmath>

char* writeFloat(char* out, float value) {
    return std::to_chars(out, out + MAX_FLOAT_TEXT, value).ptr;
}

std::array<float, 3> facetNormal(const float* a, const float* b, const float* c) {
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
