// The exporter's promise about floats, as both of its test files check it:
// every file holds the cone's floats bit for bit, but zero for negative zero.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace cone {

namespace meshtest {

// The floats a file holds for `count` of the cone's.
inline std::vector<float> written(const float* data, std::size_t count) {
    std::vector<float> values(data, data + count);
    for (float& value : values)
        if (value == 0.0f)
            value = 0.0f;
    return values;
}

// Bits, not values: -0 against 0 or a changed NaN payload must show.
inline ::testing::AssertionResult sameFloats(const std::vector<float>& expected,
                                             const std::vector<float>& actual) {
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure()
               << actual.size() << " floats instead of " << expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (std::memcmp(&expected[i], &actual[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure()
                   << "float " << i << " is " << actual[i] << " instead of " << expected[i];
    return ::testing::AssertionSuccess();
}

} // namespace meshtest

} // namespace cone
