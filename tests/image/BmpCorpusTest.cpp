// The real-world corpus (BMP Suite): every file is read or refused with a
// message, both doors agree on every file, and the files the reader accepts
// are compared with independent decoders - stb_image, or ImageMagick for
// the files stb_image does not take.
//
// The reader takes bit-field pixels as stored (the masks are only checked),
// so a 24- or 32-bit bit-field file is the same picture only when its masks
// are the standard ones (red 0x00FF0000, green 0x0000FF00, blue 0x000000FF).
// In g/ that excludes rgb32bf.bmp, whose masks put red in the top byte and
// green across two bytes.
#include "BmpTestSupport.h"

#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace cone {

using namespace bmptest;

namespace {

const std::string CORPUS = std::string(CONE_TESTDATA_DIR) + "/bmpsuite";

// On Linux ImageMagick is one of the packages the tests need; without it
// they fail rather than compare less.
#ifdef _WIN32
constexpr bool IMAGEMAGICK_EXPECTED = false;
#else
constexpr bool IMAGEMAGICK_EXPECTED = true;
#endif

// `compared` and `leftOut` (files that only ImageMagick decodes, where it
// does not run) together, sorted.
std::vector<std::string> together(std::vector<std::string> compared,
                                  const std::vector<std::string>& leftOut) {
    compared.insert(compared.end(), leftOut.begin(), leftOut.end());
    std::sort(compared.begin(), compared.end());
    return compared;
}

std::vector<std::string> corpusFiles(const std::string& folder = CORPUS) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".bmp")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string nameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

bool hasStandardMasks(const Bytes& file) {
    const std::uint32_t compression = get32(file, 30);
    if (compression == 0)
        return true;
    return compression == 3 && get32(file, 54) == 0x00FF0000 && get32(file, 58) == 0x0000FF00 &&
           get32(file, 62) == 0x000000FF;
}

// stb_image's decode of `file` with `channels` channels per pixel, or, for
// the files stb_image does not take (a 24-bit file with a palette, RLE8),
// ImageMagick's. Empty when neither can decode it; nothing when only
// ImageMagick could and it does not run here (the Windows build).
std::optional<Bytes> independentDecode(const std::string& path, const Bytes& file, int channels,
                                       const TempDir& dir) {
    int width = 0, height = 0, fileChannels = 0;
    if (unsigned char* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()),
                                                      &width, &height, &fileChannels, channels)) {
        Bytes decoded(pixels, pixels + static_cast<std::size_t>(width) * height * channels);
        stbi_image_free(pixels);
        return decoded;
    }
    if (!imageMagickRuns())
        return IMAGEMAGICK_EXPECTED ? std::optional<Bytes>(Bytes()) : std::nullopt;
    const std::string out = dir.path("decoded.raw");
    const std::string command = std::string(IMAGEMAGICK_CONVERT) + " '" + path + "' '" +
                                (channels == 4 ? "rgba:" : "rgb:") + out + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    return readFile(out);
}

// The reader's 8-bit indices looked up in the file's palette, as RGB.
Bytes paletteLookup(const Bmp& bmp, const Bytes& file) {
    const std::size_t palette = 14 + get32(file, 14);
    Bytes rgb;
    for (int i = 0; i < bmp.dataSize(); ++i) {
        const std::size_t entry = palette + 4 * static_cast<std::size_t>(bmp.pixels()[i]);
        if (entry + 2 >= file.size())
            return {};
        rgb.insert(rgb.end(), {file[entry + 2], file[entry + 1], file[entry]});
    }
    return rgb;
}

} // namespace

TEST(BmpCorpus, EveryFileIsReadOrRefusedWithAMessage) {
    const std::vector<std::string> files = corpusFiles();
    ASSERT_GT(files.size(), 50u) << "corpus missing at " << CORPUS;
    std::vector<std::string> read;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        Bmp fromFile;
        const bool ok = fromFile.read(path.c_str());
        const Bytes bytes = readFile(path);
        Bmp fromMemory;
        EXPECT_EQ(ok, fromMemory.decode(bytes.data(), bytes.size()));
        EXPECT_EQ(fromFile.errorMessage(), fromMemory.errorMessage());
        EXPECT_EQ(rgbPixelsOf(fromFile), rgbPixelsOf(fromMemory));
        EXPECT_EQ(pixelsOf(fromFile), pixelsOf(fromMemory));
        if (ok) {
            read.push_back(nameOf(path));
            EXPECT_EQ("No error.", fromFile.errorMessage());
            EXPECT_GT(fromFile.width(), 0);
            EXPECT_EQ(static_cast<long long>(fromFile.width()) * fromFile.height() *
                          (fromFile.bitCount() / 8),
                      fromFile.dataSize());
        } else {
            EXPECT_EQ(1u, readerMessages().count(fromFile.errorMessage()))
                << fromFile.errorMessage();
            EXPECT_EQ(nullptr, fromFile.pixels());
        }
    }
    // The common good files must be among those read.
    for (const char* name : {"pal8.bmp", "pal8rle.bmp", "pal8topdown.bmp", "rgb16.bmp",
                             "rgb16-565.bmp", "rgb24.bmp", "rgb32.bmp", "rgb32bfdef.bmp"}) {
        EXPECT_NE(read.end(), std::find(read.begin(), read.end(), name)) << name;
    }
}

