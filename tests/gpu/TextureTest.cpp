// Textures made from BMP files written by the test itself: format by bit
// count, sampling parameters, the mipmap chain, rows that are not a multiple
// of 4 bytes long, the gray swizzle of 8-bit images, and the refusals with
// their reasons.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppTestSupport.h"
#include "gpu/ShaderProgram.h"
#include "gpu/Texture.h"
#include <cone/image/Bmp.h>

using cone::Bmp;

namespace {

using apptest::StdoutCapture;

// BMP files in a private folder that disappears with the test binary's run.
class TextureTest : public ::testing::Test {
protected:
    // mkdtemp fills in the X's in place and returns a pointer into this local array, so the array
    // must be writable and the name is copied into the static folder before the function ends.
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/cone-texture-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        folder = made;
    }
    // rmdir removes only an empty folder, so the files go first. Whatever a test creates in the
    // folder must therefore be listed in files; writeBmp does that for its own output.
    static void TearDownTestSuite() {
        for (const std::string& file : files) {
            std::remove(file.c_str());
        }
        rmdir(folder.c_str());
    }

    void SetUp() override {
        glBindTexture(GL_TEXTURE_2D, 0);
        gltest::takeError();
    }
    // Runs after a failed ASSERT too, so a texture still held then is released here. Name 0 is
    // ignored by glDeleteTextures, which is why tests that delete their texture themselves set the
    // member back to 0.
    void TearDown() override {
        glDeleteTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Rows given top row first; the file is written top-down (negative height).
    static std::string writeBmp(const std::string& name, int width, int height, int channels,
                                const std::vector<std::uint8_t>& topDownRows) {
        const std::string path = folder + "/" + name;
        Bmp writer;
        // An EXPECT, because ASSERT macros work only in functions returning void. The path is
        // listed and returned even if the write failed.
        EXPECT_TRUE(writer.write(path.c_str(), width, -height, channels, topDownRows.data()))
            << writer.errorMessage();
        files.push_back(path);
        return path;
    }

    // Asks about the texture bound to GL_TEXTURE_2D, not about the member texture, so it relies on
    // the loader leaving its result bound. If the query fails, the -1 stays and matches no
    // expected value.
    GLint levelParameter(int level, GLenum name) const {
        GLint value = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
        return value;
    }
    GLint parameter(GLenum name) const {
        GLint value = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }

    GLuint texture = 0;
    static std::string folder;
    static std::vector<std::string> files;
};

std::string TextureTest::folder;
std::vector<std::string> TextureTest::files;

// Neighbouring bytes differ, and since 37 is odd no value returns within 256 bytes: 11, 48, 85,
// 122, 159, 196, 233, then 270 wraps to 14. In a small image, swapped channels or shifted rows
// thus change the data.
std::vector<std::uint8_t> pattern(int width, int height, int channels) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * channels);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    return bytes;
}

// Names for which the driver holds a texture object, among the low ones
// that a test binary uses.
int countTextureObjects() {
    int count = 0;
    for (GLuint name = 1; name < 4096; ++name) {
        // glIsTexture is true only for a name that has been bound at least once and not deleted
        // since.
        count += glIsTexture(name) ? 1 : 0;
    }
    return count;
}

TEST_F(TextureTest, FullMipmapChainForA512Image) {
    const std::string path = writeBmp("chain.bmp", 512, 512, 3, pattern(512, 512, 3));
    texture = loadTextureFromBmp(path.c_str(), true);
    ASSERT_NE(texture, 0u);

    // The level and parameter queries below read whatever is bound, so this shows first that they
    // concern the new texture.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    for (int level = 0; level < 10; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(levelParameter(level, GL_TEXTURE_WIDTH), 512 >> level);
        EXPECT_EQ(levelParameter(level, GL_TEXTURE_HEIGHT), 512 >> level);
    }
    // 512 is 2 to the 9th, so levels 0 to 9 go from 512 down to 1. A level that was never defined
    // reports width 0, which proves that the chain stops there.
    EXPECT_EQ(levelParameter(10, GL_TEXTURE_WIDTH), 0);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, WrapModeFollowsTheRepeatFlag) {
    const std::string path = writeBmp("wrap.bmp", 8, 8, 3, pattern(8, 8, 3));
    for (bool repeat : {true, false}) {
        SCOPED_TRACE(repeat);
        texture = loadTextureFromBmp(path.c_str(), repeat);
        ASSERT_NE(texture, 0u);
        const GLint expected = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), expected);
        EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), expected);
        // Deleting a bound texture also returns the binding to 0, so the second pass cannot read
        // the first one's parameters. The zeroed member keeps TearDown from deleting the name
        // again.
        glDeleteTextures(1, &texture);
        texture = 0;
    }
}

