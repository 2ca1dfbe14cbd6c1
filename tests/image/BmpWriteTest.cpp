// Writing BMP files: exact bytes of small files, round trips through the
// reader for every small shape, refusals that touch no file, write failures
// that are reported, and the pixel helpers of the module. Failures made with
// a file-size limit, symbolic links and FIFOs are in BmpWritePosixTest.cpp,
// the report on standard output in BmpInfoTest.cpp.
#include "BmpTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cone {

using namespace bmptest;
using testsupport::exists;

namespace {

// The message expected after a write that succeeds. Comparing against it also shows that a success
// replaces the message an earlier refusal left in the same Bmp.
const std::string NO_ERROR = "No error.";

// Byte i is seed + 37 * i + i / 256, cut to 8 bits: seed 1 gives 1, 38, 75. As 37 is odd, no value
// repeats within a block of 256 bytes, so a pixel, row or channel that ends up in the wrong place
// changes the comparison.
Bytes numbered(std::size_t count, unsigned seed = 1) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(seed + 37 * i + (i >> 8));
    return bytes;
}

} // namespace

TEST(BmpWrite, TwoByTwoThreeChannelFileHasExactBytes) {
    TempDir dir;
    const std::string path = dir.path("rgb.bmp");
    const Bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Bmp bmp;
    ASSERT_TRUE(bmp.write(path.c_str(), 2, 2, 3, rgb.data()));
    EXPECT_EQ(NO_ERROR, bmp.errorMessage());
    // A row of 2 pixels is 6 bytes, padded with two zeros to 8, because BMP rows end on a multiple
    // of four. Two rows make the image size 16, and 54 header bytes bring the file to 70. The
    // height is positive, so the first row given is also the first one stored.
    const Bytes expected = {
        'B',  'M',  70, 0,  0,    0,    0, 0, 0, 0, 54, 0, 0, 0, // file header
        40,   0,    0,  0,  2,    0,    0, 0, 2, 0, 0,  0,       // size, width, height
        1,    0,    24, 0,  0,    0,    0, 0,                    // planes, bits, compression
        16,   0,    0,  0,                                       // image size
        0x13, 0x0B, 0,  0,  0x13, 0x0B, 0, 0,                    // 2835 pixels per metre
        0,    0,    0,  0,  0,    0,    0, 0,                    // colours used, important
        3,    2,    1,  6,  5,    4,    0, 0,                    // first row given, blue first
        9,    8,    7,  12, 11,   10,   0, 0,
    };
    EXPECT_EQ(expected, readFile(path));
}

// One channel is stored as 8-bit palette indices, so 256 entries of 4 bytes stand between headers
// and pixels: 14 + 40 + 1024 = 1078, or 0x0436, where the data starts. The single row of 4 bytes
// needs no padding and ends the file at 1082, or 0x043A.
TEST(BmpWrite, FourByOneGrayFileHasAPaletteAndExactBytes) {
    TempDir dir;
    const std::string path = dir.path("gray.bmp");
    const Bytes gray = {0, 100, 200, 255};
    Bmp bmp;
    ASSERT_TRUE(bmp.write(path.c_str(), 4, 1, 1, gray.data()));
    Bytes expected = {
        'B', 'M', 0x3A, 0x04, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0, // 1082 bytes, data at
                                                                  // 1078
        40, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 4, 0, 0,
        0,                                                          // image size: no padding
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, // 256 colours used
    };
    // Entry i is the gray level i in blue, green and red plus a zero byte, which lets the gray
    // values be stored unchanged as indices.
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<unsigned char>(i);
        expected.insert(expected.end(), {level, level, level, 0});
    }
    expected.insert(expected.end(), gray.begin(), gray.end());
    EXPECT_EQ(expected, readFile(path));
}

TEST(BmpWrite, OneByOneFourChannelFileIs58BytesAndReadsBack) {
    TempDir dir;
    const std::string path = dir.path("rgba.bmp");
    const Bytes rgba = {10, 20, 30, 40};
    Bmp bmp;
    ASSERT_TRUE(bmp.write(path.c_str(), 1, 1, 4, rgba.data()));
    const Bytes file = readFile(path);
    ASSERT_EQ(58u, file.size());
    EXPECT_EQ(58u, get32(file, 2));
    // Red and blue change places on disk while the fourth byte stays last. A 4-byte pixel fills
    // its row, so nothing follows it: 54 + 4 = 58.
    EXPECT_EQ((Bytes{30, 20, 10, 40}), Bytes(file.begin() + 54, file.end()));
    ASSERT_TRUE(bmp.read(path.c_str())) << bmp.errorMessage();
    EXPECT_EQ(rgba, rgbPixelsOf(bmp));
}

