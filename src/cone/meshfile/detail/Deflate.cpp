// deflatePieces and the CRC-32 (Deflate.h): zlib natively, pako through
// deflate.js in the browser build.
#include <cone/meshfile/detail/Deflate.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>

#ifdef __EMSCRIPTEN__
// The browser build has no threads: its runs go one after another.
#else
#include <atomic>
#include <thread>
#include <zlib.h>
#endif

namespace cone {
namespace detail {

namespace {

// zlib's defaults but for the header: a ZIP entry holds the bare stream.
constexpr int WINDOW_BITS = 15;
constexpr int MEMORY_LEVEL = 8;
constexpr std::size_t WINDOW = std::size_t(1) << WINDOW_BITS;

} // namespace

char* TextBuffer::room(std::size_t size) {
    if (capacity_ - size_ < size) {
        const std::size_t capacity = std::max(size_ + size, 2 * capacity_);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (size_ > 0)
            std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    return data_.get() + size_;
}

void TextBuffer::keepLast(std::size_t size) {
    if (size_ > size) {
        std::memmove(data_.get(), data_.get() + size_ - size, size);
        size_ = size;
    }
}

void TextBuffer::append(const char* text, std::size_t size) {
    char* out = room(size);
    std::memcpy(out, text, size);
    advance(out + size);
}

std::uint64_t DeflatedText::deflatedSize() const {
    std::uint64_t total = 0;
    for (const std::vector<unsigned char>& run : runs)
        total += run.size();
    return total;
}

#ifdef __EMSCRIPTEN__

// deflate.js: a pako Deflate per handle, whose output so far is copied into
// memory that malloc gave, handed over and freed here.
extern "C" {
int cone_deflate_begin(int level, int windowBits, int memoryLevel, const void* dictionary,
                       std::size_t dictionarySize);
unsigned char* cone_deflate_push(int handle, const void* data, std::size_t size, int last,
                                 std::size_t* outSize);
void cone_deflate_end(int handle);
}

namespace {

void deflateRun(int level, const char* dictionary, std::size_t dictionarySize, const char* text,
                std::size_t size, bool last, std::vector<unsigned char>& out) {
    const int handle =
        cone_deflate_begin(level, WINDOW_BITS, MEMORY_LEVEL, dictionary, dictionarySize);
    if (handle < 0)
        throw std::bad_alloc();
    std::size_t made = 0;
    unsigned char* bytes = cone_deflate_push(handle, text, size, last ? 1 : 0, &made);
    cone_deflate_end(handle);
    if (bytes == nullptr)
        throw std::bad_alloc();
    out.assign(bytes, bytes + made);
    std::free(bytes);
}

unsigned int workerCount(std::size_t) {
    return 1;
}

} // namespace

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

namespace {

// One run through zlib: a fresh stream, the dictionary, the text, and a
// sync flush or the end. zlib counts in uInt: a run is far below that.
void deflateRun(int level, const char* dictionary, std::size_t dictionarySize, const char* text,
                std::size_t size, bool last, std::vector<unsigned char>& out) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -WINDOW_BITS, MEMORY_LEVEL,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    struct End {
        z_stream& stream;
        ~End() { deflateEnd(&stream); }
    } end{stream};
    if (dictionarySize > 0)
        deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary),
                             static_cast<uInt>(dictionarySize));
    // Room for the whole run at once, as a rule; more if the flush needs it.
    out.resize(deflateBound(&stream, static_cast<uLong>(size)) + 16);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text));
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    for (;;) {
        const int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        if (status == Z_MEM_ERROR)
            throw std::bad_alloc();
        if (stream.avail_out != 0 && stream.avail_in == 0 && (!last || status == Z_STREAM_END))
            break;
        const std::size_t used = out.size() - stream.avail_out;
        out.resize(2 * out.size());
        stream.next_out = out.data() + used;
        stream.avail_out = static_cast<uInt>(out.size() - used);
    }
    out.resize(out.size() - stream.avail_out);
}

unsigned int workerCount(std::size_t runs) {
    const unsigned int cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned int>(std::min<std::size_t>(cores, runs));
}

} // namespace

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

namespace {

constexpr std::uint32_t CRC_POLYNOMIAL = 0xedb88320u; // reflected

// a times b modulo the CRC's polynomial, both reflected (bit 31 is x^0).
std::uint32_t multiplyModulo(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
        if (a & bit)
            product ^= b;
        b = b & 1u ? (b >> 1) ^ CRC_POLYNOMIAL : b >> 1;
    }
    return product;
}

