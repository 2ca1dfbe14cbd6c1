// Helpers shared by the matrix tests: element-wise comparison with a
// tolerance relative to the expected magnitude, bit-exact comparison, and
// printing of a whole matrix when a comparison fails.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include <cone/math/Matrices.h>

namespace cone {

namespace mathtest {

// Prints one matrix row per line although storage is by column, hence the index N * c + r. N is
// the dimension, not the number of elements.
template <int N>
std::string describe(const float* m) {
    std::ostringstream out;
    // Nine significant digits are enough to tell any two different floats apart, so values that
    // differ in the last bit do not print alike.
    out.precision(9);
    for (int r = 0; r < N; ++r) {
        out << (r == 0 ? "[" : " ");
        for (int c = 0; c < N; ++c) {
            out << ' ' << m[N * c + r];
        }
        out << (r == N - 1 ? " ]" : "\n");
    }
    return out.str();
}

// Every element within tolerance * max(1, |expected|).
template <int N>
::testing::AssertionResult near(const float* actual, const float* expected, float tolerance) {
    for (int k = 0; k < N * N; ++k) {
        const float bound = tolerance * std::fmax(1.0f, std::fabs(expected[k]));
        // The negated <= makes NaN fail, because a comparison with NaN is false; writing > bound
        // instead would let it pass. With an expected 50000 and a tolerance of 1e-6 the bound is
        // 0.05. The first element out of bounds ends the search.
        if (!(std::fabs(actual[k] - expected[k]) <= bound)) {
            return ::testing::AssertionFailure()
                   << "element " << k << ": " << actual[k] << " vs " << expected[k] << "\nactual\n"
                   << describe<N>(actual) << "\nexpected\n"
                   << describe<N>(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult near(const Mat4& actual, const Mat4& expected,
                                       float tolerance = 1e-6f) {
    // The explicit <4> selects the pointer template above, which cannot deduce N from its
    // arguments.
    return near<4>(actual.data(), expected.data(), tolerance);
}

inline ::testing::AssertionResult near(const Mat3& actual, const Mat3& expected,
                                       float tolerance = 1e-6f) {
    return near<3>(actual.data(), expected.data(), tolerance);
}

inline ::testing::AssertionResult near(const Mat2& actual, const Mat2& expected,
                                       float tolerance = 1e-6f) {
    return near<2>(actual.data(), expected.data(), tolerance);
}

// Compares bytes, not values: 0 and -0 count as different, and equal NaN patterns count as the
// same. It suits results that must come from the same arithmetic; use near() with tolerance 0
// where the sign of a zero does not matter.
inline ::testing::AssertionResult identical(const Mat4& actual, const Mat4& expected) {
    if (std::memcmp(actual.data(), expected.data(), 16 * sizeof(float)) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "not bit-identical\nactual\n"
                                         << describe<4>(actual.data()) << "\nexpected\n"
                                         << describe<4>(expected.data());
}

// A diagonal matrix reads the same by rows and by columns, and its determinant is simply a * b * c
// * d.
inline Mat4 diagonal(float a, float b, float c, float d) {
    return Mat4(a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d);
}

} // namespace mathtest

} // namespace cone
