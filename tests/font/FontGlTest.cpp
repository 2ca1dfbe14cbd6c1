// The font's OpenGL side on a real driver: object lifetime across loads and
// release, the atlas texture as sampled by the font's own program, and the
// pixels drawText puts on screen, compared with the rectangles and atlas
// texels the descriptor names.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/GlTest.h"
#include <cone/font/BitmapFont.h>
#include <cone/font/FontCourier20.h>

namespace cone {

namespace {

// Draws with the font into a real framebuffer and compares what comes back with numbers worked out
// from the glyph table and the atlas. The fixture loads the embedded font and clears the window
// before each test, then checks after it that no OpenGL error is pending. Pixel tests draw,
// capture a rectangle of the window and reduce it to lit pixels or to their bounding box. Tests of
// calls that must not reach OpenGL swap the loader's function pointers for counting stubs. The
// last two tests manage the font's lifetime themselves, without the fixture.
constexpr int ATLAS_WIDTH = 256;
constexpr int ATLAS_HEIGHT = 80;

// ---------------------------------------------------------------------------
// Counting stand-ins for glad's entry points, to show that code makes no
// OpenGL call. Every replaced pointer is restored when the counter goes.

int stubCalls = 0;

// Instantiated for the signature of the pointer it replaces. It ignores its arguments and returns
// a zero value, so a stubbed glCreateShader yields 0, the name OpenGL uses for failure.
template <typename R, typename... Args>
R countingStub(Args...) {
    ++stubCalls;
    return R();
}

// Counts stub calls made during its own lifetime. The shared total is not reset; the constructor
// remembers where it stood and calls() subtracts that. Restoring runs backwards, so that if one
// entry was replaced twice, the real function, saved first, is put back last. Copying is deleted
// because a second object would restore the pointers again at its own end.
class GlCallCounter {
public:
    GlCallCounter() : start(stubCalls) {}
    ~GlCallCounter() {
        for (auto it = restore.rbegin(); it != restore.rend(); ++it) {
            (*it)();
        }
    }
    GlCallCounter(const GlCallCounter&) = delete;
    GlCallCounter& operator=(const GlCallCounter&) = delete;

    // The types are deduced from the pointer itself, so callers just name the entry. It is
    // captured by reference and written again in the destructor, so it must outlive the counter;
    // the glad globals do.
    template <typename R, typename... Args>
    void replace(R (*&entry)(Args...)) {
        R (*saved)(Args...) = entry;
        restore.push_back([&entry, saved] { entry = saved; });
        entry = &countingStub<R, Args...>;
    }
    int calls() const { return stubCalls - start; }

private:
    int start;
    std::vector<std::function<void()>> restore;
};

// ---------------------------------------------------------------------------
// Reading back the default framebuffer of the shared window.

struct Capture {
    // The corner and size in window coordinates, with y counted upwards from the bottom. They are
    // kept with the pixels so that callers can go on using window coordinates.
    int x0, y0, width, height;
    std::vector<std::uint8_t> rgba;

    static Capture of(int x0, int y0, int width, int height) {
        return {x0, y0, width, height, gltest::readPixels(x0, y0, width, height)};
    }
    // Rows start at the bottom and take 4 bytes per pixel. With x0 = y0 = 80 and width 130, pixel
    // 100,100 starts at byte (20 * 130 + 20) * 4 = 10480. The point must lie inside the captured
    // rectangle; nothing checks it.
    const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<size_t>(y - y0) * width + (x - x0)) * 4];
    }
    // Alpha is left out because the window is cleared to opaque black, which would otherwise count
    // as lit. The threshold of 32 tolerates small deviations from black.
    bool lit(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        return p[0] > 32 || p[1] > 32 || p[2] > 32;
    }
};

struct Box {
    // The inverted limits mark an empty box and let the first add() set all four sides without a
    // special case: adding 11,20 gives left 11, right 12, bottom 20, top 21.
    int left = INT_MAX, bottom = INT_MAX, right = INT_MIN, top = INT_MIN; // right, top exclusive

    bool empty() const { return left > right; }
    void add(int x, int y) {
        left = std::min(left, x);
        bottom = std::min(bottom, y);
        right = std::max(right, x + 1);
        top = std::max(top, y + 1);
    }
};

