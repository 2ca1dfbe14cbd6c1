// Mat2 and Mat3: inverses with their singularity threshold, transposes,
// rotationAngle and the Mat3 Euler angles (shared in form with Mat4).
#include <gtest/gtest.h>

#include <cmath>

#include "MatrixTestSupport.h"
#include <cone/math/Matrices.h>

namespace cone {

using mathtest::near;

namespace {

constexpr float EPS = MATRIX_EPSILON;

struct Mat2Case {
    const char* name;
    Mat2 input;
    Mat2 expected;
};

// The regular row has determinant 1 * 4 - 3 * 2 = -2, so the inverse is (4, -2, -3, 1) / -2. The
// row (0, 1, EPS, 0) has determinant -EPS and shows that the limit applies to the magnitude.
// Singular input gives the identity.
const Mat2Case MAT2_INVERSES[] = {
    {"regular", Mat2(1, 2, 3, 4), Mat2(-2, 1, 1.5f, -0.5f)},
    {"singular", Mat2(1, 2, 2, 4), Mat2()},
    {"determinant exactly epsilon", Mat2(EPS, 0, 0, 1), Mat2()},
    {"determinant exactly minus epsilon", Mat2(0, 1, EPS, 0), Mat2()},
    {"determinant twice epsilon", Mat2(2 * EPS, 0, 0, 1), Mat2(1 / (2 * EPS), 0, 0, 1)},
};

TEST(Mat2, Invert) {
    for (const Mat2Case& c : MAT2_INVERSES) {
        Mat2 m = c.input;
        // The call inside the assertion is what inverts m; the comparison after it depends on
        // that.
        EXPECT_EQ(&m.invert(), &m) << c.name;
        EXPECT_TRUE(near(m, c.expected)) << c.name;
    }
}

TEST(Mat2, TransposeDeterminantAndAngle) {
    Mat2 m(1, 2, 3, 4);
    EXPECT_EQ(m.determinant(), -2.0f);
    // Elements 1 and 2 change places while the diagonal stays, and a second transpose restores the
    // original.
    m.transpose();
    EXPECT_EQ(m[1], 3.0f);
    EXPECT_EQ(m[2], 2.0f);
    m.transpose();
    EXPECT_TRUE(near(m, Mat2(1, 2, 3, 4), 0.0f));

    // Column 0 is where the x axis ends up: (0, 1) means +90 degrees, (-1, 0) half a turn and (0,
    // -1) means -90. The sign of the angle therefore comes from m[1].
    EXPECT_NEAR(Mat2(0, 1, -1, 0).rotationAngle(), 90.0f, 1e-5f);
    EXPECT_NEAR(Mat2(-1, 0, 0, -1).rotationAngle(), 180.0f, 1e-4f);
    EXPECT_NEAR(Mat2(0, -1, 1, 0).rotationAngle(), -90.0f, 1e-5f);
    EXPECT_EQ(Mat2().rotationAngle(), 0.0f);
}

struct Mat3Case {
    const char* name;
    Mat3 input;
    Mat3 expected;
};

// The two diagonal rows have determinants of exactly EPS and 2 * EPS, one on each side of the
// inclusive limit. The matrix 1 to 9 has linearly dependent columns (the first plus the third is
// twice the second), so its determinant is 0.
const Mat3Case MAT3_INVERSES[] = {
    {"diagonal at the threshold", Mat3(EPS, 0, 0, 0, 1, 0, 0, 0, 1), Mat3()},
    {"diagonal twice the threshold", Mat3(2 * EPS, 0, 0, 0, 1, 0, 0, 0, 1),
     Mat3(1 / (2 * EPS), 0, 0, 0, 1, 0, 0, 0, 1)},
    {"singular rank two", Mat3(1, 2, 3, 4, 5, 6, 7, 8, 9), Mat3()},
    // Columns (2, 0, 1), (1, 1, 0), (0, 3, 1): det 5.
    {"general", Mat3(2, 0, 1, 1, 1, 0, 0, 3, 1),
     Mat3(0.2f, 0.6f, -0.2f, -0.2f, 0.4f, 0.2f, 0.6f, -1.2f, 0.4f)},
};

TEST(Mat3, Invert) {
    for (const Mat3Case& c : MAT3_INVERSES) {
        Mat3 m = c.input;
        // As with Mat2, this assertion performs the inversion as well as checking the returned
        // reference.
        EXPECT_EQ(&m.invert(), &m) << c.name;
        EXPECT_TRUE(near(m, c.expected)) << c.name;
    }
}

TEST(Mat3, TransposeAndDeterminant) {
    const Mat3 original(1, 2, 3, 4, 5, 6, 7, 8, 10);
    EXPECT_EQ(original.determinant(), -3.0f);
    Mat3 m = original;
    m.transpose();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The unmodified original supplies the expected values: for r = 0 and c = 1, m[3] must
            // be original[1] = 2.
            EXPECT_EQ(m[3 * c + r], original[3 * r + c]);
        }
    }
    m.transpose();
    EXPECT_TRUE(near(m, original, 0.0f));
}

TEST(Mat3, EulerAnglesMatchTheMat4Rule) {
    // The last row has a pitch of 180, which makes the bottom right element negative and takes
    // both versions through the folding of the yaw.
    const float cases[][3] = {{0, 0, 0}, {10, 20, 30}, {-60, -15, 100}, {180, 30, 0}};
    for (const auto& c : cases) {
        Mat4 m;
        m.rotateZ(c[2]).rotateY(c[1]).rotateX(c[0]);
        const Vec3 fromMat3 = m.upperLeft3x3().eulerAngles();
        const Vec3 fromMat4 = m.eulerAngles();
        // Exact equality is intended: both versions get the same nine floats and must apply the
        // same steps, so even a difference in the last bit means the rules have diverged.
        EXPECT_EQ(fromMat3.x, fromMat4.x);
        EXPECT_EQ(fromMat3.y, fromMat4.y);
        EXPECT_EQ(fromMat3.z, fromMat4.z);
    }
    const Vec3 angles =
        Mat3(Mat4().rotateZ(30).rotateY(20).rotateX(10).upperLeft3x3()).eulerAngles();
    EXPECT_NEAR(angles.x, 10.0f, 1e-4f);
    EXPECT_NEAR(angles.y, 20.0f, 1e-4f);
    EXPECT_NEAR(angles.z, 30.0f, 1e-4f);

    // m[0] exactly epsilon takes the general rule: roll from atan2(-m[3], m[0]).
    const Mat3 nearZero(EPS, 0.6f, 0, -1, 0.8f, 0, 0, 0, 1);
    // atan2(1, EPS) is just under 90 degrees, whereas the near-zero rule would give a roll of 0,
    // so 89 separates the two clearly.
    EXPECT_GT(nearZero.eulerAngles().z, 89.0f);
    // Half the limit selects the near-zero rule: the roll is 0 and the pitch comes from m[1] and
    // m[4], atan2(0.6, 0.8), about 36.87 degrees.
    const Mat3 belowEpsilon(EPS / 2, 0.6f, 0, -1, 0.8f, 0, 0, 0, 1);
    EXPECT_EQ(belowEpsilon.eulerAngles().z, 0.0f);
    EXPECT_NEAR(belowEpsilon.eulerAngles().x, RAD_TO_DEG * std::atan2(0.6f, 0.8f), 1e-5f);
}

} // namespace

} // namespace cone
