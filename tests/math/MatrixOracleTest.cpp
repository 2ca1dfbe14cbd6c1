// Cross-check of Mat4 against GLM over a table of matrices: products,
// transforms (pre-multiplied, so T * M in GLM's terms), determinants and
// every inverse on the kinds of matrix it is meant for.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <vector>

#include "MatrixTestSupport.h"
#include <cone/math/Matrices.h>

namespace cone {

using mathtest::near;

namespace {

// The sixteen floats are passed on without a transpose, which is correct because both libraries
// store columns one after another.
Mat4 fromGlm(const glm::mat4& g) {
    return Mat4(glm::value_ptr(g));
}

glm::mat4 toGlm(const Mat4& m) {
    return glm::make_mat4(m.data());
}

// Bit flags, so a sample can belong to several kinds: a rigid matrix is affine too and carries
// both bits.
enum Kind { RIGID = 1, AFFINE = 2, BLOCKS = 4 };

// The matrix is kept in GLM form and converted again for each check, because the Mat4 operations
// change their object in place. kinds lists the specialised inverses the sample may be given to.
struct Sample {
    const char* name;
    glm::mat4 matrix;
    int kinds;
};

// Samples range from the identity to a matrix without structure. The perspective ones and
// "general" have a bottom row other than (0, 0, 0, 1), which exposes code that treats that row as
// fixed.
std::vector<Sample> samples() {
    const glm::mat4 one(1.0f);
    const glm::mat4 rigid =
        glm::translate(one, glm::vec3(3, -2, 7)) *
        glm::rotate(one, glm::radians(63.0f), glm::normalize(glm::vec3(1, 2, -2)));
    const glm::mat4 affine = glm::translate(one, glm::vec3(-1, 4, 0.5f)) *
                             glm::rotate(one, glm::radians(-140.0f), glm::vec3(0, 1, 0)) *
                             glm::scale(one, glm::vec3(0.5f, 3, 1.25f));
    glm::mat4 sheared = one;
    // GLM indexes as [column][row], so this sets row 0 of column 1, element 4 of the flat array.
    // Likewise sheared[3] below is the translation column.
    sheared[1][0] = 0.75f;
    sheared[2][1] = -0.5f;
    sheared[3] = glm::vec4(2, 2, -3, 1);
    glm::mat4 general;
    // Written column by column: the bottom row is elements 3, 7, 11 and 15, that is (0.5, 1, -1,
    // 3), so the matrix is not affine.
    const float values[16] = {4, -1, 2, 0.5f, 1, 3, -2, 1, 0, 1, 5, -1, 2, 0, 1, 3};
    general = glm::make_mat4(values);
    return {
        {"identity", one, RIGID | AFFINE | BLOCKS},
        {"rigid", rigid, RIGID | AFFINE | BLOCKS},
        {"scaled and turned", affine, AFFINE},
        {"sheared", sheared, AFFINE | BLOCKS},
        {"perspective", glm::perspective(glm::radians(45.0f), 3.0f, 0.1f, 100.0f), BLOCKS},
        {"wide perspective", glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 10.0f), BLOCKS},
        {"orthographic", glm::ortho(-2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 10.0f), AFFINE | BLOCKS},
        {"general", general, BLOCKS},
    };
}

TEST(MatrixOracle, ProductMatchesGlm) {
    const std::vector<Sample> all = samples();
    for (const Sample& a : all) {
        // Both orders of each pair are covered, as well as each sample times itself. Since the
        // product is not commutative, swapped operands would show up.
        for (const Sample& b : all) {
            const Mat4 product = fromGlm(a.matrix) * fromGlm(b.matrix);
            EXPECT_TRUE(near(product, fromGlm(a.matrix * b.matrix), 1e-5f))
                << a.name << " x " << b.name;
        }
    }
}

TEST(MatrixOracle, TransformsPreMultiply) {
    const glm::mat4 one(1.0f);
    // The axes have unit length because Mat4::rotate uses the axis as given while glm::rotate
    // normalises its own copy. A longer axis would make the two disagree without either being at
    // fault.
    const glm::vec3 axes[] = {{1, 0, 0},
                              {0, 1, 0},
                              {0, 0, 1},
                              glm::normalize(glm::vec3(1, 1, 1)),
                              glm::normalize(glm::vec3(-3, 0.5f, 2))};
    // Degrees for Mat4, converted to radians for GLM. The values include negative angles and one
    // beyond half a turn.
    const float angles[] = {-270, -33, 0.5f, 90, 179};
    for (const Sample& s : samples()) {
        for (const glm::vec3& axis : axes) {
            for (float angle : angles) {
                // A fresh copy per angle is needed: rotate() changes m in place, so reuse would
                // accumulate the earlier turns.
                Mat4 m = fromGlm(s.matrix);
                m.rotate(angle, axis.x, axis.y, axis.z);
                const glm::mat4 r = glm::rotate(one, glm::radians(angle), axis);
                EXPECT_TRUE(near(m, fromGlm(r * s.matrix), 1e-4f)) << s.name << " angle " << angle;
            }
        }
        // The single-axis functions are compared with GLM directly and not with rotate(), so an
        // error common to both Mat4 routes cannot cancel out.
        for (float angle : angles) {
            Mat4 x = fromGlm(s.matrix);
            Mat4 y = fromGlm(s.matrix);
            Mat4 z = fromGlm(s.matrix);
            x.rotateX(angle);
            y.rotateY(angle);
            z.rotateZ(angle);
            const float radians = glm::radians(angle);
            EXPECT_TRUE(near(x, fromGlm(glm::rotate(one, radians, {1, 0, 0}) * s.matrix), 1e-4f))
                << s.name << " rotateX " << angle;
            EXPECT_TRUE(near(y, fromGlm(glm::rotate(one, radians, {0, 1, 0}) * s.matrix), 1e-4f))
                << s.name << " rotateY " << angle;
            EXPECT_TRUE(near(z, fromGlm(glm::rotate(one, radians, {0, 0, 1}) * s.matrix), 1e-4f))
                << s.name << " rotateZ " << angle;
        }

        Mat4 moved = fromGlm(s.matrix);
        // Multiplying from the left adds the bottom row times the offset to each column, not just
        // to the last one. For "general", m[0] = 4 with m[3] = 0.5 becomes 4 + 1.5 * 0.5 = 4.75.
        moved.translate(Vec3(1.5f, -2, 40));
        EXPECT_TRUE(near(moved, fromGlm(glm::translate(one, {1.5f, -2, 40}) * s.matrix), 1e-5f))
            << s.name;
        Mat4 scaled = fromGlm(s.matrix);
        // The negative factor mirrors y, so the sign has to be carried through as well as the
        // size.
        scaled.scale(0.25f, -3, 7);
        EXPECT_TRUE(near(scaled, fromGlm(glm::scale(one, {0.25f, -3, 7}) * s.matrix), 1e-6f))
            << s.name;
        Mat4 uniform = fromGlm(s.matrix);
        uniform.scale(-1.5f);
        EXPECT_TRUE(
            near(uniform, fromGlm(glm::scale(one, {-1.5f, -1.5f, -1.5f}) * s.matrix), 1e-6f))
            << s.name;
    }
}

TEST(MatrixOracle, DeterminantMatchesGlm) {
    for (const Sample& s : samples()) {
        const float expected = glm::determinant(s.matrix);
        // The bound is relative for determinants above 1 in magnitude and absolute below, the same
        // scheme near() uses for elements.
        EXPECT_NEAR(fromGlm(s.matrix).determinant(), expected,
                    1e-5f * std::fmax(1.0f, std::fabs(expected)))
            << s.name;
    }
}

using InverseMethod = Mat4& (Mat4::*)();

TEST(MatrixOracle, InversesMatchGlm) {
    struct {
        const char* name;
        InverseMethod method;
        // 0 marks a method that has to cope with every sample; otherwise the sample must carry
        // this bit, or the pair is skipped.
        int kind;
    } const methods[] = {
        {"invert", &Mat4::invert, 0},
        {"invertByCofactors", &Mat4::invertByCofactors, 0},
        {"invertAsAffine", &Mat4::invertAsAffine, AFFINE},
        {"invertAsRigid", &Mat4::invertAsRigid, RIGID},
        {"invertByBlocks", &Mat4::invertByBlocks, BLOCKS},
    };
    for (const Sample& s : samples()) {
        const glm::mat4 expected = glm::inverse(s.matrix);
        for (const auto& method : methods) {
            if (method.kind != 0 && (s.kinds & method.kind) == 0) {
                continue;
            }
            Mat4 m = fromGlm(s.matrix);
            (m.*method.method)();
            EXPECT_TRUE(near(m, fromGlm(expected), 1e-4f)) << s.name << ' ' << method.name;
            // The product is tested on both sides as well as against GLM, so the result is
            // confirmed as an inverse independently of glm::inverse.
            EXPECT_TRUE(near(fromGlm(s.matrix) * m, Mat4(), 1e-4f)) << s.name << ' ' << method.name;
            EXPECT_TRUE(near(m * fromGlm(s.matrix), Mat4(), 1e-4f)) << s.name << ' ' << method.name;
        }
    }
}

TEST(MatrixOracle, AbsoluteThresholdTreatsPixelProjectionAsSingular) {
    // The singularity test is on the determinant itself, not relative to the
    // scale: a projection onto a 1500 x 500 pixel window has |det| of about
    // 5e-6, so the inverses give up on it instead of matching glm::inverse.
    const Mat4 pixels = fromGlm(glm::ortho(0.0f, 1500.0f, 0.0f, 500.0f, -1.0f, 1.0f));
    // A precondition for the rest. The diagonal is 2 / 1500, 2 / 500 and -1, whose product is
    // about -5.3e-6; with a determinant above the threshold the matrix would simply be inverted
    // and the expectations below would not apply.
    ASSERT_LE(std::fabs(pixels.determinant()), MATRIX_EPSILON);

    Mat4 cofactors = pixels;
    cofactors.invertByCofactors();
    // Tolerance 0 means equal by value. Unlike identical(), it accepts -0 for 0.
    EXPECT_TRUE(near(cofactors, Mat4(), 0.0f));

    // The affine path keeps going with an identity linear part, which only
    // negates the translation.
    Mat4 affine = pixels;
    // The bottom row of an orthographic projection is exactly (0, 0, 0, 1), so invert() takes the
    // affine path. The translation (-1, -1, 0) therefore comes back as (1, 1, 0).
    affine.invert();
    Mat4 expected;
    expected.translate(-pixels[12], -pixels[13], -pixels[14]);
    EXPECT_TRUE(near(affine, expected, 0.0f));
}

TEST(MatrixOracle, Mat3InverseMatchesGlm) {
    for (const Sample& s : samples()) {
        const glm::mat3 linear(s.matrix);
        // Below the threshold Mat3::invert gives the identity instead of an inverse, so comparing
        // with GLM would be meaningless. The limit is inclusive, as in the inverse itself.
        if (std::fabs(glm::determinant(linear)) <= MATRIX_EPSILON) {
            continue;
        }
        // Taking the 3x3 part through Mat4 means a wrong extraction would fail here too.
        Mat3 m = fromGlm(s.matrix).upperLeft3x3();
        m.invert();
        EXPECT_TRUE(near(m, Mat3(glm::value_ptr(glm::inverse(linear))), 1e-4f)) << s.name;
    }
}

TEST(MatrixOracle, RoundTripThroughGlmKeepsLayout) {
    // Same column-major layout: element (row 1, column 3) is index 13.
    Mat4 m;
    m.translate(4, 5, 6);
    const glm::mat4 g = toGlm(m);
    // GLM's [3][1] is column 3, row 1, the y part of the translation.
    EXPECT_EQ(g[3][1], 5.0f);
    EXPECT_EQ(m[13], 5.0f);
}

} // namespace

} // namespace cone
