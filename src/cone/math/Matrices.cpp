// Mat2, Mat3 and Mat4 operations. Everything works in place on the stored
// floats, in single precision, without heap allocation. Transforms touch only
// the rows they change instead of building a transform matrix and
// multiplying by it.
#include <cone/math/Matrices.h>

#include <algorithm>
#include <cmath>

namespace cone {

namespace {

// One evaluation yields both values, so sine and cosine come from the same
// argument reduction.
void sineCosine(float degrees, float& s, float& c) {
    const float radians = degrees * DEG_TO_RAD;
#if defined(__GLIBC__)
    ::sincosf(radians, &s, &c);
#else
    s = std::sin(radians);
    c = std::cos(radians);
#endif
}

// asin of a value that rounding pushed just past +-1 would be NaN; the yaw of
// such a matrix is +-90 degrees.
float clampedAsin(float value) {
    return std::asin(std::clamp(value, -1.0f, 1.0f));
}

// Euler angles shared by Mat3 and Mat4, given the linear part's elements by
// (row, column) name.
Vec3 eulerFromElements(float r00, float r10, float r01, float r11, float r02, float r12,
                       float r22) {
    float yaw = RAD_TO_DEG * clampedAsin(r02);
    if (r22 < 0.0f) {
        yaw = yaw >= 0.0f ? 180.0f - yaw : -180.0f - yaw;
    }

    float pitch;
    float roll;
    if (r00 > -MATRIX_EPSILON && r00 < MATRIX_EPSILON) {
        roll = 0.0f;
        pitch = RAD_TO_DEG * std::atan2(r10, r11);
    } else {
        roll = RAD_TO_DEG * std::atan2(-r01, r00);
        pitch = RAD_TO_DEG * std::atan2(-r12, r22);
    }
    return Vec3(pitch, yaw, roll);
}

Mat2 multiply(const Mat2& a, const Mat2& b) {
    return Mat2(a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1], a[0] * b[2] + a[2] * b[3],
                a[1] * b[2] + a[3] * b[3]);
}

Mat2 subtract(const Mat2& a, const Mat2& b) {
    return Mat2(a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]);
}

Mat2 negate(const Mat2& a) {
    return Mat2(-a[0], -a[1], -a[2], -a[3]);
}

} // namespace

// ---------------------------------------------------------------------------
// Mat2

Mat2::Mat2() : m{1.0f, 0.0f, 0.0f, 1.0f} {}

Mat2::Mat2(const float* src) : m{src[0], src[1], src[2], src[3]} {}

Mat2::Mat2(float m0, float m1, float m2, float m3) : m{m0, m1, m2, m3} {}

Mat2& Mat2::identity() {
    m[0] = m[3] = 1.0f;
    m[1] = m[2] = 0.0f;
    return *this;
}

Mat2& Mat2::transpose() {
    std::swap(m[1], m[2]);
    return *this;
}

float Mat2::determinant() const {
    return m[0] * m[3] - m[1] * m[2];
}

Mat2& Mat2::invert() {
    const float det = determinant();
    if (std::fabs(det) <= MATRIX_EPSILON) {
        return identity();
    }
    const float q = 1.0f / det;
    const float m0 = m[0];
    m[0] = m[3] * q;
    m[1] = -m[1] * q;
    m[2] = -m[2] * q;
    m[3] = m0 * q;
    return *this;
}

float Mat2::rotationAngle() const {
    return RAD_TO_DEG * std::atan2(m[1], m[0]);
}

// ---------------------------------------------------------------------------
// Mat3

Mat3::Mat3() : m{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}

Mat3::Mat3(const float* src)
    : m{src[0], src[1], src[2], src[3], src[4], src[5], src[6], src[7], src[8]} {}

Mat3::Mat3(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8} {}

Mat3& Mat3::identity() {
    m[0] = m[4] = m[8] = 1.0f;
    m[1] = m[2] = m[3] = m[5] = m[6] = m[7] = 0.0f;
    return *this;
}