// The result is in window coordinates, not relative to the capture. If nothing is lit, the box
// stays empty and its sides are the INT limits, so test empty() before trusting them.
Box litBox(const Capture& c) {
    Box box;
    for (int y = c.y0; y < c.y0 + c.height; ++y) {
        for (int x = c.x0; x < c.x0 + c.width; ++x) {
            if (c.lit(x, y)) {
                box.add(x, y);
            }
        }
    }
    return box;
}

// Window-sized drawing set-up as the overlay has it: pixels, origin at the
// bottom left, nothing drawn yet, no depth test.
void prepareWindow(BitmapFont& font) {
    // The window's framebuffer is bound first because glClear acts on whatever is bound. The
    // font's colour, scale and angle are left alone, so a test that loops over cases has to set
    // those itself.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, gltest::WINDOW_WIDTH, gltest::WINDOW_HEIGHT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    font.setWindowSize(gltest::WINDOW_WIDTH, gltest::WINDOW_HEIGHT);
}

class FontGl : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops an error left by earlier code, so that the check in TearDown speaks for this test
        // alone.
        gltest::takeError();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can rely on
        // a loaded font.
        ASSERT_TRUE(font.load(fontDescriptor, bitmapCourier20));
        prepareWindow(font);
    }
    void TearDown() override { EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR)); }

    BitmapFont font;
};

// ---------------------------------------------------------------------------

TEST_F(FontGl, LoadMakesTheAtlasTextureProgramAndQuad) {
    EXPECT_EQ(font.getGlyphs().size(), 191u);
    EXPECT_TRUE(font.getKernings().empty());
    ASSERT_EQ(font.getPageTextures().size(), 1u);

    const GLuint texture = font.getPageTextures()[0];
    // The level and parameter queries below act on the bound texture, so it stays bound until the
    // bytes have been read back.
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0, height = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, ATLAS_WIDTH);
    EXPECT_EQ(height, ATLAS_HEIGHT);
    // A driver may report the unsized format it was asked for or the sized one it chose.
    EXPECT_TRUE(format == GL_RED || format == GL_R8) << format;
    // Starts at -1 so that a query that wrote nothing cannot pass for the 0 of an undefined level.
    GLint level1 = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
    EXPECT_EQ(level1, 0) << "no mipmaps";

    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    // OpenGL's default minifying filter expects mipmaps, and a texture with one level would count
    // as incomplete under it and not sample properly.
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    // The single stored channel is routed to alpha and the colour channels are fixed at one, so
    // the shader sees white whose opacity is the atlas byte.
    GLint swizzle[4] = {};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    EXPECT_EQ(swizzle[0], GL_ONE);
    EXPECT_EQ(swizzle[1], GL_ONE);
    EXPECT_EQ(swizzle[2], GL_ONE);
    EXPECT_EQ(swizzle[3], GL_RED);

    // The bytes the driver holds are the atlas, row 0 first.
    std::vector<unsigned char> stored(ATLAS_WIDTH * ATLAS_HEIGHT, 7);
    // Alignment 1 packs the rows without padding whatever their width. The default of 4 is put
    // back for later readers.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, stored.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(std::memcmp(stored.data(), bitmapCourier20, stored.size()), 0);

    GLint linked = GL_FALSE;
    glGetProgramiv(font.getProgram(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);

    glBindBuffer(GL_ARRAY_BUFFER, font.getVertexBuffer());
    GLint size = 0, usage = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Four vertices of five floats each, three for position and two for texture coordinates: 4 * 5
    // * 4 = 80 bytes. The stride of 20 and the second offset of 12 below follow from the same
    // layout.
    EXPECT_EQ(size, 80);
    EXPECT_EQ(usage, GL_DYNAMIC_DRAW);

    glBindVertexArray(font.getVertexArray());
    const GLint components[2] = {3, 2};
    const std::uintptr_t offsets[2] = {0, 12};
    for (GLuint attribute = 0; attribute < 2; ++attribute) {
        // normalized starts at 1, the opposite of what is expected, so a query that writes nothing
        // fails; the fields expected to be non-zero start at 0 for the same reason.
        GLint enabled = 0, count = 0, type = 0, normalized = 1, stride = 0, buffer = 0;
        glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_SIZE, &count);
        glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(attribute, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ(enabled, GL_TRUE) << attribute;
        EXPECT_EQ(count, components[attribute]) << attribute;
        EXPECT_EQ(type, GL_FLOAT) << attribute;
        EXPECT_EQ(normalized, GL_FALSE) << attribute;
        EXPECT_EQ(stride, 20) << attribute;
        // The vertex array remembers the buffer that was bound when the attribute was set up, so
        // this holds although the array buffer was unbound above.
        EXPECT_EQ(static_cast<GLuint>(buffer), font.getVertexBuffer()) << attribute;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer), offsets[attribute]) << attribute;
    }
    glBindVertexArray(0);
}

