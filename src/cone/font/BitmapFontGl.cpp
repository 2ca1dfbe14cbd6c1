// The members of BitmapFont that talk to OpenGL: the atlas texture, the font
// program, the quad's vertex array and buffer, drawing and release. The
// destructor (BitmapFont.cpp) reaches release() through the pointer that
// load() sets.
//
// Object names follow one rule: generated only while 0, deleted only while
// non-zero and then set back to 0, so every step is safe to repeat and a font
// whose objects are gone makes no OpenGL call at all.
#include "gpu/GlDialect.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "gpu/ShaderProgram.h"
#include <cone/font/BitmapFont.h>
#include <cone/font/FontShaders.h>

namespace cone {

static_assert(std::is_same<GLuint, unsigned int>::value && std::is_same<GLint, int>::value,
              "BitmapFont.h holds OpenGL names and locations as unsigned int and int");

namespace {

// Bytes between two vertices of the quad: x, y, z, s, t.
constexpr GLsizei VERTEX_STRIDE = 5 * sizeof(float);

} // namespace

bool BitmapFont::load(const char* descriptor, const unsigned char* atlas) {
    if (!descriptor || !atlas) {
        return false;
    }
    releaseObjects = [](BitmapFont& font) { font.release(); };
    // A broken shader is reported by its logs; the font still loads and
    // draws with whatever program exists.
    initShader();
    initBuffers();

    for (GLuint texture : pageTextures) {
        glDeleteTextures(1, &texture);
    }
    pageTextures.clear();
    kernings.clear();
    glyphs.clear();

    readLines(descriptor);
    // One page whatever the descriptor's "pages" says: there is one atlas.
    pageTextures.push_back(createPageTexture(atlas));
    computeTexCoords();
    return true;
}

void BitmapFont::release() {
    for (GLuint texture : pageTextures) {
        if (texture != 0) {
            glDeleteTextures(1, &texture);
        }
    }
    pageTextures.clear();
    if (vertexBuffer != 0) {
        glDeleteBuffers(1, &vertexBuffer);
        vertexBuffer = 0;
    }
    if (vertexArray != 0) {
        glDeleteVertexArrays(1, &vertexArray);
        vertexArray = 0;
    }
    if (program != 0) {
        glDeleteProgram(program);
        program = 0;
    }
}

bool BitmapFont::initShader() {
    // Built once per font; a program that failed to link stays too, so later
    // loads do not print the same logs again.
    if (program != 0) {
        return true;
    }
    return buildShaderProgram(
        shaderText(fontVertexShaderSource).c_str(),
        shaderText(fontFragmentShaderSource, fontFragmentShaderEsEdits).c_str(), program,
        [this](GLuint built) {
            uniformMatrix = glGetUniformLocation(built, "matrixModelViewProjection");
            uniformColor = glGetUniformLocation(built, "materialDiffuse");
            uniformTexture = glGetUniformLocation(built, "map0");
        });
}

void BitmapFont::initBuffers() {
    if (vertexArray == 0) {
        glGenVertexArrays(1, &vertexArray);
    }
    glBindVertexArray(vertexArray);
    if (vertexBuffer == 0) {
        glGenBuffers(1, &vertexBuffer);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadVertices), quadVertices, GL_DYNAMIC_DRAW);

    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, VERTEX_STRIDE, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, VERTEX_STRIDE,
                          reinterpret_cast<const void*>(3 * sizeof(float)));

    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

GLuint BitmapFont::createPageTexture(const unsigned char* atlas) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // White everywhere with the coverage byte as alpha (in ES, red is the
    // coverage, which the ES form of the font shader reads).
    setCoverageSwizzle();

    // A negative size from a broken descriptor would only raise a GL error;
    // the texture then stays without an image.
    if (scaleW >= 0 && scaleH >= 0) {
        // The atlas rows are scaleW bytes with nothing between them. The
        // embedded 256-byte rows suit the usual alignment of 4, but a row
        // length that does not would make the driver read past the atlas, so
        // the upload is tightly packed and the caller's alignment restored.
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, COVERAGE_INTERNAL_FORMAT, scaleW, scaleH, 0, GL_RED,
                     GL_UNSIGNED_BYTE, atlas);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }

    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

int BitmapFont::drawText(float x, float y, const char* text) {
    if (!text || pageTextures.empty()) {
        return 0;
    }
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    // Blending stays on afterwards; the cones of later frames are not
    // affected, because the lighting program writes an alpha of 1.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Rotated about the pen origin first, then scaled along the window axes,
    // then moved to a whole pixel so that glyph texels land on pixels.
    Mat4 model;
    model.rotate(angle, 0.0f, 0.0f, 1.0f)
        .scale(scale[0], scale[1], 1.0f)
        .translate(static_cast<float>(toWholePixel(x)), static_cast<float>(toWholePixel(y)), 0.0f);
    const Mat4 modelViewProjection = projection * model;

    glUniformMatrix4fv(uniformMatrix, 1, GL_FALSE, modelViewProjection.data());
    glUniform4fv(uniformColor, 1, color);
    glUniform1i(uniformTexture, 0);
    glBindVertexArray(vertexArray);

    long long pen = 0;
    int previous = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        const Glyph& glyph = findGlyph(*c);
        const int kerning = findKerning(previous, *c);

        // A page without a texture draws nothing rather than reading past
        // the list; the pen still moves.
        if (glyph.page >= 0 && static_cast<std::size_t>(glyph.page) < pageTextures.size()) {
            const long long leftEdge = pen + kerning + glyph.xoffset;
            const int topEdge = base - glyph.yoffset;
            const float left = static_cast<float>(leftEdge);
            const float top = static_cast<float>(topEdge);
            const float right = static_cast<float>(leftEdge + glyph.width);
            const float bottom = static_cast<float>(topEdge - glyph.height);
            const float vertices[20] = {
                left,  top,    0.0f, glyph.texLeft,  glyph.texTop,
                left,  bottom, 0.0f, glyph.texLeft,  glyph.texBottom,
                right, top,    0.0f, glyph.texRight, glyph.texTop,
                right, bottom, 0.0f, glyph.texRight, glyph.texBottom,
            };
            std::copy(vertices, vertices + 20, quadVertices);

            glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
            glBufferData(GL_ARRAY_BUFFER, sizeof(quadVertices), quadVertices, GL_DYNAMIC_DRAW);
            glBindTexture(GL_TEXTURE_2D, pageTextures[glyph.page]);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }

        pen += kerning + glyph.xadvance;
        previous = *c;
    }

    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    return toWholePixel(static_cast<float>(pen) * scale[0]);
}

} // namespace cone
