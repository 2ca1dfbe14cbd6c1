// The deflate of the 3MF files (detail/Deflate.h) read back by zlib's own
// inflate: texts of one run, of several and of none come back whole, with
// zlib's CRC-32 of the whole text; and the CRC of two texts from theirs,
// against zlib's crc32_combine.
#include <cone/meshfile/detail/Deflate.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cone {
namespace detail {

namespace {

// Pieces of varied lengths and contents, as a mesh's elements are: piece k
// is "k:" and k % 97 letters, a newline every few.
class NumberedText : public PieceText {
public:
    explicit NumberedText(std::size_t count) : count_(count) {}
    std::size_t count() const override { return count_; }
    void put(std::size_t piece, TextBuffer& out) const override {
        const std::string text = std::to_string(piece) + ":" +
                                 std::string(piece % 97, static_cast<char>('a' + piece % 26)) +
                                 (piece % 5 == 0 ? "\n" : " ");
        out.append(text.data(), text.size());
    }
    std::string whole() const {
        TextBuffer all;
        for (std::size_t piece = 0; piece < count_; ++piece)
            put(piece, all);
        return std::string(all.data(), all.size());
    }

private:
    std::size_t count_;
};

std::string inflated(const DeflatedText& deflated, std::uint64_t size) {
    std::vector<unsigned char> stream;
    for (const std::vector<unsigned char>& run : deflated.runs)
        stream.insert(stream.end(), run.begin(), run.end());
    std::string text(size + 1, '\0');
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = stream.data();
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(text.data());
    z.avail_out = static_cast<uInt>(text.size());
    // One stream, ended once: its end is reached and nothing follows it.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u);
    text.resize(text.size() - z.avail_out);
    inflateEnd(&z);
    return text;
}

TEST(DeflatePieces, RunsMakeOneStreamOfTheWholeTextWithItsCrc) {
    for (const std::size_t count : {std::size_t(0), std::size_t(1), RUN_PIECES - 1, RUN_PIECES,
                                    RUN_PIECES + 1, 5 * RUN_PIECES + 123}) {
        SCOPED_TRACE(count);
        const NumberedText text(count);
        const std::string whole = text.whole();
        const DeflatedText deflated = deflatePieces(text);
        EXPECT_EQ(deflated.runs.size(), std::max<std::size_t>(1, (count + RUN_PIECES - 1) / RUN_PIECES));
        EXPECT_EQ(deflated.size, whole.size());
        EXPECT_EQ(deflated.crc, crc32(0, reinterpret_cast<const Bytef*>(whole.data()),
                                      static_cast<uInt>(whole.size())));
        EXPECT_EQ(inflated(deflated, deflated.size), whole);
        // The same text makes the same bytes, however the threads took the runs.
        EXPECT_EQ(deflatePieces(text).runs, deflated.runs);
    }
}

TEST(Crc32, CombinedAsZlibCombinesIt) {
    const std::string a = "cone radius 1 height 2", b(100000, 'x');
    for (const std::string& first : {std::string(), a, b}) {
        for (const std::string& second : {std::string(), a, b, a + b}) {
            const std::uint32_t c1 = crc32Update(0, first.data(), first.size());
            const std::uint32_t c2 = crc32Update(0, second.data(), second.size());
            EXPECT_EQ(crc32Combine(c1, c2, second.size()),
                      crc32_combine(c1, c2, static_cast<z_off_t>(second.size())));
            const std::string both = first + second;
            EXPECT_EQ(crc32Combine(c1, c2, second.size()),
                      crc32Update(0, both.data(), both.size()));
        }
    }
}

} // namespace
} // namespace detail
} // namespace cone
