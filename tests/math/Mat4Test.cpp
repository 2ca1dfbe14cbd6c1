// Mat4 edge cases: storage layout, transform order, the inverse family with
// its singularity thresholds and path choice, orientTowards and eulerAngles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MatrixTestSupport.h"
#include <cone/math/Matrices.h>

namespace cone {

using mathtest::diagonal;
using mathtest::identical;
using mathtest::near;

namespace {

// A regular matrix with no special structure, used where any matrix will do.
const Mat4 GENERIC(2, 1, 0, 1, -1, 3, 1, 0, 0.5f, 0, 4, 2, 1, -2, 1, 3);

// The values 1 to 16 are distinct, so an element that lands at the wrong index cannot go
// unnoticed.
TEST(Mat4Layout, StorageOrderAndIdentity) {
    const Mat4 m;
    for (int k = 0; k < 16; ++k) {
        // k % 5 == 0 picks 0, 5, 10 and 15, the diagonal. These indices are the same in row-major
        // and column-major order, so this part does not settle the layout; the 3x3 extraction and
        // the translation test do.
        EXPECT_EQ(m[k], k % 5 == 0 ? 1.0f : 0.0f) << k;
    }

    float elements[16];
    for (int k = 0; k < 16; ++k) {
        elements[k] = static_cast<float>(k + 1);
    }
    const Mat4 fromArray(elements);
    const Mat4 fromElements(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_TRUE(identical(fromArray, fromElements));
    // The write goes to a copy because fromArray is still the reference for the checks further
    // down.
    Mat4 writable = fromArray;
    writable[7] = -1;
    // data() has to expose the same storage as operator[], not a copy: the -1 written through the
    // index must be readable through the pointer.
    EXPECT_EQ(writable.data(), &writable[0]);
    EXPECT_EQ(writable.data()[7], -1.0f);

    const Mat3 linear = fromArray.upperLeft3x3();
    // With four floats per column, the 3x3 part skips 3, 7 and 11 (the bottom row) and the whole
    // last column from 12 on. For example linear[3], the top of the second column, is fromArray[4]
    // = 5.
    const int source[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(linear[k], fromArray[source[k]]) << k;
    }

    // transpose() works in place, so the untouched fromArray supplies the expected values. For r =
    // 0 and c = 1, t[4] must equal fromArray[1] = 2.
    Mat4 t = fromArray;
    t.transpose();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(t[4 * c + r], fromArray[4 * r + c]);
        }
    }
}

// Small integers are exact in float, so bit comparison is possible. The second call must bring the
// translation back to +0, as in a new identity, because identical() tells -0 from +0.
TEST(Mat4Transform, TranslateMovesOnlyTheTranslation) {
    Mat4 m;
    m.translate(1, 2, 3);
    EXPECT_TRUE(identical(m, Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1)));
    m.translate(Vec3(-1, -2, -3));
    EXPECT_TRUE(identical(m, Mat4()));
}

// Each transform multiplies from the left, so the last call in a chain is the leftmost factor of
// the product and the last one applied to a point.
TEST(Mat4Transform, LaterCallIsTheOuterTransform) {
    const float cases[][2] = {{30, 45}, {-120, 10}, {90, 90}, {200, -75}};
    for (const auto& c : cases) {
        Mat4 chained;
        chained.identity().rotateY(c[0]).rotateX(c[1]);
        // Each factor starts from its own identity, so the expected product does not depend on how
        // chained calls compose, which is the thing under test.
        const Mat4 expected = Mat4().rotateX(c[1]) * Mat4().rotateY(c[0]);
        EXPECT_TRUE(near(chained, expected)) << c[0] << ", " << c[1];

        // Pre-multiplication holds for a full matrix too, translation included.
        Mat4 onGeneric = GENERIC;
        onGeneric.rotateZ(c[0]).translate(1, 2, 3).scale(2, 3, 4);
        const Mat4 product =
            Mat4().scale(2, 3, 4) * Mat4().translate(1, 2, 3) * Mat4().rotateZ(c[0]) * GENERIC;
        // The tolerance is ten times the default: the chain and the three-fold product round in
        // different places, and the elements of GENERIC add to the error.
        EXPECT_TRUE(near(onGeneric, product, 1e-5f)) << c[0];
    }
}