TEST_F(FontGl, LoadingAgainKeepsTheProgramAndQuadAndReplacesThePage) {
    const GLuint program = font.getProgram();
    const GLuint vertexArray = font.getVertexArray();
    const GLuint vertexBuffer = font.getVertexBuffer();
    const GLuint firstPage = font.getPageTextures().at(0);

    ASSERT_TRUE(font.load(fontDescriptor, bitmapCourier20));
    EXPECT_EQ(font.getProgram(), program);
    EXPECT_EQ(font.getVertexArray(), vertexArray);
    EXPECT_EQ(font.getVertexBuffer(), vertexBuffer);
    ASSERT_EQ(font.getPageTextures().size(), 1u);
    // OpenGL may reuse a deleted name. The names must differ, or glIsTexture(firstPage) below
    // would be answering for the new page.
    ASSERT_NE(font.getPageTextures()[0], firstPage);
    EXPECT_FALSE(glIsTexture(firstPage));
    EXPECT_TRUE(glIsTexture(font.getPageTextures()[0]));
    EXPECT_EQ(font.getGlyphs().size(), 191u);
    // Five characters of advance 10. Drawing shows that the kept program and quad still work with
    // the new page.
    EXPECT_EQ(font.drawText(10, 10, "again"), 50);
}

TEST_F(FontGl, NullArgumentsMakeNoCallAndKeepTheFont) {
    const GLuint page = font.getPageTextures().at(0);
    {
        // The inner scope brings the real functions back before glIsTexture is asked below and
        // before the fixture destroys the font. Until then a stubbed call would do nothing but be
        // counted.
        GlCallCounter counter;
        counter.replace(glad_glCreateShader);
        counter.replace(glad_glCreateProgram);
        counter.replace(glad_glUseProgram);
        counter.replace(glad_glGenVertexArrays);
        counter.replace(glad_glBindVertexArray);
        counter.replace(glad_glGenBuffers);
        counter.replace(glad_glBindBuffer);
        counter.replace(glad_glBufferData);
        counter.replace(glad_glGenTextures);
        counter.replace(glad_glBindTexture);
        counter.replace(glad_glDeleteTextures);
        counter.replace(glad_glTexImage2D);
        EXPECT_FALSE(font.load(fontDescriptor, nullptr));
        EXPECT_FALSE(font.load(nullptr, bitmapCourier20));
        EXPECT_EQ(counter.calls(), 0);
    }
    // A refused load has to leave the previous page and tables as they were, not an emptied font.
    ASSERT_EQ(font.getPageTextures().size(), 1u);
    EXPECT_EQ(font.getPageTextures()[0], page);
    EXPECT_TRUE(glIsTexture(page));
    EXPECT_EQ(font.getGlyphs().size(), 191u);
    EXPECT_EQ(font.getLineHeight(), 20);
}

