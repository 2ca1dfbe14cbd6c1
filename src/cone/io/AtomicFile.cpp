// The protocol, in the order its steps happen:
//   open:   walk the path, judging links and FIFOs (detail/TargetPath.h);
//           create the private new file in the target's folder
//   write:  every byte to the new file, each failure kept
//   commit: owner, mode, ACL and attributes (detail/Metadata.h), fsync,
//           a name for an unnamed file, close, rename (or swap) over the
//           target, fsync of the folder; on a failure anywhere the target
//           gets its old file back and the new one goes.
// A folder's fsync can only be taken back where the rename was a swap of
// two names (Linux's RENAME_EXCHANGE): the old file then sits under the new
// file's name until the folder is known to be on disk, and is swapped back
// if it is not. Where the file system cannot swap, a plain rename replaces
// the old file, and a failed fsync of the folder is reported but leaves the
// new bytes.
//
// On Windows the paths are UTF-8 and go to the wide-character calls
// (detail/WidePath.h); ReplaceFileW puts the new file in an existing
// target's place, keeping the target's ACL and attributes, and MoveFileExW
// names a new one.
#include <cone/io/AtomicFile.h>
#include <cone/io/detail/Metadata.h>
#include <cone/io/detail/Pending.h>
#include <cone/io/detail/TargetPath.h>
#include <cone/io/detail/TemporaryName.h>
#include <cone/io/detail/WidePath.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cone {

namespace {

// Why open() refused, beside its errno value.
enum RefusalCode : int { NOT_REFUSED, REFUSED_LINK, REFUSED_FIFO, REFUSED_FILE, NO_READER };

// Tries for a free random name: with 80 random bits a second try is already
// a sign that somebody is taking names in advance; a thousand is a file
// system that answers EEXIST to everything.
constexpr int NAME_ATTEMPTS = 1000;

std::atomic<AtomicFile::WarningHandler> warningHandler{nullptr};

#ifdef _WIN32
constexpr int STANDARD_OUTPUT = 1;
constexpr std::size_t LARGEST_WRITE = INT_MAX;

long writeSome(int fd, const void* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(size));
}

// The errno values a failed call can stand for; the rest is an I/O error.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}
#else
constexpr int STANDARD_OUTPUT = STDOUT_FILENO;

const char* programName() {
#if defined(__GLIBC__)
    return program_invocation_short_name;
#else
    return nullptr;
#endif
}

void warn(const std::string& message) {
    if (const AtomicFile::WarningHandler handler = warningHandler.load()) {
        handler(message.c_str());
        return;
    }
    if (const char* name = programName())
        std::fprintf(stderr, "%s: warning: %s\n", name, message.c_str());
    else
        std::fprintf(stderr, "warning: %s\n", message.c_str());
}

std::string quotedPath(const char* path) {
    return "'" + std::string(path) + "'";
}

// Linux moves at most this much in one call anyway.
constexpr std::size_t LARGEST_WRITE = 0x7ffff000;

long writeSome(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

std::size_t nameLimit(int folder) {
    const long limit = fpathconf(folder, _PC_NAME_MAX);
    // The signal cleanup's slots hold names of up to 255 bytes, the limit
    // of every file system in use.
    return limit > 0 && limit < 255 ? static_cast<std::size_t>(limit) : 255;
}

#ifdef O_TMPFILE
// The errors that say the file system (or the kernel) has no unnamed files,
// rather than that no file may be created there.
bool lacksUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == ENOTSUP || error == EISDIR || error == EINVAL;
}

std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}
#endif
#endif

} // namespace

AtomicFile::~AtomicFile() {
    discard();
}

void AtomicFile::setWarningHandler(WarningHandler handler) {
    warningHandler.store(handler);
}

const char* AtomicFile::errorText() const {
    switch (refusal_) {
    case REFUSED_LINK:
        return "refusing to follow a symbolic link of another user in a sticky "
               "world-writable folder";
    case REFUSED_FIFO:
        return "refusing to write into a FIFO of another user in a sticky shared folder";
    case REFUSED_FILE:
        return "refusing to replace a file of another user in a sticky shared folder";
    case NO_READER:
        return "the FIFO has no reader";
    default:
        return error_ != 0 ? std::strerror(error_) : "no error";
    }
}

bool AtomicFile::open(const char* path) {
    discard();
    error_ = 0;
    refusal_ = NOT_REFUSED;
    if (path == nullptr || *path == '\0')
        return fail(ENOENT);
    // The paths are the only memory this class asks for; running out of it
    // is a failure to open like any other, not an exception for the caller.
    try {
        if (openPath(path))
            return true;
    } catch (const std::bad_alloc&) {
        fail(ENOMEM);
    }
    discard();
    return false;
}

