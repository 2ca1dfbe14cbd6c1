// libFuzzer target over the font's reading stage: the descriptor reader, the
// tokenizer and measuring, all without OpenGL.
//
// Each input is read as a descriptor (up to its first zero byte, as the
// reader sees a C string). Every glyph's texture coordinates must be finite,
// and reading the same text again into the same font must give the same
// metrics and tables. The whole input is also split by a Tokenizer, with the
// default delimiters and with a set taken from the input's first bytes:
// every token is non-empty and holds no delimiter, the tokens in order are the
// text with its delimiters taken out, split() gives what next() gives, and
// rest() after the first token is the text from the second token on.
// Measuring the input's last bytes with the font it describes stays 0 at scales 0 and
// NaN, and at the scales +-1e30 and +-infinity gives 0 or the int limit with
// the sign of scale times pen, the same at 1e30 as at infinity.
//
// Seeds: the embedded descriptor and a few edge files (see
// support/FuzzSeeds.h); font_fuzzer.dict beside this file holds the format's
// words.
#include "support/FuzzSeeds.h"
#include <cone/font/BitmapFont.h>
#include <cone/font/FontCourier20.h>
#include <cone/font/Tokenizer.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace cone {

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool sameGlyph(const Glyph& a, const Glyph& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.xoffset == b.xoffset && a.yoffset == b.yoffset && a.xadvance == b.xadvance &&
           a.page == b.page && a.texLeft == b.texLeft && a.texTop == b.texTop &&
           a.texRight == b.texRight && a.texBottom == b.texBottom;
}

bool sameGlyphs(const BitmapFont::GlyphTable& a, const BitmapFont::GlyphTable& b) {
    if (a.size() != b.size())
        return false;
    auto other = b.begin();
    for (const auto& [id, glyph] : a) {
        if (id != other->first || !sameGlyph(glyph, other->second))
            return false;
        ++other;
    }
    return true;
}

// Measuring costs two table look-ups per byte; a line's worth is enough to
// reach every case, and keeps long descriptors from slowing the search down.
constexpr std::size_t MEASURED_BYTES = 256;

void fuzzDescriptor(const std::string& text) {
    BitmapFont font;
    font.readDescriptor(text.c_str());
    for (const auto& entry : font.getGlyphs()) {
        const Glyph& g = entry.second;
        check(std::isfinite(g.texLeft) && std::isfinite(g.texTop));
        check(std::isfinite(g.texRight) && std::isfinite(g.texBottom));
    }

    const BitmapFont::GlyphTable glyphs = font.getGlyphs();
    const BitmapFont::KerningTable kernings = font.getKernings();
    const std::int16_t metrics[4] = {font.getLineHeight(), font.getBase(), font.getScaleW(),
                                     font.getScaleH()};
    const float reciprocals[2] = {font.getInvScaleW(), font.getInvScaleH()};
    font.readDescriptor(text.c_str());
    check(sameGlyphs(glyphs, font.getGlyphs()) && kernings == font.getKernings());
    check(metrics[0] == font.getLineHeight() && metrics[1] == font.getBase() &&
          metrics[2] == font.getScaleW() && metrics[3] == font.getScaleH());
    check(reciprocals[0] == font.getInvScaleW() && reciprocals[1] == font.getInvScaleH());

    const std::string measured =
        text.substr(text.size() > MEASURED_BYTES ? text.size() - MEASURED_BYTES : 0);
    const auto widthAt = [&](float scale) {
        font.setScale(scale, 1.0f);
        return font.getTextWidth(measured.c_str());
    };
    check(widthAt(0.0f) == 0 && widthAt(std::nanf("")) == 0);
    const float infinity = std::numeric_limits<float>::infinity();
    const int up = widthAt(1e30f);
    const int down = widthAt(-1e30f);
    const int upInfinity = widthAt(infinity);
    const int downInfinity = widthAt(-infinity);
    check(up == 0 || up == INT_MAX || up == INT_MIN);
    check(down == (up == 0 ? 0 : (up == INT_MAX ? INT_MIN : INT_MAX)));
    check(upInfinity == up && downInfinity == down);
}

bool isIn(char c, const std::string& set) {
    return set.find(c) != std::string::npos;
}

void fuzzTokenizer(const std::string& text, const std::string& delimiters) {
    Tokenizer tokenizer(text, delimiters);
    std::vector<std::string> tokens;
    std::string joined;
    for (std::string token = tokenizer.next(); !token.empty(); token = tokenizer.next()) {
        for (char c : token)
            check(!isIn(c, delimiters));
        tokens.push_back(token);
        joined += token;
    }
    std::string stripped;
    for (char c : text) {
        if (!isIn(c, delimiters))
            stripped += c;
    }
    check(joined == stripped);
    check(tokenizer.next().empty() && tokenizer.rest().empty());

    Tokenizer splitter(text, delimiters);
    check(splitter.split() == tokens);

    Tokenizer rest(text, delimiters);
    rest.next();
    const std::string remainder = rest.rest();
    if (tokens.size() < 2) {
        check(remainder.empty());
    } else {
        check(!remainder.empty() && !isIn(remainder.front(), delimiters));
        check(remainder.compare(0, tokens[1].size(), tokens[1]) == 0);
        check(text.size() >= remainder.size() &&
              text.compare(text.size() - remainder.size(), remainder.size(), remainder) == 0);
    }
}

std::vector<testsupport::FuzzSeed> seeds() {
    std::string crlf;
    for (const char* c = fontDescriptor; *c; ++c) {
        if (*c == '\n')
            crlf += '\r';
        crlf += *c;
    }
    return {
        {"embedded.fnt", fontDescriptor},
        {"embedded-crlf.fnt", crlf},
        {"zero-scales.fnt", "common lineHeight=20 base=15 scaleW=0 scaleH=-80\n"
                            "char id=65 x=95 y=40 width=10 height=10 xoffset=0 yoffset=5 "
                            "xadvance=10 page=0 chnl=15\n"},
        {"out-of-range.fnt", "common scaleW=99999999999 scaleH=-40000\n"
                             "char x=5 id=7 width=0x1F height=12abc xadvance=-32768 page=9\n"
                             "char id=7 y=3\nchar id= x= =4 ==5\n"},
        {"kerning.fnt", "char id=65 xadvance=10\nchar id=86 xadvance=-10\n"
                        "kerning first=65 second=86 amount=-2\nkerning amount=3\n"
                        "kerning first=65 second=86 amount=30000\nkernings count=2\n"
                        "AVAVAV"},
        {"delimiters.fnt", "\t\v\f common\tlineHeight=1\f\vbase=2\r\n\n\nchar\vid=32\r"},
        {"high-bytes.fnt", "char id=233 xadvance=7\nchar id=-23 xadvance=5\n\xe9\xe9\xff"},
    };
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    testsupport::writeSeedsIfAsked(seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // What readDescriptor sees of a C string.
    fuzzDescriptor(std::string(bytes.c_str()));

    fuzzTokenizer(bytes, DEFAULT_DELIMITER);
    // A delimiter set of 1 to 4 bytes, zero bytes included, from the front.
    if (size >= 2) {
        const std::size_t count = std::min<std::size_t>(data[0] % 4 + 1, size - 1);
        fuzzTokenizer(bytes.substr(1 + count), bytes.substr(1, count));
    }
    return 0;
}

} // namespace cone
