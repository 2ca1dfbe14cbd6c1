// The walk keeps an open descriptor of the folder reached so far and looks
// at each name in it without following it (fstatat with
// AT_SYMLINK_NOFOLLOW); a folder is entered with O_NOFOLLOW, so a name
// swapped for a link after it was looked at fails instead of being
// followed. A link's owner cannot change under us in a sticky folder: only
// its owner or the folder's may replace it there, and those are the owners
// the rule lets through anyway.
#include <cone/io/detail/TargetPath.h>

#ifndef _WIN32

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/vfs.h>
#endif

namespace cone::detail {

bool mayFollowLink(const struct stat& folder, const struct stat& link, uid_t user) noexcept {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == user || link.st_uid == folder.st_uid;
}

bool mayOpenExisting(const struct stat& folder, const struct stat& file, uid_t user) noexcept {
    const bool shared =
        (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWOTH | S_IWGRP)) != 0;
    return !shared || file.st_uid == user || file.st_uid == folder.st_uid;
}

namespace {

// Folders are only searched on the way, which O_PATH (or O_SEARCH) allows
// without read permission, as the kernel's own walk does.
#if defined(O_PATH)
constexpr int SEARCH_FLAGS = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
constexpr int SEARCH_FLAGS = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int SEARCH_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The kernel's own limit on the links in one path.
constexpr int MAX_LINKS = 40;

class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    ~Descriptor() { reset(-1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd_; }
    void reset(int fd) noexcept {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int release() noexcept { return std::exchange(fd_, -1); }

private:
    int fd_;
};

int parseDescriptor(const char* digits) noexcept {
    if (*digits == '\0')
        return -1;
    long value = 0;
    for (const char* p = digits; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || p - digits >= 9)
            return -1;
        value = value * 10 + (*p - '0');
    }
    return static_cast<int>(value);
}

// The names of `path` onto `pending`, last name at the bottom, so that
// pending.back() is the next one to look at. A slash at the end asks for a
// folder, as "/." does.
void pushNames(std::vector<std::string>& pending, const std::string& path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (!path.empty() && path.back() == '/' && !names.empty())
        names.push_back(".");
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        pending.push_back(std::move(*it));
}

int readLink(int folder, const std::string& name, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return errno;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(n));
            return 0;
        }
        if (buffer.size() > (1u << 20))
            return ENAMETOOLONG;
        buffer.resize(buffer.size() * 2);
    }
}

#ifdef __linux__
constexpr long PROC_SUPER_MAGIC_NUMBER = 0x9fa0;

bool onProc(int folder) noexcept {
    struct statfs fs {};
    return fstatfs(folder, &fs) == 0 && static_cast<long>(fs.f_type) == PROC_SUPER_MAGIC_NUMBER;
}

bool isOwnDescriptorFolder(const struct stat& folder) noexcept {
    for (const char* path : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat st {};
        if (::stat(path, &st) == 0 && st.st_dev == folder.st_dev && st.st_ino == folder.st_ino)
            return true;
    }
    return false;
}
#endif

// The folder held for the target: readable where it may be read, for the
// fsync that makes the new name last.
int finish(Descriptor& current, std::string name, Target& target) {
    if (fstat(current.get(), &target.folderStatus) != 0)
        return errno;
    const int readable = openat(current.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable >= 0) {
        current.reset(readable);
        target.folderReadable = true;
    }
    target.name = std::move(name);
    target.folder = current.release();
    return 0;
}

// What a step of the walk returns when the walk goes on; any other value is
// resolve()'s result.
constexpr int WALK_ON = -1;

// The walk so far: the folder reached and the names still to look at.
struct Walk {
    Walk(Target& target, Refusal& refusal) : target(target), refusal(refusal) {}

    Target& target;
    Refusal& refusal;
    Descriptor current{-1};
    std::vector<std::string> pending;
    int links = 0;
    const uid_t user = geteuid();
};

int start(const char* path, Walk& walk) {
    pushNames(walk.pending, path);
    walk.current.reset(::open(path[0] == '/' ? "/" : ".", SEARCH_FLAGS));
    if (walk.current.get() < 0)
        return errno;
    if (walk.pending.empty())
        return EISDIR; // "/" itself
    return WALK_ON;
}

// "." stays and ".." goes up, as the kernel's walk does; neither can be the
// file to write.
int stepDots(Walk& walk, const std::string& name, bool last) {
    if (last)
        return EISDIR;
    if (name == "..") {
        walk.current.reset(openat(walk.current.get(), "..", SEARCH_FLAGS));
        if (walk.current.get() < 0)
            return errno;
    }
    return WALK_ON;
}