TEST(BmpCorpus, TrueColourFilesMatchAnIndependentDecoder) {
    TempDir dir;
    std::vector<std::string> compared;
    std::vector<std::string> excluded;
    std::vector<std::string> leftOut;
    for (const std::string& path : corpusFiles(CORPUS + "/g")) {
        SCOPED_TRACE(path);
        Bmp bmp;
        if (!bmp.read(path.c_str()) || (bmp.bitCount() != 24 && bmp.bitCount() != 32))
            continue;
        const Bytes file = readFile(path);
        if (!hasStandardMasks(file)) {
            excluded.push_back(nameOf(path));
            continue;
        }
        const int channels = bmp.bitCount() / 8;
        const std::optional<Bytes> decoded = independentDecode(path, file, channels, dir);
        if (!decoded) {
            leftOut.push_back(nameOf(path));
            continue;
        }
        const Bytes& expected = *decoded;
        ASSERT_EQ(static_cast<std::size_t>(bmp.dataSize()), expected.size());
        // Without an alpha mask the fourth byte is not alpha: stb_image makes
        // it opaque, the reader keeps it, so only colour is compared there.
        const bool compareAlpha =
            channels == 4 && get32(file, 30) == 3 && get32(file, 66) == 0xFF000000u;
        std::size_t differences = 0;
        for (int i = 0; i < bmp.dataSize(); ++i) {
            if (i % channels == 3 && !compareAlpha)
                continue;
            differences += bmp.rgbPixels()[i] != expected[static_cast<std::size_t>(i)];
        }
        EXPECT_EQ(0u, differences);
        compared.push_back(nameOf(path));
    }
    EXPECT_EQ((std::vector<std::string>{"rgb32bf.bmp"}), excluded);
    EXPECT_EQ(
        (std::vector<std::string>{"rgb24.bmp", "rgb24pal.bmp", "rgb32.bmp", "rgb32bfdef.bmp"}),
        together(compared, leftOut));
    EXPECT_EQ(IMAGEMAGICK_EXPECTED ? std::vector<std::string>{}
                                   : std::vector<std::string>{"rgb24pal.bmp"},
              leftOut);
}

TEST(BmpCorpus, PalettedFilesMatchAfterAPaletteLookup) {
    TempDir dir;
    std::vector<std::string> compared;
    std::vector<std::string> leftOut;
    for (const std::string& path : corpusFiles(CORPUS + "/g")) {
        SCOPED_TRACE(path);
        Bmp bmp;
        if (!bmp.read(path.c_str()) || bmp.bitCount() != 8)
            continue;
        const Bytes file = readFile(path);
        const Bytes looked = paletteLookup(bmp, file);
        ASSERT_FALSE(looked.empty());
        const std::optional<Bytes> decoded = independentDecode(path, file, 3, dir);
        if (!decoded) {
            leftOut.push_back(nameOf(path));
            continue;
        }
        EXPECT_EQ(*decoded, looked);
        compared.push_back(nameOf(path));
    }
    // pal8os2.bmp (a 12-byte OS/2 header) is refused: its fields are not where
    // the reader looks.
    EXPECT_EQ(
        (std::vector<std::string>{"pal8-0.bmp", "pal8.bmp", "pal8gs.bmp", "pal8nonsquare.bmp",
                                  "pal8rle.bmp", "pal8topdown.bmp", "pal8v4.bmp", "pal8v5.bmp",
                                  "pal8w124.bmp", "pal8w125.bmp", "pal8w126.bmp"}),
        together(compared, leftOut));
    EXPECT_EQ(IMAGEMAGICK_EXPECTED ? std::vector<std::string>{}
                                   : std::vector<std::string>{"pal8rle.bmp"},
              leftOut);
}

} // namespace cone