Mat3& Mat3::transpose() {
    std::swap(m[1], m[3]);
    std::swap(m[2], m[6]);
    std::swap(m[5], m[7]);
    return *this;
}

float Mat3::determinant() const {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

Mat3& Mat3::invert() {
    const float k0 = m[4] * m[8] - m[5] * m[7];
    const float k1 = m[5] * m[6] - m[3] * m[8];
    const float k2 = m[3] * m[7] - m[4] * m[6];
    const float det = m[0] * k0 + m[1] * k1 + m[2] * k2;
    if (std::fabs(det) <= MATRIX_EPSILON) {
        return identity();
    }
    const float q = 1.0f / det;
    const Mat3 old = *this;
    m[0] = k0 * q;
    m[1] = (old[7] * old[2] - old[8] * old[1]) * q;
    m[2] = (old[5] * old[1] - old[4] * old[2]) * q;
    m[3] = k1 * q;
    m[4] = (old[8] * old[0] - old[2] * old[6]) * q;
    m[5] = (old[2] * old[3] - old[5] * old[0]) * q;
    m[6] = k2 * q;
    m[7] = (old[1] * old[6] - old[7] * old[0]) * q;
    m[8] = (old[4] * old[0] - old[1] * old[3]) * q;
    return *this;
}

Vec3 Mat3::eulerAngles() const {
    return eulerFromElements(m[0], m[1], m[3], m[4], m[6], m[7], m[8]);
}

// ---------------------------------------------------------------------------
// Mat4

Mat4::Mat4()
    : m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
        0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}

Mat4::Mat4(const float* src)
    : m{src[0], src[1], src[2],  src[3],  src[4],  src[5],  src[6],  src[7],
        src[8], src[9], src[10], src[11], src[12], src[13], src[14], src[15]} {}

Mat4::Mat4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
           float m9, float m10, float m11, float m12, float m13, float m14, float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}

Mat4& Mat4::identity() {
    for (int k = 0; k < 16; ++k) {
        m[k] = (k % 5 == 0) ? 1.0f : 0.0f;
    }
    return *this;
}

Mat4& Mat4::transpose() {
    std::swap(m[1], m[4]);
    std::swap(m[2], m[8]);
    std::swap(m[3], m[12]);
    std::swap(m[6], m[9]);
    std::swap(m[7], m[13]);
    std::swap(m[11], m[14]);
    return *this;
}

float Mat4::minor3(float a, float b, float c, float d, float e, float f, float g, float h,
                   float i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

namespace {

// Cofactor of element (row, column): the signed determinant of the 3 x 3
// left when that row and column are removed, its rows taken top to bottom.
float cofactor(const float* m, int row, int column) {
    float sub[9];
    int n = 0;
    for (int r = 0; r < 4; ++r) {
        if (r == row) {
            continue;
        }
        for (int c = 0; c < 4; ++c) {
            if (c != column) {
                sub[n++] = m[4 * c + r];
            }
        }
    }
    const float minor =
        Mat4::minor3(sub[0], sub[1], sub[2], sub[3], sub[4], sub[5], sub[6], sub[7], sub[8]);
    return ((row + column) % 2 == 0) ? minor : -minor;
}

} // namespace

float Mat4::determinant() const {
    return m[0] * cofactor(m, 0, 0) + m[1] * cofactor(m, 1, 0) + m[2] * cofactor(m, 2, 0) +
           m[3] * cofactor(m, 3, 0);
}

Mat4& Mat4::invertByCofactors() {
    // cofactors[4c + r] is the cofactor of element (r, c), so the adjugate
    // (its transpose) has cofactors[4r + c] at index 4c + r.
    float cofactors[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            cofactors[4 * c + r] = cofactor(m, r, c);
        }
    }
    const float det =
        m[0] * cofactors[0] + m[1] * cofactors[1] + m[2] * cofactors[2] + m[3] * cofactors[3];
    if (std::fabs(det) <= MATRIX_EPSILON) {
        return identity();
    }
    const float q = 1.0f / det;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            m[4 * c + r] = cofactors[4 * r + c] * q;
        }
    }
    return *this;
}

