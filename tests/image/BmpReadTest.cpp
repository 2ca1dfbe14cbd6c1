// Reading BMP files: every message, every refusal, truncation at every byte,
// row order, padding, channel order and the object's lifecycle. Each file is
// read through both doors - Bmp::read from a file and Bmp::decode from memory
// - and the two must agree byte for byte. FIFOs, devices that never end and
// symbolic links are in BmpReadPosixTest.cpp.
#include "BmpTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>

namespace cone {

using namespace bmptest;

namespace {

// Builds small BMP files as byte vectors, patches or cuts them at known header offsets, and checks
// what Bmp makes of them. Most tests pass their bytes through readBothWays, which reads them
// twice, compares the two objects and hands back the decoded one for checks of exact messages and
// pixels. fileCases holds the table of hand-made files with the message expected for each. The
// remaining tests call read and decode directly, for names, folders, very long files, and an
// object that is reused, copied or reset. Failure is judged by the returned bool, the message and
// expectEmpty together.
const std::string NO_ERROR = "No error.";

// The message is left to the caller, because an empty object may be a failed one or a freshly
// reset one. A file of height 0 does not pass here: it keeps its width and has non-null pixels.
void expectEmpty(const Bmp& bmp) {
    EXPECT_EQ(0, bmp.width());
    EXPECT_EQ(0, bmp.height());
    EXPECT_EQ(0, bmp.bitCount());
    EXPECT_EQ(0, bmp.dataSize());
    EXPECT_EQ(nullptr, bmp.pixels());
    EXPECT_EQ(nullptr, bmp.rgbPixels());
}

// Reads `bytes` through both doors, checks that they agree, and returns the
// decoded object.
Bmp readBothWays(const Bytes& bytes) {
    Bmp fromMemory;
    // For the empty file the size is 0 and data() may be null, so this call also covers decoding
    // nothing at all.
    const bool decoded = fromMemory.decode(bytes.data(), bytes.size());

    TempDir dir;
    // EXPECT rather than ASSERT here: the fatal googletest macros return without a value and do
    // not compile in a function that returns a Bmp.
    EXPECT_TRUE(dir.ok());
    const std::string path = dir.path("case.bmp");
    EXPECT_TRUE(writeFile(path, bytes));
    Bmp fromFile;
    const bool read = fromFile.read(path.c_str());

    // The comparisons come before the branch on `decoded`, so they hold for refused files too,
    // whose messages must also be the same.
    EXPECT_EQ(decoded, read);
    EXPECT_EQ(fromMemory.errorMessage(), fromFile.errorMessage());
    EXPECT_EQ(fromMemory.width(), fromFile.width());
    EXPECT_EQ(fromMemory.height(), fromFile.height());
    EXPECT_EQ(fromMemory.bitCount(), fromFile.bitCount());
    EXPECT_EQ(fromMemory.dataSize(), fromFile.dataSize());
    EXPECT_EQ(pixelsOf(fromMemory), pixelsOf(fromFile));
    EXPECT_EQ(rgbPixelsOf(fromMemory), rgbPixelsOf(fromFile));
    if (decoded) {
        EXPECT_EQ(NO_ERROR, fromMemory.errorMessage());
        // pixelsOf turns a null pointer into an empty vector, so the comparisons above cannot tell
        // null from an image of no bytes. These two checks can.
        EXPECT_NE(nullptr, fromMemory.pixels());
        EXPECT_NE(nullptr, fromMemory.rgbPixels());
    } else {
        // readerMessages does not contain "No error.", so a refusal that forgets to set its
        // message fails here, as does a message with changed wording.
        EXPECT_EQ(1u, readerMessages().count(fromMemory.errorMessage()))
            << "unexpected message: " << fromMemory.errorMessage();
        expectEmpty(fromMemory);
        expectEmpty(fromFile);
    }
    return fromMemory;
}

// Takes the file by value, so the caller's bytes stay as they were and calls can be nested to
// patch several fields. The value is stored low byte first. An offset past the end would make the
// file longer, because put16 resizes.
Bytes withU32(Bytes bytes, std::size_t offset, std::uint32_t value) {
    put32(bytes, offset, value);
    return bytes;
}

// Only the low 16 bits of `value` are stored: 0xFFF8 at offset 28 gives the bytes F8 FF, which is
// -8 when read as a signed 16-bit number.
Bytes withU16(Bytes bytes, std::size_t offset, std::uint32_t value) {
    put16(bytes, offset, value);
    return bytes;
}

// `length` must not exceed bytes.size(), or the end iterator lies outside the vector. Header
// fields are not adjusted, so the cut file still announces its full size and data offset.
Bytes prefix(const Bytes& bytes, std::size_t length) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// 0xF800 covers the top 5 bits, 0x07E0 the middle 6 and 0x001F the low 5, which together fill 16
// bits. No mask is wider than 8 bits, unlike the 10-bit ones that are refused below.
const Masks MASKS_565 = {0xF800, 0x07E0, 0x001F, 0};

// 2 x 2, 16 bits, 5-6-5 masks: rows of 4 bytes, no padding.
Bytes bitFields565() {
    // The file has 78 bytes: 70 of headers and masks, then 8 of pixels. A cut to 69 therefore
    // loses the last byte of the alpha mask.
    return makeBmp(2, 2, 16, 3, {1, 2, 3, 4, 5, 6, 7, 8}, 0, &MASKS_565);
}

// 3 x 2, 8 bits, RLE8, each row fully encoded, then the end of bitmap.
Bytes rle8File() {
    // The second row is an absolute run: 0, 3 announces three literal bytes 7 8 9, and the 0 after
    // them pads the run to an even length. Then 0, 0 ends the line and 0, 1 ends the bitmap.
    return makeBmp(3, 2, 8, 1, {3, 0x0A, 0, 0, 0, 3, 7, 8, 9, 0, 0, 0, 0, 1}, 256);
}

// BMP_MAX_SIDE wide, one byte per pixel: a row is exactly 65536 bytes.
Bytes wideHeaderOnly(std::int32_t height) {
    // The region is empty, so the file is 54 bytes long whatever the height says. Height 32768
    // gives 65536 * 32768 = 2^31 bytes, one more than INT_MAX. Height 32767 gives 2147418112,
    // which fits, so that file is refused for its missing pixels instead.
    return makeBmp(BMP_MAX_SIDE, height, 8, 0, {});
}

// `message` is compared exactly, so when a file breaks several rules its case also fixes which
// check comes first.
struct FileCase {
    const char* name;
    Bytes bytes;
    std::string message; // "No error." for files that must be read
};

std::vector<FileCase> fileCases() {
    // 78 bytes: headers up to 54, then two stored rows of 12. The cases patch the signature at 0,
    // the data offset at 10, the width at 18, the height at 22, the bit count at 28 and the
    // compression at 30.
    const Bytes good = picture3x2(true);
    // 0x3FF has ten bits set. The same masks serve a 16-bit file, refused for the mask, and a
    // 4-bit file, refused for its format, so the bit count must be checked before the masks.
    const Masks mask10Red = {0x3FF, 0x0C00, 0x3000, 0};
    // Red, green and blue have eight bits each, so only the ten bits of alpha, 0xFFC00000, can
    // cause the refusal.
    const Masks mask10Alpha = {0xFF, 0xFF00, 0xFF0000, 0xFFC00000u};
    // The second row gets two of its three pixels and the stream stops, so the picture is
    // incomplete.
    const Bytes rleNoEnd = makeBmp(3, 2, 8, 1, {3, 0x0A, 0, 0, 2, 0x0B});
    // The run 0, 3 announces three literal bytes, but only 7 and 8 follow.
    const Bytes rleCutAbsolute = makeBmp(3, 2, 8, 1, {3, 0x0A, 0, 0, 0, 3, 7, 8});
    // The escape 0, 2 needs two more bytes, a step right and a step along the rows. Only the first
    // is there.
    const Bytes rleCutDelta = makeBmp(3, 2, 8, 1, {3, 0x0A, 0, 2, 1});
    // Differs from rleNoEnd by a count of 3 instead of 2: the last row is full, so the missing end
    // marker is forgiven.
    const Bytes rleCompleteNoEnd = makeBmp(3, 2, 8, 1, {3, 0x0A, 0, 0, 3, 0x0B});
    // Neighbouring cases mark limits. Two bytes "XM" fail on the signature while "BM" fails on
    // length, so the signature is checked first. Height INT_MIN has no positive counterpart in an
    // int and is called invalid, while -65537 has one and is too large. Offset 79 is past the 78
    // bytes. 40000 * 20000 * 3 is 2.4 billion bytes, over INT_MAX although each side is allowed.
    return {
        {"empty file", {}, "BMP header is truncated."},
        {"one byte", {'B'}, "BMP header is truncated."},
        {"signature only", {'B', 'M'}, "BMP header is truncated."},
        {"cut inside the compression field", prefix(good, 33), "BMP header is truncated."},
        {"signature B A", withU16(good, 0, 'B' | 'A' << 8), "Magic ID is invalid."},
        {"signature X M", withU16(good, 0, 'X' | 'M' << 8), "Magic ID is invalid."},
        {"signature X only", {'X', 'M'}, "Magic ID is invalid."},
        {"4 bits", makeBmp(8, 1, 4, 0, {1, 2, 3, 4}, 16), "Unsupported format."},
        {"1 bit with RLE4", makeBmp(8, 1, 1, 2, {0, 1}, 2), "Unsupported format."},
        {"4 bits with a 10-bit mask", makeBmp(8, 1, 4, 3, {1, 2, 3, 4}, 0, &mask10Red),
         "Unsupported format."},
        {"0 bits", withU16(good, 28, 0), "Unsupported format."},
        {"-8 bits", withU16(good, 28, 0xFFF8), "Unsupported format."},
        {"12 bits, not whole bytes", withU16(good, 28, 12), "Unsupported format."},
        {"10-bit red mask", makeBmp(2, 1, 16, 3, {1, 2, 3, 4}, 0, &mask10Red),
         "Unsupported BI_BITFILEDS mode."},
        {"10-bit alpha mask", makeBmp(1, 1, 32, 3, {1, 2, 3, 4}, 0, &mask10Alpha),
         "Unsupported BI_BITFILEDS mode."},
        {"bit fields cut inside the masks", prefix(bitFields565(), 69), "BMP header is truncated."},
        {"8 bits with RLE4", withU32(rle8File(), 30, 2), "Unsupported compression mode."},
        {"compression 4 (JPEG)", withU32(good, 30, 4), "Unsupported compression mode."},
        {"compression 0xFFFFFFFF", withU32(good, 30, 0xFFFFFFFFu), "Unsupported compression mode."},
        {"RLE8 with 24 bits", withU32(good, 30, 1), "Unsupported compression mode."},
        {"width 0", withU32(good, 18, 0), "Image width is invalid."},
        {"width -3", withU32(good, 18, static_cast<std::uint32_t>(-3)), "Image width is invalid."},
        {"width INT_MIN", withU32(good, 18, 0x80000000u), "Image width is invalid."},
        {"height INT_MIN", withU32(good, 22, 0x80000000u), "Image height is invalid."},
        {"width 65537", withU32(good, 18, 65537), "Image is too large."},
        {"height -65537", withU32(good, 22, static_cast<std::uint32_t>(-65537)),
         "Image is too large."},
        {"65536 x 32768 x 8 bits: 2^31 bytes", wideHeaderOnly(32768), "Image is too large."},
        {"65536 x 32767 x 8 bits: fits, but no pixels", wideHeaderOnly(-32767),
         "Pixel data is truncated."},
        {"40000 x 20000 x 24 bits", withU32(withU32(good, 18, 40000), 22, 20000),
         "Image is too large."},
        {"data offset -1", withU32(good, 10, 0xFFFFFFFFu), "Pixel data offset is invalid."},
        {"data offset one past the end", withU32(good, 10, 79), "Pixel data offset is invalid."},
        {"data offset INT_MAX", withU32(good, 10, 0x7FFFFFFF), "Pixel data offset is invalid."},
        {"last row one byte short", prefix(good, 74), "Pixel data is truncated."},
        {"first row only", prefix(good, 66), "Pixel data is truncated."},
        {"RLE8 without end of bitmap", rleNoEnd, "RLE8 data is truncated."},
        {"RLE8 absolute run cut short", rleCutAbsolute, "RLE8 data is truncated."},
        {"RLE8 delta cut short", rleCutDelta, "RLE8 data is truncated."},
        {"valid 3 x 2 file", good, NO_ERROR},
        {"last row's padding missing", prefix(good, 75), NO_ERROR},
        {"trailing bytes after the rows",
         [&] {
             // The file grows to 178 bytes while its size field still says 78, so neither the
             // extra bytes nor the mismatch may cause a refusal.
             Bytes longer = good;
             longer.insert(longer.end(), 100, 0xEE);
             return longer;
         }(),
         NO_ERROR},
        {"58-byte 1 x 1 four-channel file", makeBmp(1, 1, 32, 0, {1, 2, 3, 4}), NO_ERROR},
        {"height 0", makeBmp(3, 0, 24, 0, {}), NO_ERROR},
        {"5-6-5 bit fields", bitFields565(), NO_ERROR},
        {"RLE8", rle8File(), NO_ERROR},
        {"RLE8 with every row complete but no end of bitmap", rleCompleteNoEnd, NO_ERROR},
    };
}

} // namespace

TEST(BmpRead, HandMadeFilesGiveTheirResultThroughBothDoors) {
    // One failing case does not stop the others, and the trace puts the case's name into each
    // failure message.
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.name);
        const Bmp bmp = readBothWays(c.bytes);
        EXPECT_EQ(c.message, bmp.errorMessage());
    }
}

