// Writing a file so that nobody ever sees it half-written.
//
// The bytes go to a new temporary file beside the target (same directory, so
// the final rename cannot cross file systems); commit() checks the close and
// renames the temporary file over the target. Until then the target keeps its
// old bytes, and on any failure, or when the object is destroyed without a
// commit, the temporary file is removed: only what this object created is
// ever deleted.
//
// A target that exists and is not a regular file (a FIFO, a terminal, a
// device, /dev/stdout) cannot be replaced by a rename without destroying what
// the path stands for: it is opened and written in place, and never removed.
// A symbolic link to a regular file is followed, so the link survives and the
// file it names is replaced. A new file gets the usual 0666 less the umask; a
// replaced one keeps its permission bits.
//
// Writes are unbuffered: hand write() large pieces. The first failure sticks:
// later writes do nothing and commit() fails. errorNumber() gives the errno
// value of that failure, for a message with std::strerror. No exception
// leaves this class: running out of memory fails open() with ENOMEM.
//
// Paths are UTF-8 on every platform (on Windows the wide-character calls
// take them; a path that is not UTF-8 fails with EILSEQ there).
#pragma once

#include <cone/io/Export.h>

#include <cstddef>
#include <string>

namespace cone {

class CONE_IO_EXPORT AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Starts writing `path`. False (and nothing created) when the temporary
    // file or the non-regular target cannot be opened.
    bool open(const char* path);
    // Writes to the process's standard output instead; commit() then closes
    // nothing and renames nothing, and a failure cannot be taken back. On
    // Windows standard output is put into binary mode, so that no "\n"
    // becomes "\r\n".
    bool openStandardOutput();

    bool write(const void* data, std::size_t size);

    // Closes and renames over the target. False when any write, the close or
    // the rename failed; the temporary file is gone either way.
    bool commit();
    // Drops everything written so far; the target is left as it was.
    void discard();

    // errno of the first failure, 0 while there is none.
    int errorNumber() const { return error_; }

private:
    bool openPath(const char* path);
    bool fail(int error);
    void closeDescriptor();

    int fd_ = -1;
    bool ownsFd_ = false;
    std::string target_;
    std::string temporary_; // empty when the target is written in place
    int error_ = 0;
};

} // namespace cone