Mat4& Mat4::invertAsAffine() {
    Mat3 linear(m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]);
    linear.invert();
    m[0] = linear[0];
    m[1] = linear[1];
    m[2] = linear[2];
    m[4] = linear[3];
    m[5] = linear[4];
    m[6] = linear[5];
    m[8] = linear[6];
    m[9] = linear[7];
    m[10] = linear[8];

    const float x = m[12];
    const float y = m[13];
    const float z = m[14];
    m[12] = -(m[0] * x + m[4] * y + m[8] * z);
    m[13] = -(m[1] * x + m[5] * y + m[9] * z);
    m[14] = -(m[2] * x + m[6] * y + m[10] * z);
    return *this;
}

Mat4& Mat4::invertAsRigid() {
    // The inverse rotation is the transpose; the old rows then undo the
    // translation.
    const float x = m[12];
    const float y = m[13];
    const float z = m[14];
    m[12] = -(m[0] * x + m[1] * y + m[2] * z);
    m[13] = -(m[4] * x + m[5] * y + m[6] * z);
    m[14] = -(m[8] * x + m[9] * y + m[10] * z);
    std::swap(m[1], m[4]);
    std::swap(m[2], m[8]);
    std::swap(m[6], m[9]);
    return *this;
}

Mat4& Mat4::invertByBlocks() {
    // Blocks as column-major Mat2: a11 rows 0-1 x columns 0-1, a12 rows 0-1 x
    // columns 2-3, a21 rows 2-3 x columns 0-1, a22 rows 2-3 x columns 2-3.
    const Mat2 a11(m[0], m[1], m[4], m[5]);
    const Mat2 a12(m[8], m[9], m[12], m[13]);
    const Mat2 a21(m[2], m[3], m[6], m[7]);
    const Mat2 a22(m[10], m[11], m[14], m[15]);

    Mat2 p = a11;
    p.invert();
    const Mat2 l = multiply(a21, p);
    const Mat2 u = multiply(p, a12);
    Mat2 s = subtract(a22, multiply(l, a12));
    if (std::fabs(s.determinant()) <= MATRIX_EPSILON) {
        return identity();
    }
    const Mat2 sInverse = s.invert();
    const Mat2 b21 = negate(multiply(sInverse, l));
    const Mat2 b12 = negate(multiply(u, sInverse));
    const Mat2 b11 = subtract(p, multiply(u, b21));

    m[0] = b11[0];
    m[1] = b11[1];
    m[4] = b11[2];
    m[5] = b11[3];
    m[8] = b12[0];
    m[9] = b12[1];
    m[12] = b12[2];
    m[13] = b12[3];
    m[2] = b21[0];
    m[3] = b21[1];
    m[6] = b21[2];
    m[7] = b21[3];
    m[10] = sInverse[0];
    m[11] = sInverse[1];
    m[14] = sInverse[2];
    m[15] = sInverse[3];
    return *this;
}

Mat4& Mat4::invert() {
    // Exact comparisons: only a bottom row that is exactly affine may be
    // ignored by the affine inverse.
    if (m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f) {
        return invertAsAffine();
    }
    return invertByCofactors();
}

Mat4& Mat4::translate(float x, float y, float z) {
    // The bottom row scales the offset, so a projective matrix is translated
    // exactly as T * M.
    for (int c = 0; c < 4; ++c) {
        const float w = m[4 * c + 3];
        m[4 * c] += x * w;
        m[4 * c + 1] += y * w;
        m[4 * c + 2] += z * w;
    }
    return *this;
}