bool AtomicFile::openStandardOutput() {
    discard();
    error_ = 0;
    refusal_ = NOT_REFUSED;
    // Anything already buffered by stdio must come out before our bytes.
    std::fflush(stdout);
#ifdef _WIN32
    // In its default text mode Windows would turn every "\n" into "\r\n".
    _setmode(STANDARD_OUTPUT, _O_BINARY);
#endif
    fd_ = STANDARD_OUTPUT;
    method_ = Method::BORROWED;
    return true;
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (error_ != 0)
        return false;
    if (fd_ < 0)
        return fail(EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const long n = writeSome(fd_, p, size < LARGEST_WRITE ? size : LARGEST_WRITE);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            return fail(EIO);
        p += n;
        size -= static_cast<std::size_t>(n);
        written_ += static_cast<unsigned long long>(n);
    }
    return true;
}

bool AtomicFile::commit() {
    if (fd_ < 0 && error_ == 0)
        fail(EBADF);
    if (error_ == 0) {
        try {
            switch (method_) {
            case Method::UNNAMED:
            case Method::NAMED:
                commitReplacement();
                break;
            case Method::IN_PLACE:
                commitInPlace();
                break;
            case Method::STREAM: {
                // A full disk or a quota may only show at the close (NFS),
                // so its result decides as much as any write's.
                const int fd = std::exchange(fd_, -1);
#ifdef _WIN32
                if (_close(fd) != 0)
#else
                if (::close(fd) != 0)
#endif
                    fail(errno);
                break;
            }
            case Method::BORROWED:
            case Method::NONE:
                break;
            }
        } catch (const std::bad_alloc&) {
            fail(ENOMEM);
        }
    }
    if (error_ != 0) {
        discard();
        return false;
    }
    forgetTemporary(false);
    discard();
    return true;
}

void AtomicFile::discard() {
    closeDescriptor();
    forgetTemporary(true);
    closeFolder();
    method_ = Method::NONE;
    target_.clear();
    written_ = 0;
}

bool AtomicFile::fail(int error) {
    if (error_ == 0)
        error_ = error != 0 ? error : EIO;
    return false;
}

void AtomicFile::closeDescriptor() {
    if (fd_ >= 0 && method_ != Method::BORROWED) {
#ifdef _WIN32
        _close(fd_);
#else
        ::close(fd_);
#endif
    }
    fd_ = -1;
}

#ifdef _WIN32

namespace {

// The folder part of a path, with its separator ("" for a bare name).
std::size_t nameStart(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

// ReplaceFileW is given whole paths: Wine's refuses relative ones
// (ERROR_DIRECTORY), and the current folder could not change between the
// two names anyway.
std::wstring fullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    return full;
}

bool existsAsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

bool AtomicFile::openPath(const char* path) {
    std::wstring wide;
    if (!detail::widePath(path, wide))
        return fail(errno);
    struct _stat64 st;
    if (_wstat64(wide.c_str(), &st) == 0) {
        // Windows would refuse to open a folder with EACCES; the reason is
        // the one POSIX gives.
        if ((st.st_mode & _S_IFDIR) != 0)
            return fail(EISDIR);
        if ((st.st_mode & _S_IFREG) == 0) {
            // A device (NUL, CON): written in place.
            fd_ = _wopen(wide.c_str(), _O_WRONLY | _O_BINARY);
            if (fd_ < 0)
                return fail(errno);
            method_ = Method::STREAM;
            return true;
        }
    } else if (errno != ENOENT) {
        return fail(errno);
    }

    const std::string path8 = path;
    const std::size_t start = nameStart(path8);
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string name =
            path8.substr(0, start) + detail::temporaryName(path8.substr(start), 255);
        std::wstring wideName;
        if (!detail::widePath(name.c_str(), wideName))
            return fail(errno);
        // Shared with nobody for reading or writing while it is written;
        // deleting is left open so that the signal cleanup can remove it.
        HANDLE handle = CreateFileW(wideName.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            return fail(errnoOf(error));
        }
        fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (fd_ < 0) {
            CloseHandle(handle);
            DeleteFileW(wideName.c_str());
            return fail(EMFILE);
        }
        method_ = Method::NAMED;
        temporary_ = name;
        target_ = path8;
        pendingSlot_ = detail::addPending(wideName.c_str());
        return true;
    }
    return fail(EEXIST);
}

