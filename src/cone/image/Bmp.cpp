// BMP reading and writing.
//
// Both ways in - a file (read) and bytes in memory (decode) - go through the
// same header check (checkHeader) and the same assembly of the final arrays
// (assembleImage). read() puts the stored rows straight into `pixels` with
// one fread and works there; decode() works from the caller's bytes. The
// assembly turns stored rows (padded, bottom-up or top-down) into packed
// top-down rows in two sequential passes: stored rows -> rgbPixels with the
// flip, the padding removal and the red/blue swap fused into one copy, then
// rgbPixels -> pixels, swapping back. Reading stored rows in flipped order is
// what an in-place move, flip and swap would give, without their extra passes.
//
// All sizes are checked in 64-bit arithmetic against the 32-bit limits of
// the format before anything is allocated.
#include <cone/image/Bmp.h>
#include <cone/image/detail/SwapCopy.h>
#include <cone/io/AtomicFile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <locale>
#include <new>
#include <sstream>
#include <sys/stat.h>

#ifdef _WIN32
#include <cone/io/detail/WidePath.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cone {

namespace {

const char* const MSG_NO_ERROR = "No error.";
const char* const MSG_NULL_FILE_NAME = "File name is not defined (NULL pointer).";
const char* const MSG_OPEN_FAILED = "Failed to open a BMP file to read.";
const char* const MSG_READ_FAILED = "Failed to read a BMP file.";
const char* const MSG_HEADER_TRUNCATED = "BMP header is truncated.";
const char* const MSG_BAD_MAGIC = "Magic ID is invalid.";
const char* const MSG_BAD_FORMAT = "Unsupported format.";
const char* const MSG_BAD_BITFIELDS = "Unsupported BI_BITFILEDS mode.";
const char* const MSG_BAD_COMPRESSION = "Unsupported compression mode.";
const char* const MSG_BAD_WIDTH = "Image width is invalid.";
const char* const MSG_BAD_HEIGHT = "Image height is invalid.";
const char* const MSG_TOO_LARGE = "Image is too large.";
const char* const MSG_BAD_OFFSET = "Pixel data offset is invalid.";
const char* const MSG_DATA_TRUNCATED = "Pixel data is truncated.";
const char* const MSG_RLE_TRUNCATED = "RLE8 data is truncated.";
const char* const MSG_OUT_OF_MEMORY = "Out of memory.";
const char* const MSG_WRITE_NULL = "File name is not specified (NULL pointer).";
const char* const MSG_WRITE_ZERO_SIZE = "Zero width or height.";
const char* const MSG_WRITE_NEGATIVE_WIDTH = "Negative width.";
const char* const MSG_WRITE_CHANNELS = "Unsupported channel count.";
const char* const MSG_WRITE_OPEN_FAILED = "Failed to open an optput file.";
const char* const MSG_WRITE_FAILED = "Failed to write an output file.";

// Everything that decides the result lies in the first 70 bytes: the file
// header, the 40-byte info header and the four masks read at 54.
constexpr std::size_t HEADER_BYTES = 70;
constexpr std::size_t BYTES_THROUGH_COMPRESSION = 34;
constexpr std::size_t FILE_AND_INFO_HEADER_BYTES = 54;
constexpr std::size_t GRAY_PALETTE_BYTES = 1024;
constexpr std::int64_t INT32_LIMIT = 2147483647;

constexpr std::uint32_t COMPRESSION_NONE = 0;
constexpr std::uint32_t COMPRESSION_RLE8 = 1;
constexpr std::uint32_t COMPRESSION_BITFIELDS = 3;

std::uint32_t readU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t readI32(const unsigned char* p) {
    std::uint32_t u = readU32(p);
    std::int32_t s;
    std::memcpy(&s, &u, sizeof s);
    return s;
}

std::int16_t readI16(const unsigned char* p) {
    std::uint16_t u = static_cast<std::uint16_t>(p[0] | p[1] << 8);
    std::int16_t s;
    std::memcpy(&s, &u, sizeof s);
    return s;
}

void putU16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void putU32(unsigned char* p, std::uint32_t v) {
    putU16(p, v);
    putU16(p + 2, v >> 16);
}

int bitsSet(std::uint32_t v) {
    int n = 0;
    for (; v != 0; v &= v - 1)
        ++n;
    return n;
}

// (-rowBytes) mod 4: brings a stored row to a multiple of 4 bytes.
std::int64_t rowPadding(std::int64_t rowBytes) {
    return (4 - rowBytes % 4) % 4;
}

// What a checked header says about the pixel region.
struct Layout {
    std::int32_t width = 0;
    std::int32_t height = 0; // absolute
    bool bottomUp = false;
    std::int32_t bitCount = 0;
    std::uint32_t compression = 0;
    std::size_t dataOffset = 0;
    std::size_t bytesPerPixel = 0;
    std::size_t rowBytes = 0; // packed row
    std::size_t stride = 0;   // stored row: rowBytes + padding
    std::size_t dataSize = 0; // rowBytes * height
    // Uncompressed rows as stored; the last row's padding may be absent.
    std::size_t storedBytes = 0;
    std::size_t regionBytes = 0; // from the data offset to the end of the file
};

// Checks the header in the order that decides the message; returns null and
// fills `layout` when the file can be decoded. `available` header bytes are
// present out of a file of `fileSize` bytes.
const char* checkHeader(const unsigned char* header, std::size_t available, std::int64_t fileSize,
                        Layout& layout) {
    if (available < 2)
        return MSG_HEADER_TRUNCATED;
    if (header[0] != 'B' || header[1] != 'M')
        return MSG_BAD_MAGIC;
    if (available < BYTES_THROUGH_COMPRESSION)
        return MSG_HEADER_TRUNCATED;

    // Only whole bytes per pixel can be unpacked into rows of bitCount / 8 bytes.
    const std::int32_t bitCount = readI16(header + 28);
    if (bitCount < 8 || bitCount % 8 != 0)
        return MSG_BAD_FORMAT;

    const std::uint32_t compression = readU32(header + 30);
    if (compression == COMPRESSION_BITFIELDS) {
        if (available < HEADER_BYTES)
            return MSG_HEADER_TRUNCATED;
        for (std::size_t offset = 54; offset < HEADER_BYTES; offset += 4) {
            if (bitsSet(readU32(header + offset)) > 8)
                return MSG_BAD_BITFIELDS;
        }
    } else if (compression == COMPRESSION_RLE8) {
        // RLE8 codes single bytes; it has no meaning for wider pixels.
        if (bitCount != 8)
            return MSG_BAD_COMPRESSION;
    } else if (compression != COMPRESSION_NONE) {
        return MSG_BAD_COMPRESSION;
    }

    const std::int32_t width = readI32(header + 18);
    const std::int32_t fileHeight = readI32(header + 22);
    if (width <= 0)
        return MSG_BAD_WIDTH;
    if (fileHeight == INT32_MIN)
        return MSG_BAD_HEIGHT;
    const std::int64_t height =
        fileHeight < 0 ? -static_cast<std::int64_t>(fileHeight) : fileHeight;
    if (width > BMP_MAX_SIDE || height > BMP_MAX_SIDE)
        return MSG_TOO_LARGE;
    const std::int64_t rowBytes = static_cast<std::int64_t>(width) * (bitCount / 8);
    const std::int64_t stride = rowBytes + rowPadding(rowBytes);
    if (stride * height > INT32_LIMIT)
        return MSG_TOO_LARGE;

    const std::int32_t dataOffset = readI32(header + 10);
    if (dataOffset < 0 || dataOffset > fileSize)
        return MSG_BAD_OFFSET;
    const std::int64_t regionBytes = fileSize - dataOffset;
    const std::int64_t storedBytes = height > 0 ? stride * (height - 1) + rowBytes : 0;
    if (compression != COMPRESSION_RLE8 && regionBytes < storedBytes)
        return MSG_DATA_TRUNCATED;

    layout.width = width;
    layout.height = static_cast<std::int32_t>(height);
    layout.bottomUp = fileHeight > 0;
    layout.bitCount = bitCount;
    layout.compression = compression;
    layout.dataOffset = static_cast<std::size_t>(dataOffset);
    layout.bytesPerPixel = static_cast<std::size_t>(bitCount / 8);
    layout.rowBytes = static_cast<std::size_t>(rowBytes);
    layout.stride = static_cast<std::size_t>(stride);
    layout.dataSize = static_cast<std::size_t>(rowBytes * height);
    layout.storedBytes = static_cast<std::size_t>(storedBytes);
    layout.regionBytes = static_cast<std::size_t>(regionBytes);
    return nullptr;
}

// The most RLE8 input a decoder may need: an encoder that spends a 4-byte
// delta on every pixel position of padded rows plus an end of line per row.
// Longer regions are cut here, so a huge tail after the image never gets
// allocated; both doors apply the same cut so that they agree.
std::size_t rleStreamLimit(const Layout& layout) {
    const std::size_t rows = static_cast<std::size_t>(layout.height);
    return std::min(layout.regionBytes, 4 * (layout.stride + 1) * rows + 16);
}

void copyPixels(unsigned char* dst, const unsigned char* src, std::size_t bytes,
                std::size_t pixelBytes, bool swap) {
    if (!swap)
        std::memcpy(dst, src, bytes);
    else if (pixelBytes == 3)
        detail::copySwapped3(dst, src, bytes / 3);
    else
        detail::copySwapped4(dst, src, bytes / 4);
}

// Fills both arrays from `stored`, the rows in file order and stride. When
// `stored` is `pixels` itself and already packed top-down, only the copy into
// rgbPixels is made.
void assembleImage(const Layout& layout, const unsigned char* stored, std::size_t stride,
                   unsigned char* pixels, unsigned char* rgbPixels) {
    const bool swap = layout.bitCount == 24 || layout.bitCount == 32;
    const std::size_t rows = static_cast<std::size_t>(layout.height);
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t storedRow = layout.bottomUp ? rows - 1 - row : row;
        copyPixels(rgbPixels + row * layout.rowBytes, stored + storedRow * stride, layout.rowBytes,
                   layout.bytesPerPixel, swap);
    }
    const bool pixelsReady = stored == pixels && !layout.bottomUp && stride == layout.rowBytes;
    if (!pixelsReady && layout.dataSize > 0)
        copyPixels(pixels, rgbPixels, layout.dataSize, layout.bytesPerPixel, swap);
}

