// writeZip (Zip.h).
#include <cone/meshfile/detail/Zip.h>

#include <cone/meshfile/detail/MeshOutput.h>

namespace cone {
namespace detail {

namespace {

constexpr std::uint32_t LOCAL_HEADER = 0x04034b50u;
constexpr std::uint32_t CENTRAL_HEADER = 0x02014b50u;
constexpr std::uint32_t END_OF_CENTRAL_DIRECTORY = 0x06054b50u;
constexpr std::uint16_t VERSION_NEEDED = 20; // 2.0: deflate
constexpr std::uint16_t METHOD_DEFLATE = 8;
// 1980-01-01 00:00:00, the first moment a DOS date holds.
constexpr std::uint16_t DOS_TIME = 0;
// A DOS date packs the day into bits 0 to 4, the month into bits 5 to 8 and the years since 1980
// above them, so month 1 and day 1 give 33. With the stamp fixed, the clock has no effect on the
// archive's bytes.
constexpr std::uint16_t DOS_DATE = (1 << 5) | 1;
constexpr std::uint64_t ZIP32_LIMIT = 0xffffffffu;
// The fixed part before the name: 4 bytes of signature, 24 from putCommon() and 2 for the extra
// field's length. The central header adds 16 more, hence 46. Changing a put in writeZip() means
// changing these too, or the recorded offsets go wrong.
constexpr std::size_t LOCAL_HEADER_SIZE = 30;
constexpr std::size_t CENTRAL_HEADER_SIZE = 46;

// The fields a local header and its central directory entry share, from
// "version needed" to the name's length.
char* putCommon(char* p, const ZipEntry& entry) {
    p = putU16(p, VERSION_NEEDED);
    p = putU16(p, 0); // no flags: sizes in the header, names in ASCII
    p = putU16(p, METHOD_DEFLATE);
    p = putU16(p, DOS_TIME);
    p = putU16(p, DOS_DATE);
    p = putU32(p, entry.text.crc);
    // Both casts keep the whole value only for entries that fitsZip() accepted.
    p = putU32(p, static_cast<std::uint32_t>(entry.text.deflatedSize()));
    p = putU32(p, static_cast<std::uint32_t>(entry.text.size));
    p = putU16(p, static_cast<std::uint16_t>(entry.name.size()));
    return p;
}

std::uint64_t localSize(const ZipEntry& entry) {
    return LOCAL_HEADER_SIZE + entry.name.size() + entry.text.deflatedSize();
}

} // namespace

bool fitsZip(const std::vector<const ZipEntry*>& entries, std::string& reason) {
    // Starts from the end record's 22 bytes, which an archive without entries has too.
    std::uint64_t archive = 22;
    for (const ZipEntry* entry : entries) {
        // Checked apart from the total, which counts deflated bytes only: a repetitive text may
        // pass 4 GiB and still deflate to a small archive.
        if (entry->text.size > ZIP32_LIMIT) {
            reason = "the 3MF model is " + std::to_string(entry->text.size) +
                     " bytes, more than a ZIP file without ZIP64 holds (4 GiB)";
            return false;
        }
        // The name counts twice, once in each header: 10 bytes of name and 100 deflated add 140 +
        // 56 = 196.
        archive += localSize(*entry) + CENTRAL_HEADER_SIZE + entry->name.size();
    }
    // Bounding the total also bounds each deflated size and offset, as they are parts of it.
    if (archive > ZIP32_LIMIT) {
        reason = "the 3MF package would be " + std::to_string(archive) +
                 " bytes, more than a ZIP file without ZIP64 holds (4 GiB)";
        return false;
    }
    return true;
}

// Checks no limits itself, so fitsZip() must have accepted the same entries first.
void writeZip(const std::vector<const ZipEntry*>& entries, BufferedOutput& out) {
    std::uint32_t offset = 0;
    std::vector<std::uint32_t> offsets;
    for (const ZipEntry* entry : entries) {
        char* p = putU32(out.room(), LOCAL_HEADER);
        p = putCommon(p, *entry);
        p = putU16(p, 0); // no extra field
        out.advance(p);
        out.put(entry->name);
        for (const std::vector<unsigned char>& run : entry->text.runs)
            out.put(run.data(), run.size());
        offsets.push_back(offset);
        offset += static_cast<std::uint32_t>(localSize(*entry));
    }
    // From here `offset` runs on through the directory, so its growth is the directory's size for
    // the end record.
    const std::uint32_t directoryStart = offset;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& entry = *entries[i];
        char* p = putU32(out.room(), CENTRAL_HEADER);
        p = putU16(p, VERSION_NEEDED); // made by: MS-DOS, 2.0
        p = putCommon(p, entry);
        p = putU16(p, 0); // extra field
        p = putU16(p, 0); // comment
        p = putU16(p, 0); // disk number
        p = putU16(p, 0); // internal attributes
        p = putU32(p, 0); // external attributes
        p = putU32(p, offsets[i]);
        out.advance(p);
        out.put(entry.name);
        offset += static_cast<std::uint32_t>(CENTRAL_HEADER_SIZE + entry.name.size());
    }
    const auto count = static_cast<std::uint16_t>(entries.size());
    char* p = putU32(out.room(), END_OF_CENTRAL_DIRECTORY);
    p = putU16(p, 0); // this disk
    p = putU16(p, 0); // the directory's disk
    p = putU16(p, count);
    p = putU16(p, count);
    p = putU32(p, offset - directoryStart);
    p = putU32(p, directoryStart);
    p = putU16(p, 0); // no comment
    out.advance(p);
}

} // namespace detail
} // namespace cone
