// Deflater and crc32Update (Deflate.h): zlib natively, pako through
// deflate.js in the browser build.
#include <cone/meshfile/detail/Deflate.h>

#include <new>

#ifdef __EMSCRIPTEN__
#include <array>
#include <cstdlib>
#endif

#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

namespace cone {
namespace detail {

namespace {

// zlib's defaults but for the header: a ZIP entry holds the bare stream.
constexpr int WINDOW_BITS = 15;
constexpr int MEMORY_LEVEL = 8;

} // namespace

#ifdef __EMSCRIPTEN__

// deflate.js: a pako Deflate per handle, whose output so far is copied into
// memory that malloc gave, handed over and freed here.
extern "C" {
int cone_deflate_begin(int level, int windowBits, int memoryLevel);
unsigned char* cone_deflate_push(int handle, const void* data, std::size_t size, int last,
                                 std::size_t* outSize);
void cone_deflate_end(int handle);
}

class Deflater::State {
public:
    State(std::vector<unsigned char>& out, int level)
        : out_(out), handle_(cone_deflate_begin(level, WINDOW_BITS, MEMORY_LEVEL)) {
        if (handle_ < 0)
            throw std::bad_alloc();
    }
    ~State() { cone_deflate_end(handle_); }

    void push(const void* data, std::size_t size, bool last) {
        std::size_t made = 0;
        unsigned char* bytes = cone_deflate_push(handle_, data, size, last ? 1 : 0, &made);
        if (bytes == nullptr)
            throw std::bad_alloc();
        out_.insert(out_.end(), bytes, bytes + made);
        std::free(bytes);
    }

private:
    std::vector<unsigned char>& out_;
    int handle_;
};

std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1u ? 0xedb88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xffu] ^ (crc >> 8);
    return ~crc;
}

#else

class Deflater::State {
public:
    State(std::vector<unsigned char>& out, int level) : out_(out) {
        if (deflateInit2(&stream_, level, Z_DEFLATED, -WINDOW_BITS, MEMORY_LEVEL,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~State() { deflateEnd(&stream_); }

    void push(const void* data, std::size_t size, bool last) {
        const unsigned char* in = static_cast<const unsigned char*>(data);
        // zlib counts in uInt: a larger piece goes in parts.
        do {
            const uInt part = size > CHUNK ? CHUNK : static_cast<uInt>(size);
            stream_.next_in = const_cast<Bytef*>(in);
            stream_.avail_in = part;
            in += part;
            size -= part;
            const int flush = last && size == 0 ? Z_FINISH : Z_NO_FLUSH;
            int status = Z_OK;
            do {
                const std::size_t used = out_.size();
                out_.resize(used + CHUNK);
                stream_.next_out = out_.data() + used;
                stream_.avail_out = CHUNK;
                status = deflate(&stream_, flush);
                out_.resize(used + CHUNK - stream_.avail_out);
                if (status == Z_MEM_ERROR)
                    throw std::bad_alloc();
            } while (stream_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
        } while (size > 0);
    }

private:
    static constexpr uInt CHUNK = 1u << 18;
    std::vector<unsigned char>& out_;
    z_stream stream_{};
};

std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t size) {
    const Bytef* bytes = static_cast<const Bytef*>(data);
    uLong value = crc;
    do {
        const uInt part = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
        value = crc32(value, bytes, part);
        bytes += part;
        size -= part;
    } while (size > 0);
    return static_cast<std::uint32_t>(value);
}

#endif

Deflater::Deflater(std::vector<unsigned char>& out, int level)
    : state_(new State(out, level)) {}

Deflater::~Deflater() = default;

void Deflater::push(const void* data, std::size_t size) {
    state_->push(data, size, false);
}

void Deflater::finish() {
    state_->push(nullptr, 0, true);
}

} // namespace detail
} // namespace cone