Mat4& Mat4::translate(const Vec3& v) {
    return translate(v.x, v.y, v.z);
}

Mat4& Mat4::rotate(float angle, float x, float y, float z) {
    float s;
    float c;
    sineCosine(angle, s, c);
    const float k = 1.0f - c;

    const float r00 = x * x * k + c;
    const float r01 = x * y * k - z * s;
    const float r02 = x * z * k + y * s;
    const float r10 = x * y * k + z * s;
    const float r11 = y * y * k + c;
    const float r12 = y * z * k - x * s;
    const float r20 = x * z * k - y * s;
    const float r21 = y * z * k + x * s;
    const float r22 = z * z * k + c;

    for (int col = 0; col < 4; ++col) {
        float* v = m + 4 * col;
        const float vx = v[0];
        const float vy = v[1];
        const float vz = v[2];
        v[0] = r00 * vx + r01 * vy + r02 * vz;
        v[1] = r10 * vx + r11 * vy + r12 * vz;
        v[2] = r20 * vx + r21 * vy + r22 * vz;
    }
    return *this;
}

Mat4& Mat4::rotate(float angle, const Vec3& axis) {
    return rotate(angle, axis.x, axis.y, axis.z);
}

Mat4& Mat4::rotateX(float angle) {
    return rotateRows(angle, 1, 2);
}

// About Y the plane runs from z to x, which keeps one formula for all three:
// x' = c x + s z, z' = -s x + c z.
Mat4& Mat4::rotateY(float angle) {
    return rotateRows(angle, 2, 0);
}

Mat4& Mat4::rotateZ(float angle) {
    return rotateRows(angle, 0, 1);
}

// Turns every column's (a, b) rows by the angle: a' = c a - s b, b' = s a + c b.
// Only those two rows change, so nothing is multiplied by a full matrix.
Mat4& Mat4::rotateRows(float angle, int a, int b) {
    float s;
    float c;
    sineCosine(angle, s, c);
    for (int col = 0; col < 4; ++col) {
        float* v = m + 4 * col;
        const float va = v[a];
        const float vb = v[b];
        v[a] = c * va - s * vb;
        v[b] = s * va + c * vb;
    }
    return *this;
}

Mat4& Mat4::scale(float s) {
    for (int c = 0; c < 4; ++c) {
        m[4 * c] *= s;
        m[4 * c + 1] *= s;
        m[4 * c + 2] *= s;
    }
    return *this;
}

Mat4& Mat4::scale(float x, float y, float z) {
    for (int c = 0; c < 4; ++c) {
        m[4 * c] *= x;
        m[4 * c + 1] *= y;
        m[4 * c + 2] *= z;
    }
    return *this;
}

