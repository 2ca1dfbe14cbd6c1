// A ZIP archive (PKWARE's APPNOTE) of deflated entries, as a 3MF package
// is one: local headers with the sizes and CRC known up front (each entry
// is deflated whole before it is written, so no data descriptors, which
// some package readers refuse), a central directory and its end record.
// No ZIP64: an entry or archive of 4 GiB or more is an error, not a file
// that readers take for another. Every entry carries the same fixed time,
// the DOS epoch, so that the same mesh makes the same bytes on every run.
#pragma once

#include <cone/meshfile/detail/Deflate.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cone {
namespace detail {

class BufferedOutput;

// One entry: its name in the archive, its bytes deflated as they come.
class ZipEntry {
public:
    explicit ZipEntry(std::string name) : name_(std::move(name)), deflater_(deflated_) {}

    void push(const void* data, std::size_t size) {
        crc_ = crc32Update(crc_, data, size);
        size_ += size;
        deflater_.push(data, size);
    }
    void push(const std::string& text) { push(text.data(), text.size()); }
    void finish() { deflater_.finish(); }

    const std::string& name() const { return name_; }
    std::uint32_t crc() const { return crc_; }
    std::uint64_t size() const { return size_; }
    const std::vector<unsigned char>& deflated() const { return deflated_; }

private:
    std::string name_;
    std::vector<unsigned char> deflated_;
    Deflater deflater_;
    std::uint32_t crc_ = 0;
    std::uint64_t size_ = 0;
};

// Whether the finished entries fit one archive without ZIP64; false with
// the reason.
bool fitsZip(const std::vector<const ZipEntry*>& entries, std::string& reason);

// The archive of the finished entries, in their order, to `out` (open).
void writeZip(const std::vector<const ZipEntry*>& entries, BufferedOutput& out);

} // namespace detail
} // namespace cone
