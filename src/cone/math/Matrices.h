// Single-precision 2 x 2, 3 x 3 and 4 x 4 matrices.
//
// Storage is column-major: element (row r, column c) of an N x N matrix sits
// at index N*c + r, so a Mat4's translation is at indices 12, 13, 14 and its
// sixteen floats go to glUniformMatrix4fv unchanged with transpose false.
// A default-constructed matrix is the identity. Angles are in degrees.
//
// Transform operations (translate, rotate*, scale) pre-multiply in place:
// m.rotateY(a).rotateX(b) yields Rx(b) * Ry(a) * m, the later call being the
// outer transform. Every in-place operation returns *this so calls chain.
// Inverses of singular matrices (|det| <= MATRIX_EPSILON) give the identity.
#pragma once

#include <cone/math/Export.h>

#include <cone/math/Vectors.h>

namespace cone {

// These exact float values are part of the results the program produces;
// they differ in the last place from the floats nearest pi/180 and 180/pi.
constexpr float DEG_TO_RAD = 0.017453294f;
constexpr float RAD_TO_DEG = 57.295773f;
constexpr float MATRIX_EPSILON = 0.00001f;

class CONE_MATH_EXPORT Mat2 {
public:
    Mat2();
    explicit Mat2(const float* src);
    Mat2(float m0, float m1, float m2, float m3);

    float& operator[](int index) { return m[index]; }
    float operator[](int index) const { return m[index]; }
    const float* data() const { return m; }

    Mat2& identity();
    Mat2& transpose();
    float determinant() const;
    Mat2& invert();
    // Angle of the first column, for a rotation matrix its angle.
    float rotationAngle() const;

private:
    float m[4];
};

class CONE_MATH_EXPORT Mat3 {
public:
    Mat3();
    explicit Mat3(const float* src);
    Mat3(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);

    float& operator[](int index) { return m[index]; }
    float operator[](int index) const { return m[index]; }
    const float* data() const { return m; }

    Mat3& identity();
    Mat3& transpose();
    float determinant() const;
    Mat3& invert();
    // (pitch, yaw, roll) of a matrix of the form Rx(pitch) * Ry(yaw) * Rz(roll).
    Vec3 eulerAngles() const;

private:
    float m[9];
};

class CONE_MATH_EXPORT Mat4 {
public:
    Mat4();
    explicit Mat4(const float* src);
    Mat4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
         float m9, float m10, float m11, float m12, float m13, float m14, float m15);

    float& operator[](int index) { return m[index]; }
    float operator[](int index) const { return m[index]; }
    const float* data() const { return m; }

    Mat4& identity();
    Mat4& transpose();
    float determinant() const;

    // Affine path when the bottom row is exactly (0, 0, 0, 1), else cofactors.
    Mat4& invert();
    // Only valid for rotation plus translation; nothing is checked.
    Mat4& invertAsRigid();
    // Ignores the bottom row and leaves it as it is.
    Mat4& invertAsAffine();
    // Only valid when the upper-left 2 x 2 block is invertible.
    Mat4& invertByBlocks();
    Mat4& invertByCofactors();

    // Determinant of the 3 x 3 with rows (a b c), (d e f), (g h i).
    static float minor3(float a, float b, float c, float d, float e, float f, float g, float h,
                        float i);

    Mat4& translate(float x, float y, float z);
    Mat4& translate(const Vec3& v);
    // The axis is used as given; pass a unit axis for a pure rotation.
    Mat4& rotate(float angle, float x, float y, float z);
    Mat4& rotate(float angle, const Vec3& axis);
    Mat4& rotateX(float angle);
    Mat4& rotateY(float angle);
    Mat4& rotateZ(float angle);
    Mat4& scale(float s);
    Mat4& scale(float x, float y, float z);

    // Rewrites the linear part so that the object at the current translation
    // faces the target: column 0 left, column 1 up, column 2 forward.
    Mat4& orientTowards(const Vec3& target);
    Mat4& orientTowards(const Vec3& target, const Vec3& up);
    Mat4& orientTowards(float tx, float ty, float tz);
    Mat4& orientTowards(float tx, float ty, float tz, float ux, float uy, float uz);

    // (pitch, yaw, roll) of a linear part of the form Rx(pitch) * Ry(yaw) * Rz(roll).
    Vec3 eulerAngles() const;
    Mat3 upperLeft3x3() const;

    Mat4 operator*(const Mat4& rhs) const;

private:
    Mat4& rotateRows(float angle, int a, int b);
    Mat4& setLinearColumns(const Vec3& x, const Vec3& y, const Vec3& z);

    float m[16];
};

} // namespace cone