// Every small shape: the header, the size on disk and the pixels read back.
TEST(BmpWrite, RoundTripsThroughTheReaderForAllSmallShapes) {
    TempDir dir;
    const std::string path = dir.path("round.bmp");
    for (int channels = 1; channels <= 4; ++channels) {
        for (int width = 1; width <= 5; ++width) {
            // The sign tells the order of the rows given: bottom row first for a positive height,
            // top row first for a negative one.
            for (int height : {1, 2, 3, -1, -2, -3}) {
                SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " x " +
                             std::to_string(channels));
                const int rows = std::abs(height);
                const std::size_t rowBytes = static_cast<std::size_t>(width * channels);
                const Bytes given = numbered(rowBytes * rows, static_cast<unsigned>(width));
                // Kept for comparison after the write, since the file needs blue first and a swap
                // done in the caller's buffer would show here.
                const Bytes copy = given;
                Bmp writer;
                ASSERT_TRUE(writer.write(path.c_str(), width, height, channels, given.data()));
                EXPECT_EQ(copy, given) << "the caller's pixels changed";

                const Bytes file = readFile(path);
                // Rounds up to a multiple of four: 5 pixels of 3 channels are 15 bytes and take
                // 16, while 1 gray pixel takes 4.
                const std::size_t stride = (rowBytes + 3) / 4 * 4;
                const std::size_t offset = channels == 1 ? 1078 : 54;
                EXPECT_EQ(offset + stride * rows, file.size());
                EXPECT_EQ(file.size(), get32(file, 2));
                EXPECT_EQ(offset, get32(file, 10));
                // The header keeps the sign, so -3 is read back as the unsigned value 0xFFFFFFFD.
                EXPECT_EQ(static_cast<std::uint32_t>(height), get32(file, 22));
                EXPECT_EQ(stride * rows, get32(file, 34));

                // What the reader must deliver: top row first, red first.
                Bytes topFirst;
                for (int row = 0; row < rows; ++row) {
                    // With height 3 the given rows are taken as 2, 1, 0; with height -3 they are
                    // taken as 0, 1, 2.
                    const int from = height > 0 ? rows - 1 - row : row;
                    topFirst.insert(topFirst.end(), given.begin() + from * rowBytes,
                                    given.begin() + (from + 1) * rowBytes);
                }
                Bmp reader;
                ASSERT_TRUE(reader.read(path.c_str())) << reader.errorMessage();
                EXPECT_EQ(width, reader.width());
                EXPECT_EQ(rows, reader.height());
                EXPECT_EQ(8 * channels, reader.bitCount());
                // The reader's size leaves the row padding out: 5 x 3 gray pixels count 15 bytes,
                // though they take 24 in the file.
                EXPECT_EQ(static_cast<int>(rowBytes) * rows, reader.dataSize());
                EXPECT_EQ(topFirst, rgbPixelsOf(reader));
                // This swaps topFirst in place, so it has to come after the comparison with the
                // red-first pixels. Shapes of one or two channels have no red and blue to
                // exchange, and both views must be equal.
                if (channels >= 3) {
                    swapRedBlue(topFirst.data(), static_cast<int>(topFirst.size()), channels);
                }
                EXPECT_EQ(topFirst, pixelsOf(reader));
            }
        }
    }
}

