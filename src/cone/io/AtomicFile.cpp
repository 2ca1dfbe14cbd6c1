// The POSIX calls stand behind a few small wrappers so that the protocol
// itself (open beside, write, close, rename, or remove on failure) reads the
// same on every platform. On Windows the paths are UTF-8 and go to the
// wide-character calls (io/WidePath.h); the target is replaced with
// MoveFileExW, as rename() there refuses an existing target.
#include <cone/io/AtomicFile.h>
#include <cone/io/detail/WidePath.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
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

#ifdef _WIN32
constexpr int STANDARD_OUTPUT = 1;
constexpr std::size_t LARGEST_WRITE = INT_MAX;

int processId() {
    return _getpid();
}
int createExclusive(const char* path) {
    std::wstring wide;
    if (!widePath(path, wide))
        return -1;
    return _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long writeSome(int fd, const void* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(size));
}
int closeFile(int fd) {
    return _close(fd);
}
int removeFile(const char* path) {
    std::wstring wide;
    return widePath(path, wide) ? _wunlink(wide.c_str()) : -1;
}
// The errno values a failed move can stand for; the rest is an I/O error.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}
int replaceFile(const char* from, const char* to) {
    std::wstring wideFrom, wideTo;
    if (!widePath(from, wideFrom) || !widePath(to, wideTo))
        return -1;
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 0;
    errno = errnoOf(GetLastError());
    return -1;
}
#else
constexpr int STANDARD_OUTPUT = STDOUT_FILENO;
// Linux moves at most this much in one call anyway.
constexpr std::size_t LARGEST_WRITE = 0x7ffff000;

int processId() {
    return static_cast<int>(getpid());
}
int createExclusive(const char* path) {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
long writeSome(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}
int closeFile(int fd) {
    return ::close(fd);
}
int removeFile(const char* path) {
    return ::unlink(path);
}
int replaceFile(const char* from, const char* to) {
    return ::rename(from, to);
}
#endif

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// What open() needs to know about an existing target.
struct Target {
    bool exists = false;
    bool regular = false;
    unsigned mode = 0;
    std::string path; // the file a symbolic link names, else the path given
};

bool inspect(const char* path, Target& target, int& error) {
    target.path = path;
#ifdef _WIN32
    std::wstring wide;
    struct _stat64 st;
    if (!widePath(path, wide) || _wstat64(wide.c_str(), &st) != 0) {
        error = errno;
        return error == ENOENT;
    }
    // Windows would refuse to open a folder with EACCES; the reason is the
    // one POSIX gives.
    if ((st.st_mode & _S_IFDIR) != 0) {
        error = EISDIR;
        return false;
    }
    target.exists = true;
    target.regular = (st.st_mode & _S_IFREG) != 0;
    return true;
#else
    struct stat st;
    if (::stat(path, &st) != 0) {
        error = errno;
        return error == ENOENT;
    }
    target.exists = true;
    target.regular = S_ISREG(st.st_mode);
    target.mode = static_cast<unsigned>(st.st_mode & 07777);
    struct stat link;
    if (target.regular && ::lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
        std::unique_ptr<char, FreeDeleter> resolved(::realpath(path, nullptr));
        if (!resolved) {
            error = errno;
            return false;
        }
        target.path = resolved.get();
    }
    return true;
#endif
}

int openInPlace(const char* path) {
#ifdef _WIN32
    std::wstring wide;
    return widePath(path, wide) ? _wopen(wide.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY) : -1;
#else
    return ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
#endif
}

void keepMode(int fd, unsigned mode) {
#ifdef _WIN32
    (void)fd;
    (void)mode;
#else
    // Best effort: the bytes matter more than the bits, and a file we just
    // created is ours to change.
    (void)::fchmod(fd, static_cast<mode_t>(mode));
#endif
}

} // namespace

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::open(const char* path) {
    discard();
    error_ = 0;
    if (path == nullptr || *path == '\0')
        return fail(ENOENT);
    // The paths are the only memory this class asks for; running out of it
    // is a failure to open like any other, not an exception for the caller.
    try {
        return openPath(path);
    } catch (const std::bad_alloc&) {
        discard();
        return fail(ENOMEM);
    }
}

bool AtomicFile::openPath(const char* path) {
    Target target;
    int error = 0;
    if (!inspect(path, target, error))
        return fail(error);

    if (target.exists && !target.regular) {
        fd_ = openInPlace(path);
        if (fd_ < 0)
            return fail(errno);
        ownsFd_ = true;
        return true;
    }

    // The process id keeps concurrent writers of one target apart; the
    // counter steps past leftovers of a process that died with that id.
    // Atomic: threads of one process may open files at the same time.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target.path + '.' + std::to_string(processId()) + '-' +
                           std::to_string(counter++) + ".tmp";
        fd_ = createExclusive(name.c_str());
        if (fd_ >= 0) {
            ownsFd_ = true;
            temporary_ = std::move(name);
            target_ = std::move(target.path);
            if (target.exists)
                keepMode(fd_, target.mode);
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

bool AtomicFile::openStandardOutput() {
    discard();
    error_ = 0;
    // Anything already buffered by stdio must come out before our bytes.
    std::fflush(stdout);
#ifdef _WIN32
    // In its default text mode Windows would turn every "\n" into "\r\n".
    _setmode(STANDARD_OUTPUT, _O_BINARY);
#endif
    fd_ = STANDARD_OUTPUT;
    ownsFd_ = false;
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
    }
    return true;
}

bool AtomicFile::commit() {
    if (fd_ < 0 && error_ == 0)
        fail(EBADF);
    if (ownsFd_ && fd_ >= 0) {
        // A full disk or a quota may only show at the close (NFS, delayed
        // allocation), so its result decides as much as any write's.
        if (closeFile(fd_) != 0)
            fail(errno);
    }
    fd_ = -1;
    ownsFd_ = false;
    if (error_ == 0 && !temporary_.empty() && replaceFile(temporary_.c_str(), target_.c_str()) != 0)
        fail(errno);
    if (error_ != 0) {
        discard();
        return false;
    }
    temporary_.clear();
    target_.clear();
    return true;
}

void AtomicFile::discard() {
    closeDescriptor();
    if (!temporary_.empty())
        removeFile(temporary_.c_str());
    temporary_.clear();
    target_.clear();
}

bool AtomicFile::fail(int error) {
    if (error_ == 0)
        error_ = error != 0 ? error : EIO;
    return false;
}

void AtomicFile::closeDescriptor() {
    if (ownsFd_ && fd_ >= 0)
        closeFile(fd_);
    fd_ = -1;
    ownsFd_ = false;
}

} // namespace cone
