#include <cone/io/detail/Metadata.h>

#ifndef _WIN32

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#ifdef __linux__
#include <sys/xattr.h>
#endif

namespace cone::detail {

namespace {

// The kernel's ACL attribute: a little-endian version word, then one
// 8-byte entry (tag, permissions, id) each.
constexpr std::uint32_t ACL_VERSION = 2;
constexpr std::size_t ACL_HEADER = 4;
constexpr std::size_t ACL_ENTRY = 8;
constexpr unsigned TAG_USER_OBJ = 0x01;
constexpr unsigned TAG_GROUP_OBJ = 0x04;
constexpr unsigned TAG_MASK = 0x10;
constexpr unsigned TAG_OTHER = 0x20;

unsigned get16(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
void put16(std::string& s, std::size_t at, unsigned value) {
    s[at] = static_cast<char>(value & 0xff);
    s[at + 1] = static_cast<char>((value >> 8) & 0xff);
}

bool isAcl(const std::string& acl) {
    if (acl.size() < ACL_HEADER || (acl.size() - ACL_HEADER) % ACL_ENTRY != 0)
        return false;
    const std::uint32_t version = get16(acl, 0) | static_cast<std::uint32_t>(get16(acl, 2)) << 16;
    return version == ACL_VERSION;
}

// The offset of the first entry with `tag`, 0 when there is none.
std::size_t findEntry(const std::string& acl, unsigned tag) {
    for (std::size_t at = ACL_HEADER; at + ACL_ENTRY <= acl.size(); at += ACL_ENTRY)
        if (get16(acl, at) == tag)
            return at;
    return 0;
}

unsigned permissionsOf(const std::string& acl, unsigned tag) {
    const std::size_t at = findEntry(acl, tag);
    return at == 0 ? 0 : get16(acl, at + 2) & 7;
}

class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

#ifdef __linux__
constexpr const char* ACCESS_ACL = "system.posix_acl_access";
constexpr const char* DEFAULT_ACL = "system.posix_acl_default";

// Where an object held by a descriptor without read access (O_PATH) has its
// attributes read: through /proc's name for the descriptor, or, without
// /proc, through a descriptor opened for reading.
class AttributeSource {
public:
    AttributeSource(int held, int folder, const std::string& name)
        : path_("/proc/self/fd/" + std::to_string(held)) {
        if (::access(path_.c_str(), F_OK) != 0) {
            path_.clear();
            readable_ = openat(folder, name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        }
    }
    ~AttributeSource() {
        if (readable_ >= 0)
            ::close(readable_);
    }
    AttributeSource(const AttributeSource&) = delete;
    AttributeSource& operator=(const AttributeSource&) = delete;

    bool usable() const { return !path_.empty() || readable_ >= 0; }

    // 0 with the value, or the errno value (ENODATA: no such attribute).
    int get(const char* name, std::string& value) const {
        for (;;) {
            ssize_t n = query(name, nullptr, 0);
            if (n < 0)
                return errno;
            value.resize(static_cast<std::size_t>(n));
            n = query(name, value.data(), value.size());
            if (n >= 0) {
                value.resize(static_cast<std::size_t>(n));
                return 0;
            }
            if (errno != ERANGE) // grown since it was measured: again
                return errno;
        }
    }

    // The names, each ending in a zero byte; empty when none can be read.
    std::string names() const {
        for (;;) {
            ssize_t n = !path_.empty() ? listxattr(path_.c_str(), nullptr, 0)
                                       : flistxattr(readable_, nullptr, 0);
            if (n <= 0)
                return std::string();
            std::string list(static_cast<std::size_t>(n), '\0');
            n = !path_.empty() ? listxattr(path_.c_str(), list.data(), list.size())
                               : flistxattr(readable_, list.data(), list.size());
            if (n >= 0) {
                list.resize(static_cast<std::size_t>(n));
                return list;
            }
            if (errno != ERANGE)
                return std::string();
        }
    }

private:
    ssize_t query(const char* name, char* buffer, std::size_t size) const {
        return !path_.empty() ? getxattr(path_.c_str(), name, buffer, size)
                              : fgetxattr(readable_, name, buffer, size);
    }

    std::string path_;
    int readable_ = -1;
};

bool isMissingAttribute(int error) {
    return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP;
}

// The attributes that make sense on the new bytes. The ACL is carried on
// its own; system.* are the file system's own records; file capabilities
// and integrity hashes belong to the old contents (the kernel itself drops
// capabilities when a file is written).
bool copiedAttribute(const char* name) {
    return std::strncmp(name, "system.", 7) != 0 && std::strcmp(name, "security.capability") != 0 &&
           std::strcmp(name, "security.ima") != 0 && std::strcmp(name, "security.evm") != 0;
}

void copyAttributes(const AttributeSource& source, int file) {
    const std::string names = source.names();
    std::string value;
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.c_str() + at;
        at += std::strlen(name) + 1;
        // Best effort: an attribute the writer may not set (security.*,
        // trusted.* for a user) stays behind, as with sed -i and cp -a.
        if (copiedAttribute(name) && source.get(name, value) == 0)
            (void)fsetxattr(file, name, value.data(), value.size(), 0);
    }
}
#endif

// A new file: 0666 less the umask, or what the folder's default ACL gives.
void giveNewFileMode(int file, int folder) {
    unsigned mode = 0666u & ~currentUmask();
#ifdef __linux__
    // The kernel gave the file the folder's default ACL already, cut down to
    // the 0600 it was made with; the bits for 0666 restore the mask and the
    // base entries, and leave the named entries as inherited.
    const AttributeSource folderAttributes(folder, -1, std::string());
    std::string acl;
    if (folderAttributes.usable() && folderAttributes.get(DEFAULT_ACL, acl) == 0) {
        const unsigned inherited = modeFromDefaultAcl(acl, 0666);
        if (inherited != NO_MODE)
            mode = inherited;
    }
#else
    (void)folder;
#endif
    (void)fchmod(file, static_cast<mode_t>(mode));
}

} // namespace

unsigned aclGroupClass(const std::string& acl) {
    if (!isAcl(acl))
        return NO_MODE;
    return findEntry(acl, TAG_MASK) != 0 ? permissionsOf(acl, TAG_MASK)
                                         : permissionsOf(acl, TAG_GROUP_OBJ);
}

bool dropOwningGroup(std::string& acl) {
    if (!isAcl(acl))
        return false;
    if (const std::size_t at = findEntry(acl, TAG_GROUP_OBJ))
        put16(acl, at + 2, 0);
    return true;
}

unsigned modeFromDefaultAcl(const std::string& acl, unsigned requested) {
    if (!isAcl(acl) || findEntry(acl, TAG_USER_OBJ) == 0 || findEntry(acl, TAG_OTHER) == 0)
        return NO_MODE;
    // As the kernel's posix_acl_create: the owner, the group class and the
    // others each keep what both the ACL and the requested bits allow.
    const unsigned user = permissionsOf(acl, TAG_USER_OBJ) & (requested >> 6);
    const unsigned group = aclGroupClass(acl) & (requested >> 3);
    const unsigned other = permissionsOf(acl, TAG_OTHER) & requested;
    return (user & 7) << 6 | (group & 7) << 3 | (other & 7);
}

unsigned replacementMode(unsigned oldMode, bool ownerKept, bool groupKept) {
    unsigned mode = oldMode & 07777;
    if (!ownerKept)
        mode &= ~static_cast<unsigned>(S_ISUID);
    if (!groupKept)
        mode &= ~static_cast<unsigned>(S_ISGID | S_IRWXG);
    return mode;
}

unsigned currentUmask() {
#ifdef __linux__
    // Linux 4.7 and later tell it in /proc, which spares other threads the
    // moment in which umask() below has set it to 0.
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char text[4096];
        std::size_t size = 0;
        ssize_t n;
        while (size < sizeof text - 1 && (n = ::read(fd, text + size, sizeof text - 1 - size)) > 0)
            size += static_cast<std::size_t>(n);
        ::close(fd);
        text[size] = '\0';
        if (const char* line = std::strstr(text, "\nUmask:")) {
            char* end = nullptr;
            const unsigned long value = std::strtoul(line + 7, &end, 8);
            if (end != line + 7)
                return static_cast<unsigned>(value) & 0777;
        }
    }
#endif
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<unsigned>(mask) & 0777;
}

int carryOver(int file, int folder, const std::string& name, bool& replacing) {
    replacing = false;
    struct stat old {};
    struct stat mine {};
    if (fstat(file, &mine) != 0)
        return errno;
#ifdef __linux__
    const Descriptor held(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    replacing = held.get() >= 0 && fstat(held.get(), &old) == 0;
#else
    replacing = fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
#endif
    // Only a regular file is swapped with ours; anything else there (a link
    // put in since the open, a folder) is left to rename(), which replaces
    // a link and refuses a folder.
    replacing = replacing && S_ISREG(old.st_mode);
    if (!replacing) {
        giveNewFileMode(file, folder);
        return 0;
    }

#ifdef __linux__
    const AttributeSource source(held.get(), folder, name);
    // While the new file is still ours and writable: setting user.* needs
    // write access.
    if (source.usable())
        copyAttributes(source, file);
#endif

    bool ownerKept = old.st_uid == mine.st_uid;
    bool groupKept = old.st_gid == mine.st_gid;
    if (!ownerKept || !groupKept) {
        if (fchown(file, old.st_uid, old.st_gid) == 0) {
            ownerKept = groupKept = true;
        } else if (!groupKept && fchown(file, static_cast<uid_t>(-1), old.st_gid) == 0) {
            groupKept = true;
        }
    }
    // After the chown, which clears the set-ID bits.
    const unsigned mode = replacementMode(static_cast<unsigned>(old.st_mode), ownerKept, groupKept);
    (void)fchmod(file, static_cast<mode_t>(mode));

#ifdef __linux__
    std::string acl;
    // Without a way to read it, whether the old file had an ACL is unknown.
    const int error = source.usable() ? source.get(ACCESS_ACL, acl) : EACCES;
    if (error == 0 && isAcl(acl)) {
        if (!groupKept)
            dropOwningGroup(acl);
        if (fsetxattr(file, ACCESS_ACL, acl.data(), acl.size(), 0) != 0) {
            // The ACL's named entries are lost: the group class bits must not
            // then hand the owning group the mask's access.
            const unsigned owning = groupKept ? permissionsOf(acl, TAG_GROUP_OBJ) : 0;
            (void)fchmod(
                file, static_cast<mode_t>((mode & ~0070u) | ((owning & aclGroupClass(acl)) << 3)));
        }
    } else if (error == ENOMEM) {
        return ENOMEM;
    } else {
        // The old file had no ACL, so the new one must not keep one it may
        // have inherited from the folder's default ACL.
        if (fremovexattr(file, ACCESS_ACL) != 0 && !isMissingAttribute(errno) && errno != ENOENT)
            (void)fchmod(file, static_cast<mode_t>(mode & ~0077u));
        // Unreadable for another reason, or not an ACL: what it allowed is
        // unknown, so neither group nor others get anything.
        if (!isMissingAttribute(error))
            (void)fchmod(file, static_cast<mode_t>(mode & ~0077u));
    }
#endif
    return 0;
}

} // namespace cone::detail

#endif
