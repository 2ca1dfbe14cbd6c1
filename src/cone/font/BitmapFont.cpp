// The parts of BitmapFont that need no OpenGL: reading the descriptor,
// measuring text, the drawing state and the destructor. Reading never
// fails: unknown tags and keys are skipped, text that is no number reads as
// 0, and numbers out of range are clamped to 16 bits.
#include <cone/font/BitmapFont.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

namespace cone {

float BitmapFont::quadVertices[20] = {};
void (*BitmapFont::releaseObjects)(BitmapFont& font) = nullptr;

namespace {

// The stream-extraction rule for a 16-bit integer, without a stream: sign,
// digits up to the first non-digit, clamped; nothing to convert gives 0, the
// value a failed extraction stores.
std::int16_t toInt16(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Saturating here keeps arbitrarily long digit runs from overflowing.
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), 32768L);
    }
    if (negative) {
        return static_cast<std::int16_t>(-magnitude);
    }
    return static_cast<std::int16_t>(std::min(magnitude, 32767L));
}

using GlyphField = std::int16_t Glyph::*;

// The keys of a char line that name a field; "id" and "chnl" are handled apart.
GlyphField glyphFieldFor(const std::string& key) {
    static const std::pair<const char*, GlyphField> FIELDS[] = {
        {"x", &Glyph::x},
        {"y", &Glyph::y},
        {"width", &Glyph::width},
        {"height", &Glyph::height},
        {"xoffset", &Glyph::xoffset},
        {"yoffset", &Glyph::yoffset},
        {"xadvance", &Glyph::xadvance},
        {"page", &Glyph::page},
    };
    for (const auto& field : FIELDS) {
        if (key == field.first) {
            return field.second;
        }
    }
    return nullptr;
}

// A scale of 0 has no reciprocal; 0 keeps the texture coordinates finite
// (all 0) instead of filling them with infinities and NaNs.
float reciprocal(std::int16_t value) {
    return value == 0 ? 0.0f : 1.0f / value;
}

} // namespace

BitmapFont::BitmapFont()
    : lineHeight(0), base(0), scaleW(0), scaleH(0), invScaleW(1.0f), invScaleH(1.0f),
      vertexBuffer(0), vertexArray(0), program(0), uniformMatrix(0), uniformColor(0),
      uniformTexture(0), color{1.0f, 1.0f, 1.0f, 1.0f}, scale{1.0f, 1.0f}, angle(0.0f) {}

BitmapFont::~BitmapFont() {
    if (releaseObjects) {
        releaseObjects(*this);
    }
    kernings.clear();
    glyphs.clear();
}

void BitmapFont::readDescriptor(const char* descriptor) {
    if (!descriptor) {
        return;
    }
    kernings.clear();
    glyphs.clear();
    readLines(descriptor);
    computeTexCoords();
}

void BitmapFont::readLines(const char* descriptor) {
    Tokenizer lines(descriptor, "\n");
    Tokenizer line;
    // Consecutive newlines are one separator, so empty lines never show up;
    // a carriage return before the newline is a delimiter of `line`.
    for (std::string text = lines.next(); !text.empty(); text = lines.next()) {
        line.set(text, DEFAULT_DELIMITER);
        const std::string tag = line.next();
        if (tag == "common") {
            parseCommon(line);
        } else if (tag == "char") {
            parseChar(line);
        } else if (tag == "kerning") {
            parseKerning(line);
        }
        // "info" and "page" carry quoted values that this reader does not
        // split correctly and the renderer does not need; "chars" only counts.
    }
}

void BitmapFont::parseKeyValue(const std::string& token, std::string& key, std::int16_t& value) {
    Tokenizer parts(token, "=");
    key = parts.next();
    value = toInt16(parts.next());
}

void BitmapFont::parseCommon(Tokenizer& line) {
    std::string key;
    std::int16_t value = 0;
    for (std::string token = line.next(); !token.empty(); token = line.next()) {
        parseKeyValue(token, key, value);
        if (key == "lineHeight") {
            lineHeight = value;
        } else if (key == "base") {
            base = value;
        } else if (key == "scaleW") {
            scaleW = value;
            invScaleW = reciprocal(value);
        } else if (key == "scaleH") {
            scaleH = value;
            invScaleH = reciprocal(value);
        }
    }
}