// x to the power 8 n (n bytes of zeros) modulo the polynomial, by squaring.
std::uint32_t zeroBytesFactor(std::uint64_t n) {
    std::uint32_t power = 1u << 31; // x^0
    std::uint32_t square = 1u << 23; // x^8, one byte
    for (; n != 0; n >>= 1) {
        if (n & 1u)
            power = multiplyModulo(square, power);
        square = multiplyModulo(square, square);
    }
    return power;
}

// The text of pieces [first, end) appended to `out`.
void putPieces(const PieceText& text, std::size_t first, std::size_t end, TextBuffer& out) {
    for (std::size_t piece = first; piece < end; ++piece)
        text.put(piece, out);
}

// The last WINDOW bytes of the text before piece `first` (all of it when
// shorter), the dictionary of the run that starts there: the pieces just
// before it, made again, back to as many as fill the window.
void dictionaryBefore(const PieceText& text, std::size_t first, TextBuffer& out) {
    out.clear();
    std::size_t start = first;
    std::size_t step = 64;
    while (start > 0) {
        start = start > step ? start - step : 0;
        out.clear();
        putPieces(text, start, first, out);
        if (out.size() >= WINDOW)
            break;
        step *= 2;
    }
    out.keepLast(WINDOW);
}

struct Run {
    std::vector<unsigned char> bytes;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
};

// Run `r` of the text, made and deflated; `text` and `dictionary` are the
// worker's own buffers.
void makeRun(const PieceText& pieces, std::size_t r, std::size_t runCount, int level,
             TextBuffer& text, TextBuffer& dictionary, Run& run) {
    const std::size_t first = r * RUN_PIECES;
    const std::size_t end = std::min(pieces.count(), first + RUN_PIECES);
    dictionaryBefore(pieces, first, dictionary);
    text.clear();
    putPieces(pieces, first, end, text);
    deflateRun(level, dictionary.data(), dictionary.size(), text.data(), text.size(),
               r + 1 == runCount, run.bytes);
    run.crc = crc32Update(0, text.data(), text.size());
    run.size = text.size();
}

} // namespace

std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondSize) {
    return multiplyModulo(zeroBytesFactor(secondSize), first) ^ second;
}

DeflatedText deflatePieces(const PieceText& text, int level) {
    // An empty text is one run too: the stream's end, and nothing else.
    const std::size_t runCount =
        std::max<std::size_t>(1, (text.count() + RUN_PIECES - 1) / RUN_PIECES);
    std::vector<Run> runs(runCount);
    const unsigned int workers = workerCount(runCount);
    const auto work = [&](std::size_t r, TextBuffer& buffer, TextBuffer& dictionary) {
        makeRun(text, r, runCount, level, buffer, dictionary, runs[r]);
    };
    if (workers <= 1) {
        TextBuffer buffer, dictionary;
        for (std::size_t r = 0; r < runCount; ++r)
            work(r, buffer, dictionary);
    } else {
#ifndef __EMSCRIPTEN__
        // Each worker takes the next run until none is left; the first
        // failure (out of memory) is thrown here once all have stopped.
        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
        std::exception_ptr failure;
        const auto worker = [&] {
            try {
                TextBuffer buffer, dictionary;
                for (std::size_t r; !failed && (r = next++) < runCount;)
                    work(r, buffer, dictionary);
            } catch (...) {
                if (!failed.exchange(true))
                    failure = std::current_exception();
            }
        };
        std::vector<std::thread> threads;
        try {
            for (unsigned int w = 1; w < workers; ++w)
                threads.emplace_back(worker);
        } catch (const std::system_error&) {
            // No more threads to be had: those there are do the work.
        }
        worker();
        for (std::thread& thread : threads)
            thread.join();
        if (failure)
            std::rethrow_exception(failure);
#endif
    }
    DeflatedText deflated;
    deflated.runs.reserve(runCount);
    for (Run& run : runs) {
        // The empty text's CRC is 0, which combines into the first run's.
        deflated.crc = crc32Combine(deflated.crc, run.crc, run.size);
        deflated.size += run.size;
        deflated.runs.push_back(std::move(run.bytes));
    }
    return deflated;
}

} // namespace detail
} // namespace cone
