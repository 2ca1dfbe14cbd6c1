// Raw deflate (RFC 1951) and CRC-32, as a ZIP entry needs them: zlib's
// natively; in the browser build, where Emscripten offers no zlib without
// downloading it, pako's, a port of zlib's deflate that gives the very same
// bytes for the same level, window and memory level (deflate.js), so that a
// file made in a page equals cone-mesh's byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace cone {
namespace detail {

// zlib's default level: what a reader of a 3MF made by another tool would
// also find, and close to the best compression at a small fraction of
// level 9's time (docs/PERFORMANCE.md).
constexpr int DEFLATE_LEVEL = 6;

// One raw deflate stream (a 32 KiB window, zlib's default memory level);
// the compressed bytes are appended to `out`. Throws std::bad_alloc.
class Deflater {
public:
    explicit Deflater(std::vector<unsigned char>& out, int level = DEFLATE_LEVEL);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void push(const void* data, std::size_t size);
    // Ends the stream; nothing may be pushed after it.
    void finish();

    class State;

private:
    std::unique_ptr<State> state_;
};

// The CRC-32 of ZIP (and PNG, gzip) over `size` bytes, continuing from
// `crc` (0 to begin).
std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t size);

} // namespace detail
} // namespace cone
