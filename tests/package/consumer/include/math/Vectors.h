// The consumer's own math/Vectors.h, found before the package's headers: the
// package's own includes must still reach cone's, never this one.
#pragma once

struct Vec3 {
    double east, north, up;
};
