// Reading BMFont text descriptors without an OpenGL context: key-and-value
// conversion, the glyph and kerning tables, the metrics of the common line
// and the derived texture coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <cone/font/BitmapFont.h>

namespace cone {

namespace {

// One token with the key and the number it should split into. The expected value is already a
// 16-bit integer, so a row for an input out of range holds the clamped result.
struct KeyValueCase {
    const char* token;
    const char* key;
    std::int16_t value;
};

// Conversion takes an optional sign and the leading decimal digits, then stops: "12px" gives 12,
// "1.5" gives 1, and "0x1F" gives 0 because the digits end at the x. Text that starts with no
// number gives 0. Values outside 16 bits go to the nearest limit, so 32768 becomes 32767 and
// -32769 becomes -32768.
TEST(ParseKeyValue, ConvertsLikeStreamExtraction) {
    const KeyValueCase cases[] = {
        {"id=65", "id", 65},
        {"xoffset=-1", "xoffset", -1},
        {"height=+7", "height", 7},
        {"page=007", "page", 7},
        {"t=-32768", "t", -32768},
        {"t=32767", "t", 32767},
        {"width=32768", "width", 32767},
        {"width=-32769", "width", -32768},
        {"width=99999999999999999999999", "width", 32767},
        {"width=-99999999999999999999999", "width", -32768},
        {"y=12px", "y", 12},
        {"x=0x1F", "x", 0},
        {"width=abc", "width", 0},
        {"s=-", "s", 0},
        {"s=+", "s", 0},
        {"s=+-1", "s", 0},
        {"s=-0", "s", 0},
        {"s=1.5", "s", 1},
        // Nothing to convert: the value becomes 0 rather than staying as it was.
        {"k=", "k", 0},
        {"k", "k", 0},
        {"", "", 0},
        // A leading "=" vanishes with the run of delimiters it starts.
        {"=5", "5", 0},
        {"x=5=6", "x", 5},
        {"y==6", "y", 6},
    };
    for (const KeyValueCase& c : cases) {
        // Both outputs start with values that no row expects, so a parser that left either one
        // untouched would fail. The empty token relies on this: it must clear the key and set the
        // value to 0.
        std::string key = "stale";
        std::int16_t value = 99;
        BitmapFont::parseKeyValue(c.token, key, value);
        EXPECT_EQ(key, c.key) << c.token;
        EXPECT_EQ(value, c.value) << c.token;
    }
}

// The standard stream is the reference here, so no expected numbers are written down. Since C++11
// it stores 0 when no number can be read and the nearest limit on overflow, which are the same
// rules the parser follows. Empty values are left out because extraction from an empty stream does
// not write to its target at all.
TEST(ParseKeyValue, AgreesWithTheStandardStreamOnEveryNonEmptyValue) {
    const char* values[] = {"0",     "17",     "-17",    "+17",    "32767",
                            "32768", "-32768", "-32769", "123456", "-70000",
                            "12px",  "0x10",   "abc",    "-",      "+",
                            "--3",   "4e2",    "007",    "1,2",    "99999999999999999999"};
    for (const char* text : values) {
        std::istringstream stream(text);
        // Has to be a 16-bit type like the parser's output: an int would take 32768 as it is
        // instead of clamping it to 32767.
        short expected = 0;
        stream >> expected;
        std::string key;
        std::int16_t value = 99;
        BitmapFont::parseKeyValue(std::string("k=") + text, key, value);
        EXPECT_EQ(value, expected) << text;
    }
}

// x, y, width, height, xoffset, yoffset, xadvance, page of one glyph.
struct Fields {
    // The key under which the glyph is stored in the table, not a member of the glyph itself.
    std::int16_t id;
    std::int16_t values[8];
};

// Flattens the glyph table into a list that can be compared and printed. Entries keep the table's
// iteration order, so the expected lists must be written in that order too. The texture
// coordinates are dropped here; they have tests of their own below.
std::vector<Fields> glyphFields(const BitmapFont& font) {
    std::vector<Fields> result;
    for (const auto& entry : font.getGlyphs()) {
        const Glyph& g = entry.second;
        // The order of these members is the meaning of each slot in the values array, so it must
        // stay in step with the expected rows.
        result.push_back(
            {entry.first, {g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance, g.page}});
    }
    return result;
}

// EXPECT_EQ on two vectors of Fields compares their elements with this operator.
bool operator==(const Fields& a, const Fields& b) {
    if (a.id != b.id) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (a.values[i] != b.values[i]) {
            return false;
        }
    }
    return true;
}

// GoogleTest prints a mismatch through this operator; without it a failure would show the raw
// bytes of each element.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
    out << "{id " << f.id << ":";
    for (std::int16_t v : f.values) {
        out << " " << v;
    }
    return out << "}";
}