TEST(BmpRead, NullNameAndMissingFileAreRefused) {
    Bmp bmp;
    EXPECT_FALSE(bmp.read(nullptr));
    EXPECT_EQ("File name is not defined (NULL pointer).", bmp.errorMessage());
    expectEmpty(bmp);

    TempDir dir;
    const std::string missing = dir.path("missing.bmp");
    // The same object is used for all three refusals, so each message must replace the one before
    // it.
    EXPECT_FALSE(bmp.read(missing.c_str()));
    EXPECT_EQ("Failed to open a BMP file to read.", bmp.errorMessage());
    expectEmpty(bmp);

    // The size claims 100 bytes, so the null pointer itself has to be noticed before anything is
    // read through it.
    EXPECT_FALSE(bmp.decode(nullptr, 100));
    EXPECT_EQ("BMP header is truncated.", bmp.errorMessage());
}

// Neither a folder nor a device is an image; on Windows reading CON would
// wait for the keyboard.
TEST(BmpRead, AFolderAndTheNullDeviceAreRefused) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string folder = dir.path("folder.bmp");
    // The folder must really exist. Otherwise the read would fail as a missing file, with the same
    // message, and prove nothing about folders.
    ASSERT_TRUE(std::filesystem::create_directory(folder));
#ifdef _WIN32
    const std::string nullDevice = "NUL";
