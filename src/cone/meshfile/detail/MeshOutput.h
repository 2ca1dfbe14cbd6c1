// What every mesh format writes through: the file with its buffer, the
// little-endian integers, and floats as bits or as text.
//
// Floats: a negative zero goes out as zero (every other value, NaN
// included, as it is), so that a point on an axis plane has one position:
// readers that join corners by their bits, as STL tools do, would otherwise
// see the apex, which the cone holds with the signs of each sector's sine
// and cosine, as several points. Binary numbers are little-endian in every
// format (PLY's binary_little_endian, STL, glTF). Text is the shortest that
// reads back to the same float, without any locale.
//
// Speed: AtomicFile hands every write straight to the system, so the
// encoders format elements in place into one buffer (room(), then
// advance() past what they wrote) that goes out whole; pieces of a quarter
// of the buffer or more go past it, since copying them would only cost.
#pragma once

#include <cone/io/AtomicFile.h>
#include <cone/math/detail/FloatText.h>
#include <cone/meshfile/Export.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace cone {

class Cone;

namespace detail {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool LITTLE_ENDIAN_HOST = false;
#else
constexpr bool LITTLE_ENDIAN_HOST = true;
#endif

constexpr std::uint32_t NEGATIVE_ZERO_BITS = 0x80000000u;

// The bits for binary files and for joining corners, taken on the bits
// without a floating-point compare.
inline std::uint32_t fileBits(const float* value) {
    std::uint32_t bits;
    std::memcpy(&bits, value, sizeof bits);
    return bits == NEGATIVE_ZERO_BITS ? 0u : bits;
}

// `value` as little-endian bytes at `out`; returns the end.
template <typename Unsigned>
char* putLittleEndian(char* out, Unsigned value) {
    if (!LITTLE_ENDIAN_HOST) {
        Unsigned swapped = 0;
        for (std::size_t b = 0; b < sizeof value; ++b)
            swapped = static_cast<Unsigned>(swapped << 8 | ((value >> (8 * b)) & 0xffu));
        value = swapped;
    }
    std::memcpy(out, &value, sizeof value);
    return out + sizeof value;
}
inline char* putU16(char* out, std::uint16_t value) {
    return putLittleEndian(out, value);
}
inline char* putU32(char* out, std::uint32_t value) {
    return putLittleEndian(out, value);
}

// A float of a file's text.
inline char* putFloatText(char* out, float value) {
    return writeFloat(out, value == 0.0f ? 0.0f : value);
}

// `count` floats of a file's text separated by spaces, then a newline.
inline char* putFloatLine(char* out, const float* values, int count) {
    out = putFloatText(out, values[0]);
    for (int i = 1; i < count; ++i) {
        *out++ = ' ';
        out = putFloatText(out, values[i]);
    }
    *out++ = '\n';
    return out;
}

template <std::size_t N>
char* putText(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

inline char* putUnsigned(char* out, unsigned int value) {
    return std::to_chars(out, out + 10, value).ptr;
}

// One line naming the cone's parameters, for the files' comments and the
// STL header.
std::string describeCone(const Cone& cone);

// "cone-mesh" and this version: what glTF's asset.generator and 3MF's
// Application name.
const char* generatorName();

// A run of the cone's triangle list that a file writes as one group.
struct TriangleRun {
    const char* name;   // conePartName's; nullptr for the whole list without groups
    unsigned int first; // its first index, 3 a triangle
    unsigned int count; // its indices
};

// With groups (ExportOptions::groups), each part the cone has, in the
// list's order; without, the whole list as one run without a name. Throws
// std::bad_alloc.
std::vector<TriangleRun> triangleRuns(const Cone& cone, bool groups);

// The file an export writes and the buffer before it, or the bytes in
// memory that stand for the file. Opened only once the format's writer has
// done all that can fail without it, so that a refusal neither creates a
// file nor touches the target.
class BufferedOutput {
public:
    // More than the text or record of any one element takes: what room()
    // promises when asked for nothing more.
    static constexpr std::size_t ELEMENT_ROOM = 512;

    // `path` "-" is standard output. Nothing is opened yet.
    explicit BufferedOutput(const char* path)
        : path_(path), toStandardOutput_(path != nullptr && std::strcmp(path, "-") == 0) {}
    // The file's bytes appended to `bytes` (emptied when opened), which
    // must outlive the output. Running out of memory throws std::bad_alloc.
    explicit BufferedOutput(std::string& bytes) : path_(nullptr), memory_(&bytes) {}

    bool toStandardOutput() const { return toStandardOutput_; }

    // What the formats write through unless they have a reason of their own.
    static constexpr std::size_t CAPACITY = std::size_t(1) << 20;

    // Opens the file with a buffer of `capacity` bytes, at least
    // 4 ELEMENT_ROOM; false with the reason.
    bool open(std::string& reason, std::size_t capacity = CAPACITY);

    // At least `size` (at most the capacity) writable bytes.
    char* room(std::size_t size = ELEMENT_ROOM) {
        if (capacity_ - used_ < size)
            flush();
        return buffer_.get() + used_;
    }
    // The same with `size` set to all the room left, at least ELEMENT_ROOM.
    char* roomLeft(std::size_t& size) {
        char* p = room();
        size = capacity_ - used_;
        return p;
    }
    void advance(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

    void put(const void* data, std::size_t size);
    void put(const std::string& text) { put(text.data(), text.size()); }

    void flush();
    // False once a write failed: nothing more can reach the file, so the
    // encoders stop early.
    bool ok() const { return memory_ != nullptr || file_.errorNumber() == 0; }

    // Writes what is left and renames the file over the target; false with
    // the reason.
    bool commit(std::string& reason);

private:
    void write(const void* data, std::size_t size);

    const char* path_;
    bool toStandardOutput_ = false;
    std::string* memory_ = nullptr;
    AtomicFile file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// `count` floats as little-endian binary with their file bits at `out`;
// returns the end. A loop the compiler turns into vector selects.
inline char* putFloatBits(char* out, const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out = putU32(out, fileBits(values + i));
    return out;
}

// The same through the buffer, as much at a time as it holds.
inline void putFloats(BufferedOutput& out, const float* values, std::size_t count) {
    for (std::size_t done = 0, n = 0; done < count && out.ok(); done += n) {
        std::size_t size = 0;
        char* p = out.roomLeft(size);
        n = count - done < size / 4 ? count - done : size / 4;
        out.advance(putFloatBits(p, values + done, n));
    }
}

} // namespace detail
} // namespace cone