TEST_F(FontGl, AtlasSamplesAsWhiteWithCoverageAlpha) {
    // An FBO the size of the atlas, drawn with one quad whose pixel centres
    // fall on texel centres, shows every texel as the font's shader sees it.
    GLuint target = 0, framebuffer = 0;
    // An RGBA8 target has an alpha channel to read back, which the window's framebuffer need not
    // have.
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ATLAS_WIDTH, ATLAS_HEIGHT, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, ATLAS_WIDTH, ATLAS_HEIGHT);
    // Grey marks pixels the quad missed: they read about 128 where red must be 255. Blending is
    // still off from prepareWindow; with it on, texels of alpha 0 would leave the grey in place.
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);

    // Atlas row 0 (t = 0) at the top of the target.
    const float quad[] = {-1, 1, 0, 0, 0, -1, -1, 0, 0, 1, 1, 1, 0, 1, 0, 1, -1, 0, 1, 1};
    // Vertices are x, y, z, s, t, in the order a triangle strip needs: left top, left bottom,
    // right top, right bottom. The attribute numbers and offsets match those the font's program is
    // used with.
    GLuint vertexArray = 0, buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));

    const GLuint program = font.getProgram();
    // glUniform calls write to the program in use, so this has to come before them.
    glUseProgram(program);
    // The quad's corners are already clip coordinates, so the matrix must leave them unchanged.
    const Mat4 identity;
    const float white[4] = {1, 1, 1, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "matrixModelViewProjection"), 1, GL_FALSE,
                       identity.data());
    glUniform4fv(glGetUniformLocation(program, "materialDiffuse"), 1, white);
    glUniform1i(glGetUniformLocation(program, "map0"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font.getPageTextures().at(0));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    const std::vector<std::uint8_t> pixels = gltest::readPixels(0, 0, ATLAS_WIDTH, ATLAS_HEIGHT);
    // opaque and clear show that both kinds of texel were compared; an atlas of a single value
    // would prove little. wrong goes on counting after the fifth message.
    int opaque = 0, clear = 0, wrong = 0;
    for (int row = 0; row < ATLAS_HEIGHT; ++row) {
        for (int x = 0; x < ATLAS_WIDTH; ++x) {
            const std::uint8_t* p = &pixels[(row * ATLAS_WIDTH + x) * 4];
            // The read-back starts at the bottom while the atlas starts at the top, so row 0 is
            // compared with atlas row 79.
            const unsigned char byte = bitmapCourier20[(ATLAS_HEIGHT - 1 - row) * ATLAS_WIDTH + x];
            if (p[0] != 255 || p[1] != 255 || p[2] != 255 || p[3] != byte) {
                if (++wrong <= 5) {
                    ADD_FAILURE() << "texel " << x << "," << ATLAS_HEIGHT - 1 - row << " byte "
                                  << int(byte) << " sampled as " << int(p[0]) << " " << int(p[1])
                                  << " " << int(p[2]) << " " << int(p[3]);
                }
            }
            (byte == 255 ? opaque : clear) += 1;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(opaque, 0);
    EXPECT_GT(clear, 0);

    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Later tests draw to the window, so its framebuffer and viewport are put back along with the
    // cleared bindings.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    glViewport(0, 0, gltest::WINDOW_WIDTH, gltest::WINDOW_HEIGHT);
}

TEST_F(FontGl, DrawnPixelsAreTheGlyphTexelsInTheTextColour) {
    // Mixes a glyph on the baseline, ones that reach below it, a byte above 127 and a blank, so
    // offsets in both directions and the unsigned look-up are covered.
    const std::string text = "Ag{\xe9 ~|W_";
    const int penX = 100, penY = 100;
    font.setColor(1.0f, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(font.drawText(static_cast<float>(penX), static_cast<float>(penY), text.c_str()),
              10 * static_cast<int>(text.size()));

    // Where each glyph's texels should land: pen + xoffset across, and from
    // base - yoffset above the baseline downwards.
    const int x0 = penX - 20, y0 = penY - 20;
    // A margin of 20 pixels on the left, right and below also catches ink outside the expected
    // area: nine characters give a width of 90 + 40 = 130.
    const int width = 10 * static_cast<int>(text.size()) + 40, height = 60;
    std::vector<bool> expected(static_cast<size_t>(width) * height, false);
    int pen = 0;
    for (unsigned char c : text) {
        const Glyph& g = font.getGlyphs().at(c);
        const int left = penX + pen + g.xoffset;
        // top is exclusive. For "A" it is 100 + 15 - 5 = 110, so its ten rows fill 109 down to
        // 100. For "g" it is 100 + 15 - 7 = 108, and eleven rows reach down to 97, below the pen.
        const int top = penY + font.getBase() - g.yoffset;
        for (int v = 0; v < g.height; ++v) {
            for (int u = 0; u < g.width; ++u) {
                if (bitmapCourier20[(g.y + v) * ATLAS_WIDTH + g.x + u] == 255) {
                    expected[static_cast<size_t>(top - 1 - v - y0) * width + (left + u - x0)] =
                        true;
                }
            }
        }
        // The advance alone is enough here, as the embedded font has no kerning pairs.
        pen += g.xadvance;
    }

    const Capture capture = Capture::of(x0, y0, width, height);
    int mismatches = 0, litCount = 0;
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            const bool want = expected[static_cast<size_t>(y - y0) * width + (x - x0)];
            const bool got = capture.lit(x, y);
            // The increment runs only on a mismatch, so all of them are counted while at most five
            // are reported.
            if (want != got && ++mismatches <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << (want ? " should" : " should not")
                              << " be lit";
            }
            if (got) {
                ++litCount;
                const std::uint8_t* p = capture.at(x, y);
                // Lit texels have alpha 1, so blending leaves the text colour undiluted: 1, 0.5
                // and 0.25 become 255, 127.5 and 63.75. The tolerance of 1 allows for either
                // rounding.
                EXPECT_NEAR(p[0], 255, 1);
                EXPECT_NEAR(p[1], 128, 1);
                EXPECT_NEAR(p[2], 64, 1);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Guards against agreement between an empty expectation and an empty capture.
    EXPECT_GT(litCount, 100);
}

TEST_F(FontGl, PenOriginLandsOnWholePixels) {
    struct Case {
        float x, y;
        int left, bottom;
    };
    // Each coordinate goes to the nearest whole pixel on its own, with halves going up: 10.5 gives
    // 11 and 10.49 gives 10, while 20.5 gives 21 and 20.2 gives 20.
    const Case cases[] = {
        {10.5f, 20.2f, 11, 20}, {10.49f, 20.5f, 10, 21}, {300.0f, 40.9f, 300, 41}};
    for (const Case& c : cases) {
        // Clears the previous case's letter, which would otherwise widen the box.
        prepareWindow(font);
        font.drawText(c.x, c.y, "A");
        // "A" is a 10 x 10 glyph standing on the baseline.
        const Box box = litBox(Capture::of(0, 0, 400, 100));
        EXPECT_EQ(box.left, c.left) << c.x;
        EXPECT_EQ(box.right, c.left + 10) << c.x;
        EXPECT_EQ(box.bottom, c.bottom) << c.y;
        EXPECT_EQ(box.top, c.bottom + 10) << c.y;
    }
}

TEST_F(FontGl, RotationAndScaleAboutThePenOrigin) {
    // "AAAA": four 10 x 10 glyphs side by side on the baseline, touching.
    struct Case {
        const char* name;
        float angle, sx, sy;
        int left, bottom, right, top; // relative to the pen origin
    };
    // Positive angles turn counter-clockwise, and the scale applies along the screen's axes after
    // the rotation. At 90 degrees the far corner 40,10 moves to -10,40, and sx = 2 then takes it
    // to -20,40: the strokes get wider while the line keeps its length.
    const Case cases[] = {
        {"upright", 0, 1, 1, 0, 0, 40, 10},
        {"upright, twice as wide", 0, 2, 1, 0, 0, 80, 10},
        {"upright, twice as tall", 0, 1, 2, 0, 0, 40, 20},
        {"runs upwards", 90, 1, 1, -10, 0, 0, 40},
        {"runs upwards, stretched across the screen", 90, 2, 1, -20, 0, 0, 40},
        {"upside down", 180, 1, 1, -40, -10, 0, 0},
        {"runs downwards", -90, 1, 1, 0, -40, 10, 0},
    };
    const int penX = 700, penY = 250;
    for (const Case& c : cases) {
        prepareWindow(font);
        font.setAngle(c.angle);
        font.setScale(c.sx, c.sy);
        // The return value is the unrotated width times sx, so the stretched 90 degree case
        // returns 80 although its box is only 40 high.
        EXPECT_EQ(font.drawText(penX, penY, "AAAA"), static_cast<int>(40 * c.sx)) << c.name;
        // Reaches 100 pixels to each side of the pen, enough for the longest case, 80 pixels to
        // the right.
        const Box box = litBox(Capture::of(penX - 100, penY - 100, 200, 200));
        // Fatal because an empty box holds only INT limits, and four comparisons against them
        // would say nothing useful.
        ASSERT_FALSE(box.empty()) << c.name;
        EXPECT_EQ(box.left, penX + c.left) << c.name;
        EXPECT_EQ(box.bottom, penY + c.bottom) << c.name;
        EXPECT_EQ(box.right, penX + c.right) << c.name;
        EXPECT_EQ(box.top, penY + c.top) << c.name;
    }
}

TEST_F(FontGl, DrawTextReturnsTheMeasuredWidth) {
    struct Case {
        const char* text;
        float sx, sy, angle;
    };
    const Case cases[] = {
        {"Press SPACE to change the number of stacks", 1, 1, 0},
        {"1234567", 0.25f, 1, 0},
        {"", 1, 1, 0},
        {"\x01\x7f\x9f", 1, 1, 0},
        {"Frame 59.9 FPS", 1.5f, 0.5f, 33},
        {"x", -2, 1, 0},
    };
    for (const Case& c : cases) {
        font.setScale(c.sx, c.sy);
        font.setAngle(c.angle);
        // The fractional pen position and the angle must not leak into the result. Both calls have
        // to round alike, also for a negative scale and for text without a single glyph.
        EXPECT_EQ(font.drawText(5.5f, 7.25f, c.text), font.getTextWidth(c.text)) << c.text;
    }
    EXPECT_EQ(font.drawText(0, 0, nullptr), 0);
}

TEST_F(FontGl, StateLeftBehind) {
    GLuint other = 0;
    glGenBuffers(1, &other);

    // Starts at -1, which is none of the values compared below, so a failed query is noticed.
    const auto integer = [](GLenum name) {
        GLint value = -1;
        glGetIntegerv(name, &value);
        return value;
    };
    for (const char* text : {"Hi", ""}) {
        // Sets the opposite of what is expected afterwards, so the checks pass only if drawText
        // sets the state itself. They also show that it does not restore the caller's blending,
        // texture unit or bindings.
        glActiveTexture(GL_TEXTURE3);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glBindBuffer(GL_ARRAY_BUFFER, other);

        font.drawText(20, 20, text);

        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << text;
        EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA) << text;
        EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA) << text;
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << text;
        // This query answers for the active unit, which is unit 0 by now, not the unit 3 selected
        // before the call.
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0) << text;
        EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0) << text;
        EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0) << text;
        // Only a drawn character rebinds the array buffer.
        const GLuint arrayBuffer = *text ? font.getVertexBuffer() : other;
        EXPECT_EQ(static_cast<GLuint>(integer(GL_ARRAY_BUFFER_BINDING)), arrayBuffer) << text;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &other);
}