#else
    const std::string nullDevice = "/dev/null";
#endif
    for (const std::string& path : {folder, nullDevice}) {
        SCOPED_TRACE(path);
        Bmp bmp;
        EXPECT_FALSE(bmp.read(path.c_str()));
        EXPECT_EQ("Failed to open a BMP file to read.", bmp.errorMessage());
        expectEmpty(bmp);
    }
}

// Names are UTF-8, also on Windows, where the narrow fopen would read them
// in the ANSI code page.
TEST(BmpRead, NamesWithSpacesAndNonAsciiLettersAreRead) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Accented Latin letters and a Japanese character in one name, with spaces, so plain ASCII
    // handling of the path is not enough.
    const std::string path = dir.path("grille été 円.bmp");
    ASSERT_TRUE(writeFile(path, picture3x2(true)));
    Bmp bmp;
    EXPECT_TRUE(bmp.read(path.c_str())) << bmp.errorMessage();
    EXPECT_EQ(picture3x2Rgb(), rgbPixelsOf(bmp));
}

// A small image followed by more than 2 GiB of anything (a sparse file, so
// nothing is written to disk): the file's length does not fit in a 32-bit
// `long`, which is what ftell returns on Windows.
TEST(BmpRead, AFileLongerThanTwoGibibytesIsRead) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("long.bmp");
    ASSERT_TRUE(writeFile(path, picture3x2(true)));
    // 2^31 + 4096 is 2147487744; kept in a signed 32-bit integer it would turn negative.
    const std::uintmax_t length = (std::uintmax_t(1) << 31) + 4096;
    std::error_code error;