#ifdef __linux__
// /proc's links (self, fd/N, cwd) name what only the kernel can find: it
// follows them itself.
int stepProcLink(Walk& walk, const std::string& name, const struct stat& folder, bool last) {
    if (!last) {
        walk.current.reset(openat(walk.current.get(), name.c_str(), SEARCH_FLAGS));
        if (walk.current.get() < 0)
            return errno;
        return WALK_ON;
    }
    Target& target = walk.target;
    const int descriptor = parseDescriptor(name.c_str());
    if (descriptor >= 0 && isOwnDescriptorFolder(folder)) {
        target.kind = TargetKind::DESCRIPTOR;
        target.descriptor = descriptor;
        return 0;
    }
    Descriptor reached(openat(walk.current.get(), name.c_str(), O_PATH | O_CLOEXEC));
    if (reached.get() < 0 || fstat(reached.get(), &target.fileStatus) != 0)
        return errno;
    if (S_ISDIR(target.fileStatus.st_mode))
        return EISDIR;
    target.kind = TargetKind::OTHER;
    target.followLast = true;
    return finish(walk.current, name, target);
}
#endif

// The link's own names take its place at the top of the walk, from the root
// for an absolute link.
int stepLink(Walk& walk, const std::string& name, const struct stat& link, bool last) {
    struct stat folder {};
    if (fstat(walk.current.get(), &folder) != 0)
        return errno;
    if (!mayFollowLink(folder, link, walk.user)) {
        walk.refusal = Refusal::LINK;
        return EACCES;
    }
#ifdef __linux__
    if (onProc(walk.current.get()))
        return stepProcLink(walk, name, folder, last);
#else
    (void)last;
#endif
    if (++walk.links > MAX_LINKS)
        return ELOOP;
    std::string text;
    if (const int error = readLink(walk.current.get(), name, text))
        return error;
    if (text.empty())
        return ENOENT;
    if (text[0] == '/') {
        walk.current.reset(::open("/", SEARCH_FLAGS));
        if (walk.current.get() < 0)
            return errno;
    }
    pushNames(walk.pending, text);
    // A link to "/" or "." leaves nothing to look at but the folder.
    if (walk.pending.empty())
        return EISDIR;
    return WALK_ON;
}

// Entered with O_NOFOLLOW: a folder swapped for a link since fstatat looked
// at it fails instead of being followed.
int enterFolder(Walk& walk, const std::string& name, const struct stat& st) {
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    walk.current.reset(openat(walk.current.get(), name.c_str(), SEARCH_FLAGS | O_NOFOLLOW));
    if (walk.current.get() < 0)
        return errno;
    return WALK_ON;
}

int reachFile(Walk& walk, const std::string& name, const struct stat& st) {
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    walk.target.kind = S_ISREG(st.st_mode) ? TargetKind::REGULAR : TargetKind::OTHER;
    walk.target.fileStatus = st;
    return finish(walk.current, name, walk.target);
}

int step(Walk& walk, const std::string& name, bool last) {
    if (name == "." || name == "..")
        return stepDots(walk, name, last);
    struct stat st {};
    if (fstatat(walk.current.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        if (error == ENOENT && last)
            return finish(walk.current, name, walk.target);
        return error;
    }
    if (S_ISLNK(st.st_mode))
        return stepLink(walk, name, st, last);
    return last ? reachFile(walk, name, st) : enterFolder(walk, name, st);
}

} // namespace

int namedDescriptor(const char* path) noexcept {
    if (std::strcmp(path, "/dev/stdin") == 0)
        return 0;
    if (std::strcmp(path, "/dev/stdout") == 0)
        return 1;
    if (std::strcmp(path, "/dev/stderr") == 0)
        return 2;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        const std::size_t length = std::strlen(prefix);
        if (std::strncmp(path, prefix, length) == 0)
            return parseDescriptor(path + length);
    }
    return -1;
}

int resolve(const char* path, Target& target, Refusal& refusal) {
    refusal = Refusal::NONE;
    target = Target();
    const int named = namedDescriptor(path);
    if (named >= 0) {
        target.kind = TargetKind::DESCRIPTOR;
        target.descriptor = named;
        return 0;
    }
    if (*path == '\0')
        return ENOENT;

    Walk walk(target, refusal);
    int result = start(path, walk);
    while (result == WALK_ON && !walk.pending.empty()) {
        const std::string name = std::move(walk.pending.back());
        walk.pending.pop_back();
        result = step(walk, name, walk.pending.empty());
    }
    // Every step of the last name ends the walk: running out of names
    // without a result cannot happen, and would name no file anyway.
    return result == WALK_ON ? EISDIR : result;
}

} // namespace cone::detail

#endif