TEST(Mat4Transform, RotateZQuarterTurn) {
    Mat4 m;
    m.rotateZ(90);
    // Column 0 is (0, 1, 0): a positive quarter turn carries the x axis onto the y axis. The
    // comparison is near() because the cosine of 90 degrees converted to float radians need not
    // come out as exactly 0.
    EXPECT_TRUE(near(m, Mat4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)));
}

TEST(Mat4Transform, AxisIsNotNormalised) {
    Mat4 m;
    m.rotate(90, 0, 0, 2);
    // At 90 degrees the sine is 1 and the cosine 0. The axis z = 2 then enters linearly off the
    // diagonal (z * sin = 2) and squared on it (z * z * (1 - cos) + cos = 4), so an axis that is
    // not of unit length also scales the matrix.
    EXPECT_TRUE(near(m, Mat4(0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1)));
    Mat4 fromVector;
    fromVector.rotate(90, Vec3(0, 0, 2));
    EXPECT_TRUE(identical(fromVector, m));
}

TEST(Mat4Transform, ZeroAngleLeavesAnyMatrixUnchanged) {
    // At angle 0 the sine is 0 and 1 - cos is 0, so the axis terms must vanish whatever their
    // size. The zero axis and the one mixing 1e6 with 1e-6 would expose a division by the length
    // or a rounding residue.
    const Vec3 axes[] = {Vec3(1, 0, 0), Vec3(0, 0, 0), Vec3(3, -4, 7), Vec3(1e6f, 1, -1e-6f)};
    for (const Vec3& axis : axes) {
        Mat4 m = GENERIC;
        m.rotate(0, axis);
        // Bit comparison is deliberate here: a tolerance would hide a matrix that drifts slightly
        // with each zero rotation.
        EXPECT_TRUE(identical(m, GENERIC)) << axis.x << ' ' << axis.y << ' ' << axis.z;
    }
    Mat4 m = GENERIC;
    m.rotateX(0).rotateY(0).rotateZ(0);
    EXPECT_TRUE(identical(m, GENERIC));
}

TEST(Mat4Transform, ScaleLeavesTheBottomRow) {
    Mat4 uniform = GENERIC;
    uniform.scale(2);
    Mat4 perAxis = GENERIC;
    perAxis.scale(2, 3, 4);
    // The loop includes column 3, so the translation is scaled as well: element 13 of GENERIC is
    // -2 and becomes -6 under the y factor 3. Index 4 * c + 3 is the bottom row, which a scale
    // from the left does not touch.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(uniform[4 * c + 3], GENERIC[4 * c + 3]);
        EXPECT_EQ(perAxis[4 * c + 3], GENERIC[4 * c + 3]);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(uniform[4 * c + r], 2 * GENERIC[4 * c + r]);
            // r + 2 maps rows 0, 1 and 2 to the factors 2, 3 and 4 passed to scale().
            EXPECT_EQ(perAxis[4 * c + r], static_cast<float>(r + 2) * GENERIC[4 * c + r]);
        }
    }
}

TEST(Mat4Determinant, MinorAndExpansion) {
    // Expanded along the first three arguments: 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) = 2
    // + 4 - 9 = -3. Small integers keep the arithmetic exact, so EXPECT_EQ is enough.
    EXPECT_EQ(Mat4::minor3(1, 2, 3, 4, 5, 6, 7, 8, 10), -3.0f);
    EXPECT_EQ(diagonal(2, 3, 4, 5).determinant(), 120.0f);
    // Swapping two columns flips the sign.
    EXPECT_EQ(Mat4(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1).determinant(), -1.0f);
    // A dependent bottom row (row 3 = row 0 + row 1) makes the matrix singular.
    EXPECT_EQ(Mat4(1, 0, 0, 1, 2, 1, 0, 3, 0, 0, 1, 0, 1, 1, 0, 2).determinant(), 0.0f);
}

using InverseMethod = Mat4& (Mat4::*)();

// One row of the inverse table. The member pointer lets a single loop run whichever inverse the
// row names, so that each algorithm's own limits can be tested and not just the one invert() would
// pick.
struct InverseCase {
    const char* name;
    Mat4 input;
    InverseMethod method;
    Mat4 expected;
};