void BitmapFont::parseChar(Tokenizer& line) {
    // Keys before "id" land in glyph 0, as the line's id starts at 0.
    std::int16_t id = 0;
    std::string key;
    std::int16_t value = 0;
    for (std::string token = line.next(); !token.empty(); token = line.next()) {
        parseKeyValue(token, key, value);
        if (key == "id") {
            id = value;
            // A repeated id starts its glyph afresh.
            glyphs[id] = Glyph();
        } else if (GlyphField field = glyphFieldFor(key)) {
            glyphs[id].*field = value;
        }
    }
}

void BitmapFont::parseKerning(Tokenizer& line) {
    std::int16_t first = 0;
    std::int16_t second = 0;
    std::string key;
    std::int16_t value = 0;
    for (std::string token = line.next(); !token.empty(); token = line.next()) {
        parseKeyValue(token, key, value);
        if (key == "first") {
            first = value;
        } else if (key == "second") {
            second = value;
        } else if (key == "amount") {
            // Written for the pair as it stands now: "amount" must come last.
            kernings[std::make_pair(first, second)] = value;
        }
    }
}

void BitmapFont::computeTexCoords() {
    // Multiplying by the stored reciprocals, not dividing, fixes the exact
    // float results; row 0 of the atlas is texture coordinate 0, no flip.
    for (auto& entry : glyphs) {
        Glyph& g = entry.second;
        g.texLeft = g.x * invScaleW;
        g.texTop = g.y * invScaleH;
        g.texRight = (g.x + g.width) * invScaleW;
        g.texBottom = (g.y + g.height) * invScaleH;
    }
}

void BitmapFont::setWindowSize(int width, int height) {
    // A minimised window reports 0 x 0; dividing by it would fill the matrix
    // with infinities, so the last good projection stays instead.
    if (width < 1 || height < 1) {
        return;
    }
    for (int i = 0; i < 16; ++i) {
        projection[i] = 0.0f;
    }
    projection[0] = 2.0f / static_cast<float>(width);
    projection[5] = 2.0f / static_cast<float>(height);
    projection[10] = -1.0f;
    projection[12] = -1.0f;
    projection[13] = -1.0f;
    // -(far + near) / (far - near) with near -1 and far 1 is a negative zero.
    projection[14] = -0.0f;
    projection[15] = 1.0f;
}

void BitmapFont::setColor(float r, float g, float b, float a) {
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void BitmapFont::setColor(const Vec4& c) {
    setColor(c.x, c.y, c.z, c.w);
}

void BitmapFont::setColor(const float* rgba) {
    if (rgba) {
        setColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
}

void BitmapFont::setScale(float sx, float sy) {
    scale[0] = sx;
    scale[1] = sy;
}

void BitmapFont::setScale(const Vec2& s) {
    setScale(s.x, s.y);
}

void BitmapFont::setAngle(float degrees) {
    angle = degrees;
}

const Glyph& BitmapFont::findGlyph(int id) const {
    static const Glyph NO_GLYPH;
    const auto found = glyphs.find(static_cast<std::int16_t>(id));
    return found == glyphs.end() ? NO_GLYPH : found->second;
}

int BitmapFont::findKerning(int first, int second) const {
    const auto found = kernings.find(
        std::make_pair(static_cast<std::int16_t>(first), static_cast<std::int16_t>(second)));
    return found == kernings.end() ? 0 : found->second;
}

int BitmapFont::toWholePixel(float v) {
    const float shifted = v + 0.5f;
    if (std::isnan(shifted)) {
        return 0;
    }
    if (shifted >= 2147483648.0f) {
        return INT_MAX;
    }
    if (shifted <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(shifted);
}

int BitmapFont::getTextWidth(const char* text) const {
    if (!text) {
        return 0;
    }
    long long pen = 0;
    int previous = 0;
    // Bytes are taken as unsigned: 233 is glyph 233, not -23.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        pen += findKerning(previous, *c) + findGlyph(*c).xadvance;
        previous = *c;
    }
    return toWholePixel(static_cast<float>(pen) * scale[0]);
}

} // namespace cone