unsigned char* allocateBytes(std::size_t count) {
    return new (std::nothrow) unsigned char[count];
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens `fileName` for reading only when it is a regular file. A FIFO without
// a writer would block the opening thread forever, and a device such as
// /dev/zero never ends, so both are refused at once: the open does not wait
// (O_NONBLOCK, which has no effect on reading a regular file) and the type is
// taken from the opened descriptor, so the check and the read concern the
// same file. On Windows the UTF-8 name is opened through _wfopen, and a
// device (NUL, CON, which would wait for the keyboard) is refused the same
// way.
FilePtr openRegularFile(const char* fileName) {
#ifdef _WIN32
    std::wstring wide;
    if (!detail::widePath(fileName, wide))
        return nullptr;
    FilePtr file(_wfopen(wide.c_str(), L"rb"));
    struct _stat64 st;
    if (!file || _fstat64(_fileno(file.get()), &st) != 0 || (st.st_mode & _S_IFREG) == 0)
        return nullptr;
    return file;
#else
    const int fd = ::open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    FilePtr file(::fdopen(fd, "rb"));
    if (!file)
        ::close(fd);
    return file;
#endif
}

// Offsets in 64 bits: `long`, what fseek and ftell take, has 32 on Windows,
// and a file may be longer than 2 GiB.
std::int64_t fileOffset(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return static_cast<std::int64_t>(ftello(file));
#endif
}

bool seekFile(std::FILE* file, std::int64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(file, offset, origin) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), origin) == 0;
#endif
}

} // namespace