#ifdef __EMSCRIPTEN__
    // Emscripten 3.1 passes truncate a 32-bit length; one byte written at
    // the far end makes the same sparse file.
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    // Seeking to length - 1 and writing one byte makes the file exactly `length` bytes long.
    const bool extended = fseeko(file, static_cast<off_t>(length - 1), SEEK_SET) == 0 &&
                          std::fputc(0, file) == 0;
    // Closed before `extended` is asserted, so the file does not stay open when the seek or the
    // write failed. Closing also flushes the byte that sets the new length.
    ASSERT_EQ(std::fclose(file), 0);
    ASSERT_TRUE(extended);
#else
    std::filesystem::resize_file(path, length, error);
    ASSERT_FALSE(error) << error.message();
#endif
    // Without this check a file that was never extended would pass the read below, since the small
    // image alone is valid.
    ASSERT_EQ(std::filesystem::file_size(path, error), length) << error.message();
    Bmp bmp;
    EXPECT_TRUE(bmp.read(path.c_str())) << bmp.errorMessage();
    EXPECT_EQ(picture3x2Rgb(), rgbPixelsOf(bmp));
}

// Cutting a valid file at any byte never reads outside the bytes (the
// sanitizer build checks that) and always gives a result the caller can act on.
TEST(BmpRead, EveryTruncationOfValidFilesGivesAClearResult) {
    const Bytes good = picture3x2(true);
    // The bound is inclusive, so the uncut 78-byte file is tried as well.
    for (std::size_t length = 0; length <= good.size(); ++length) {
        SCOPED_TRACE("3 x 2 file cut to " + std::to_string(length) + " bytes");
        // 34 is the end of the compression field, the last one needed before the offset is judged.
        // From 34 to 53 the stored offset, 54, lies past the end. At 54 it equals the length,
        // which is a valid offset with no pixels behind it. 75 is 54 + 12 + 9: one padded row and
        // a last row without its 3 padding bytes.
        std::string expected;
        if (length < 34)
            expected = "BMP header is truncated.";
        else if (length < 54)
            expected = "Pixel data offset is invalid.";
        else if (length < 75)
            expected = "Pixel data is truncated.";
        else
            expected = NO_ERROR;
        EXPECT_EQ(expected, readBothWays(prefix(good, length)).errorMessage());
    }

    // They add masks, an RLE8 stream, a file without padding and a top-down file with a palette.
    // With the palettes that makes 2330 cuts, each written to its own temporary folder, so larger
    // files here slow the test noticeably.
    const Bytes others[] = {bitFields565(), rle8File(), makeBmp(1, 1, 32, 0, {1, 2, 3, 4}),
                            makeBmp(5, -3, 8, 0, Bytes(24, 7), 256)};
    for (const Bytes& file : others) {
        for (std::size_t length = 0; length < file.size(); ++length) {
            SCOPED_TRACE("file of " + std::to_string(file.size()) + " bytes cut to " +
                         std::to_string(length));
            const Bmp bmp = readBothWays(prefix(file, length));
            // Pixels start at 54 or later in all four files, so no shorter cut can succeed. Beyond
            // that the point of success differs from file to file, and only the checks inside
            // readBothWays apply.
            if (length < 54) {
                EXPECT_NE(NO_ERROR, bmp.errorMessage());
            }
        }
    }
}