// diagonal(EPS, 1, 1, 1) has a determinant of exactly EPS, which still counts as singular; twice
// that value is inverted. The tables rely on this comparison being inclusive.
constexpr float EPS = MATRIX_EPSILON;

// Singular input yields the identity, or for the affine inverse an identity linear part. The
// affine row with 9s inverts diag(2, 4, 8) and gets the translation -(0.5 * 2), -(0.25 * 4),
// -(0.125 * 8) = (-1, -1, -1), leaving the 9s alone. The rigid row dots its columns with (1, 2, 3)
// to get (2, -1, 3) and negates that.
const InverseCase INVERSE_CASES[] = {
    {"cofactors at the threshold give the identity", diagonal(EPS, 1, 1, 1),
     &Mat4::invertByCofactors, Mat4()},
    {"cofactors just above it invert", diagonal(2 * EPS, 1, 1, 1), &Mat4::invertByCofactors,
     diagonal(1 / (2 * EPS), 1, 1, 1)},
    {"cofactors of a negative determinant at the threshold", diagonal(-EPS, 1, 1, 1),
     &Mat4::invertByCofactors, Mat4()},
    {"affine at the threshold gives the identity", diagonal(EPS, 1, 1, 1), &Mat4::invertAsAffine,
     Mat4()},
    {"affine just above it inverts", diagonal(2 * EPS, 1, 1, 1), &Mat4::invertAsAffine,
     diagonal(1 / (2 * EPS), 1, 1, 1)},
    {"affine with a singular linear part negates the translation",
     Mat4(1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 5, 6, 7, 1), &Mat4::invertAsAffine,
     Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, -6, -7, 1)},
    {"affine keeps a bottom row that is not affine",
     Mat4(2, 0, 0, 9, 0, 4, 0, 9, 0, 0, 8, 9, 2, 4, 8, 9), &Mat4::invertAsAffine,
     Mat4(0.5f, 0, 0, 9, 0, 0.25f, 0, 9, 0, 0, 0.125f, 9, -1, -1, -1, 9)},
    {"rigid transposes and rotates the translation back",
     Mat4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1), &Mat4::invertAsRigid,
     Mat4(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -2, 1, -3, 1)},
    // A11 = I, A12 = A21 = [[1, 0], [0, 1]], A22 = [[1, 0], [0, 2]]:
    // S = A22 - A21 * A12 = diag(0, 1).
    {"blocks with a singular Schur complement give the identity",
     Mat4(1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 2), &Mat4::invertByBlocks, Mat4()},
    {"blocks at the Schur threshold give the identity",
     Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, EPS, 0, 0, 0, 0, 1), &Mat4::invertByBlocks, Mat4()},
    {"blocks of a block-diagonal matrix", diagonal(2, 4, 8, 16), &Mat4::invertByBlocks,
     diagonal(0.5f, 0.25f, 0.125f, 0.0625f)},
};

TEST(Mat4Inverse, ThresholdsAndSingularCases) {
    for (const InverseCase& c : INVERSE_CASES) {
        Mat4 m = c.input;
        Mat4& result = (m.*c.method)();
        // The inverse has to work in place and return the object itself, since chained calls
        // depend on that reference.
        EXPECT_EQ(&result, &m) << c.name;
        // The bound grows with the expected magnitude, which the rows just above the threshold
        // need: 1 / (2 * EPS) is far larger than 1 and its float rounding error grows with it.
        EXPECT_TRUE(near(m, c.expected)) << c.name;
    }
}