Bmp::Bmp()
    : width_(0), height_(0), bitCount_(0), dataSize_(0), pixels_(nullptr), rgbPixels_(nullptr),
      errorMessage_(MSG_NO_ERROR) {}

Bmp::Bmp(const Bmp& other)
    : width_(0), height_(0), bitCount_(0), dataSize_(0), pixels_(nullptr), rgbPixels_(nullptr) {
    copyFrom(other);
}

Bmp& Bmp::operator=(const Bmp& other) {
    if (this != &other) {
        reset();
        copyFrom(other);
    }
    return *this;
}

Bmp::~Bmp() = default;

void Bmp::copyFrom(const Bmp& other) {
    const std::size_t size = static_cast<std::size_t>(std::max(other.dataSize_, 0));
    if (!allocateArrays(other.pixels_ ? size : 0, other.rgbPixels_ ? size : 0)) {
        fail(MSG_OUT_OF_MEMORY);
        return;
    }
    // Null stays null.
    if (other.pixels_)
        std::memcpy(pixels_, other.pixels_, size);
    else
        pixels_ = nullptr;
    if (other.rgbPixels_)
        std::memcpy(rgbPixels_, other.rgbPixels_, size);
    else
        rgbPixels_ = nullptr;
    if (!pixels_ && !rgbPixels_)
        storage_.reset();
    width_ = other.width_;
    height_ = other.height_;
    bitCount_ = other.bitCount_;
    dataSize_ = other.dataSize_;
    errorMessage_ = other.errorMessage_;
}