namespace {

Vec3 cross(const Vec3& a, const Vec3& b) {
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float length(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vec3 divide(const Vec3& v, float d) {
    return Vec3(v.x / d, v.y / d, v.z / d);
}

} // namespace

Mat4& Mat4::orientTowards(const Vec3& target) {
    return orientTowards(target.x, target.y, target.z);
}

Mat4& Mat4::orientTowards(const Vec3& target, const Vec3& up) {
    return orientTowards(target.x, target.y, target.z, up.x, up.y, up.z);
}

Mat4& Mat4::orientTowards(float tx, float ty, float tz) {
    const Vec3 toTarget(tx - m[12], ty - m[13], tz - m[14]);
    const float toTargetLength = length(toTarget);
    // A target at the position has no direction; dividing by the zero length
    // would fill the linear part with NaN, so the orientation is kept.
    if (!(toTargetLength > 0.0f)) {
        return *this;
    }
    const Vec3 forward = divide(toTarget, toTargetLength);

    // (0, 1, 0) cannot serve as up when looking straight up or down; the
    // substitute keeps the left vector at +x in both cases.
    Vec3 up(0.0f, 1.0f, 0.0f);
    if (std::fabs(forward.x) < MATRIX_EPSILON && std::fabs(forward.z) < MATRIX_EPSILON) {
        up = forward.y > 0.0f ? Vec3(0.0f, 0.0f, -1.0f) : Vec3(0.0f, 0.0f, 1.0f);
    }
    const Vec3 side = cross(up, forward);
    const Vec3 left = divide(side, length(side));
    const Vec3 newUp = cross(forward, left);

    return setLinearColumns(left, newUp, forward);
}

Mat4& Mat4::orientTowards(float tx, float ty, float tz, float ux, float uy, float uz) {
    const Vec3 toTarget(tx - m[12], ty - m[13], tz - m[14]);
    const float toTargetLength = length(toTarget);
    if (!(toTargetLength > 0.0f)) {
        return *this;
    }
    const Vec3 forward = divide(toTarget, toTargetLength);

    // An up vector parallel to the direction (or zero) leaves no left
    // vector; like a target at the position, it keeps the orientation.
    const Vec3 side = cross(Vec3(ux, uy, uz), forward);
    const float sideLength = length(side);
    if (!(sideLength > 0.0f)) {
        return *this;
    }
    const Vec3 left = divide(side, sideLength);
    const Vec3 upRaw = cross(forward, left);
    const Vec3 newUp = divide(upRaw, length(upRaw));

    return setLinearColumns(left, newUp, forward);
}

// The translation and the bottom row stay as they are.
Mat4& Mat4::setLinearColumns(const Vec3& x, const Vec3& y, const Vec3& z) {
    m[0] = x.x;
    m[1] = x.y;
    m[2] = x.z;
    m[4] = y.x;
    m[5] = y.y;
    m[6] = y.z;
    m[8] = z.x;
    m[9] = z.y;
    m[10] = z.z;
    return *this;
}

Vec3 Mat4::eulerAngles() const {
    return eulerFromElements(m[0], m[1], m[4], m[5], m[8], m[9], m[10]);
}

Mat3 Mat4::upperLeft3x3() const {
    return Mat3(m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]);
}

Mat4 Mat4::operator*(const Mat4& rhs) const {
    const float* a = m;
    const float* b = rhs.m;
    return Mat4(a[0] * b[0] + a[4] * b[1] + a[8] * b[2] + a[12] * b[3],
                a[1] * b[0] + a[5] * b[1] + a[9] * b[2] + a[13] * b[3],
                a[2] * b[0] + a[6] * b[1] + a[10] * b[2] + a[14] * b[3],
                a[3] * b[0] + a[7] * b[1] + a[11] * b[2] + a[15] * b[3],
                a[0] * b[4] + a[4] * b[5] + a[8] * b[6] + a[12] * b[7],
                a[1] * b[4] + a[5] * b[5] + a[9] * b[6] + a[13] * b[7],
                a[2] * b[4] + a[6] * b[5] + a[10] * b[6] + a[14] * b[7],
                a[3] * b[4] + a[7] * b[5] + a[11] * b[6] + a[15] * b[7],
                a[0] * b[8] + a[4] * b[9] + a[8] * b[10] + a[12] * b[11],
                a[1] * b[8] + a[5] * b[9] + a[9] * b[10] + a[13] * b[11],
                a[2] * b[8] + a[6] * b[9] + a[10] * b[10] + a[14] * b[11],
                a[3] * b[8] + a[7] * b[9] + a[11] * b[10] + a[15] * b[11],
                a[0] * b[12] + a[4] * b[13] + a[8] * b[14] + a[12] * b[15],
                a[1] * b[12] + a[5] * b[13] + a[9] * b[14] + a[13] * b[15],
                a[2] * b[12] + a[6] * b[13] + a[10] * b[14] + a[14] * b[15],
                a[3] * b[12] + a[7] * b[13] + a[11] * b[14] + a[15] * b[15]);
}

} // namespace cone