TEST(BmpRead, BottomUpAndTopDownGiveTheSameTopRowFirstArrays) {
    for (bool bottomUp : {true, false}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        const Bmp bmp = readBothWays(picture3x2(bottomUp));
        EXPECT_EQ(3, bmp.width());
        EXPECT_EQ(2, bmp.height());
        EXPECT_EQ(24, bmp.bitCount());
        // 3 * 2 * 3 bytes: the 3 padding bytes of each stored row are not counted.
        EXPECT_EQ(18, bmp.dataSize());
        EXPECT_EQ(picture3x2Bgr(), pixelsOf(bmp));
        EXPECT_EQ(picture3x2Rgb(), rgbPixelsOf(bmp));
    }
}

TEST(BmpRead, ThirtyTwoBitPixelsSwapRedAndBlueAndKeepAlpha) {
    // 2 x 2 bottom-up: stored bottom row first.
    const Bytes region = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
    const Bmp bmp = readBothWays(makeBmp(2, 2, 32, 0, region));
    EXPECT_EQ((Bytes{11, 12, 13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6, 7, 8}), pixelsOf(bmp));
    // In each group of four the first and third bytes trade places: 11 12 13 14 becomes 13 12 11
    // 14.
    EXPECT_EQ((Bytes{13, 12, 11, 14, 17, 16, 15, 18, 3, 2, 1, 4, 7, 6, 5, 8}), rgbPixelsOf(bmp));
}