// The swizzle is in R, G, B, A order. The name becomes part of both the file name and the test
// name, so it must keep to letters, digits and underscores.
struct FormatCase {
    const char* name;
    int channels;
    GLint internalFormat;
    GLint swizzle[4];
};

// GoogleTest treats this as a suite of its own, so the inherited suite set-up runs again and puts
// a new folder in the shared static.
class TextureFormatTest : public TextureTest, public ::testing::WithParamInterface<FormatCase> {};

// Rows of 16 pixels take 16, 48 or 64 bytes, all multiples of 4, so row padding plays no part
// here.
TEST_P(TextureFormatTest, FormatAndSwizzleByBitCount) {
    const FormatCase& c = GetParam();
    const std::string path = writeBmp(std::string("format-") + c.name + ".bmp", 16, 4, c.channels,
                                      pattern(16, 4, c.channels));
    texture = loadTextureFromBmp(path.c_str(), true);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
    GLint swizzle[4] = {-1, -1, -1, -1};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(swizzle[i], c.swizzle[i]) << "component " << i;
    }
}

// Gray is stored in red alone and copied to green and blue, with alpha fixed at one. The other two
// cases expect GL's default swizzle.
INSTANTIATE_TEST_SUITE_P(
    BitCounts, TextureFormatTest,
    ::testing::Values(FormatCase{"gray8", 1, GL_R8, {GL_RED, GL_RED, GL_RED, GL_ONE}},
                      FormatCase{"rgb24", 3, GL_RGB, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
                      FormatCase{"rgba32", 4, GL_RGBA, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Rows of 15, 3 and 7 bytes (and 12, which needs no care) arrive exactly, top
// row first, and the caller's unpack alignment survives the upload.
TEST_F(TextureTest, RowsOfAnyLengthUploadExactly) {
    struct SizeCase {
        int width;
        int height;
        int channels;
    };
    const SizeCase cases[] = {{5, 3, 3}, {1, 4, 3}, {7, 2, 1}, {3, 3, 4}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << "x" << c.channels);
        const std::vector<std::uint8_t> rows = pattern(c.width, c.height, c.channels);
        const std::string path =
            writeBmp("odd-" + std::to_string(c.width) + "-" + std::to_string(c.channels) + ".bmp",
                     c.width, c.height, c.channels, rows);
        // Neither GL's default of 4 nor the 1 that suits tight rows, so a loader that resets to a
        // fixed value is noticed. With 8 in force, even the 12-byte rows would be read 16 bytes
        // apart unless the loader sets its own alignment.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
        texture = loadTextureFromBmp(path.c_str(), false);
        ASSERT_NE(texture, 0u);
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 8);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

        const GLenum format = c.channels == 1 ? GL_RED : (c.channels == 3 ? GL_RGB : GL_RGBA);
        // The spare 16 bytes give room should GL pad the rows after all. The filler 0xEE occurs in
        // none of these short patterns, so a byte that was never written shows as a difference.
        std::vector<std::uint8_t> readBack(rows.size() + 16, 0xEE);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // glGetTexImage returns the stored components without the swizzle, so an 8-bit image comes
        // back as its single channel.
        glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, readBack.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        readBack.resize(rows.size());
        EXPECT_EQ(readBack, rows);
        EXPECT_EQ(gltest::takeError(), static_cast<GLenum>(GL_NO_ERROR));
        glDeleteTextures(1, &texture);
        texture = 0;
    }
}

// Samples every texel of the bound texture through a shader, so that the
// swizzle takes part, and returns the RGBA bytes, one pixel per texel.
std::vector<std::uint8_t> sampleTexels(int width, int height) {
    // Vertex numbers 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3): one triangle that
    // covers the whole viewport without a vertex buffer.
    const char* vertexSource = "#version 330\n"
                               "void main() {\n"
                               "    vec2 corner = vec2((gl_VertexID & 1) * 4 - 1,"
                               " (gl_VertexID & 2) * 2 - 1);\n"
                               "    gl_Position = vec4(corner, 0.0, 1.0);\n"
                               "}\n";
    // texelFetch takes whole texel coordinates, so neither filtering nor wrapping alters the
    // value. A pixel centre such as 2.5 is cut to texel 2.
    const char* fragmentSource = "#version 330\n"
                                 "uniform sampler2D image;\n"
                                 "out vec4 color;\n"
                                 "void main() { color = texelFetch(image, "
                                 "ivec2(gl_FragCoord.xy), 0); }\n";
    GLuint program = 0;
    buildShaderProgram(vertexSource, fragmentSource, program,
                       [](GLuint p) { glUniform1i(glGetUniformLocation(p, "image"), 0); });

    // A target of the image's own size with 8 bits per component, alpha included, keeps the result
    // independent of the window's format.
    GLuint colour = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // The core profile refuses to draw without a vertex array object, even when no attribute is
    // used.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(program);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Must come before the framebuffer is unbound, since the pixels are read from the one
    // currently bound.
    std::vector<std::uint8_t> pixels = gltest::readPixels(0, 0, width, height);

    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    glDeleteProgram(program);
    return pixels;
}

TEST_F(TextureTest, EightBitImageSamplesAsOpaqueGray) {
    const int width = 5;
    const int height = 2;
    const std::vector<std::uint8_t> rows = {0, 1, 64, 128, 255, 200, 100, 50, 25, 7};
    const std::string path = writeBmp("gray.bmp", width, height, 1, rows);
    texture = loadTextureFromBmp(path.c_str(), true);
    ASSERT_NE(texture, 0u);

    // Framebuffer rows come bottom first; texture row 0 (the image's top
    // row) is the framebuffer's bottom row, since gl_FragCoord picks the texel.
    const std::vector<std::uint8_t> pixels = sampleTexels(width, height);
    // Both arrays run in the same order, so texel i sits at byte 4 * i. For i = 7 (column 2 of row
    // 1) the value is 50 and bytes 28 to 31 must be 50, 50, 50, 255.
    for (int i = 0; i < width * height; ++i) {
        SCOPED_TRACE(i);
        const std::uint8_t v = rows[static_cast<std::size_t>(i)];
        EXPECT_EQ(pixels[4 * i + 0], v);
        EXPECT_EQ(pixels[4 * i + 1], v);
        EXPECT_EQ(pixels[4 * i + 2], v);
        EXPECT_EQ(pixels[4 * i + 3], 255);
    }
    // sampleTexels leaves the viewport at the image's size.
    glViewport(0, 0, gltest::WINDOW_WIDTH, gltest::WINDOW_HEIGHT);
}

TEST_F(TextureTest, RefusalsMakeNoTextureAndPrintNothing) {
    const std::string sixteenBit = writeBmp("sixteen.bmp", 4, 4, 2, pattern(4, 4, 2));
    const std::string missing = folder + "/does-not-exist.bmp";
    const std::string notBmp = folder + "/not-a-bitmap.bmp";
    {
        std::FILE* file = std::fopen(notBmp.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("XM this is not a bitmap at all, just long enough to pass for a header....",
                   file);
        std::fclose(file);
        // This file did not come from writeBmp, so it is listed by hand for the clean-up.
        files.push_back(notBmp);
    }
    // Files the reader refuses are explained in the reader's own words; a
    // picture it reads but no texture format takes, in the loader's.
    auto readerMessage = [](const char* fileName) {
        Bmp reader;
        EXPECT_FALSE(reader.read(fileName));
        return reader.errorMessage();
    };
    // The file names point into strings that live until the test ends; null is itself one of the
    // cases.
    struct RefusalCase {
        const char* name;
        const char* fileName;
        std::string message;
    };
    const RefusalCase cases[] = {{"16 bits per pixel", sixteenBit.c_str(),
                                  "Only 8, 24 and 32 bits per pixel make a texture."},
                                 {"missing file", missing.c_str(), readerMessage(missing.c_str())},
                                 {"bad signature", notBmp.c_str(), readerMessage(notBmp.c_str())},
                                 {"null name", nullptr, readerMessage(nullptr)}};
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = countTextureObjects();
        // Both results start at 1, which no refusal may return.
        GLuint result = 1;
        GLuint explained = 1;
        std::string message = "unchanged";
        std::string output;
        {
            // GoogleTest reports failures on standard output, so the checks wait until the capture
            // has ended; inside the block their text would mix with the loader's.
            StdoutCapture capture;
            result = loadTextureFromBmp(c.fileName, true);
            explained = loadTextureFromBmp(c.fileName, true, message);
            output = capture.text();
        }
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(explained, 0u);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(output, "");
        EXPECT_EQ(countTextureObjects(), before);
        GLint bound = -1;
        // SetUp bound 0, so any other value means that a refused load touched the binding.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);
    }
}

TEST_F(TextureTest, ProgramGridImageWhenPresent) {
    const std::string grid = std::string(CONE_SOURCE_DIR) + "/data/grid512.bmp";
    // Opened only to learn whether the file is there; GTEST_SKIP leaves the test at once.
    if (std::FILE* file = std::fopen(grid.c_str(), "rb")) {
        std::fclose(file);
    } else {
        GTEST_SKIP() << "no " << grid;
    }
    std::string message = "unchanged";
    texture = loadTextureFromBmp(grid.c_str(), true, message);
    ASSERT_NE(texture, 0u);
    // A successful load must leave the caller's message alone.
    EXPECT_EQ(message, "unchanged");
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 512);
    // 512 halved nine times is 1, so the chain is complete.
    EXPECT_EQ(levelParameter(9, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
}

} // namespace
