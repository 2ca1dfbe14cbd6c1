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
#include <vector>

namespace cone {
namespace detail {

class BufferedOutput;

// One entry: its name in the archive and its deflated text.
struct ZipEntry {
    std::string name;
    DeflatedText text;
};

// Whether the finished entries fit one archive without ZIP64; false with
// the reason.
bool fitsZip(const std::vector<const ZipEntry*>& entries, std::string& reason);

// The archive of the finished entries, in their order, to `out` (open).
void writeZip(const std::vector<const ZipEntry*>& entries, BufferedOutput& out);

} // namespace detail
} // namespace cone
