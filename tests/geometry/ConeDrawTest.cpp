// Fixed-function drawing of Cone on the real driver, in a compatibility
// context: pixels against the silhouette worked out from the geometry,
// triangle and line counts from primitive queries, and the state each call
// leaves behind.
//
// The view is an orthographic box of x in [-3, 3], y in [-1, 1] over the
// 1500 x 500 window, so one unit is 250 pixels both ways, looking down -Z.
#include "support/GlTest.h"
#include <cone/geometry/Cone.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace cone {

namespace {

constexpr int W = gltest::WINDOW_WIDTH;
constexpr int H = gltest::WINDOW_HEIGHT;
constexpr float PIXELS_PER_UNIT = 250.0f;
// Two pixels, 2 / 250 = 0.008 units. Tests leave pixels this close to an edge unjudged, as
// rasterization may round them either way.
constexpr float MARGIN = 2.0f / PIXELS_PER_UNIT; // edge pixels may go either way

const float LINE_COLOR[4] = {1.0f, 0.5f, 0.25f, 1.0f};

// A snapshot of the whole window, read back when the object is constructed. Declare it right after
// the drawing it should capture; later drawing or clearing does not change it. Pixels are four
// bytes each, row after row, and sceneY() places row 0 at the bottom.
struct Image {
    std::vector<std::uint8_t> rgba = gltest::readPixels(0, 0, W, H);
    const std::uint8_t* at(int x, int y) const { return rgba.data() + 4 * (y * W + x); }
    // Alpha is left out of the sum because clear() writes opaque black, whose alpha would count as
    // lit.
    bool lit(int x, int y) const { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2] > 0; }
    int count(const std::function<bool(int, int)>& keep) const {
        int n = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                n += keep(x, y) ? 1 : 0;
            }
        }
        return n;
    }
};

// Centre of pixel (x, y) in scene units.
float sceneX(int x) {
    // The half moves from the pixel's corner to its centre: pixel 0 lies at 0.5 / 250 - 3 = -2.998
    // and pixel 1499 at 2.998.
    return (x + 0.5f) / PIXELS_PER_UNIT - 3.0f;
}
float sceneY(int y) {
    return (y + 0.5f) / PIXELS_PER_UNIT - 1.0f;
}

// Allows one step of 255 per channel, since colours need not fall on whole steps: 0.5 * 255 =
// 127.5 may be stored as 127 or 128. Alpha is not compared.
bool sameColor(const std::uint8_t* pixel, const float* color) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(pixel[c] - color[c] * 255.0f) > 1.0f) {
            return false;
        }
    }
    return true;
}

// Counts the primitives that the calls in drawing hand to the rasterizer. They are counted before
// clipping and culling, so hidden and zero-area ones are included. Asking for GL_QUERY_RESULT
// waits until the count is ready.
GLuint primitivesOf(const std::function<void()>& drawing) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    drawing();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    return primitives;
}

