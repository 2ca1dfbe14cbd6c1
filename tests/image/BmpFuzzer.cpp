// libFuzzer target over both doors of the BMP reader and the RLE8 decoder.
//
// Every input is decoded; a success must satisfy the reader's invariants (both
// arrays hold dataSize bytes, red and blue swapped exactly for 24 and 32 bits,
// copies equal), a failure must leave the object empty with a message. The
// same bytes are then read by Bmp::read, the program's door, from an
// in-memory file (memfd_create) by its /proc/self/fd path, and must give the
// same result, message, numbers and pixels. The sanitizers catch any access
// outside a buffer.
//
// Seeds: the BMP Suite files under tests/data (see support/FuzzSeeds.h).
//
// Headers that claim an image of more than 1 MiB are skipped: the reader
// accepts them (an RLE8 stream of a few bytes may stand for a picture of up
// to 2 GiB), but allocating that much per input only slows the search.
#include "support/FuzzSeeds.h"
#include <cone/image/Bmp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace cone {

namespace {

constexpr std::uint64_t LARGEST_FUZZED_IMAGE = 1u << 20;

std::int64_t field32(const std::uint8_t* data, std::size_t offset) {
    std::uint32_t u = static_cast<std::uint32_t>(data[offset]) | data[offset + 1] << 8 |
                      data[offset + 2] << 16 | static_cast<std::uint32_t>(data[offset + 3]) << 24;
    std::int32_t s;
    std::memcpy(&s, &u, sizeof s);
    return s;
}

bool claimsHugeImage(const std::uint8_t* data, std::size_t size) {
    if (size < 30)
        return false;
    const std::int64_t width = field32(data, 18);
    const std::int64_t height = std::llabs(field32(data, 22));
    const std::int64_t bits = static_cast<std::int16_t>(data[28] | data[29] << 8);
    if (width <= 0 || bits <= 0)
        return false;
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
               static_cast<std::uint64_t>(bits) / 8 >
           LARGEST_FUZZED_IMAGE;
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool sameBytes(const unsigned char* a, const unsigned char* b, std::size_t size) {
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::memcmp(a, b, size) == 0;
}

// One in-memory file for the whole run, refilled for every input.
int memoryFile() {
    static const int fd = memfd_create("bmp_fuzzer", MFD_CLOEXEC);
    check(fd >= 0);
    return fd;
}

// Bmp::read of the same bytes must agree with what decode gave.
void fuzzReader(const std::uint8_t* data, std::size_t size, const Bmp& decoded, bool decodedOk) {
    const int fd = memoryFile();
    check(ftruncate(fd, 0) == 0);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        check(n > 0);
        done += static_cast<std::size_t>(n);
    }
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    Bmp bmp;
    check(bmp.read(path.c_str()) == decodedOk);
    check(bmp.errorMessage() == decoded.errorMessage());
    check(bmp.width() == decoded.width() && bmp.height() == decoded.height());
    check(bmp.bitCount() == decoded.bitCount() && bmp.dataSize() == decoded.dataSize());
    const std::size_t bytes = static_cast<std::size_t>(decoded.dataSize());
    check(sameBytes(bmp.pixels(), decoded.pixels(), bytes));
    check(sameBytes(bmp.rgbPixels(), decoded.rgbPixels(), bytes));
}

void fuzzDecoder(const std::uint8_t* data, std::size_t size) {
    Bmp bmp;
    const bool ok = bmp.decode(data, size);
    fuzzReader(data, size, bmp, ok);
    if (!ok) {
        check(bmp.pixels() == nullptr && bmp.rgbPixels() == nullptr);
        check(bmp.width() == 0 && bmp.height() == 0 && bmp.dataSize() == 0);
        check(!bmp.errorMessage().empty() && bmp.errorMessage() != "No error.");
        return;
    }
    check(bmp.errorMessage() == "No error.");
    check(bmp.pixels() != nullptr && bmp.rgbPixels() != nullptr);
    check(bmp.width() > 0 && bmp.height() >= 0 && bmp.bitCount() >= 8);
    const std::int64_t expected =
        static_cast<std::int64_t>(bmp.width()) * bmp.height() * (bmp.bitCount() / 8);
    check(expected == bmp.dataSize());

    const std::size_t bytes = static_cast<std::size_t>(bmp.dataSize());
    const std::size_t step = static_cast<std::size_t>(bmp.bitCount() / 8);
    const bool swapped = bmp.bitCount() == 24 || bmp.bitCount() == 32;
    for (std::size_t i = 0; i < bytes; ++i) {
        std::size_t from = i;
        if (swapped && i % step != 1 && i % step < 3)
            from = i - i % step + (2 - i % step);
        check(bmp.rgbPixels()[i] == bmp.pixels()[from]);
    }

    const Bmp copy(bmp);
    check(copy.dataSize() == bmp.dataSize());
    check(std::memcmp(copy.pixels(), bmp.pixels(), bytes) == 0);
    check(std::memcmp(copy.rgbPixels(), bmp.rgbPixels(), bytes) == 0);
}

// The RLE8 decoder on its own, with the first two bytes as the picture's size
// and a destination that may be smaller than the picture.
void fuzzRle8(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return;
    const int width = data[0] % 40 + 1;
    const int height = data[1] % 40;
    const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t shortBy = data[2] < 128 ? 0 : std::min<std::size_t>(area, data[2] % 8);
    const std::size_t dstSize = area - shortBy;
    // Exactly sized, so that any write past dstSize is caught.
    std::unique_ptr<unsigned char[]> dst(new unsigned char[dstSize]);
    decodeRle8(data + 3, size - 3, dst.get(), dstSize, width, height);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    testsupport::writeSeedsIfAsked({}, CONE_TESTDATA_DIR "/bmpsuite");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!claimsHugeImage(data, size))
        fuzzDecoder(data, size);
    fuzzRle8(data, size);
    return 0;
}

} // namespace cone
