// Helpers for the BMP tests: the shared temporary folder and whole-file
// reads and writes, and a builder for small hand-made BMP files.
//
// The builder writes the 14-byte file header and a 40-byte info header; for
// bit-field files the four masks follow at 54 and the pixels at 70, otherwise
// the pixels follow at 54 (after an optional palette). Every field can be
// overridden afterwards with put16 / put32, which is how the broken files of
// the tests are made.
#pragma once

#include "support/TempFiles.h"
#include <cone/image/Bmp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace cone {

namespace bmptest {

using Bytes = std::vector<unsigned char>;

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

inline void put16(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    if (bytes.size() < offset + 2)
        bytes.resize(offset + 2);
    bytes[offset] = static_cast<unsigned char>(value);
    bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
}

inline void put32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    put16(bytes, offset, value);
    put16(bytes, offset + 2, value >> 16);
}

inline std::uint32_t get32(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes.at(offset)) | bytes.at(offset + 1) << 8 |
           bytes.at(offset + 2) << 16 | static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24;
}

// Every message the reader can give.
inline const std::set<std::string>& readerMessages() {
    static const std::set<std::string> messages = {
        "File name is not defined (NULL pointer).",
        "Failed to open a BMP file to read.",
        "Failed to read a BMP file.",
        "BMP header is truncated.",
        "Magic ID is invalid.",
        "Unsupported format.",
        "Unsupported BI_BITFILEDS mode.",
        "Unsupported compression mode.",
        "Image width is invalid.",
        "Image height is invalid.",
        "Image is too large.",
        "Pixel data offset is invalid.",
        "Pixel data is truncated.",
        "RLE8 data is truncated.",
        "Out of memory.",
    };
    return messages;
}

// ImageMagick, the independent encoder and second decoder of some tests, is
// a program of the Linux host: the Windows build's tests, run under Wine, go
// without it and say which files they could not compare.
constexpr const char* IMAGEMAGICK_CONVERT = "/usr/bin/convert";
inline bool imageMagickRuns() {
#ifdef _WIN32
    return false;
#else
    return access(IMAGEMAGICK_CONVERT, X_OK) == 0;
#endif
}

struct Masks {
    std::uint32_t red, green, blue, alpha;
};

// A file with the given header numbers and pixel region. `paletteEntries`
// 4-byte entries (index i holds i, i, i, 0) sit between the headers and the
// region; `masks` make it a bit-field file.
inline Bytes makeBmp(std::int32_t width, std::int32_t height, int bitCount,
                     std::uint32_t compression, const Bytes& region, int paletteEntries = 0,
                     const Masks* masks = nullptr) {
    const std::size_t headers = masks != nullptr ? 70 : 54;
    const std::size_t dataOffset = headers + 4 * static_cast<std::size_t>(paletteEntries);
    Bytes bytes(dataOffset + region.size(), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    put32(bytes, 10, static_cast<std::uint32_t>(dataOffset));
    put32(bytes, 14, 40);
    put32(bytes, 18, static_cast<std::uint32_t>(width));
    put32(bytes, 22, static_cast<std::uint32_t>(height));
    put16(bytes, 26, 1);
    put16(bytes, 28, static_cast<std::uint32_t>(bitCount));
    put32(bytes, 30, compression);
    put32(bytes, 34, static_cast<std::uint32_t>(region.size()));
    put32(bytes, 46, static_cast<std::uint32_t>(paletteEntries));
    if (masks != nullptr) {
        put32(bytes, 54, masks->red);
        put32(bytes, 58, masks->green);
        put32(bytes, 62, masks->blue);
        put32(bytes, 66, masks->alpha);
    }
    for (int i = 0; i < paletteEntries; ++i) {
        const std::size_t entry = headers + 4 * static_cast<std::size_t>(i);
        bytes[entry] = bytes[entry + 1] = bytes[entry + 2] = static_cast<unsigned char>(i);
    }
    std::copy(region.begin(), region.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(dataOffset));
    return bytes;
}

// The 3 x 2 24-bit picture used throughout: top row red, green, blue; bottom
// row white, black, gray. Stored rows are 9 bytes plus 3 of padding.
inline Bytes picture3x2(bool bottomUp) {
    const Bytes top = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0xA1, 0xA2, 0xA3};
    const Bytes bottom = {255, 255, 255, 0, 0, 0, 128, 128, 128, 0xB1, 0xB2, 0xB3};
    Bytes region = bottomUp ? bottom : top;
    const Bytes& second = bottomUp ? top : bottom;
    region.insert(region.end(), second.begin(), second.end());
    return makeBmp(3, bottomUp ? 2 : -2, 24, 0, region);
}

// The same picture as the reader should deliver it: top row first, packed.
inline Bytes picture3x2Bgr() {
    return {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 128, 128, 128};
}
inline Bytes picture3x2Rgb() {
    return {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
}

inline Bytes pixelsOf(const Bmp& bmp) {
    if (bmp.pixels() == nullptr)
        return {};
    return Bytes(bmp.pixels(), bmp.pixels() + bmp.dataSize());
}

inline Bytes rgbPixelsOf(const Bmp& bmp) {
    if (bmp.rgbPixels() == nullptr)
        return {};
    return Bytes(bmp.rgbPixels(), bmp.rgbPixels() + bmp.dataSize());
}

} // namespace bmptest

} // namespace cone