TEST(BmpWrite, RefusalsTouchNoFile) {
    TempDir dir;
    const Bytes pixels(64, 9);
    struct Refusal {
        const char* name;
        bool withName;
        int width;
        int height;
        int channels;
        bool withData;
        const char* message;
    };
    // Missing data shares its message with a missing file name. Width 65537 is refused although
    // one gray row of it would make a small file; 40000 x 20000 x 3 is 2,400,000,000 bytes, above
    // the 2,147,483,647 an int can hold. Only 64 bytes of pixels stand behind these sizes, so the
    // refusal must come before any pixel is read.
    const Refusal refusals[] = {
        {"null data", true, 2, 2, 3, false, "File name is not specified (NULL pointer)."},
        {"width 0", true, 0, 2, 3, true, "Zero width or height."},
        {"height 0", true, 2, 0, 3, true, "Zero width or height."},
        {"negative width", true, -2, 2, 3, true, "Negative width."},
        {"0 channels", true, 2, 2, 0, true, "Unsupported channel count."},
        {"5 channels", true, 2, 2, 5, true, "Unsupported channel count."},
        {"-3 channels", true, 2, 2, -3, true, "Unsupported channel count."},
        {"width 65537", true, 65537, 1, 1, true, "Image is too large."},
        {"height INT_MIN", true, 1, INT32_MIN, 1, true, "Image is too large."},
        {"file over 2 GiB", true, 40000, 20000, 3, true, "Image is too large."},
    };
    const std::string fresh = dir.path("fresh.bmp");
    const std::string kept = dir.path("kept.bmp");
    const Bytes keptBytes = {'k', 'e', 'e', 'p'};
    ASSERT_TRUE(writeFile(kept, keptBytes));
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        // The missing path shows that a refusal creates nothing, the existing one that it does not
        // truncate or replace what is there.
        for (const std::string& path : {fresh, kept}) {
            Bmp bmp;
            EXPECT_FALSE(bmp.write(path.c_str(), r.width, r.height, r.channels,
                                   r.withData ? pixels.data() : nullptr));
            EXPECT_EQ(r.message, bmp.errorMessage());
        }
        EXPECT_FALSE(exists(fresh));
        EXPECT_EQ(keptBytes, readFile(kept));
    }
    Bmp bmp;
    EXPECT_FALSE(bmp.write(nullptr, 2, 2, 3, pixels.data()));
    EXPECT_EQ("File name is not specified (NULL pointer).", bmp.errorMessage());
}

TEST(BmpWrite, AFileThatCannotBeCreatedIsReported) {
    TempDir dir;
    // The folder in this path was not made, so opening the output has to fail; write() is not
    // expected to create it.
    const std::string path = dir.path("no-such-folder/out.bmp");
    const Bytes pixels(12, 1);
    Bmp bmp;
    EXPECT_FALSE(bmp.write(path.c_str(), 2, 2, 3, pixels.data()));
    EXPECT_EQ("Failed to open an optput file.", bmp.errorMessage());
}

TEST(BmpWrite, LeavesTheHeldImageAloneAndOnlySetsTheMessage) {
    TempDir dir;
    const Bytes file = picture3x2(true);
    Bmp bmp;
    ASSERT_TRUE(bmp.decode(file.data(), file.size()));
    // Four gray pixels, a different shape from the held 3 x 2 picture, so that a write storing its
    // own size or pixels in the object would be noticed below.
    const Bytes pixels(4, 1);
    EXPECT_FALSE(bmp.write(dir.path("x.bmp").c_str(), 0, 1, 1, pixels.data()));
    EXPECT_EQ("Zero width or height.", bmp.errorMessage());
    EXPECT_EQ(picture3x2Rgb(), rgbPixelsOf(bmp));
    EXPECT_TRUE(bmp.write(dir.path("x.bmp").c_str(), 4, 1, 1, pixels.data()));
    EXPECT_EQ(NO_ERROR, bmp.errorMessage());
    EXPECT_EQ(3, bmp.width());
    EXPECT_EQ(picture3x2Bgr(), pixelsOf(bmp));
}

TEST(BmpHelpers, FlipRowsReversesRowOrder) {
    Bytes odd = {1, 2, 3, 4, 5, 6};
    // Three rows of one 2-byte pixel: the outer rows change places and the middle one stays.
    flipRows(odd.data(), 1, 3, 2);
    EXPECT_EQ((Bytes{5, 6, 3, 4, 1, 2}), odd);
    Bytes even = {1, 2, 3, 4, 5, 6, 7, 8};
    flipRows(even.data(), 2, 2, 2);
    EXPECT_EQ((Bytes{5, 6, 7, 8, 1, 2, 3, 4}), even);

    // With fewer than two rows, or a negative count, there is nothing to exchange.
    for (int height : {1, 0, -2}) {
        Bytes same = {1, 2, 3, 4};
        flipRows(same.data(), 2, height, 1);
        EXPECT_EQ((Bytes{1, 2, 3, 4}), same);
    }
    // Null data must be ignored; the check is that the call returns.
    flipRows(nullptr, 2, 2, 1);
}