bool AtomicFile::commitReplacement() {
    if (_commit(fd_) != 0)
        return fail(errno);
    const int fd = std::exchange(fd_, -1);
    if (_close(fd) != 0)
        return fail(errno);
    std::wstring from, to;
    if (!detail::widePath(temporary_.c_str(), from) || !detail::widePath(target_.c_str(), to))
        return fail(errno);
    from = fullPath(from);
    to = fullPath(to);
    if (existsAsFile(to)) {
        if (ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                         nullptr))
            return true;
        const DWORD error = GetLastError();
        // Gone since it was looked at, or (1176) removed by ReplaceFileW
        // before it failed to move ours in: either way only a move is left.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT)
            return fail(errnoOf(error));
    }
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    return fail(errnoOf(GetLastError()));
}

bool AtomicFile::commitInPlace() {
    return fail(EBADF); // not used on Windows
}

void AtomicFile::forgetTemporary(bool remove) {
    if (remove && !temporary_.empty()) {
        std::wstring wide;
        if (detail::widePath(temporary_.c_str(), wide))
            DeleteFileW(wide.c_str());
    }
    detail::removePending(pendingSlot_);
    pendingSlot_ = -1;
    temporary_.clear();
}

void AtomicFile::closeFolder() {}

bool AtomicFile::openNew() {
    return fail(EBADF); // not used on Windows
}

bool AtomicFile::openInPlace(const char*, const detail::Target&) {
    return fail(EBADF); // not used on Windows
}

#else // POSIX

bool AtomicFile::openPath(const char* path) {
    detail::Target target;
    detail::Refusal refusal = detail::Refusal::NONE;
    const int error = detail::resolve(path, target, refusal);
    if (error != 0) {
        if (target.folder >= 0)
            ::close(target.folder);
        refusal_ = refusal == detail::Refusal::LINK ? REFUSED_LINK : NOT_REFUSED;
        return fail(error);
    }
    if (target.kind == detail::TargetKind::DESCRIPTOR) {
        const int flags = fcntl(target.descriptor, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
            return fail(EBADF);
        fd_ = target.descriptor;
        method_ = Method::BORROWED;
        return true;
    }
    folder_ = target.folder;
    folderReadable_ = target.folderReadable;
    target_ = target.name;

    const uid_t user = geteuid();
    if (target.kind == detail::TargetKind::OTHER)
        return openInPlace(path, target);
    if (target.kind == detail::TargetKind::REGULAR) {
        if (!detail::mayOpenExisting(target.folderStatus, target.fileStatus, user)) {
            refusal_ = REFUSED_FILE;
            return fail(EACCES);
        }
        // A sticky folder lets only the file's owner, its own owner and root
        // replace a name in it; anyone else may still write the file itself.
        const bool sticky = (target.folderStatus.st_mode & S_ISVTX) != 0;
        if (sticky && user != 0 && target.fileStatus.st_uid != user &&
            target.folderStatus.st_uid != user)
            return openInPlace(path, target);
    }
    if (openNew())
        return true;
    // A folder that may not be changed: the file itself may still be
    // writable, and is then rewritten as `echo > file` would.
    if (error_ == EACCES && target.kind == detail::TargetKind::REGULAR) {
        error_ = 0;
        return openInPlace(path, target);
    }
    return false;
}

bool AtomicFile::openNew() {
#ifdef O_TMPFILE
    const int unnamed = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        // It is given a name through /proc at the commit; without /proc it
        // could not be, and a named file is used from the start instead.
        if (::access(descriptorPath(unnamed).c_str(), F_OK) == 0) {
            fd_ = unnamed;
            method_ = Method::UNNAMED;
            return true;
        }
        ::close(unnamed);
    } else if (!lacksUnnamedFiles(errno)) {
        return fail(errno);
    }
#endif
    const std::size_t limit = nameLimit(folder_);
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string name = detail::temporaryName(target_, limit);
        int fd = -1;
        int error = 0;
        {
            const detail::SignalBlock block;
            fd = openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600);
            error = errno;
            if (fd >= 0)
                pendingSlot_ = detail::addPending(folder_, name.c_str());
        }
        if (fd >= 0) {
            fd_ = fd;
            method_ = Method::NAMED;
            temporary_ = name;
            return true;
        }
        if (error != EEXIST)
            return fail(error);
    }
    return fail(EEXIST);
}