// Puts the shared context into a known state before each test, because OpenGL state set by one
// test would otherwise carry over into the next. State not set in SetUp(), such as the culled
// face, must be put back by the test that changes it.
class ConeDraw : public ::testing::Test {
protected:
    void SetUp() override {
        glViewport(0, 0, W, H);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Six units over 1500 pixels and two over 500 both give the 250 of PIXELS_PER_UNIT.
        // sceneX() and sceneY() invert this mapping, so the box, the window and those helpers must
        // change together.
        glOrtho(-3.0, 3.0, -1.0, 1.0, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        clear();
        // A failed ASSERT in SetUp() makes GoogleTest skip the test body, so no test draws from a
        // broken starting state.
        ASSERT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Tests that take several pictures call this between them. Depth must go along with colour, or
    // the earlier picture would still hide parts of the next one.
    static void clear() {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

// A Y-up cone seen from the side: the triangle (-R, -h/2), (R, -h/2), (0, h/2).
class ConeDrawSilhouette : public ConeDraw, public ::testing::WithParamInterface<bool> {};

TEST_P(ConeDrawSilhouette, DrawCoversTheConeAndNothingElse) {
    const float r = 0.8f, h = 1.6f;
    const Cone cone(r, h, 36, 18, GetParam(), 2);
    cone.draw();
    ASSERT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
    const Image image;

    const float slant = std::sqrt(r * r + h * h);
    // Signed distance to the nearest edge of the silhouette, positive inside. At the origin bottom
    // is 0.8 and both slanted edges give (1.6 * 0.8 - 0.8 * 0.8) / 1.789 = 0.358, so the result is
    // 0.358. Beyond a corner the value is smaller in size than the true distance, which only
    // widens the band left unjudged.
    auto edgeDistance = [&](int px, int py) {
        const float x = sceneX(px), y = sceneY(py);
        const float bottom = y + 0.5f * h;
        // Distance inside each slanted edge: along its inward normal.
        const float right = (h * (r - x) - r * (y + 0.5f * h)) / slant;
        const float left = (h * (r + x) - r * (y + 0.5f * h)) / slant;
        return std::min(bottom, std::min(right, left));
    };
    // The two counts catch holes in the cone and stray pixels around it. Pixels within MARGIN of
    // an edge enter neither count.
    const int wrongInside =
        image.count([&](int x, int y) { return edgeDistance(x, y) > MARGIN && !image.lit(x, y); });
    const int wrongOutside =
        image.count([&](int x, int y) { return edgeDistance(x, y) < -MARGIN && image.lit(x, y); });
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0);
    // About the triangle's area, r * h * 250^2 pixels.
    EXPECT_NEAR(image.count([&](int x, int y) { return image.lit(x, y); }),
                r * h * PIXELS_PER_UNIT * PIXELS_PER_UNIT, 0.02 * r * h * 62500.0);
}

TEST_P(ConeDrawSilhouette, SideAndBaseTogetherDrawWhatDrawDraws) {
    const Cone cone(0.8f, 1.6f, 36, 18, GetParam(), 2);
    // With the depth test the nearest surface wins each pixel, so the byte-for-byte comparison
    // does not hinge on the order in which side and base are drawn.
    glEnable(GL_DEPTH_TEST);
    cone.draw();
    const Image whole;
    clear();
    cone.drawSide();
    cone.drawBase();
    const Image parts;
    EXPECT_EQ(whole.rgba, parts.rgba);

    // The side has two triangles per sector and stack, 2 * 36 * 18 = 1296, the apex stack
    // included. The base adds one per sector, 36, for 1332 in all.
    EXPECT_EQ(primitivesOf([&] { cone.draw(); }), 1332u);
    EXPECT_EQ(primitivesOf([&] { cone.drawSide(); }), 1296u);
    EXPECT_EQ(primitivesOf([&] { cone.drawBase(); }), 36u);
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A frustum wedge (a half turn, base 0.8, top 0.4, Y up) seen from its cut
// side, looking down -Z: the trapezoid (-0.8, -0.8), (0.8, -0.8), (0.4, 0.8),
// (-0.4, 0.8), its cut faces towards the eye. Each part draws its own
// triangles and together they draw what draw() draws.
bool inTrapezoid(int px, int py, float margin) {
    const float x = sceneX(px), y = sceneY(py);
    const float halfWidth = 0.6f - 0.25f * y;
    return std::abs(y) < 0.8f - margin && std::abs(x) < halfWidth - margin;
}

TEST_P(ConeDrawSilhouette, EveryPartOfAShapeIsDrawn) {
    ConeShape shape;
    shape.topRadius = 0.4f;
    shape.sweepDegrees = 180.0f;
    shape.startDegrees = 0.0f;
    // The cut faces lie in the XY plane, facing +Z once Y is up.
    const Cone cone(0.8f, 1.6f, 36, 4, GetParam(), 2, shape);
    glEnable(GL_DEPTH_TEST);
    cone.draw();
    const Image whole;
    EXPECT_EQ(
        whole.count([&](int x, int y) { return inTrapezoid(x, y, MARGIN) && !whole.lit(x, y); }),
        0);
    EXPECT_EQ(
        whole.count([&](int x, int y) { return !inTrapezoid(x, y, -MARGIN) && whole.lit(x, y); }),
        0);
    clear();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    cone.drawCuts();
    const Image cuts;
    // The cut faces face the eye across the whole trapezoid.
    EXPECT_EQ(
        cuts.count([&](int x, int y) { return inTrapezoid(x, y, MARGIN) && !cuts.lit(x, y); }), 0);
    glDisable(GL_CULL_FACE);
    clear();
    cone.drawSide();
    cone.drawBase();
    cone.drawTop();
    cone.drawCuts();
    const Image parts;
    EXPECT_EQ(whole.rgba, parts.rgba);

    EXPECT_EQ(primitivesOf([&] { cone.drawSide(); }), 36u * 4u * 2u);
    EXPECT_EQ(primitivesOf([&] { cone.drawBase(); }), 36u);
    EXPECT_EQ(primitivesOf([&] { cone.drawTop(); }), 36u);
    EXPECT_EQ(primitivesOf([&] { cone.drawCuts(); }), 2u * 4u * 2u);
    EXPECT_EQ(primitivesOf([&] { cone.draw(); }), cone.getTriangleCount());
    EXPECT_EQ(primitivesOf([&] { cone.drawLines(LINE_COLOR); }), cone.getLineIndexCount() / 2);
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Shadings, ConeDrawSilhouette, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "smooth" : "flat"; });

// A Z-up cone seen from its apex: the side faces the eye and the base faces
// away, so back-face culling keeps exactly one of the two ranges.
TEST_F(ConeDraw, SideFacesTheEyeAndBaseFacesAway) {
    const float r = 0.8f;
    const Cone cone(r, 1.6f, 36, 4, false, 3);
    auto insideDisc = [&](int x, int y) {
        // The base is a polygon of 36 sides inside the circle, and the middle of a side is only r
        // * cos(pi / 36) = 0.797 from the centre. Less MARGIN, each pixel within 0.789 must be
        // covered.
        return std::hypot(sceneX(x), sceneY(y)) < r * std::cos(3.14159265f / 36) - MARGIN;
    };
    auto outsideDisc = [&](int x, int y) { return std::hypot(sceneX(x), sceneY(y)) > r + MARGIN; };
    glEnable(GL_CULL_FACE);

    struct Pass {
        GLenum culled;
        std::function<void()> draw;
        bool expectDisc;
    };
    // Culling back faces keeps the side and drops the base, and culling front faces does the
    // opposite. A range with reversed winding would fail both of its passes.
    const Pass passes[] = {{GL_BACK, [&] { cone.drawSide(); }, true},
                           {GL_BACK, [&] { cone.drawBase(); }, false},
                           {GL_FRONT, [&] { cone.drawSide(); }, false},
                           {GL_FRONT, [&] { cone.drawBase(); }, true}};
    for (const Pass& pass : passes) {
        clear();
        glCullFace(pass.culled);
        pass.draw();
        const Image image;
        const int litInside =
            image.count([&](int x, int y) { return insideDisc(x, y) && image.lit(x, y); });
        const int inside = image.count(insideDisc);
        // All or nothing: a single triangle wound the wrong way leaves a hole in one pass and a
        // lit patch in the other.
        EXPECT_EQ(litInside, pass.expectDisc ? inside : 0)
            << "cull " << (pass.culled == GL_BACK ? "back" : "front");
        EXPECT_EQ(image.count([&](int x, int y) { return outsideDisc(x, y) && image.lit(x, y); }),
                  0);
    }
    // SetUp() disables culling but does not choose the face, so the default is put back for later
    // tests.
    glCullFace(GL_BACK);
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ConeDraw, FilledDrawingLeavesClientArraysOffAndAimedAtTheCone) {
    const Cone cone(0.8f, 1.6f, 12, 3, true, 2);
    cone.drawBase();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    // One record is eight floats: position at 0, normal at 3, texture coordinate at 6. That makes
    // the stride 8 * 4 = 32 bytes. The pointers stay set after the call and aim into memory owned
    // by the cone.
    const float* records = cone.getInterleavedVertices();
    void* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, records);
    glGetPointerv(GL_NORMAL_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, records + 3);
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, records + 6);
    GLint stride = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_STRIDE, &stride);
    EXPECT_EQ(stride, 32);
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ConeDraw, LinesAreDrawnUnlitInTheirColour) {
    const Cone cone(0.8f, 1.6f, 36, 18, true, 2);
    // Lighting with no light enabled would draw the lines black.
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    // Each line takes two indices, (4 * 36 * 18 + 2 * 36) / 2 = 1332. That this equals the
    // triangle count of the same cone follows from the formulas, 2nm + n in both cases.
    EXPECT_EQ(primitivesOf([&] { cone.drawLines(LINE_COLOR); }), 1332u);
    const Image image;
    const int lit = image.count([&](int x, int y) { return image.lit(x, y); });
    EXPECT_GT(lit, 2000);
    // Each lit pixel must have the line colour. Lighting or texturing left on during the call
    // would tint or blacken some of them.
    EXPECT_EQ(image.count([&](int x, int y) {
        return image.lit(x, y) && sameColor(image.at(x, y), LINE_COLOR);
    }),
              lit);

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    // The current colour and the front diffuse material are not restored: both keep the line
    // colour after the call, so a caller must set its own before drawing more.
    float current[4] = {}, diffuse[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, current);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(current[c], LINE_COLOR[c]);
        EXPECT_FLOAT_EQ(diffuse[c], LINE_COLOR[c]);
    }
    void* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    // Lines read the separate position array, not the interleaved records used for filled drawing.
    EXPECT_EQ(pointer, cone.getVertices());
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ConeDraw, LinesStayVisibleOnTopOfTheFill) {
    // Seen from the apex every side line lies on the visible surface, so
    // each pixel the lines cover alone must show them over the fill too.
    const Cone cone(0.8f, 1.6f, 36, 6, false, 3);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    cone.drawLines(LINE_COLOR);
    // Switched off here whatever drawLines() left enabled, so that the fill below shows the plain
    // current colour.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    const Image linesOnly;
    clear();
    // drawLines() left its own colour current; without this the fill would match the lines and the
    // comparison would prove nothing.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    cone.drawFilledWithLines(LINE_COLOR);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    const Image combined;

    const int linePixels = linesOnly.count([&](int x, int y) { return linesOnly.lit(x, y); });
    // Looks only at pixels the lines covered on their own and asks whether they still show the
    // line colour with the fill present.
    const int shown = combined.count([&](int x, int y) {
        return linesOnly.lit(x, y) && sameColor(combined.at(x, y), LINE_COLOR);
    });
    // Guards the ratio below, which would hold trivially with no line pixels at all. The 2 percent
    // allowance leaves room for a few pixels lost to the fill.
    ASSERT_GT(linePixels, 1000);
    EXPECT_GE(shown, 0.98 * linePixels);
    // The fill itself is drawn in the caller's colour.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_TRUE(sameColor(combined.at(W / 2 + 50, H / 2 + 4), white));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Client-side pointers would be taken as offsets into a bound buffer object.
TEST_F(ConeDraw, BoundBuffersNeitherRedirectNorLoseTheirBinding) {
    const Cone cone(0.8f, 1.6f, 36, 18, true, 2);
    glEnable(GL_DEPTH_TEST);
    cone.draw();
    cone.drawLines(LINE_COLOR);
    const Image expected;

    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    // The contents are useless as vertices or indices, so a draw that read from either buffer
    // could not reproduce the expected picture.
    const std::vector<std::uint8_t> junk(64, 0xff);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, junk.size(), junk.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, junk.size(), junk.data(), GL_STATIC_DRAW);

    clear();
    // Repeats the state of the first drawing, since the drawLines() call above changed the colour.
    // Any difference between the pictures then comes from the bound buffers.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    cone.draw();
    cone.drawLines(LINE_COLOR);
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint arrayBinding = 0, elementBinding = 0;
    // Read before the test unbinds anything itself: the caller's two buffers must still be bound
    // after both drawing calls.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBinding);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBinding);
    EXPECT_EQ(static_cast<GLuint>(arrayBinding), buffers[0]);
    EXPECT_EQ(static_cast<GLuint>(elementBinding), buffers[1]);
    const Image actual;
    EXPECT_EQ(actual.rgba, expected.rgba);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
}

} // namespace

} // namespace cone
