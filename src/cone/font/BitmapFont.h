// A bitmap font in the BMFont text format: metrics, glyph and kerning tables
// read from a descriptor, one atlas texture per page, its own shader program
// and a one-quad vertex buffer, and the state text is drawn with.
//
// Units: glyph rectangles are atlas texels with row 0 at the top; text is
// placed in window pixels with the origin at the bottom-left corner and y up,
// the pen starting on the baseline. A character is one byte; its glyph id is
// the byte's unsigned value. Angles are in degrees.
//
// Reading, measuring and the drawing state need no OpenGL context, so a font
// can be a global object and its tables can be tested on their own. load(),
// drawText() and release() need the context the objects were made in.
//
// The reading stage (BitmapFont.cpp, Tokenizer.cpp, the embedded data) calls
// no OpenGL function and is its own library, cone::font_text; the members
// that do are in BitmapFontGl.cpp, library cone::font. OpenGL names are held
// as the unsigned int that GLuint is, so this header needs no GL header.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <cone/font/Tokenizer.h>
#include <cone/math/Matrices.h>
#include <cone/math/Vectors.h>

namespace cone {

struct Glyph {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t xoffset = 0;
    std::int16_t yoffset = 0;
    std::int16_t xadvance = 0;
    std::int16_t page = 0;
    float texLeft = 0.0f;
    float texTop = 0.0f;
    float texRight = 0.0f;
    float texBottom = 0.0f;
};

class BitmapFont {
public:
    using GlyphTable = std::map<std::int16_t, Glyph>;
    using KerningTable = std::map<std::pair<std::int16_t, std::int16_t>, std::int16_t>;

    BitmapFont();
    // Deletes only the OpenGL objects whose names are still non-zero, so after
    // release() (or for a font never loaded) it makes no OpenGL call at all,
    // and a program that never loads a font needs no OpenGL to destroy one.
    ~BitmapFont();

    // The font owns OpenGL names; a copy would delete them twice.
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Reads the descriptor and makes the atlas texture from `atlas`, which
    // holds scaleW x scaleH bytes, rows top first. The program, vertex array
    // and buffer are made on the first load and kept. Returns false, changing
    // nothing, when either pointer is null; shader failures are only logged.
    bool load(const char* descriptor, const unsigned char* atlas);

    // Deletes every OpenGL object of the font while its context is still
    // current and sets the names back to 0; the tables stay readable.
    void release();

    // The reading stage of load() without any OpenGL: empties both tables,
    // reads the descriptor and derives the texture coordinates. A null
    // descriptor changes nothing.
    void readDescriptor(const char* descriptor);

    // Orthographic projection of x in 0..width and y in 0..height onto clip
    // space. A width or height below 1 leaves the projection as it was.
    void setWindowSize(int width, int height);
    void setColor(float r, float g, float b, float a);
    void setColor(const Vec4& c);
    // A null pointer leaves the colour as it is.
    void setColor(const float* rgba);
    void setScale(float sx, float sy);
    void setScale(const Vec2& s);
    void setAngle(float degrees);

    // Width in whole pixels at the current horizontal scale; 0 for null text.
    int getTextWidth(const char* text) const;
    // Draws one line with its pen origin at (x, y) rounded to whole pixels and
    // returns getTextWidth(text). Leaves blending on, texture unit 0 active
    // with no texture, and no program or vertex array bound.
    int drawText(float x, float y, const char* text);

    std::int16_t getLineHeight() const { return lineHeight; }
    std::int16_t getBase() const { return base; }
    std::int16_t getScaleW() const { return scaleW; }
    std::int16_t getScaleH() const { return scaleH; }
    float getInvScaleW() const { return invScaleW; }
    float getInvScaleH() const { return invScaleH; }
    const GlyphTable& getGlyphs() const { return glyphs; }
    const KerningTable& getKernings() const { return kernings; }
    const std::vector<unsigned int>& getPageTextures() const { return pageTextures; }
    unsigned int getVertexBuffer() const { return vertexBuffer; }
    unsigned int getVertexArray() const { return vertexArray; }
    unsigned int getProgram() const { return program; }
    Vec4 getColor() const { return Vec4(color[0], color[1], color[2], color[3]); }
    Vec2 getScale() const { return Vec2(scale[0], scale[1]); }
    float getAngle() const { return angle; }
    const Mat4& getProjection() const { return projection; }

    // Splits "key=value" and converts the value the way stream extraction
    // into a 16-bit integer does: optional sign, decimal digits up to the
    // first non-digit, clamped to -32768..32767. No number gives 0.
    static void parseKeyValue(const std::string& token, std::string& key, std::int16_t& value);

private:
    void readLines(const char* descriptor);
    void parseCommon(Tokenizer& line);
    void parseChar(Tokenizer& line);
    void parseKerning(Tokenizer& line);
    void computeTexCoords();

    bool initShader();
    void initBuffers();
    unsigned int createPageTexture(const unsigned char* atlas);

    // Missing entries read as an all-zero glyph and a zero amount; looking
    // them up never grows the tables.
    const Glyph& findGlyph(int id) const;
    int findKerning(int first, int second) const;
    // Adds 0.5 and truncates toward zero (10.5 -> 11, -1.7 -> -1), clamped
    // to the int range so that no scale makes the conversion undefined.
    static int toWholePixel(float v);

    std::int16_t lineHeight;
    std::int16_t base;
    std::int16_t scaleW;
    std::int16_t scaleH;
    float invScaleW;
    float invScaleH;
    std::vector<unsigned int> pageTextures;
    GlyphTable glyphs;
    KerningTable kernings;
    unsigned int vertexBuffer;
    unsigned int vertexArray;
    unsigned int program;
    int uniformMatrix;
    int uniformColor;
    int uniformTexture;
    float color[4];
    float scale[2];
    float angle;
    Mat4 projection;

    // Four vertices of x, y, z, s, t; rewritten for every character drawn.
    static float quadVertices[20];
    // Set by load(), the only place where OpenGL objects are made, so that
    // the destructor can have them released without calling OpenGL itself:
    // a font that was never loaded does not pull the GL code in.
    static void (*releaseObjects)(BitmapFont& font);
};

} // namespace cone