// A whole descriptor and the complete contents of both tables after reading it. An empty list is
// an expectation too: the descriptor must leave that table empty.
struct ReadCase {
    const char* name;
    const char* descriptor;
    std::vector<Fields> glyphs;
    BitmapFont::KerningTable kernings;
};

// Shows how tokens act in reading order. An id selects the glyph that later keys write to, and
// glyph 0 is the target until one appears: "char x=5 id=7 y=3" puts x in glyph 0 and y in glyph 7.
// In "width= height =7" the blank splits the last pair, so width and height both store 0 and "=7"
// is just an unknown key named 7. A kerning amount is likewise stored under whatever pair has been
// read so far.
TEST(DescriptorReading, Tables) {
    const ReadCase cases[] = {
        {"one char line",
         "char id=65 x=95 y=40 width=10 height=10 xoffset=0 yoffset=5 xadvance=10 page=0 chnl=15\n",
         {{65, {95, 40, 10, 10, 0, 5, 10, 0}}},
         {}},
        {"carriage returns before the newlines",
         "char id=65 x=95 y=40 width=10 height=10 xoffset=0 yoffset=5 xadvance=10 page=0 "
         "chnl=15\r\n"
         "char id=66 x=1\r\n",
         {{65, {95, 40, 10, 10, 0, 5, 10, 0}}, {66, {1, 0, 0, 0, 0, 0, 0, 0}}},
         {}},
        {"no final newline, blank lines, indentation",
         "\n\n  char\tid=66 x=3\n\n\nchar id=67 y=4",
         {{66, {3, 0, 0, 0, 0, 0, 0, 0}}, {67, {0, 4, 0, 0, 0, 0, 0, 0}}},
         {}},
        {"any key order, unknown keys skipped",
         "char id=66 chnl=15 page=2 foo=9 xadvance=7 yoffset=6 xoffset=5 height=4 width=3 y=2 x=1 "
         "bogus ID=5 X=8\n",
         {{66, {1, 2, 3, 4, 5, 6, 7, 2}}},
         {}},
        {"negative and clamped values",
         "char id=1 xoffset=-1 width=40000 height=-40000 x=32767 y=-32768\n",
         {{1, {32767, -32768, 32767, -32768, -1, 0, 0, 0}}},
         {}},
        {"letters and hexadecimal values",
         "char id=2 width=abc x=0x1F y=12px height=+7 xoffset=- xadvance=--3 page=007\n",
         {{2, {0, 12, 0, 7, 0, 0, 0, 7}}},
         {}},
        {"empty values store 0",
         "char id=3 width=5 height=6 width= height =7\n",
         {{3, {0, 0, 0, 0, 0, 0, 0, 0}}},
         {}},
        {"an id out of range is clamped",
         "char id=70000 x=1\n",
         {{32767, {1, 0, 0, 0, 0, 0, 0, 0}}},
         {}},
        {"a repeated id starts its glyph afresh",
         "char id=4 x=1 y=2 width=3 xadvance=10\nchar id=5 x=9\nchar id=4 height=9\n",
         {{4, {0, 0, 0, 9, 0, 0, 0, 0}}, {5, {9, 0, 0, 0, 0, 0, 0, 0}}},
         {}},
        {"an id given twice on one line",
         "char id=4 x=1 id=6 y=2\n",
         {{4, {1, 0, 0, 0, 0, 0, 0, 0}}, {6, {0, 2, 0, 0, 0, 0, 0, 0}}},
         {}},
        {"keys before the id go to glyph 0",
         "char x=5 id=7 y=3\n",
         {{0, {5, 0, 0, 0, 0, 0, 0, 0}}, {7, {0, 3, 0, 0, 0, 0, 0, 0}}},
         {}},
        {"a char line without an id", "char width=6\n", {{0, {0, 0, 6, 0, 0, 0, 0, 0}}}, {}},
        {"a char line with unknown keys only makes no glyph", "char chnl=15 foo=1\n", {}, {}},
        {"kerning created", "kerning first=65 second=86 amount=-2\n", {}, {{{65, 86}, -2}}},
        {"kerning overwritten, ordered by first then second",
         "kerning first=65 second=86 amount=-2\nkerning first=1 second=90 amount=4\n"
         "kerning second=86 first=65 amount=-3\nkerning first=65 second=2 amount=1\n",
         {},
         {{{1, 90}, 4}, {{65, 2}, 1}, {{65, 86}, -3}}},
        {"amount alone writes the pair (0, 0)", "kerning amount=3\n", {}, {{{0, 0}, 3}}},
        {"amount is written at the moment it is read",
         "kerning amount=1 first=65 second=86\nkerning first=7 amount=2 second=8 amount=5\n",
         {},
         {{{0, 0}, 1}, {{7, 0}, 2}, {{7, 8}, 5}}},
        {"kerning without an amount", "kerning first=65 second=86\n", {}, {}},
        {"lines that change nothing",
         "info face=\"Courier New\" size=20 id=9\nchars count=3\npage id=0 file=\"a b.png\"\n"
         "kernings count=1\nCHAR id=5\nChar id=6\ncharx id=7\n#char id=8\nKerning amount=3\n",
         {},
         {}},
        {"the empty descriptor", "", {}, {}},
        {"only line breaks", "\n\r\n\n \t\n", {}, {}},
    };
    for (const ReadCase& c : cases) {
        // A new font for each case keeps metrics and tables from one descriptor out of the next.
        BitmapFont font;
        font.readDescriptor(c.descriptor);
        EXPECT_EQ(glyphFields(font), c.glyphs) << c.name;
        // Both tables are checked in each case, so a line that wrote to the wrong one would be
        // noticed.
        EXPECT_EQ(font.getKernings(), c.kernings) << c.name;
    }
}

