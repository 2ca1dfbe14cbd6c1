// Raw deflate (RFC 1951) and CRC-32, as a ZIP entry needs them: zlib's
// natively; in the browser build, where Emscripten offers no zlib without
// downloading it, pako's, a port of zlib's deflate that gives the very same
// bytes for the same level, window, memory level, dictionary and flushes
// (deflate.js), so that a file made in a page equals cone-mesh's byte for
// byte.
//
// A large text is deflated in runs of its pieces (its elements), on as many
// threads as the processor has: each run is a deflate stream of its own
// that starts from the 32 KiB of text before it as its dictionary and ends
// with a sync flush, the last one with the stream's end, so that together
// they are one deflate stream, as pigz makes them. The runs are a fixed
// number of pieces, whatever the threads: the same text makes the same
// bytes on every machine and in the browser, which deflates them one after
// another.
#pragma once

#include <cone/meshfile/Export.h>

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
// Pieces a run: about 1.5 MiB of a mesh's text, enough runs for every
// thread on a large mesh and few enough that the flushes cost nothing.
constexpr std::size_t RUN_PIECES = std::size_t(1) << 15;

// Text made in place: room() for what comes next, advance() past it.
class CONE_MESHFILE_EXPORT TextBuffer {
public:
    // At least `size` writable bytes at the end. Throws std::bad_alloc.
    char* room(std::size_t size);
    void advance(char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void append(const char* text, std::size_t size);

    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }
    // Only the last `size` bytes, when there are more.
    void keepLast(std::size_t size);

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// A text as numbered pieces, each made on its own: a piece's text must not
// depend on the pieces before it. Made from several threads at once.
class PieceText {
public:
    virtual ~PieceText() = default;
    virtual std::size_t count() const = 0;
    // Piece `piece`'s text, appended to `out`.
    virtual void put(std::size_t piece, TextBuffer& out) const = 0;
};

// The deflated text, as its runs' bytes in order, with the CRC-32 and
// length of the text itself.
struct CONE_MESHFILE_EXPORT DeflatedText {
    std::vector<std::vector<unsigned char>> runs;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;

    std::uint64_t deflatedSize() const;
};

// Throws std::bad_alloc. Exported, as the tests read its streams back.
CONE_MESHFILE_EXPORT DeflatedText deflatePieces(const PieceText& text, int level = DEFLATE_LEVEL);

// The CRC-32 of ZIP (and PNG, gzip) over `size` bytes, continuing from
// `crc` (0 to begin).
CONE_MESHFILE_EXPORT std::uint32_t crc32Update(std::uint32_t crc, const void* data,
                                               std::size_t size);
// The CRC-32 of two texts one after the other, from each one's CRC and the
// second's length.
CONE_MESHFILE_EXPORT std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second,
                                                std::uint64_t secondSize);

} // namespace detail
} // namespace cone
