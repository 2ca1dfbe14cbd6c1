// Writing a file so that nobody ever sees it half-written, and nobody else
// can see it at all until it is whole.
//
// The bytes go to a new file in the target's folder (so the final rename
// cannot cross file systems), private while it is written: on Linux an
// unnamed file (O_TMPFILE) that has no name until its last byte is out, so
// even SIGKILL leaves nothing behind; elsewhere, or where the file system
// has no unnamed files, a file created 0600 and exclusively under a random
// name (the target's name, a random part and ".tmp", within the file
// system's limit on names), removed on any failure. commit() gives the new
// file what the old one had (owner and group where the writer may set them,
// mode, POSIX ACL, the extended attributes it can read: see
// detail/Metadata.h; never more access than the old file gave), syncs it,
// names it and renames it over the target at once, then syncs the folder,
// so that after a crash the target holds either its old or its new bytes.
// Every step is checked: a failure, or destroying the object without a
// commit, leaves the target's old bytes and no new name in the folder; only
// what this object created is ever deleted. cleanUpOnSignals()
// (SignalCleanup.h) extends that to the signals that stop a program.
//
// The path is walked one name at a time (detail/TargetPath.h): a symbolic
// link is followed, and an existing FIFO or file written, only where the
// kernel's protected_symlinks, protected_fifos and protected_regular rules
// would allow it at their strictest, whatever the machine's setting: in a
// sticky folder others may write (/tmp), only when it belongs to the writer
// or to the folder's owner. Otherwise open() fails with EACCES and
// errorText() says why. A dangling link that may be followed gets the file
// it names created; the link stays, and so does a link to a live file.
//
// The rename gives the target's name a new file: other hard links to the
// old file keep the old bytes, as with git and sed -i.
//
// Targets that a rename would destroy are written in place instead:
// - standard output by any of its names (/dev/stdout, /dev/fd/1,
//   /proc/self/fd/1; also /dev/stderr and /dev/fd/N) is written through the
//   descriptor the process already has, never reopened or truncated, so
//   `{ echo A; cone-mesh /dev/stdout; } > f` and `>> log` keep what the
//   shell wrote;
// - a FIFO, a terminal or a device is opened without blocking (a FIFO with
//   no reader fails at once with ENXIO) and written; never removed;
// - a writable file whose folder the writer may not change is rewritten in
//   place (and cut to its new length at the commit), as `echo > file`
//   would: the replacement is not atomic there, which the warning handler
//   is told (by default a line on standard error).
//
// Writes are unbuffered: hand write() large pieces. The first failure sticks:
// later writes do nothing and commit() fails. errorNumber() gives the errno
// value of that failure, errorText() a reason for a message. No exception
// leaves this class: running out of memory fails with ENOMEM.
//
// Paths are UTF-8 on every platform. On Windows the wide-character calls
// take them (a path that is not UTF-8 fails with EILSEQ), the new file is
// opened for no one else to share, and ReplaceFileW puts it in the target's
// place, keeping the target's ACL and attributes; links and FIFOs are not
// judged there.
#pragma once

#include <cone/io/Export.h>

#include <cstddef>
#include <string>

namespace cone {

namespace detail {
struct Target;
}

class CONE_IO_EXPORT AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Starts writing `path`. False (and nothing created) when the path is
    // refused or the new file or the in-place target cannot be opened.
    bool open(const char* path);
    // Writes to the process's standard output instead; commit() then closes
    // nothing and renames nothing, and a failure cannot be taken back. On
    // Windows standard output is put into binary mode, so that no "\n"
    // becomes "\r\n".
    bool openStandardOutput();

    bool write(const void* data, std::size_t size);

    // Syncs, closes and renames over the target. False when any write, the
    // sync, the close, the rename or the folder's sync failed; the target
    // then keeps its old bytes (also when only the folder's sync failed,
    // where the file system can swap two names: ext4, XFS, Btrfs, tmpfs) and
    // the new file is gone.
    bool commit();
    // Drops everything written so far; the target is left as it was.
    void discard();

    // errno of the first failure, 0 while there is none.
    int errorNumber() const { return error_; }
    // What went wrong, for a message after the path: strerror's text, or why
    // a path was refused ("refusing to follow a symbolic link ...").
    const char* errorText() const;

    // Told when a file is rewritten in place rather than replaced; nullptr
    // restores the default, a line on standard error.
    using WarningHandler = void (*)(const char* message);
    static void setWarningHandler(WarningHandler handler);

private:
    enum class Method : unsigned char {
        NONE,
        UNNAMED,  // O_TMPFILE, named only at the commit
        NAMED,    // a random name beside the target
        IN_PLACE, // the target itself, cut to length at the commit
        STREAM,   // a FIFO or device opened here, closed at the commit
        BORROWED, // a descriptor of the process's own, left open
    };

    bool openPath(const char* path);
    bool openNew();
    bool openInPlace(const char* path, const detail::Target& target);
    bool commitReplacement();
    bool commitInPlace();
    bool fail(int error);
    void closeDescriptor();
    void forgetTemporary(bool remove);
    void closeFolder();

    int fd_ = -1;
    int folder_ = -1;             // POSIX: the target's folder
    bool folderReadable_ = false; // it can be synced
    Method method_ = Method::NONE;
    std::string target_;    // the name in folder_ (POSIX), the whole path (Windows)
    std::string temporary_; // the new file's name while it has one
    int pendingSlot_ = -1;  // its entry in the signal cleanup's table
    unsigned long long written_ = 0;
    int error_ = 0;
    int refusal_ = 0;
};

} // namespace cone