TEST(Mat4Inverse, BottomRowChoosesThePath) {
    // Rotation, scale and translation: a matrix whose two inverses differ in
    // the last bits, so the result shows which one ran.
    Mat4 base;
    // The axis has unit length (0.2304 + 0.36 + 0.4096 = 1), which matters because rotate() does
    // not normalise it.
    base.scale(1.5f, 0.7f, 2.25f).rotate(37, 0.48f, 0.6f, 0.64f).translate(3, -4, 5);

    // The affine path requires a bottom row equal to (0, 0, 0, 1) by plain float comparison, with
    // no tolerance. -0 compares equal to 0 and qualifies, while 1e-9 or the next float above 1
    // sends the matrix to the cofactors.
    struct {
        float bottom[4];
        bool affine;
    } const cases[] = {
        {{0, 0, 0, 1}, true},       {{-0.0f, 0, -0.0f, 1}, true},
        {{1e-9f, 0, 0, 1}, false},  {{0, 1e-9f, 0, 1}, false},
        {{0, 0, -1e-9f, 1}, false}, {{0, 0, 0, std::nextafter(1.0f, 2.0f)}, false},
    };
    for (const auto& c : cases) {
        Mat4 input = base;
        for (int k = 0; k < 4; ++k) {
            // bottom[k] belongs to column k, whose last element is at 4 * k + 3.
            input[4 * k + 3] = c.bottom[k];
        }
        Mat4 affine = input;
        affine.invertAsAffine();
        Mat4 cofactors = input;
        cofactors.invertByCofactors();
        // If both inverses gave the same bits, the comparison with the chosen one would pass
        // whichever path ran, so the case stops here instead of proving nothing.
        ASSERT_FALSE(identical(affine, cofactors)) << "the two paths must be distinguishable";

        Mat4 chosen = input;
        chosen.invert();
        EXPECT_TRUE(identical(chosen, c.affine ? affine : cofactors))
            << c.bottom[0] << ' ' << c.bottom[1] << ' ' << c.bottom[2] << ' ' << c.bottom[3];
        // Both paths invert a regular matrix.
        EXPECT_TRUE(near(input * chosen, Mat4(), 1e-5f));
    }
}

// The bottom row of GENERIC is (1, 0, 2, 3), so the first inversion goes through the cofactors.
// Two inversions add up their rounding, hence the wider tolerance.
TEST(Mat4Inverse, InvertReturnsTheSameMatrixForChaining) {
    Mat4 m = GENERIC;
    m.invert().invert();
    EXPECT_TRUE(near(m, GENERIC, 1e-5f));
}

// columns holds the expected left, up and forward axes in that order, which are columns 0, 1 and 2
// of the matrix.
struct OrientCase {
    const char* name;
    Vec3 position;
    Vec3 target;
    Vec3 columns[3];
};

// Normally the up reference is +y. Close to the vertical that would be parallel to the direction,
// so the up column becomes -z when facing up and +z when facing down, which keeps left at +x in
// both cases. In the almost vertical row the tilt of 0.000005 must survive in the forward column:
// it is five times the tolerance of expectColumns.
const OrientCase ORIENT_CASES[] = {
    {"straight above",
     Vec3(1, 2, 3),
     Vec3(1, 7, 3),
     {Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0)}},
    {"straight below",
     Vec3(1, 2, 3),
     Vec3(1, -7, 3),
     {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, -1, 0)}},
    {"almost above, inside the threshold",
     Vec3(0, 0, 0),
     Vec3(0.000005f, 1, 0),
     {Vec3(1, -0.000005f, 0), Vec3(0, 0, -1), Vec3(0.000005f, 1, 0)}},
    {"along +z", Vec3(0, 0, 0), Vec3(0, 0, 5), {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)}},
    {"along -x", Vec3(2, 0, 0), Vec3(-3, 0, 0), {Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(-1, 0, 0)}},
};

// Checks the three axes but not the bottom row, which callers compare themselves. The array
// reference fixes the length at three, and an absolute tolerance is enough because the axes have
// unit length.
void expectColumns(const Mat4& m, const Vec3 (&columns)[3], const char* name) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(m[4 * c], columns[c].x, 1e-6f) << name << " column " << c;
        EXPECT_NEAR(m[4 * c + 1], columns[c].y, 1e-6f) << name << " column " << c;
        EXPECT_NEAR(m[4 * c + 2], columns[c].z, 1e-6f) << name << " column " << c;
    }
}

TEST(Mat4Orient, DefaultUpVector) {
    for (const OrientCase& c : ORIENT_CASES) {
        // The start is GENERIC, whose columns are neither unit length nor perpendicular, so
        // remains of the old linear part would show up in the result.
        Mat4 m = GENERIC;
        m[12] = c.position.x;
        m[13] = c.position.y;
        m[14] = c.position.z;
        // The snapshot is taken after the position is written, so it holds the very translation
        // that must be kept.
        const Mat4 before = m;
        m.orientTowards(c.target);
        expectColumns(m, c.columns, c.name);
        // Translation and bottom row are kept.
        for (int k : {3, 7, 11, 12, 13, 14, 15}) {
            EXPECT_EQ(m[k], before[k]) << c.name << " index " << k;
        }
    }
}