bool AtomicFile::openInPlace(const char* path, const detail::Target& target) {
    const uid_t user = geteuid();
    const auto refused = [&](const struct stat& st) {
        if ((!S_ISFIFO(st.st_mode) && !S_ISREG(st.st_mode)) ||
            detail::mayOpenExisting(target.folderStatus, st, user))
            return false;
        refusal_ = S_ISFIFO(st.st_mode) ? REFUSED_FIFO : REFUSED_FILE;
        return true;
    };
    // Judged before the open, so that another user's FIFO never sees a
    // writer come, and again after it, on what was opened, so that a name
    // swapped in between cannot slip through.
    if (refused(target.fileStatus))
        return fail(EACCES);
    const int fd =
        openat(folder_, target_.c_str(),
               O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (target.followLast ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        const int error = errno;
        if (error == ENXIO && S_ISFIFO(target.fileStatus.st_mode))
            refusal_ = NO_READER;
        return fail(error);
    }
    fd_ = fd;
    method_ = Method::STREAM;
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return fail(errno);
    if (refused(st))
        return fail(EACCES);
    // Opened without blocking, so that a FIFO without a reader fails at
    // once; written with blocking, so that a slow reader is waited for.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(errno);
    if (S_ISREG(st.st_mode)) {
        method_ = Method::IN_PLACE;
        warn(quotedPath(path) + " is rewritten in place: its folder may not be changed by this "
                                "user, so the replacement is not atomic there");
    }
    return true;
}

bool AtomicFile::commitInPlace() {
    if (ftruncate(fd_, static_cast<off_t>(written_)) != 0)
        return fail(errno);
    if (::fsync(fd_) != 0)
        return fail(errno);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0)
        return fail(errno);
    return true;
}

bool AtomicFile::commitReplacement() {
    bool replacing = false;
    if (const int error = detail::carryOver(fd_, folder_, target_, replacing))
        return fail(error);
    if (::fsync(fd_) != 0)
        return fail(errno);
    struct stat mine {};
    if (fstat(fd_, &mine) != 0)
        return fail(errno);

#ifdef O_TMPFILE
    if (method_ == Method::UNNAMED) {
        const std::string from = descriptorPath(fd_);
        const std::size_t limit = nameLimit(folder_);
        int error = EEXIST;
        for (int attempt = 0; attempt < NAME_ATTEMPTS && error == EEXIST; ++attempt) {
            const std::string name = detail::temporaryName(target_, limit);
            const detail::SignalBlock block;
            if (linkat(AT_FDCWD, from.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                error = 0;
                temporary_ = name;
                pendingSlot_ = detail::addPending(folder_, name.c_str());
            } else {
                error = errno;
            }
        }
        if (error != 0)
            return fail(error);
    }
#endif

    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0)
        return fail(errno);

    bool swapped = false;
#ifdef RENAME_EXCHANGE
    if (replacing) {
        if (renameat2(folder_, temporary_.c_str(), folder_, target_.c_str(), RENAME_EXCHANGE) == 0)
            swapped = true;
        else if (errno != EINVAL && errno != ENOSYS && errno != ENOENT)
            return fail(errno);
    }
#endif
    if (!swapped) {
        if (::renameat(folder_, temporary_.c_str(), folder_, target_.c_str()) != 0)
            return fail(errno);
        // The name is the target's now, not ours to remove.
        forgetTemporary(false);
    }

    if (folderReadable_ && ::fsync(folder_) != 0) {
        const int error = errno;
#ifdef RENAME_EXCHANGE
        if (swapped) {
            // The old file goes back under the target's name; discard()
            // then removes the new one under ours.
            (void)renameat2(folder_, target_.c_str(), folder_, temporary_.c_str(), RENAME_EXCHANGE);
            return fail(error);
        }
#endif
        // A new target that nothing else has replaced since is removed;
        // an old one is lost to the plain rename already.
        struct stat there {};
        if (!replacing && fstatat(folder_, target_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            there.st_dev == mine.st_dev && there.st_ino == mine.st_ino)
            unlinkat(folder_, target_.c_str(), 0);
        return fail(error);
    }
    // Swapped: the old file now has the new file's name, and goes with it
    // when commit() forgets the name.
    if (swapped)
        unlinkat(folder_, temporary_.c_str(), 0);
    return true;
}

void AtomicFile::forgetTemporary(bool remove) {
    if (remove && !temporary_.empty())
        unlinkat(folder_, temporary_.c_str(), 0);
    detail::removePending(pendingSlot_);
    pendingSlot_ = -1;
    temporary_.clear();
}

void AtomicFile::closeFolder() {
    if (folder_ >= 0)
        ::close(folder_);
    folder_ = -1;
    folderReadable_ = false;
}

#endif

} // namespace cone