TEST(BmpHelpers, SwapRedBlueSwapsBytesZeroAndTwoOfWholePixels) {
    Bytes three = {1, 2, 3, 4, 5, 6};
    swapRedBlue(three.data(), 6, 3);
    EXPECT_EQ((Bytes{3, 2, 1, 6, 5, 4}), three);
    Bytes four = {1, 2, 3, 4, 5, 6, 7, 8};
    swapRedBlue(four.data(), 8, 4);
    EXPECT_EQ((Bytes{3, 2, 1, 4, 7, 6, 5, 8}), four);

    struct Ignored {
        int size;
        int channels;
    };
    // Nothing changes for fewer than three channels, for a size that is zero or negative, or for
    // one that is not a multiple of the pixel size: with 5 bytes of 3-channel data even the whole
    // pixel in front stays as it was.
    for (const Ignored& c :
         {Ignored{6, 2}, Ignored{6, 1}, Ignored{5, 3}, Ignored{0, 3}, Ignored{-3, 3}}) {
        Bytes same = {1, 2, 3, 4, 5, 6};
        swapRedBlue(same.data(), c.size, c.channels);
        EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6}), same) << c.size << " bytes, " << c.channels;
    }
    swapRedBlue(nullptr, 6, 3);
}

TEST(BmpHelpers, CountDistinctBytes) {
    const Bytes some = {0, 0, 7, 255};
    EXPECT_EQ(3, countDistinctBytes(some.data(), 4));
    EXPECT_EQ(1, countDistinctBytes(some.data(), 2));
    EXPECT_EQ(0, countDistinctBytes(some.data(), 0));
    EXPECT_EQ(0, countDistinctBytes(some.data(), -1));
    EXPECT_EQ(0, countDistinctBytes(nullptr, 4));
    // The bytes run through 0 to 255 twice, so repeats must not raise the count above 256.
    Bytes all(512);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(256, countDistinctBytes(all.data(), 512));
}

TEST(BmpHelpers, FillGrayPaletteWritesWholeEntriesOnly) {
    Bytes palette(1024, 0xEE);
    fillGrayPalette(palette.data(), 1024);
    EXPECT_EQ((Bytes{255, 255, 255, 0}), Bytes(palette.end() - 4, palette.end()));
    EXPECT_EQ((Bytes{1, 1, 1, 0}), Bytes(palette.begin() + 4, palette.begin() + 8));

    // 6 bytes hold one whole entry: the last two bytes stay as they were.
    Bytes partial(6, 0xEE);
    fillGrayPalette(partial.data(), 6);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0xEE, 0xEE}), partial);

    // Past 256 entries the levels start again at 0.
    Bytes longer(1032, 0xEE);
    // 1032 bytes are 258 entries: entry 256 has level 0 again and entry 257, the last, level 1.
    fillGrayPalette(longer.data(), 1032);
    EXPECT_EQ((Bytes{1, 1, 1, 0}), Bytes(longer.end() - 4, longer.end()));

    // Sizes 0 and 3 hold no whole entry, so no byte may be written.
    Bytes untouched(4, 0xEE);
    fillGrayPalette(untouched.data(), 0);
    fillGrayPalette(untouched.data(), 3);
    fillGrayPalette(nullptr, 1024);
    EXPECT_EQ(Bytes(4, 0xEE), untouched);
}

TEST(BmpHelpers, ChannelOrderListsChannelsFromTheLargestMask) {
    struct Case {
        std::uint32_t r, g, b, a;
        const char* order;
    };
    // The masks are compared as unsigned numbers, otherwise 0xFF000000 would sort as negative and
    // come last. The cases also fix the order of equal masks: four equal ones give RGBA, but green
    // and blue alone at the top give blue first. A mask of 0 takes part like the others and still
    // gets its letter.
    const Case cases[] = {
        {2, 1, 0, 3, "ARGB"},
        {5, 5, 5, 5, "RGBA"},
        {0, 2, 2, 0, "BGRA"},
        {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000u, "ARGB"},
        {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000u, "ABGR"},
        {0xFF000000u, 0x00FF0000, 0x0000FF00, 0x000000FF, "RGBA"},
        {0xF800, 0x07E0, 0x001F, 0, "RGBA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.order, channelOrder(c.r, c.g, c.b, c.a))
            << c.r << " " << c.g << " " << c.b << " " << c.a;
}

} // namespace cone