TEST(BmpRead, EightBitFilesGiveTheirIndicesWithoutPaletteLookup) {
    // 3 x 2 bottom-up, rows of 3 bytes plus 1 of padding; a palette whose
    // entries are not gray, so any lookup would show.
    Bytes file = makeBmp(3, 2, 8, 0, {10, 11, 12, 0xEE, 20, 21, 22, 0xEE}, 256);
    // The palette runs from 54 to 1078 in steps of 4. Entry 10 changes from 10, 10, 10, 0 to 0x55,
    // 10, 10, 0.
    for (std::size_t entry = 54; entry < 54 + 1024; entry += 4)
        file[entry] = 0x55;
    const Bmp bmp = readBothWays(file);
    EXPECT_EQ(8, bmp.bitCount());
    EXPECT_EQ(6, bmp.dataSize());
    EXPECT_EQ((Bytes{20, 21, 22, 10, 11, 12}), pixelsOf(bmp));
    EXPECT_EQ(pixelsOf(bmp), rgbPixelsOf(bmp));
}

TEST(BmpRead, SixteenBitPixelsStayUnchangedAndBitFieldsReadLikeUncompressed) {
    // 3 x 2 top-down: rows of 6 bytes plus 2 of padding.
    const Bytes region = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE};
    const Bytes expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Bmp plain = readBothWays(makeBmp(3, -2, 16, 0, region));
    EXPECT_EQ(expected, pixelsOf(plain));
    EXPECT_EQ(expected, rgbPixelsOf(plain));

    // The pixels now start at 70, after the masks, so a reader that ignored the data offset would
    // return mask bytes.
    const Bmp fields = readBothWays(makeBmp(3, -2, 16, 3, region, 0, &MASKS_565));
    EXPECT_EQ(NO_ERROR, fields.errorMessage());
    EXPECT_EQ(expected, pixelsOf(fields));
    EXPECT_EQ(expected, rgbPixelsOf(fields));
}

TEST(BmpRead, HeightZeroIsAnEmptyImageThatWasRead) {
    const Bmp bmp = readBothWays(makeBmp(3, 0, 24, 0, {}));
    EXPECT_EQ(NO_ERROR, bmp.errorMessage());
    EXPECT_EQ(3, bmp.width());
    EXPECT_EQ(0, bmp.height());
    EXPECT_EQ(0, bmp.dataSize());
    // The non-null pointer is what separates an image without rows from a failed read, as dataSize
    // is 0 in both.
    EXPECT_NE(nullptr, bmp.pixels());
}

