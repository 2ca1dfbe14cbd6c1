// Windows bitmap (BMP) files: a reader that decodes one image into memory, a
// writer for uncompressed files, and the small pixel utilities both use.
//
// Pixel order in memory: rows are packed (no padding) and row 0 is the top row
// of the picture, whatever the file's row order. `pixels` keeps the file's
// channel order (blue, green, red[, alpha] for 24 and 32 bits); `rgbPixels` is
// the same image with red first. 8-bit images come out as their palette
// indices: no palette lookup is ever made.
//
// Accepted files: bit counts that are whole bytes from 8 up, uncompressed,
// RLE8 (8 bits only) or bit fields whose masks have at most 8 bits set (the
// masks are checked, then the pixels are taken as stored). Every file is read
// as if the four masks follow the 40-byte info header at offset 54.
//
// Limits: each side at most BMP_MAX_SIDE pixels, and the padded image must fit
// the format's 32-bit size fields. Nothing is allocated before the header has
// passed these checks. An uncompressed file must hold every byte of its rows
// (only the last row's padding may be missing), and an RLE8 stream must reach
// its end-of-bitmap marker or the end of the last row: a cut-off picture is
// refused rather than shown with a gap.
//
// No exceptions leave this module: failures are reported by a false result
// and a message, allocation failures included.
#pragma once

#include <cone/image/Export.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace cone {

// Larger sides are refused before anything is allocated (browsers use the same
// limit); a BMP file that large is far more likely damaged than real.
constexpr int BMP_MAX_SIDE = 65536;

class CONE_IMAGE_EXPORT Bmp {
public:
    Bmp();
    // Copies the numbers, the message and `dataSize` bytes of each array that
    // exists; an array that is null stays null.
    Bmp(const Bmp& other);
    Bmp& operator=(const Bmp& other);
    ~Bmp();

    // Back to the empty state: numbers 0, no arrays, "No error.".
    void reset();

    // Replaces the content with the decoded file. On failure the object is
    // empty and errorMessage() says why. Only a regular file is read: a FIFO,
    // a device or a folder is refused at once, without waiting for a writer,
    // as a file that cannot be opened.
    bool read(const char* fileName);

    // The same decoder over a whole file held in memory (`size` bytes, which
    // are only read). Results and messages are those of read().
    bool decode(const unsigned char* bytes, std::size_t size);

    // Writes the caller's pixels as an uncompressed file. Rows are given in
    // file order: bottom row first for a positive height, top row first for a
    // negative one. Pixels are red first for 3 and 4 channels, one gray byte
    // for 1 channel, two bytes stored unchanged for 2 channels. Leaves the
    // image held by this object alone; only errorMessage() changes.
    // The file is written beside the target and renamed over it once every
    // byte is out (see io/AtomicFile.h): a failed write leaves an existing
    // target as it was and no other file behind. A target that is not a
    // regular file (a FIFO, a device) is written in place and never removed.
    bool write(const char* fileName, int width, int height, int channelCount,
               const unsigned char* data);

    // Prints width, height, bit count and data size to standard output, in
    // decimal whatever flags or locale std::cout holds.
    void printInfo() const;

    int width() const { return width_; }
    int height() const { return height_; }
    int bitCount() const { return bitCount_; }
    int dataSize() const { return dataSize_; }
    const unsigned char* pixels() const { return pixels_; }
    const unsigned char* rgbPixels() const { return rgbPixels_; }
    const std::string& errorMessage() const { return errorMessage_; }

private:
    // Empties the object and keeps `message`; returns false for the caller.
    bool fail(const char* message);
    // Takes the numbers of a checked header and allocates both arrays:
    // `pixels` with `pixelBytes` (room for the stored rows), `rgbPixels` with
    // `dataSize`. False when memory runs out.
    bool allocate(std::int32_t width, std::int32_t height, std::int32_t bitCount,
                  std::size_t pixelBytes);
    // Makes room for both arrays; false (and no arrays) when memory runs out.
    bool allocateArrays(std::size_t pixelBytes, std::size_t rgbBytes);
    void copyFrom(const Bmp& other);

    // The fields carry a trailing underscore because the accessors have the
    // plain names.
    std::int32_t width_;
    std::int32_t height_;   // always the absolute value of the file's height
    std::int32_t bitCount_; // as in the file
    std::int32_t dataSize_; // width * height * bitCount / 8: packed rows
    // Both arrays live in one allocation owned by `storage_`: a repeated read
    // of the same size then gets the same memory back from the allocator
    // instead of fresh pages from the kernel for each array.
    std::unique_ptr<unsigned char[]> storage_;
    unsigned char* pixels_;
    unsigned char* rgbPixels_;
    std::string errorMessage_;
};

// Decodes an RLE8 stream of `srcSize` bytes into `height` rows of `width`
// bytes, rows in stream order. Positions follow the format: end of line moves
// to the start of the next row, a delta moves right and on by its two bytes,
// pixels beyond a row's end or past the last row (or past `dstSize`) are
// dropped, and pixels never written are 0 (the whole of `dst` is cleared
// first). Returns true when the end-of-bitmap marker is reached or every row
// is complete; false for null pointers, a width of 0 or less, a negative
// height, or a stream that ends before the image does.
CONE_IMAGE_EXPORT bool decodeRle8(const unsigned char* src, std::size_t srcSize, unsigned char* dst,
                                  std::size_t dstSize, int width, int height);

// Reverses the order of `height` rows of width * channelCount bytes in place.
// Does nothing for a null pointer, fewer than two rows or an empty row.
CONE_IMAGE_EXPORT void flipRows(unsigned char* data, int width, int height, int channelCount);

// Swaps bytes 0 and 2 of every pixel of channelCount bytes in place. Does
// nothing for a null pointer, fewer than 3 channels, or a size that is not a
// positive multiple of channelCount.
CONE_IMAGE_EXPORT void swapRedBlue(unsigned char* data, int size, int channelCount);

// Number of distinct byte values among the first `size` bytes (0 to 256).
CONE_IMAGE_EXPORT int countDistinctBytes(const unsigned char* data, int size);

// Fills size / 4 palette entries of 4 bytes (blue, green, red, reserved) with
// gray levels: entry i is i, i, i, 0 (i taken mod 256). `size` is in bytes;
// only whole entries are written.
CONE_IMAGE_EXPORT void fillGrayPalette(unsigned char* palette, int size);

// The letters R, G, B, A ordered from the largest mask to the smallest by a
// fixed five-step sorting network; equal masks are not swapped by a step.
CONE_IMAGE_EXPORT std::string channelOrder(std::uint32_t redMask, std::uint32_t greenMask,
                                           std::uint32_t blueMask, std::uint32_t alphaMask);

} // namespace cone