void Bmp::reset() {
    width_ = 0;
    height_ = 0;
    bitCount_ = 0;
    dataSize_ = 0;
    pixels_ = nullptr;
    rgbPixels_ = nullptr;
    storage_.reset();
    errorMessage_ = MSG_NO_ERROR;
}

bool Bmp::fail(const char* message) {
    reset();
    errorMessage_ = message;
    return false;
}

bool Bmp::allocateArrays(std::size_t pixelBytes, std::size_t rgbBytes) {
    // rgbPixels starts on a cache line of its own.
    const std::size_t rgbOffset = (pixelBytes + 63) / 64 * 64;
    storage_.reset(new (std::nothrow) unsigned char[rgbOffset + rgbBytes]);
    if (!storage_) {
        pixels_ = nullptr;
        rgbPixels_ = nullptr;
        return false;
    }
    pixels_ = storage_.get();
    rgbPixels_ = storage_.get() + rgbOffset;
    return true;
}

bool Bmp::allocate(std::int32_t width, std::int32_t height, std::int32_t bitCount,
                   std::size_t pixelBytes) {
    const std::size_t dataSize =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (bitCount / 8);
    if (!allocateArrays(pixelBytes, dataSize))
        return false;
    width_ = width;
    height_ = height;
    bitCount_ = bitCount;
    dataSize_ = static_cast<std::int32_t>(dataSize);
    return true;
}

bool Bmp::read(const char* fileName) {
    reset();
    if (fileName == nullptr)
        return fail(MSG_NULL_FILE_NAME);
    FilePtr file = openRegularFile(fileName);
    if (!file)
        return fail(MSG_OPEN_FAILED);

    unsigned char header[HEADER_BYTES];
    const std::size_t headerRead = std::fread(header, 1, HEADER_BYTES, file.get());
    if (std::ferror(file.get()) || !seekFile(file.get(), 0, SEEK_END))
        return fail(MSG_READ_FAILED);
    const std::int64_t fileSize = fileOffset(file.get());
    if (fileSize < 0)
        return fail(MSG_READ_FAILED);

    Layout layout;
    if (const char* message = checkHeader(header, headerRead, fileSize, layout))
        return fail(message);
    if (!seekFile(file.get(), static_cast<std::int64_t>(layout.dataOffset), SEEK_SET))
        return fail(MSG_READ_FAILED);

    if (layout.compression == COMPRESSION_RLE8) {
        const std::size_t streamBytes = rleStreamLimit(layout);
        std::unique_ptr<unsigned char[]> stream(allocateBytes(streamBytes));
        if (!stream || !allocate(layout.width, layout.height, layout.bitCount, layout.dataSize))
            return fail(MSG_OUT_OF_MEMORY);
        if (std::fread(stream.get(), 1, streamBytes, file.get()) != streamBytes)
            return fail(MSG_READ_FAILED);
        file.reset();
        if (!decodeRle8(stream.get(), streamBytes, pixels_, layout.dataSize, layout.width,
                        layout.height))
            return fail(MSG_RLE_TRUNCATED);
        assembleImage(layout, pixels_, layout.rowBytes, pixels_, rgbPixels_);
        return true;
    }

    if (!allocate(layout.width, layout.height, layout.bitCount, layout.storedBytes))
        return fail(MSG_OUT_OF_MEMORY);
    if (std::fread(pixels_, 1, layout.storedBytes, file.get()) != layout.storedBytes)
        return fail(MSG_READ_FAILED);
    file.reset();
    assembleImage(layout, pixels_, layout.stride, pixels_, rgbPixels_);
    return true;
}

bool Bmp::decode(const unsigned char* bytes, std::size_t size) {
    reset();
    if (bytes == nullptr)
        size = 0;
    if (size > static_cast<std::size_t>(INT64_MAX))
        return fail(MSG_TOO_LARGE);

    Layout layout;
    if (const char* message = checkHeader(bytes, std::min(size, HEADER_BYTES),
                                          static_cast<std::int64_t>(size), layout))
        return fail(message);
    if (!allocate(layout.width, layout.height, layout.bitCount, layout.dataSize))
        return fail(MSG_OUT_OF_MEMORY);
    const unsigned char* region = bytes + layout.dataOffset;

    if (layout.compression == COMPRESSION_RLE8) {
        if (!decodeRle8(region, rleStreamLimit(layout), pixels_, layout.dataSize, layout.width,
                        layout.height))
            return fail(MSG_RLE_TRUNCATED);
        assembleImage(layout, pixels_, layout.rowBytes, pixels_, rgbPixels_);
        return true;
    }
    assembleImage(layout, region, layout.stride, pixels_, rgbPixels_);
    return true;
}