TEST(BmpRead, AFailedReadAfterASuccessfulOneLeavesTheObjectEmpty) {
    TempDir dir;
    const std::string goodPath = dir.path("good.bmp");
    const std::string badPath = dir.path("bad.bmp");
    ASSERT_TRUE(writeFile(goodPath, picture3x2(true)));
    // A bit count of 4 makes the file fail after its signature was accepted; the decode below
    // fails on the signature itself.
    ASSERT_TRUE(writeFile(badPath, withU16(picture3x2(true), 28, 4)));

    Bmp bmp;
    ASSERT_TRUE(bmp.read(goodPath.c_str()));
    EXPECT_FALSE(bmp.read(badPath.c_str()));
    EXPECT_EQ("Unsupported format.", bmp.errorMessage());
    expectEmpty(bmp);

    // Loads an image again, so that decode too has something to clear when it fails.
    ASSERT_TRUE(bmp.read(goodPath.c_str()));
    const Bytes bad = withU16(picture3x2(true), 0, 'X');
    EXPECT_FALSE(bmp.decode(bad.data(), bad.size()));
    expectEmpty(bmp);

    // And a success after a failure says "No error." again.
    EXPECT_TRUE(bmp.read(goodPath.c_str()));
    EXPECT_EQ(NO_ERROR, bmp.errorMessage());
}

TEST(BmpRead, CopiesOwnTheirPixelsAndResetEmpties) {
    const Bytes file = picture3x2(true);
    Bmp original;
    ASSERT_TRUE(original.decode(file.data(), file.size()));

    Bmp copy(original);
    EXPECT_EQ(original.width(), copy.width());
    EXPECT_EQ(original.height(), copy.height());
    EXPECT_EQ(original.bitCount(), copy.bitCount());
    EXPECT_EQ(original.dataSize(), copy.dataSize());
    EXPECT_EQ(picture3x2Bgr(), pixelsOf(copy));
    EXPECT_EQ(picture3x2Rgb(), rgbPixelsOf(copy));
    // Equal contents at different addresses: each object has its own buffers, so changing or
    // freeing one leaves the other intact.
    EXPECT_NE(original.pixels(), copy.pixels());
    EXPECT_NE(original.rgbPixels(), copy.rgbPixels());

    // Assignment replaces an image held before; self-assignment changes nothing.
    Bmp assigned;
    const Bytes other = makeBmp(1, 1, 32, 0, {1, 2, 3, 4});
    // `assigned` holds a 4-byte image first, so the assignment has to replace its buffers with
    // ones for 18 bytes.
    ASSERT_TRUE(assigned.decode(other.data(), other.size()));
    assigned = original;
    EXPECT_EQ(picture3x2Rgb(), rgbPixelsOf(assigned));
    const Bmp& alias = assigned;
    // The operator receives its own object. If it released the old buffers before copying, the
    // picture would be lost here.
    assigned = alias;
    EXPECT_EQ(picture3x2Rgb(), rgbPixelsOf(assigned));
    EXPECT_EQ(18, assigned.dataSize());

    // An empty or failed object copies as empty, message included.
    Bmp failed;
    EXPECT_FALSE(failed.read(nullptr));
    Bmp failedCopy(failed);
    expectEmpty(failedCopy);
    EXPECT_EQ("File name is not defined (NULL pointer).", failedCopy.errorMessage());
    assigned = Bmp();
    expectEmpty(assigned);
    EXPECT_EQ(NO_ERROR, assigned.errorMessage());

    original.reset();
    expectEmpty(original);
    EXPECT_EQ(NO_ERROR, original.errorMessage());
    // The copy was made before the reset and must still have its pixels after the original gave up
    // its own.
    EXPECT_EQ(picture3x2Rgb(), rgbPixelsOf(copy));
}

} // namespace cone