// The steps share one font and depend on their order, since they check what survives from one read
// to the next: metrics stay until a common line replaces them, while glyphs are dropped by each
// new descriptor.
TEST(DescriptorReading, CommonLineSetsTheMetrics) {
    BitmapFont font;
    EXPECT_EQ(font.getLineHeight(), 0);
    EXPECT_EQ(font.getBase(), 0);
    EXPECT_EQ(font.getScaleW(), 0);
    EXPECT_EQ(font.getScaleH(), 0);
    // The reciprocals start at 1 although the sizes start at 0, so coordinates can be computed
    // before any common line is read.
    EXPECT_EQ(font.getInvScaleW(), 1.0f);
    EXPECT_EQ(font.getInvScaleH(), 1.0f);

    font.readDescriptor("common lineHeight=20 base=15 scaleW=256 scaleH=80 pages=3 packed=0 "
                        "alphaChnl=1 redChnl=0 greenChnl=0 blueChnl=0\n");
    EXPECT_EQ(font.getLineHeight(), 20);
    EXPECT_EQ(font.getBase(), 15);
    EXPECT_EQ(font.getScaleW(), 256);
    EXPECT_EQ(font.getScaleH(), 80);
    EXPECT_EQ(font.getInvScaleW(), 1.0f / 256.0f);
    EXPECT_EQ(font.getInvScaleH(), 1.0f / 80.0f);

    // A later descriptor without a common line keeps the metrics but not the tables.
    font.readDescriptor("char id=65 x=1\n");
    EXPECT_EQ(font.getLineHeight(), 20);
    EXPECT_EQ(font.getScaleH(), 80);
    EXPECT_EQ(font.getGlyphs().size(), 1u);
    // An empty descriptor still counts as a read: it clears the glyphs, unlike the null pointer at
    // the end of this test.
    font.readDescriptor("");
    EXPECT_EQ(font.getBase(), 15);
    EXPECT_EQ(font.getInvScaleW(), 1.0f / 256.0f);
    EXPECT_TRUE(font.getGlyphs().empty());

    // Keys of a common line are independent of each other.
    font.readDescriptor("common base=3 lineHeight=-4 scaleW=abc\n");
    EXPECT_EQ(font.getBase(), 3);
    EXPECT_EQ(font.getLineHeight(), -4);
    // A value that is not a number is stored as 0, whereas scaleH, absent from this line, keeps
    // its earlier 80.
    EXPECT_EQ(font.getScaleW(), 0);
    EXPECT_EQ(font.getScaleH(), 80);

    // A null descriptor is no descriptor: nothing changes.
    font.readDescriptor("char id=1 x=2\n");
    font.readDescriptor(nullptr);
    EXPECT_EQ(font.getGlyphs().size(), 1u);
}