TEST(Mat4Orient, GivenUpVectorIsOrthonormalised) {
    Mat4 m;
    // The position is read from the matrix's own translation, so translate() has to come first.
    // The direction is (4, 5, 1) - (1, 1, 1) = (3, 4, 0), of length 5; up x forward is (-2.4, 1.8,
    // 0), of length 3, which gives the left column (-0.8, 0.6, 0).
    m.translate(1, 1, 1).orientTowards(Vec3(4, 5, 1), Vec3(0, 0, 3));
    // forward (0.6, 0.8, 0); left = up x forward, normalised; up = forward x left.
    expectColumns(m, {Vec3(-0.8f, 0.6f, 0), Vec3(0, 0, 1), Vec3(0.6f, 0.8f, 0)}, "given up");

    Mat4 floats;
    // The float overload takes the target first and then the up vector, and must agree bit for bit
    // with the Vec3 one.
    floats.translate(1, 1, 1).orientTowards(4, 5, 1, 0, 0, 3);
    EXPECT_TRUE(identical(floats, m));
}

TEST(Mat4Orient, DegenerateDirectionsKeepTheOrientation) {
    // A target at the position and an up vector along the direction leave no
    // direction to face; the matrix stays finite and unchanged.
    Mat4 base = GENERIC;
    base[12] = 1;
    base[13] = 2;
    base[14] = 3;

    Mat4 atPosition = base;
    atPosition.orientTowards(Vec3(1, 2, 3));
    EXPECT_TRUE(identical(atPosition, base));

    Mat4 atPositionWithUp = base;
    atPositionWithUp.orientTowards(Vec3(1, 2, 3), Vec3(0, 1, 0));
    EXPECT_TRUE(identical(atPositionWithUp, base));

    Mat4 parallelUp = base;
    // The direction is (0, 7, 0), parallel to the given up vector, so their cross product is zero.
    // The overload without an up vector does turn the matrix for such a vertical direction; with
    // an explicit one there is no fallback.
    parallelUp.orientTowards(Vec3(1, 9, 3), Vec3(0, 2, 0));
    EXPECT_TRUE(identical(parallelUp, base));

    Mat4 zeroUp = base;
    // The direction (4, 0, 0) is valid here; it is the zero up vector that leaves the left axis
    // undefined.
    zeroUp.orientTowards(Vec3(5, 2, 3), Vec3(0, 0, 0));
    EXPECT_TRUE(identical(zeroUp, base));
}

// Builds Rx(pitch) * Ry(yaw) * Rz(roll), since later calls are outer factors. eulerAngles() undoes
// this order, so swapping calls here would break the round trip.
Mat4 eulerMatrix(float pitch, float yaw, float roll) {
    Mat4 m;
    m.rotateZ(roll).rotateY(yaw).rotateX(pitch);
    return m;
}