bool Bmp::write(const char* fileName, int width, int height, int channelCount,
                const unsigned char* data) {
    errorMessage_ = MSG_NO_ERROR;
    if (fileName == nullptr || data == nullptr) {
        errorMessage_ = MSG_WRITE_NULL;
        return false;
    }
    if (width == 0 || height == 0) {
        errorMessage_ = MSG_WRITE_ZERO_SIZE;
        return false;
    }
    if (width < 0) {
        errorMessage_ = MSG_WRITE_NEGATIVE_WIDTH;
        return false;
    }
    if (channelCount < 1 || channelCount > 4) {
        errorMessage_ = MSG_WRITE_CHANNELS;
        return false;
    }

    const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    const std::int64_t rowBytes = static_cast<std::int64_t>(width) * channelCount;
    const std::int64_t stride = rowBytes + rowPadding(rowBytes);
    const std::int64_t imageSize = stride * rows;
    const std::int64_t dataOffset = static_cast<std::int64_t>(FILE_AND_INFO_HEADER_BYTES) +
                                    (channelCount == 1 ? GRAY_PALETTE_BYTES : 0);
    const std::int64_t fileSize = imageSize + dataOffset;
    // Whatever is written here must read back.
    if (width > BMP_MAX_SIDE || rows > BMP_MAX_SIDE || fileSize > INT32_LIMIT) {
        errorMessage_ = MSG_TOO_LARGE;
        return false;
    }

    // The whole file is built in memory and written at once: header, palette,
    // then rows with blue first and zero padding. The caller's bytes are only read.
    std::unique_ptr<unsigned char[]> file(allocateBytes(static_cast<std::size_t>(fileSize)));
    if (!file) {
        errorMessage_ = MSG_OUT_OF_MEMORY;
        return false;
    }
    unsigned char* h = file.get();
    std::memset(h, 0, FILE_AND_INFO_HEADER_BYTES);
    h[0] = 'B';
    h[1] = 'M';
    putU32(h + 2, static_cast<std::uint32_t>(fileSize));
    putU32(h + 10, static_cast<std::uint32_t>(dataOffset));
    putU32(h + 14, 40);
    putU32(h + 18, static_cast<std::uint32_t>(width));
    putU32(h + 22, static_cast<std::uint32_t>(height));
    putU16(h + 26, 1);
    putU16(h + 28, static_cast<std::uint32_t>(8 * channelCount));
    putU32(h + 34, static_cast<std::uint32_t>(imageSize));
    putU32(h + 38, 2835);
    putU32(h + 42, 2835);
    putU32(h + 46, channelCount == 1 ? 256 : 0);
    if (channelCount == 1)
        fillGrayPalette(h + FILE_AND_INFO_HEADER_BYTES, static_cast<int>(GRAY_PALETTE_BYTES));

    const std::size_t packed = static_cast<std::size_t>(rowBytes);
    const std::size_t padding = static_cast<std::size_t>(stride - rowBytes);
    const bool swap = channelCount >= 3;
    unsigned char* out = h + dataOffset;
    for (std::int64_t row = 0; row < rows; ++row) {
        copyPixels(out, data + static_cast<std::size_t>(row) * packed, packed,
                   static_cast<std::size_t>(channelCount), swap);
        std::memset(out + packed, 0, padding);
        out += packed + padding;
    }

    // Written beside the target and renamed over it, so a failure leaves an
    // existing file as it was and removes nothing but the new bytes.
    AtomicFile target;
    if (!target.open(fileName)) {
        errorMessage_ = MSG_WRITE_OPEN_FAILED;
        return false;
    }
    if (!target.write(h, static_cast<std::size_t>(fileSize)) || !target.commit()) {
        errorMessage_ = MSG_WRITE_FAILED;
        return false;
    }
    return true;
}

