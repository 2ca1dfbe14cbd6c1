// RLE8 decoding by position: end of line, delta, rows wider in the stream
// than in the image, and streams that end or overflow anywhere. Checked on
// hand-made streams, through the reader (bottom-up rows come out flipped), and
// on a file that ImageMagick wrote, against ImageMagick's own decode.
#include "BmpTestSupport.h"

#include <gtest/gtest.h>

namespace cone {

using namespace bmptest;

namespace {

struct RleCase {
    const char* name;
    Bytes stream;
    int width;
    int height;
    std::size_t dstSize;
    bool result;
    Bytes expected;
};

const std::vector<RleCase>& rleCases() {
    static const std::vector<RleCase> cases = {
        {"every row fully encoded, rows back to back",
         {3, 0x0A, 0, 0, 3, 0x0B, 0, 0, 0, 1},
         3,
         2,
         6,
         true,
         {0x0A, 0x0A, 0x0A, 0x0B, 0x0B, 0x0B}},
        // A row-by-row reading of the stream would shear this into
        // A A A A B B: the fourth pixel of each row is row padding.
        {"rows encoded 4 wide in a 3-wide image",
         {4, 0x0A, 0, 0, 4, 0x0B, 0, 0, 0, 1},
         3,
         2,
         6,
         true,
         {0x0A, 0x0A, 0x0A, 0x0B, 0x0B, 0x0B}},
        {"end of line moves to the next row",
         {1, 5, 0, 0, 2, 7, 0, 1},
         3,
         2,
         6,
         true,
         {5, 0, 0, 7, 7, 0}},
        {"delta moves right and on",
         {1, 1, 0, 2, 1, 1, 1, 2, 0, 1},
         3,
         3,
         9,
         true,
         {1, 0, 0, 0, 0, 2, 0, 0, 0}},
        {"odd absolute run keeps the stream on a 2-byte boundary",
         {0, 3, 1, 2, 3, 0, 2, 9, 0, 1},
         5,
         1,
         5,
         true,
         {1, 2, 3, 9, 9}},
        {"absolute run past the row's end is cut",
         {0, 3, 1, 2, 3, 0, 0, 0, 1, 4, 0, 1},
         2,
         2,
         4,
         true,
         {1, 2, 4, 0}},
        {"run past the last row is dropped", {5, 9, 0, 1}, 2, 1, 2, true, {9, 9}},
        {"destination smaller than the image", {2, 1, 0, 0, 2, 2, 0, 1}, 2, 2, 3, true, {1, 1, 2}},
        {"delta beyond the image ends the picture",
         {1, 3, 0, 2, 255, 255, 1, 4},
         2,
         2,
         4,
         true,
         {3, 0, 0, 0}},
        {"end of bitmap stops decoding", {1, 3, 0, 1, 2, 4}, 2, 2, 4, true, {3, 0, 0, 0}},
        {"end of line after the last row completes the picture",
         {2, 6, 0, 0},
         2,
         1,
         2,
         true,
         {6, 6}},
        {"last row filled, stream ends without a marker",
         {2, 6, 0, 0, 2, 7},
         2,
         2,
         4,
         true,
         {6, 6, 7, 7}},
        {"no rows and no stream", {}, 3, 0, 0, true, {}},
        {"stream ends in the middle of the picture", {2, 1}, 2, 2, 4, false, {1, 1, 0, 0}},
        {"stream ends inside a pair", {2, 1, 0}, 2, 2, 4, false, {1, 1, 0, 0}},
        {"absolute run cut short", {0, 5, 1, 2}, 5, 1, 5, false, {0, 0, 0, 0, 0}},
        {"delta cut short", {0, 2, 1}, 2, 2, 4, false, {0, 0, 0, 0}},
        {"empty stream for a picture", {}, 2, 1, 2, false, {0, 0}},
        {"width 0", {0, 1}, 0, 1, 0, false, {}},
        {"negative height", {0, 1}, 1, -1, 0, false, {}},
    };
    return cases;
}

} // namespace

TEST(BmpRle, DecodesByPositionAndStopsAtTheEndOfEitherBuffer) {
    for (const RleCase& c : rleCases()) {
        SCOPED_TRACE(c.name);
        // Stale bytes in the destination must not survive: unwritten pixels are 0.
        Bytes dst(c.dstSize, 0xEE);
        // Exactly sized copies, so that the sanitizer build catches a read or
        // write past either end.
        std::unique_ptr<unsigned char[]> src(new unsigned char[c.stream.size()]);
        std::copy(c.stream.begin(), c.stream.end(), src.get());
        std::unique_ptr<unsigned char[]> out(new unsigned char[c.dstSize]);
        std::copy(dst.begin(), dst.end(), out.get());

        EXPECT_EQ(c.result,
                  decodeRle8(src.get(), c.stream.size(), out.get(), c.dstSize, c.width, c.height));
        if (c.width > 0 && c.height >= 0) {
            EXPECT_EQ(c.expected, Bytes(out.get(), out.get() + c.dstSize));
        }
    }
}

TEST(BmpRle, NullPointersAreRefused) {
    unsigned char byte = 0;
    EXPECT_FALSE(decodeRle8(nullptr, 2, &byte, 1, 1, 1));
    EXPECT_FALSE(decodeRle8(&byte, 1, nullptr, 1, 1, 1));
}

TEST(BmpRle, BottomUpStreamsAreFlippedAfterDecoding) {
    // Stored bottom row first: the bottom row is 1 2 3, the top row 4 4 4.
    const Bytes bottomUp = makeBmp(3, 2, 8, 1, {0, 3, 1, 2, 3, 0, 0, 0, 3, 4, 0, 0, 0, 1}, 256);
    Bmp bmp;
    ASSERT_TRUE(bmp.decode(bottomUp.data(), bottomUp.size())) << bmp.errorMessage();
    EXPECT_EQ(3, bmp.width());
    EXPECT_EQ(2, bmp.height());
    EXPECT_EQ(6, bmp.dataSize());
    EXPECT_EQ((Bytes{4, 4, 4, 1, 2, 3}), pixelsOf(bmp));
    EXPECT_EQ(pixelsOf(bmp), rgbPixelsOf(bmp));

    // Negative height: the stream's first row is the top row, nothing flips.
    Bytes topDown = bottomUp;
    put32(topDown, 22, static_cast<std::uint32_t>(-2));
    ASSERT_TRUE(bmp.decode(topDown.data(), topDown.size()));
    EXPECT_EQ((Bytes{1, 2, 3, 4, 4, 4}), pixelsOf(bmp));
}

// ImageMagick encodes every row padded to the file's 4-byte row length, so a
// 13-pixel-wide picture has 16 pixels per encoded row.
TEST(BmpRle, ReadsImageMagickFilesLikeImageMagick) {
    const char* convert = IMAGEMAGICK_CONVERT;
    if (!imageMagickRuns())
        GTEST_SKIP() << "ImageMagick does not run here (not installed, or the Windows build)";
    TempDir dir;
    ASSERT_TRUE(dir.ok());

    // 13 x 5 with 40 colours: more than 16, so ImageMagick picks 8 bits.
    const int width = 13;
    const int height = 5;
    std::string ppm = "P6\n13 5\n255\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int i = (x * 7 + y * 3) % 40;
            ppm += static_cast<char>(i * 6);
            ppm += static_cast<char>(255 - i * 5);
            ppm += static_cast<char>((i * 37) % 256);
        }
    }
    const std::string source = dir.path("source.ppm");
    const std::string encoded = dir.path("encoded.bmp");
    const std::string decoded = dir.path("decoded.rgb");
    ASSERT_TRUE(writeFile(source, Bytes(ppm.begin(), ppm.end())));
    const std::string encode = std::string(convert) + " '" + source +
                               "' -type Palette -compress RLE 'BMP3:" + encoded + "'";
    const std::string decode = std::string(convert) + " '" + encoded + "' 'rgb:" + decoded + "'";
    ASSERT_EQ(0, std::system(encode.c_str()));
    ASSERT_EQ(0, std::system(decode.c_str()));

    const Bytes file = readFile(encoded);
    ASSERT_GE(file.size(), 54u);
    ASSERT_EQ(1u, get32(file, 30)) << "not RLE8";
    ASSERT_EQ(8u, get32(file, 28) & 0xFFFF);
    // Confirm the stream's first row really is longer than the picture's.
    const std::size_t dataOffset = get32(file, 10);
    std::size_t firstRowPixels = 0;
    for (std::size_t at = dataOffset; at + 1 < file.size();) {
        const unsigned count = file[at];
        const unsigned code = file[at + 1];
        if (count == 0 && code < 3)
            break;
        firstRowPixels += count > 0 ? count : code;
        at += count > 0 ? 2 : 2 + code + (code & 1);
    }
    ASSERT_GT(firstRowPixels, static_cast<std::size_t>(width));

    Bmp bmp;
    ASSERT_TRUE(bmp.read(encoded.c_str())) << bmp.errorMessage();
    ASSERT_EQ(width, bmp.width());
    ASSERT_EQ(height, bmp.height());
    const std::size_t palette = 14 + get32(file, 14);
    Bytes colours;
    for (int i = 0; i < bmp.dataSize(); ++i) {
        const std::size_t entry = palette + 4 * static_cast<std::size_t>(bmp.pixels()[i]);
        ASSERT_LT(entry + 2, dataOffset);
        colours.insert(colours.end(), {file[entry + 2], file[entry + 1], file[entry]});
    }
    EXPECT_EQ(readFile(decoded), colours);
}

} // namespace cone