TEST(Mat4Euler, RoundTrip) {
    // In this product m[8] is sin(yaw) and m[10] is cos(pitch) * cos(yaw). Pitch and yaw stay
    // inside +-90 degrees, which keeps m[10] positive and makes the decomposition return the same
    // three angles.
    const float cases[][3] = {
        {0, 0, 0}, {10, 20, 30}, {-45, 60, -120}, {80, -30, 170}, {5, 89, 0},
    };
    for (const auto& c : cases) {
        const Vec3 angles = eulerMatrix(c[0], c[1], c[2]).eulerAngles();
        EXPECT_NEAR(angles.x, c[0], 1e-3f) << c[0] << ' ' << c[1] << ' ' << c[2];
        // Near 90 degrees asin is steep: at a yaw of 89 an error in m[8] grows about 57 times (1 /
        // cos 89), which is why the tolerance is as loose as 1e-3 degrees.
        EXPECT_NEAR(angles.y, c[1], 1e-3f) << c[0] << ' ' << c[1] << ' ' << c[2];
        EXPECT_NEAR(angles.z, c[2], 1e-3f) << c[0] << ' ' << c[1] << ' ' << c[2];
    }
    const Vec3 zero = Mat4().eulerAngles();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

TEST(Mat4Euler, NegativeM10FoldsTheYaw) {
    // Half a turn of pitch puts m[10] below zero; the yaw is folded to the
    // other side of +-90.
    EXPECT_NEAR(eulerMatrix(180, 30, 0).eulerAngles().y, 150.0f, 1e-3f);
    EXPECT_NEAR(eulerMatrix(180, -30, 0).eulerAngles().y, -150.0f, 1e-3f);
}

TEST(Mat4Euler, OnlyANegativeM10FoldsTheYaw) {
    // asin(m[8]) = 30 degrees; m[10] at zero, either sign, is not below zero.
    struct {
        float m10;
        float yaw;
    } const cases[] = {
        {0.0f, 30.0f},
        {-0.0f, 30.0f},
        {-std::numeric_limits<float>::denorm_min(), 150.0f},
    };
    for (const auto& c : cases) {
        const Mat4 m(1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, c.m10, 0, 0, 0, 0, 1);
        EXPECT_NEAR(m.eulerAngles().y, c.yaw, 1e-4f) << c.m10;
        // The Mat3 version must draw the line at the same place; element 8 of the 3x3 part is
        // m[10] of the full matrix.
        EXPECT_NEAR(m.upperLeft3x3().eulerAngles().y, c.yaw, 1e-4f) << c.m10;
    }
}

TEST(Mat4Euler, NearZeroM0Branch) {
    // m[1] = 0.6, m[5] = 0.8 (pitch by the near-zero rule: atan2(0.6, 0.8));
    // m[4] = -1, m[9] = 0, m[10] = 1 (general rule: roll atan2(1, m[0]), pitch 0).
    struct {
        float m0;
        bool general;
    } const cases[] = {
        {0.00001f, true},
        {-0.00001f, true},
        {std::nextafter(0.00001f, 0.0f), false},
        {-std::nextafter(0.00001f, 0.0f), false},
        {0.0f, false},
    };
    for (const auto& c : cases) {
        const Mat4 m(c.m0, 0.6f, 0, 0, -1, 0.8f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
        const Vec3 angles = m.eulerAngles();
        if (c.general) {
            // With m[0] = 0.00001 the roll is about 0.00057 degrees below 90, and with the
            // negative value as much above it. The tolerance of 1e-4 is tight enough to tell the
            // two apart.
            EXPECT_NEAR(angles.z, RAD_TO_DEG * std::atan2(1.0f, c.m0), 1e-4f) << c.m0;
            EXPECT_EQ(angles.x, 0.0f) << c.m0;
        } else {
            // The near-zero rule fixes the roll at 0 and puts the remaining turn into the pitch,
            // here atan2(0.6, 0.8), about 36.87 degrees.
            EXPECT_EQ(angles.z, 0.0f) << c.m0;
            EXPECT_NEAR(angles.x, RAD_TO_DEG * std::atan2(0.6f, 0.8f), 1e-5f) << c.m0;
        }
    }
}

TEST(Mat4Euler, RoundingPastOneStaysFinite) {
    // asin of 1.0000001 is NaN; the yaw of such a matrix is 90 degrees.
    const Mat4 m(0, 0, -1, 0, 0, 1, 0, 0, std::nextafter(1.0f, 2.0f), 0, 0, 0, 0, 0, 0, 1);
    const Vec3 angles = m.eulerAngles();
    EXPECT_NEAR(angles.y, 90.0f, 1e-4f);
    // At a yaw of 90 degrees m[0] and m[10] are both 0, and pitch and roll turn about the same
    // axis. No particular split between them is required, just finite values.
    EXPECT_TRUE(std::isfinite(angles.x));
    EXPECT_TRUE(std::isfinite(angles.z));
    const Mat4 below(0, 0, 1, 0, 0, 1, 0, 0, -std::nextafter(1.0f, 2.0f), 0, 0, 0, 0, 0, 0, 1);
    EXPECT_NEAR(below.eulerAngles().y, -90.0f, 1e-4f);
}

} // namespace

} // namespace cone