// The comparisons are exact, so the expected values are built the same way as the glyph's: an
// integer texel position times the float reciprocal. Dividing by 80 instead could differ in the
// last bit, as 1/80 has no exact binary form.
TEST(DescriptorReading, TextureCoordinatesUseTheStoredReciprocals) {
    BitmapFont font;
    font.readDescriptor(
        "common lineHeight=20 base=15 scaleW=256 scaleH=80 pages=1 packed=0 alphaChnl=1 "
        "redChnl=0 greenChnl=0 blueChnl=0\n"
        "char id=65 x=95 y=40 width=10 height=10 xoffset=0 yoffset=5 xadvance=10 page=0 chnl=15\n"
        "char id=66 x=3 y=7 width=-5 height=0\n");
    const float invW = 1.0f / 256.0f;
    const float invH = 1.0f / 80.0f;
    const Glyph& a = font.getGlyphs().at(65);
    EXPECT_EQ(a.texLeft, 95 * invW);
    EXPECT_EQ(a.texTop, 40 * invH);
    // The right edge is x + width = 95 + 10 = 105 and the bottom edge is y + height = 40 + 10 =
    // 50, each added up before scaling.
    EXPECT_EQ(a.texRight, 105 * invW);
    EXPECT_EQ(a.texBottom, 50 * invH);
    // The rows are not flipped: the top edge has the smaller coordinate.
    EXPECT_LT(a.texTop, a.texBottom);

    const Glyph& b = font.getGlyphs().at(66);
    EXPECT_EQ(b.texLeft, 3 * invW);
    // A negative width is carried through unclamped: 3 + (-5) = -2, which puts the right edge left
    // of the left one. A height of 0 makes top and bottom equal.
    EXPECT_EQ(b.texRight, -2 * invW);
    EXPECT_EQ(b.texTop, b.texBottom);
}

// An atlas size of 0 has no reciprocal, so 0 is stored in its place. Each coordinate is then 0
// rather than infinite or not a number.
TEST(DescriptorReading, ZeroAtlasSizeGivesFiniteTextureCoordinates) {
    BitmapFont font;
    font.readDescriptor("common scaleW=0 scaleH=0\nchar id=65 x=5 y=6 width=7 height=8\n");
    EXPECT_EQ(font.getInvScaleW(), 0.0f);
    EXPECT_EQ(font.getInvScaleH(), 0.0f);
    const Glyph& g = font.getGlyphs().at(65);
    for (float t : {g.texLeft, g.texTop, g.texRight, g.texBottom}) {
        EXPECT_EQ(t, 0.0f);
    }

    // Before any common line the reciprocals are 1: coordinates are texels.
    BitmapFont fresh;
    fresh.readDescriptor("char id=65 x=5 y=6 width=7 height=8\n");
    // With a reciprocal of 1 the edges are plain sums: 5 + 7 = 12 and 6 + 8 = 14.
    EXPECT_EQ(fresh.getGlyphs().at(65).texRight, 12.0f);
    EXPECT_EQ(fresh.getGlyphs().at(65).texBottom, 14.0f);
}

// Measuring looks up characters and pairs that are not in the tables, and a look-up that inserted
// missing keys, as operator[] of a map does, would add entries.
TEST(DescriptorReading, MeasuringNeverGrowsTheTables) {
    BitmapFont font;
    font.readDescriptor("char id=65 xadvance=10\nkerning first=65 second=65 amount=-3\n");
    // The two A's give 10 - 3 + 10 = 17. The x, the B and the newline have no glyph and add
    // nothing.
    EXPECT_EQ(font.getTextWidth("AAxB\n"), 17);
    EXPECT_EQ(font.getGlyphs().size(), 1u);
    EXPECT_EQ(font.getKernings().size(), 1u);
}

} // namespace

} // namespace cone
