// Vector value types shared by the matrices, the text renderer and the scene.
// They are plain bundles of floats with no arithmetic of their own: the
// matrices read and write their components directly. A default-constructed
// vector is all zeros.
#pragma once

namespace cone {

struct Vec2 {
    float x, y;

    constexpr Vec2() : x(0.0f), y(0.0f) {}
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}
};

struct Vec3 {
    float x, y, z;

    constexpr Vec3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vec3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}
};

struct Vec4 {
    float x, y, z, w;

    constexpr Vec4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vec4(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}
};

} // namespace cone