TEST_F(FontGl, KerningAndMissingGlyphs) {
    // Glyph 66 lies on a page that has no texture: nothing is drawn for it,
    // but it still advances, so the following glyph lands further right.
    const char* descriptor = "common lineHeight=4 base=2 scaleW=4 scaleH=2\n"
                             "char id=65 x=0 y=0 width=2 height=2 xadvance=3 page=0\n"
                             "char id=66 x=2 y=0 width=2 height=2 xadvance=5 page=1\n"
                             "char id=67 x=2 y=0 width=2 height=2 xadvance=5 page=-1\n"
                             "kerning first=0 second=65 amount=4\n"
                             "kerning first=65 second=65 amount=-1\n";
    // All texels are full, so a drawn glyph shows as a solid 2 x 2 block and the lit columns alone
    // tell where the pen stood.
    const unsigned char atlas[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    BitmapFont small;
    ASSERT_TRUE(small.load(descriptor, atlas));
    // The text below is written as two literals because the A would otherwise be taken as a hex
    // digit of the escape, giving the one byte 0x1A.
    prepareWindow(small);

    // Pen: 4 from the pair (0, 65), A drawn at 4; +3 and the pair (65, 65)
    // -> A at 6; +3 -> B not drawn; +5 -> C not drawn; +5 -> byte 1 has no
    // glyph and moves nothing; A at 19, the pair (1, 65) having no entry.
    EXPECT_EQ(small.drawText(200, 100,
                             "AABC\x01"
                             "A"),
              22);
    const Capture capture = Capture::of(190, 90, 40, 20);
    std::vector<int> litColumns;
    for (int x = 190; x < 230; ++x) {
        bool any = false;
        for (int y = 90; y < 110; ++y) {
            if (capture.lit(x, y)) {
                any = true;
                // With base 2, yoffset 0 and height 2, the glyph fills the two rows from the pen
                // upwards, 100 and 101.
                EXPECT_TRUE(y == 100 || y == 101) << x << "," << y;
            }
        }
        if (any) {
            litColumns.push_back(x - 200);
        }
    }
    // Three blocks of two columns at pens 4, 6 and 19. The last A advances 3 more, which gives the
    // returned 22.
    EXPECT_EQ(litColumns, (std::vector<int>{4, 5, 6, 7, 19, 20}));
}

TEST_F(FontGl, RowsOfAnyLengthUploadIntact) {
    // Three-byte rows do not suit the default unpack alignment of 4.
    const char* descriptor = "common scaleW=3 scaleH=3\nchar id=65 width=3 height=3\n";
    const unsigned char atlas[9] = {255, 0, 255, 0, 255, 0, 255, 255, 0};
    BitmapFont odd;
    // Set explicitly so that load() meets the unsuitable value and the check afterwards shows that
    // it put it back. Read with alignment 4, the second row would start at byte 4 instead of byte
    // 3.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    ASSERT_TRUE(odd.load(descriptor, atlas));
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);

    unsigned char stored[9] = {};
    glBindTexture(GL_TEXTURE_2D, odd.getPageTextures().at(0));
    // Needed for the buffer's size: with alignment 4 the three rows would take 4 + 4 + 3 = 11
    // bytes, and stored has 9.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, stored);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(std::memcmp(stored, atlas, sizeof(atlas)), 0);
}