void Bmp::printInfo() const {
    // Formatted on a stream of its own in the classic locale, so that flags,
    // a width or a grouping locale set on std::cout cannot change the numbers;
    // the text then goes out unformatted.
    try {
        std::ostringstream info;
        info.imbue(std::locale::classic());
        info << "===== Bmp =====\n"
             << "Width: " << width_ << " pixels\n"
             << "Height: " << height_ << " pixels\n"
             << "Bit Count: " << bitCount_ << " bits\n"
             << "Data Size: " << dataSize_ << " bytes\n"
             << '\n';
        const std::string text = info.str();
        std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
        std::cout.flush();
    } catch (const std::bad_alloc&) {
        // Out of memory for a few bytes of text: the report is skipped.
    }
}

bool decodeRle8(const unsigned char* src, std::size_t srcSize, unsigned char* dst,
                std::size_t dstSize, int width, int height) {
    if (src == nullptr || dst == nullptr || width <= 0 || height < 0)
        return false;
    std::memset(dst, 0, dstSize);

    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    std::size_t x = 0;
    std::size_t y = 0;
    std::size_t in = 0;
    // Bytes that may be written at the current position: none past the row's
    // end, the last row or the destination.
    auto room = [&]() -> std::size_t {
        if (x >= w || y >= h)
            return 0;
        const std::size_t at = y * w + x;
        return at >= dstSize ? 0 : std::min(w - x, dstSize - at);
    };

    while (y < h) {
        if (srcSize - in < 2)
            break;
        const unsigned count = src[in];
        const unsigned code = src[in + 1];
        in += 2;
        if (count > 0) {
            const std::size_t n = std::min<std::size_t>(count, room());
            if (n > 0)
                std::memset(dst + y * w + x, static_cast<int>(code), n);
            x = std::min(x + count, w);
        } else if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            if (srcSize - in < 2)
                break;
            x = std::min(x + src[in], w);
            y = std::min(y + src[in + 1], h);
            in += 2;
        } else {
            if (srcSize - in < code)
                break;
            const std::size_t n = std::min<std::size_t>(code, room());
            if (n > 0)
                std::memcpy(dst + y * w + x, src + in, n);
            x = std::min(x + code, w);
            // Absolute runs keep the stream on a 2-byte boundary.
            in = std::min(in + code + (code & 1u), srcSize);
        }
    }
    // Out of input: fine only when nothing of the image remained to be coded.
    return y >= h || (y + 1 == h && x >= w);
}

void flipRows(unsigned char* data, int width, int height, int channelCount) {
    if (data == nullptr || height <= 1 || width <= 0 || channelCount <= 0)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channelCount;
    unsigned char* top = data;
    unsigned char* bottom = data + (static_cast<std::size_t>(height) - 1) * rowBytes;
    for (; top < bottom; top += rowBytes, bottom -= rowBytes)
        std::swap_ranges(top, top + rowBytes, bottom);
}

void swapRedBlue(unsigned char* data, int size, int channelCount) {
    if (data == nullptr || channelCount <= 2 || size <= 0 || size % channelCount != 0)
        return;
    for (int i = 0; i < size; i += channelCount)
        std::swap(data[i], data[i + 2]);
}

int countDistinctBytes(const unsigned char* data, int size) {
    if (data == nullptr || size <= 0)
        return 0;
    bool seen[256] = {};
    int distinct = 0;
    for (int i = 0; i < size; ++i) {
        if (!seen[data[i]]) {
            seen[data[i]] = true;
            ++distinct;
        }
    }
    return distinct;
}

void fillGrayPalette(unsigned char* palette, int size) {
    if (palette == nullptr || size <= 0)
        return;
    const int entries = size / 4;
    for (int i = 0; i < entries; ++i) {
        const unsigned char level = static_cast<unsigned char>(i % 256);
        palette[4 * i] = level;
        palette[4 * i + 1] = level;
        palette[4 * i + 2] = level;
        palette[4 * i + 3] = 0;
    }
}

std::string channelOrder(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask,
                         std::uint32_t alphaMask) {
    std::string letters = "RGBA";
    std::uint32_t masks[4] = {redMask, greenMask, blueMask, alphaMask};
    static const int steps[5][2] = {{0, 2}, {1, 3}, {0, 1}, {2, 3}, {1, 2}};
    for (const auto& step : steps) {
        const int a = step[0];
        const int b = step[1];
        if (masks[a] < masks[b]) {
            std::swap(masks[a], masks[b]);
            std::swap(letters[a], letters[b]);
        }
    }
    return letters;
}

} // namespace cone
