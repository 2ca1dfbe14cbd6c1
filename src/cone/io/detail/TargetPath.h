// Where a path leads, found one name at a time so that every symbolic link
// on the way is looked at before it is followed. POSIX only.
//
// The rules are the kernel's protections (fs.protected_symlinks,
// protected_fifos and protected_regular), applied whatever the machine's
// own setting: in a sticky folder that others may write (/tmp), a link is
// followed, and an existing FIFO or file written, only when it belongs to
// the writer or to the folder's owner. Otherwise another user could plant
// a link to the writer's .bashrc, or a FIFO she reads, under the name the
// writer is about to use. Links are judged in world-writable sticky folders
// (the kernel's only setting for them), FIFOs and files in group-writable
// ones too (its strictest setting for those).
#pragma once

#ifndef _WIN32

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace cone::detail {

bool mayFollowLink(const struct stat& folder, const struct stat& link, uid_t user) noexcept;
bool mayOpenExisting(const struct stat& folder, const struct stat& file, uid_t user) noexcept;

// Why a path was refused, beside the EACCES that open() then reports.
enum class Refusal { NONE, LINK, FIFO, FILE };

enum class TargetKind {
    MISSING,    // to be created as `name` in `folder`
    REGULAR,    // an existing regular file, to be replaced
    OTHER,      // an existing FIFO, device or the like, written in place
    DESCRIPTOR, // one of this process's open descriptors (/dev/stdout, /dev/fd/N)
};

struct Target {
    TargetKind kind = TargetKind::MISSING;
    int folder = -1; // owned by the caller once resolve() succeeded
    // Whether `folder` was opened for reading, which fsync needs; a folder
    // that may be searched but not read is held without it.
    bool folderReadable = false;
    // The last name reached through a /proc link, which only the kernel
    // can follow: opened without O_NOFOLLOW.
    bool followLast = false;
    std::string name;
    struct stat folderStatus {};
    struct stat fileStatus {}; // REGULAR and OTHER
    int descriptor = -1;       // DESCRIPTOR
};

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N
// or /proc/thread-self/fd/N name, -1 for any other path.
int namedDescriptor(const char* path) noexcept;

// 0 with `target` filled, or the errno value of the failure (EACCES with
// `refusal` set when a rule refused the path). May throw std::bad_alloc, with
// nothing left open.
int resolve(const char* path, Target& target, Refusal& refusal);

} // namespace cone::detail

#endif
