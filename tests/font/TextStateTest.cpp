// The drawing state of a font that was never loaded: plain values, tested
// without any OpenGL code linked in.
#include <gtest/gtest.h>

#include <cmath>

#include <cone/font/BitmapFont.h>
#include <cone/font/FontCourier20.h>

namespace cone {

namespace {

// Compares with EXPECT_EQ and no tolerance, because a setter is expected to hand back the very
// floats it was given. A failure is reported at a line in this helper, not at the call.
void expectColor(const BitmapFont& font, float r, float g, float b, float a) {
    const Vec4 c = font.getColor();
    EXPECT_EQ(c.x, r);
    EXPECT_EQ(c.y, g);
    EXPECT_EQ(c.z, b);
    EXPECT_EQ(c.w, a);
}

TEST(TextState, ConstructorValues) {
    const BitmapFont font;
    expectColor(font, 1, 1, 1, 1);
    EXPECT_EQ(font.getScale().x, 1.0f);
    EXPECT_EQ(font.getScale().y, 1.0f);
    EXPECT_EQ(font.getAngle(), 0.0f);
    // i % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal of a 4 x 4 matrix, so a new font
    // starts with the identity.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(font.getProjection()[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    }
    EXPECT_TRUE(font.getPageTextures().empty());
    EXPECT_EQ(font.getProgram(), 0u);
    EXPECT_EQ(font.getVertexArray(), 0u);
    EXPECT_EQ(font.getVertexBuffer(), 0u);
}

TEST(TextState, WindowProjection) {
    BitmapFont font;
    font.setWindowSize(1500, 500);
    // Held by reference on purpose: the checks after the second setWindowSize() read the new
    // matrix through p, which works only while getProjection() returns the font's own matrix.
    const Mat4& p = font.getProjection();
    for (int i = 0; i < 16; ++i) {
        float expected = 0.0f;
        // Storage is column by column: 0, 5 and 10 are the scales, and 12 and 13 the shift. For x
        // this gives 2 / 1500 * x - 1, so 0 to 1500 maps to -1 to 1.
        switch (i) {
        case 0:
            expected = 2.0f / 1500.0f;
            break;
        case 5:
            expected = 2.0f / 500.0f;
            break;
        case 10:
        case 12:
        case 13:
            expected = -1.0f;
            break;
        case 15:
            expected = 1.0f;
            break;
        default:
            break;
        }
        EXPECT_EQ(p[i], expected) << i;
    }
    // Negative zero compares equal to 0.0f, so the loop above accepts either sign. Only signbit
    // pins element 14 to -0.0f.
    EXPECT_TRUE(std::signbit(p[14]));

    // Multiplies one matrix row by the point (x, y, z, 1). Elements of a row are four apart, since
    // each column fills four places in a row.
    const auto apply = [&p](float x, float y, float z, int row) {
        return p[row] * x + p[4 + row] * y + p[8 + row] * z + p[12 + row];
    };
    EXPECT_FLOAT_EQ(apply(1500, 500, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(apply(1500, 500, 0, 1), 1.0f);
    EXPECT_EQ(apply(1500, 500, 0, 2), 0.0f);
    EXPECT_EQ(apply(0, 0, 0, 0), -1.0f);
    EXPECT_EQ(apply(0, 0, 0, 1), -1.0f);
    EXPECT_EQ(apply(750, 250, 0.5f, 2), -0.5f);

    // A later size replaces the earlier one element by element.
    font.setWindowSize(640, 480);
    EXPECT_EQ(p[0], 2.0f / 640.0f);
    EXPECT_EQ(p[5], 2.0f / 480.0f);
}

TEST(TextState, DegenerateWindowKeepsTheProjection) {
    BitmapFont font;
    font.setWindowSize(800, 600);
    // A copy, not a reference: a reference would follow the font's matrix and the loop would
    // compare it with itself.
    const Mat4 before = font.getProjection();
    const int sizes[][2] = {{0, 0}, {0, 600}, {800, 0}, {-5, 600}, {800, -1}};
    for (const auto& size : sizes) {
        font.setWindowSize(size[0], size[1]);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(font.getProjection()[i], before[i]) << size[0] << "x" << size[1];
        }
    }
}

TEST(TextState, ColorScaleAndAngleSetters) {
    BitmapFont font;
    font.setColor(0.1f, 0.2f, 0.3f, 0.4f);
    expectColor(font, 0.1f, 0.2f, 0.3f, 0.4f);
    font.setColor(Vec4(0.5f, 0.6f, 0.7f, 0.8f));
    expectColor(font, 0.5f, 0.6f, 0.7f, 0.8f);
    const float rgba[4] = {1.0f, 0.0f, 0.25f, 0.5f};
    font.setColor(rgba);
    expectColor(font, 1.0f, 0.0f, 0.25f, 0.5f);
    // The cast selects the pointer overload. A null array is ignored, so the colour set from rgba
    // stays.
    font.setColor(static_cast<const float*>(nullptr));
    expectColor(font, 1.0f, 0.0f, 0.25f, 0.5f);

    font.setScale(2.0f, -3.0f);
    EXPECT_EQ(font.getScale().x, 2.0f);
    EXPECT_EQ(font.getScale().y, -3.0f);
    font.setScale(Vec2(0.5f, 4.0f));
    EXPECT_EQ(font.getScale().x, 0.5f);
    EXPECT_EQ(font.getScale().y, 4.0f);

    font.setAngle(-45.0f);
    EXPECT_EQ(font.getAngle(), -45.0f);
}

// All state is set before the descriptor is read, so a readDescriptor() that reset any checked
// value would show up here.
TEST(TextState, StateSurvivesReading) {
    BitmapFont font;
    font.setColor(1, 0, 0, 1);
    font.setScale(2, 2);
    font.setAngle(30);
    font.setWindowSize(100, 50);
    font.readDescriptor(fontDescriptor);
    expectColor(font, 1, 0, 0, 1);
    EXPECT_EQ(font.getScale().x, 2.0f);
    EXPECT_EQ(font.getAngle(), 30.0f);
    EXPECT_EQ(font.getProjection()[0], 2.0f / 100.0f);
}

TEST(TextState, UnloadedFontMeasuresNothing) {
    const BitmapFont font;
    EXPECT_EQ(font.getTextWidth("Press SPACE"), 0);
    EXPECT_EQ(font.getLineHeight(), 0);
    EXPECT_EQ(font.getBase(), 0);
}

} // namespace

} // namespace cone