TEST_F(FontGl, DescriptorWithoutCommonLineGivesAnEmptyPage) {
    BitmapFont bare;
    ASSERT_TRUE(bare.load("char id=65 width=3 height=3 xadvance=4\n", bitmapCourier20));
    ASSERT_EQ(bare.getPageTextures().size(), 1u);
    glBindTexture(GL_TEXTURE_2D, bare.getPageTextures()[0]);
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Without a common line the atlas size stays 0, so the page exists but has no texels. The
    // pixel pointer passed to load() is not a measure of the size.
    EXPECT_EQ(width, 0);
    // Two advances of 4. The pen moves on even though the page has nothing to show.
    EXPECT_EQ(bare.drawText(10, 10, "AA"), 8);
}

TEST(FontGlLifetime, ReleaseDeletesEverythingAndTheDestructorThenCallsNothing) {
    gltest::takeError();
    // Held by pointer so that the test can choose when the destructor runs, while the stubs are
    // still in place.
    auto font = std::make_unique<BitmapFont>();
    ASSERT_TRUE(font->load(fontDescriptor, bitmapCourier20));
    // The names are taken before release(), because the getters return 0 afterwards and there
    // would be nothing left to ask OpenGL about.
    const GLuint page = font->getPageTextures().at(0);
    const GLuint program = font->getProgram();
    const GLuint vertexArray = font->getVertexArray();
    const GLuint vertexBuffer = font->getVertexBuffer();

    font->release();
    EXPECT_TRUE(font->getPageTextures().empty());
    EXPECT_EQ(font->getProgram(), 0u);
    EXPECT_EQ(font->getVertexArray(), 0u);
    EXPECT_EQ(font->getVertexBuffer(), 0u);
    EXPECT_FALSE(glIsTexture(page));
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsVertexArray(vertexArray));
    EXPECT_FALSE(glIsBuffer(vertexBuffer));
    // The tables stay for measuring; drawing has nothing to draw with.
    EXPECT_EQ(font->getTextWidth("abc"), 30);
    EXPECT_EQ(font->drawText(1, 1, "abc"), 0);

    {
        // OpenGL silently ignores deleting the name 0, so neither an error nor glIsTexture would
        // reveal a needless call; only counting does.
        GlCallCounter counter;
        counter.replace(glad_glDeleteTextures);
        counter.replace(glad_glDeleteBuffers);
        counter.replace(glad_glDeleteVertexArrays);
        counter.replace(glad_glDeleteProgram);
        font->release();
        // Must stay inside this scope: after it the real functions are back and the destructor's
        // calls would go uncounted.
        font.reset();
        EXPECT_EQ(counter.calls(), 0);
    }
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FontGlLifetime, DestructorDeletesWhatIsLeft) {
    gltest::takeError();
    // Declared outside the block so that the names survive the font and can be checked after its
    // destructor has run.
    GLuint page = 0, program = 0, vertexArray = 0, vertexBuffer = 0;
    {
        BitmapFont font;
        ASSERT_TRUE(font.load(fontDescriptor, bitmapCourier20));
        // The second load replaces the first page, so the destructor is tested on a font that has
        // been reloaded and not just on a fresh one.
        ASSERT_TRUE(font.load(fontDescriptor, bitmapCourier20));
        page = font.getPageTextures().at(0);
        program = font.getProgram();
        vertexArray = font.getVertexArray();
        vertexBuffer = font.getVertexBuffer();
    }
    EXPECT_FALSE(glIsTexture(page));
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsVertexArray(vertexArray));
    EXPECT_FALSE(glIsBuffer(vertexBuffer));
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace

} // namespace cone
