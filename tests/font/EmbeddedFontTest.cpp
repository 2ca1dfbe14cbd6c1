// The compiled-in overlay font: the descriptor's fixed lines and layout, the
// glyph rectangles against the atlas pixels, and text widths measured with it.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <cone/font/BitmapFont.h>
#include <cone/font/FontCourier20.h>

namespace cone {

namespace {

// Checks a font that is parsed but not loaded, so no OpenGL call is involved. The first test reads
// the raw descriptor text; the others share a fixture that parses that text afresh for each test
// and then compares the resulting tables with known numbers, with the atlas bytes, or with
// measured widths. The rectangle and ink tests complement each other: one shows that the glyph
// boxes keep apart, the other that the ink fills those boxes to their edges and lies nowhere else.
constexpr int ATLAS_WIDTH = 256;
constexpr int ATLAS_HEIGHT = 80;

// Rows are stored one after another from row 0, so texel(95, 40) reads index 40 * 256 + 95 =
// 10335. Nothing checks the range: x must stay below 256 and y below 80.
unsigned char texel(int x, int y) {
    return bitmapCourier20[y * ATLAS_WIDTH + x];
}

// The newline that opens the text yields an empty first line, while the one that ends it adds no
// line after the last glyph. That is why the test below counts 1 + 4 + 191.
std::vector<std::string> descriptorLines() {
    std::vector<std::string> lines;
    std::istringstream in(fontDescriptor);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class EmbeddedFont : public ::testing::Test {
protected:
    void SetUp() override { font.readDescriptor(fontDescriptor); }
    BitmapFont font;
};

TEST(EmbeddedDescriptor, FixedHeaderAndOneLinePerGlyph) {
    const std::string text = fontDescriptor;
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '\n');
    EXPECT_EQ(text.back(), '\n');

    const std::vector<std::string> lines = descriptorLines();
    // Fatal on a mismatch, because the checks below index the lines directly. The 191 glyphs are
    // 95 ids from 32 to 126 and 96 from 160 to 255.
    ASSERT_EQ(lines.size(), 1u + 4u + 191u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "info face=\"Courier New\" size=20 bold=0 italic=0 charset=\"\" unicode=1 "
                        "stretchH=100 smooth=0 aa=1 padding=0,0,0,0 spacing=1,1 outline=0");
    EXPECT_EQ(lines[2], "common lineHeight=20 base=15 scaleW=256 scaleH=80 pages=1 packed=0 "
                        "alphaChnl=1 redChnl=0 greenChnl=0 blueChnl=0");
    EXPECT_EQ(lines[3], "page id=0 data=\"bitmapCourier20\"");
    EXPECT_EQ(lines[4], "chars count=191");

    // Ten pairs with single blanks, keys in a fixed order, ids ascending.
    const std::regex charLine("char id=(\\d+) x=\\d+ y=\\d+ width=\\d+ height=\\d+ "
                              "xoffset=-?\\d+ yoffset=\\d+ xadvance=10 page=0 chnl=15");
    std::vector<int> ids;
    for (std::size_t i = 5; i < lines.size(); ++i) {
        std::smatch match;
        // regex_match has to consume the whole line, so an extra key, a doubled blank or a
        // trailing carriage return fails here.
        ASSERT_TRUE(std::regex_match(lines[i], match, charLine)) << lines[i];
        ids.push_back(std::stoi(match[1]));
    }
    std::vector<int> expected;
    for (int id = 32; id <= 126; ++id) {
        expected.push_back(id);
    }
    for (int id = 160; id <= 255; ++id) {
        expected.push_back(id);
    }
    // Comparing whole vectors catches a gap, a duplicate and a wrong order at once.
    EXPECT_EQ(ids, expected);
}

TEST_F(EmbeddedFont, MetricsAndTables) {
    EXPECT_EQ(font.getGlyphs().size(), 191u);
    EXPECT_TRUE(font.getKernings().empty());
    EXPECT_EQ(font.getLineHeight(), 20);
    EXPECT_EQ(font.getBase(), 15);
    EXPECT_EQ(font.getScaleW(), ATLAS_WIDTH);
    EXPECT_EQ(font.getScaleH(), ATLAS_HEIGHT);
}

TEST_F(EmbeddedFont, FixedRows) {
    struct Row {
        std::int16_t id, x, y, width, height, xoffset, yoffset;
    };
    // Base is 15, so glyph 65 with yoffset 5 and height 10 ends exactly on the baseline (5 + 10 =
    // 15), while glyph 103 reaches 7 + 11 = 18, three rows below it.
    const Row rows[] = {
        {32, 51, 73, 3, 1, -1, 19},  {65, 95, 40, 10, 10, 0, 5}, {103, 158, 28, 8, 11, 1, 7},
        {160, 55, 72, 3, 1, -1, 19}, {197, 0, 0, 10, 15, 0, 0},  {253, 11, 0, 10, 15, 0, 3},
    };
    for (const Row& row : rows) {
        const Glyph& g = font.getGlyphs().at(row.id);
        EXPECT_EQ(g.x, row.x) << row.id;
        EXPECT_EQ(g.y, row.y) << row.id;
        EXPECT_EQ(g.width, row.width) << row.id;
        EXPECT_EQ(g.height, row.height) << row.id;
        EXPECT_EQ(g.xoffset, row.xoffset) << row.id;
        EXPECT_EQ(g.yoffset, row.yoffset) << row.id;
        EXPECT_EQ(g.xadvance, 10) << row.id;
        EXPECT_EQ(g.page, 0) << row.id;
    }
}

TEST_F(EmbeddedFont, GlyphRectanglesFitTheAtlasAndDoNotTouch) {
    // Holds the id of the glyph whose grown rectangle covers a texel, or -1. Growing one side is
    // enough: glyph 65 spans columns 95 to 104 and marks 94 to 105, so a neighbour may start at
    // 106 but not at 105.
    std::vector<int> owner(ATLAS_WIDTH * ATLAS_HEIGHT, -1);
    for (const auto& entry : font.getGlyphs()) {
        const int id = entry.first;
        const Glyph& g = entry.second;
        EXPECT_EQ(g.xadvance, 10) << id;
        EXPECT_EQ(g.page, 0) << id;
        EXPECT_GE(g.width, 1) << id;
        EXPECT_LE(g.width, 10) << id;
        EXPECT_GE(g.height, 1) << id;
        EXPECT_LE(g.height, 15) << id;
        EXPECT_GE(g.x, 0) << id;
        EXPECT_GE(g.y, 0) << id;
        EXPECT_LE(g.x + g.width - 1, 254) << id;
        // Fatal, unlike the checks around it, because the loops below turn these rows into indices
        // into owner.
        ASSERT_LE(g.y + g.height - 1, 76) << id;
        // Every glyph stays inside the line box and the cell's ink fits 10 x 20.
        EXPECT_GE(g.yoffset, 0) << id;
        EXPECT_LE(g.yoffset + g.height, 20) << id;

        // The one-texel gutter: no rectangle, grown by one texel, meets another.
        for (int y = g.y; y < g.y + g.height; ++y) {
            for (int x = g.x; x < g.x + g.width; ++x) {
                EXPECT_EQ(owner[y * ATLAS_WIDTH + x], -1) << id << " overlaps at " << x << "," << y;
            }
        }
        // Clamped because glyph 197 sits at 0,0 and would otherwise grow to row and column -1.
        // Gutters of two glyphs may overlap; the later id simply replaces the earlier one.
        for (int y = std::max(0, g.y - 1); y < std::min(ATLAS_HEIGHT, g.y + g.height + 1); ++y) {
            for (int x = std::max(0, g.x - 1); x < std::min(ATLAS_WIDTH, g.x + g.width + 1); ++x) {
                owner[y * ATLAS_WIDTH + x] = id;
            }
        }
    }
}

TEST_F(EmbeddedFont, AtlasHoldsOnlyGlyphInk) {
    std::vector<bool> inside(ATLAS_WIDTH * ATLAS_HEIGHT, false);
    for (const auto& entry : font.getGlyphs()) {
        const int id = entry.first;
        const Glyph& g = entry.second;
        int ink = 0;
        bool top = false, bottom = false, left = false, right = false;
        for (int y = g.y; y < g.y + g.height; ++y) {
            for (int x = g.x; x < g.x + g.width; ++x) {
                inside[y * ATLAS_WIDTH + x] = true;
                if (texel(x, y) != 0) {
                    ++ink;
                    top |= y == g.y;
                    bottom |= y == g.y + g.height - 1;
                    left |= x == g.x;
                    right |= x == g.x + g.width - 1;
                }
            }
        }
        // The two blanks keep a 3 x 1 rectangle with no ink in it, so the edge test cannot apply
        // to them.
        if (id == 32 || id == 160) {
            EXPECT_EQ(ink, 0) << id;
        } else {
            EXPECT_GT(ink, 0) << id;
            // Rectangles are cropped to the ink: a misplaced one loses an edge.
            EXPECT_TRUE(top && bottom && left && right) << id;
        }
    }
    for (int i = 0; i < ATLAS_WIDTH * ATLAS_HEIGHT; ++i) {
        const unsigned char b = bitmapCourier20[i];
        EXPECT_TRUE(b == 0 || b == 255) << i;
        if (!inside[i]) {
            EXPECT_EQ(b, 0) << "stray ink at " << i % ATLAS_WIDTH << "," << i / ATLAS_WIDTH;
        }
    }
}

TEST_F(EmbeddedFont, DistinctGlyphsHaveDistinctBitmaps) {
    // Guards against a generator that fills many glyphs from one source.
    std::set<std::string> shapes;
    for (const auto& entry : font.getGlyphs()) {
        const Glyph& g = entry.second;
        // The size has to be part of the key, since rows are joined without a separator and a 2 x
        // 3 and a 3 x 2 glyph could give the same dots. The offsets keep apart equal ink placed at
        // different heights.
        std::string shape = std::to_string(g.width) + "x" + std::to_string(g.height) + "@" +
                            std::to_string(g.xoffset) + "," + std::to_string(g.yoffset) + ":";
        for (int y = g.y; y < g.y + g.height; ++y) {
            for (int x = g.x; x < g.x + g.width; ++x) {
                shape += texel(x, y) ? '#' : '.';
            }
        }
        shapes.insert(shape);
    }
    // The blanks share a shape, and so do the hyphen and its soft twin.
    EXPECT_EQ(shapes.size(), 191u - 2u);
}

TEST_F(EmbeddedFont, TextWidths) {
    struct Case {
        const char* text;
        float sx;
        int width;
    };
    // The width is the sum of advances times sx, plus one half, cut to an integer. Seven digits at
    // 0.25 give 17.5 + 0.5 = 18; "A" at -1 gives -10 + 0.5 = -9.5, hence -9 and not -10. The bytes
    // above 127 must be looked up as 128 to 255, not as negative char values.
    const Case cases[] = {
        {"Press SPACE to change the number of stacks", 1.0f, 420},
        {"1234567", 0.25f, 18},
        {"", 1.0f, 0},
        {"A", 2.0f, 20},
        {"A", 0.04f, 0},
        {"AB", 0.075f, 2},
        {"\xe9\xff\xa0", 1.0f, 30},
        // Bytes without a glyph measure nothing.
        {"\x01\x1f\x7f\x80\x9f\n\t", 1.0f, 0},
        {"a\nb", 1.0f, 20},
        // Truncation toward zero after adding one half.
        {"AB", -0.085f, -1},
        {"A", -1.0f, -9},
    };
    for (const Case& c : cases) {
        font.setScale(c.sx, 1.0f);
        EXPECT_EQ(font.getTextWidth(c.text), c.width) << c.text << " at " << c.sx;
    }
    EXPECT_EQ(font.getTextWidth(nullptr), 0);
}

// Width is measured along the line of text before rotation, so neither the vertical scale nor the
// angle enters it.
TEST_F(EmbeddedFont, VerticalScaleDoesNotChangeTheWidth) {
    font.setScale(1.0f, 3.0f);
    EXPECT_EQ(font.getTextWidth("abc"), 30);
    font.setAngle(90.0f);
    EXPECT_EQ(font.getTextWidth("abc"), 30);
}

} // namespace

} // namespace cone
