// What only POSIX systems have: permission bits, ACLs and attributes, a
// write cut short by a file-size limit in a forked child, symbolic links
// (followed or not), FIFOs, standard output by its names, hard links, a
// folder that may not be written and names as long as the file system
// allows. Not built for Windows. The cases that need other users are in
// test_file_safety_users.py.
#include "support/ChildProcess.h"
#include "support/TempFiles.h"
#include <cone/io/AtomicFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifdef __linux__
#include <sys/xattr.h>
#endif

namespace cone {

using testsupport::Bytes;
using testsupport::folderEntries;
using testsupport::inChild;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

const Bytes OLD = {'o', 'l', 'd', '\n'};
const Bytes NEW = {'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's', '\n'};

struct stat statusOf(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

unsigned modeOf(const std::string& path) {
    return statusOf(path).st_mode & 07777;
}

bool writeWhole(const std::string& path, const Bytes& bytes) {
    AtomicFile file;
    return file.open(path.c_str()) && file.write(bytes.data(), bytes.size()) && file.commit();
}

// Everything a FIFO holds once its writer is gone.
Bytes drain(int fd) {
    Bytes bytes;
    unsigned char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    return bytes;
}

// Root may write any folder, which would hide what a folder that may not be
// written does: as root the body runs in a child as "nobody", to whom `dir`
// is given first; otherwise it runs in a child as the user.
constexpr uid_t NOBODY = 65534;
template <typename Body>
int asUnprivileged(const TempDir& dir, Body body) {
    return inChild([&] {
        if (geteuid() == 0) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.root()))
                if (lchown(entry.path().c_str(), NOBODY, NOBODY) != 0)
                    return 90;
            if (chown(dir.root().c_str(), NOBODY, NOBODY) != 0 || setgroups(0, nullptr) != 0 ||
                setgid(NOBODY) != 0 || setuid(NOBODY) != 0)
                return 91;
        }
        return body();
    });
}

#ifdef __linux__
// An ACL as the kernel's system.posix_acl_access attribute holds it.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};
constexpr std::uint16_t USER_OBJ = 0x01, USER = 0x02, GROUP_OBJ = 0x04, MASK = 0x10, OTHER = 0x20;
constexpr std::uint32_t NO_ID = 0xffffffff;

std::string aclBlob(const std::vector<AclEntry>& entries) {
    std::string blob = {2, 0, 0, 0};
    for (const AclEntry& e : entries) {
        const std::uint32_t words[2] = {e.tag | static_cast<std::uint32_t>(e.permissions) << 16,
                                        e.id};
        for (const std::uint32_t word : words)
            for (int k = 0; k < 4; ++k)
                blob += static_cast<char>((word >> (8 * k)) & 0xff);
    }
    return blob;
}

std::string attribute(const std::string& path, const char* name) {
    char value[1024];
    const ssize_t n = lgetxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("<") + std::strerror(errno) + ">" : std::string(value, n);
}
#endif

} // namespace

TEST(AtomicFile, ANewFileGetsTheUsualModeAndAReplacedOneKeepsItsOwn) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string kept = dir.path("kept");
    ASSERT_TRUE(writeFile(kept, OLD));
    ASSERT_EQ(0, chmod(kept.c_str(), 02640));
    ASSERT_TRUE(writeWhole(kept, NEW));
    EXPECT_EQ(NEW, readFile(kept));
    EXPECT_EQ(02640u, modeOf(kept));

    // The new file is made 0600 and given its mode only when whole: the
    // umask still decides, and never gives more than 0666 allows.
    const mode_t saved = umask(0);
    for (const mode_t mask : {0000, 0022, 0077, 0777}) {
        umask(mask);
        const std::string fresh = dir.path("fresh" + std::to_string(mask));
        EXPECT_TRUE(writeWhole(fresh, NEW));
        EXPECT_EQ(0666u & ~mask, modeOf(fresh)) << "umask " << mask;
    }
    umask(saved);
}

// The limit makes write() fail with EFBIG after the file was opened; the
// ignored SIGXFSZ keeps the child alive to report it.
TEST(AtomicFile, AWriteCutShortKeepsTheTargetAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.path("target");
    ASSERT_TRUE(writeFile(path, OLD));
    const int status = inChild([&] {
        if (!testsupport::limitFileSize(4096))
            return 10;
        const Bytes big(10000, 'x');
        AtomicFile file;
        if (!file.open(path.c_str()))
            return 11;
        if (file.write(big.data(), big.size()))
            return 12;
        if (file.errorNumber() != EFBIG)
            return 13;
        if (file.write(NEW.data(), 1))
            return 14; // the failure sticks
        if (file.commit())
            return 15;
        return file.errorNumber() == EFBIG ? 0 : 16;
    });
    EXPECT_EQ(0, status) << "10 setrlimit, 11 open, 12 write passed, 13 errno, 14 second "
                            "write passed, 15 commit passed, 16 errno lost";
    EXPECT_EQ(OLD, readFile(path));
    EXPECT_EQ(std::vector<std::string>{"target"}, folderEntries(dir.root()));
}

// Links in a folder of one's own are followed, wherever they lead: to a live
// file (replaced, the link stays), to a missing one (created), through
// folders and chains. What cannot be a file is an error, and nothing is made.
TEST(AtomicFile, SymbolicLinksAreFollowedToTheFileTheyName) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links; // name, text
        const char* path;
        const char* written; // the file that gets NEW, or nullptr
        int error;
    } cases[] = {
        {"a live link", {{"link", "real"}}, "link", "real", 0},
        {"a dangling link", {{"link", "made"}}, "link", "made", 0},
        {"a dangling chain", {{"link", "second"}, {"second", "sub/made"}}, "link", "sub/made", 0},
        {"an absolute dangling link", {{"link", "@/sub/made"}}, "link", "sub/made", 0},
        {"a linked folder", {{"folder", "sub"}}, "folder/made", "sub/made", 0},
        {"'..' after a linked folder is the target's parent",
         {{"folder", "sub/deeper"}},
         "folder/../made",
         "sub/made",
         0},
        {"a link to a folder", {{"link", "sub"}}, "link", nullptr, EISDIR},
        {"a link into a missing folder", {{"link", "missing/made"}}, "link", nullptr, ENOENT},
        {"a loop", {{"link", "other"}, {"other", "link"}}, "link", nullptr, ELOOP},
        {"a slash after a file", {}, "real/", nullptr, ENOTDIR},
        {"a slash after a link to a file", {{"link", "real"}}, "link/", nullptr, ENOTDIR},
        {"a folder's own name", {}, "sub/.", nullptr, EISDIR},
        {"a folder's parent", {}, "sub/..", nullptr, EISDIR},
        {"a link to the root", {{"link", "/"}}, "link", nullptr, EISDIR},
        {"a link to its own folder", {{"link", "."}}, "link", nullptr, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(writeFile(dir.path("real"), OLD));
        ASSERT_EQ(0, mkdir(dir.path("sub").c_str(), 0700));
        ASSERT_EQ(0, mkdir(dir.path("sub/deeper").c_str(), 0700));
        for (const auto& [name, text] : c.links) {
            // '@' stands for the test's folder, for absolute links.
            const std::string target = text[0] == '@' ? dir.root() + (text + 1) : text;
            ASSERT_EQ(0, symlink(target.c_str(), dir.path(name).c_str()));
        }
        AtomicFile file;
        const bool opened = file.open(dir.path(c.path).c_str());
        const bool written = opened && file.write(NEW.data(), NEW.size()) && file.commit();
        if (c.written != nullptr) {
            EXPECT_TRUE(written) << std::strerror(file.errorNumber());
            EXPECT_EQ(NEW, readFile(dir.path(c.written)));
        } else {
            EXPECT_FALSE(opened);
            EXPECT_EQ(c.error, file.errorNumber()) << file.errorText();
        }
        if (c.written == nullptr || std::strcmp(c.written, "real") != 0) {
            EXPECT_EQ(OLD, readFile(dir.path("real")));
        }
        for (const auto& [name, text] : c.links)
            EXPECT_TRUE(std::filesystem::is_symlink(dir.path(name))) << name;
        // Nothing but the links and the file written, where it was meant to be.
        std::vector<std::string> inRoot = {"real", "sub"};
        std::vector<std::string> inSub = {"deeper"};
        for (const auto& [name, text] : c.links)
            inRoot.push_back(name);
        if (c.written != nullptr && std::strncmp(c.written, "sub/", 4) == 0)
            inSub.push_back(c.written + 4);
        else if (c.written != nullptr && std::strcmp(c.written, "real") != 0)
            inRoot.push_back(c.written);
        std::sort(inRoot.begin(), inRoot.end());
        std::sort(inSub.begin(), inSub.end());
        EXPECT_EQ(inRoot, folderEntries(dir.root()));
        EXPECT_EQ(inSub, folderEntries(dir.path("sub")));
    }
}

// A FIFO is written in place, and only once a reader has it open: opening
// does not wait for one (a FIFO nobody reads would hang the program forever).
TEST(AtomicFile, AFifoIsWrittenInPlaceOnlyWhileSomebodyReadsIt) {
    TempDir dir;
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));

    const int status = inChild(
        [&] {
            AtomicFile file;
            if (file.open(fifo.c_str()))
                return 10;
            if (file.errorNumber() != ENXIO)
                return 11;
            return std::string(file.errorText()) == "the FIFO has no reader" ? 0 : 12;
        },
        std::chrono::seconds(20));
    EXPECT_EQ(0, status) << "10 opened, 11 errno, 12 reason; timeout: the open waited";

    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        AtomicFile file;
        ASSERT_TRUE(file.open(fifo.c_str())) << file.errorText();
        EXPECT_TRUE(file.write(NEW.data(), NEW.size()));
        EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(NEW, drain(reader));
    close(reader);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(std::vector<std::string>{"fifo"}, folderEntries(dir.root()));
}

TEST(AtomicFile, StandardOutputIsWrittenAndLeftOpen) {
    TempDir dir;
    const std::string path = dir.path("stdout");
    const int status = inChild([&] {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
            return 10;
        AtomicFile file;
        if (!file.openStandardOutput() || !file.write(NEW.data(), NEW.size()) || !file.commit())
            return 11;
        return fcntl(STDOUT_FILENO, F_GETFD) == -1 ? 12 : 0;
    });
    EXPECT_EQ(0, status) << "10 redirect, 11 write, 12 standard output closed";
    EXPECT_EQ(NEW, readFile(path));
}

// Standard output's names lead to the descriptor the shell set up, which is
// written where it stands: after what was written to it before, at the end
// of a file opened for appending, never cut to nothing. So are links to
// those names.
TEST(AtomicFile, StandardOutputByItsNamesIsWrittenThroughTheDescriptor) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(0, symlink("/dev/stdout", dir.path("link").c_str()));
    const std::string names[] = {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", dir.path("link")};
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "appended to a log" : "after a header");
        const std::string out = dir.path("out");
        ASSERT_TRUE(writeFile(out, OLD));
        const int status = inChild([&] {
            const int fd = open(out.c_str(), O_WRONLY | (append ? O_APPEND : O_TRUNC));
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
                return 10;
            if (!append && ::write(STDOUT_FILENO, "HEADER\n", 7) != 7)
                return 11;
            for (const std::string& name : names) {
                AtomicFile file;
                if (!file.open(name.c_str()) || !file.write(NEW.data(), NEW.size()) ||
                    !file.commit())
                    return 12;
            }
            return fcntl(STDOUT_FILENO, F_GETFD) == -1 ? 13 : 0;
        });
        EXPECT_EQ(0, status) << "10 redirect, 11 header, 12 a name failed, 13 closed";
        Bytes expected = append ? OLD : Bytes{'H', 'E', 'A', 'D', 'E', 'R', '\n'};
        for (std::size_t i = 0; i < std::size(names); ++i)
            expected.insert(expected.end(), NEW.begin(), NEW.end());
        EXPECT_EQ(expected, readFile(out));
    }
    EXPECT_EQ((std::vector<std::string>{"link", "out"}), folderEntries(dir.root()));
}

// The rename gives the name a new file: another name of the old file keeps
// the old bytes, as with git and sed -i.
TEST(AtomicFile, AHardLinkKeepsTheOldBytes) {
    TempDir dir;
    const std::string target = dir.path("target");
    const std::string other = dir.path("other");
    ASSERT_TRUE(writeFile(target, OLD));
    ASSERT_EQ(0, link(target.c_str(), other.c_str()));
    ASSERT_TRUE(writeWhole(target, NEW));
    EXPECT_EQ(NEW, readFile(target));
    EXPECT_EQ(OLD, readFile(other));
    EXPECT_EQ(1u, statusOf(target).st_nlink);
    EXPECT_EQ(1u, statusOf(other).st_nlink);
}

// Names up to the file system's limit (255 bytes) work, also where the
// limit falls inside a letter of several bytes: the new file's name is
// shortened, never the target's.
TEST(AtomicFile, NamesAsLongAsTheFileSystemAllowsAreCreatedAndReplaced) {
    std::string accented;
    while (accented.size() + 2 <= 255)
        accented += "é";
    accented += "x"; // 255 bytes, a cut at 233 would split a letter
    const std::string names[] = {std::string(255, 'n'), std::string(244, 'n') + ".obj",
                                 std::string(200, 'n'), accented};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string path = dir.path(name);
        EXPECT_TRUE(writeWhole(path, OLD));
        EXPECT_TRUE(writeWhole(path, NEW));
        EXPECT_EQ(NEW, readFile(path));
        EXPECT_EQ(std::vector<std::string>{name}, folderEntries(dir.root()));
    }
    TempDir dir;
    AtomicFile file;
    EXPECT_FALSE(file.open(dir.path(std::string(256, 'n')).c_str()));
    EXPECT_EQ(ENAMETOOLONG, file.errorNumber());
}

// A folder the writer may not change: a file it may write there is rewritten
// in place, as `echo > file` would, with a warning; one it may not write, or
// a new name, is refused.
namespace {
std::string lastWarning;
void keepWarning(const char* message) {
    lastWarning = message;
}
} // namespace

TEST(AtomicFile, AWritableFileInAFolderThatMayNotBeWrittenIsRewrittenInPlace) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string folder = dir.path("fixed");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    const std::string path = folder + "/file";
    const std::string locked = folder + "/locked";
    const Bytes longOld(100, 'o');
    ASSERT_TRUE(writeFile(path, longOld));
    ASSERT_TRUE(writeFile(locked, OLD));
    ASSERT_EQ(0, chmod(path.c_str(), 0640));
    ASSERT_EQ(0, chmod(locked.c_str(), 0444));
    const ino_t inode = statusOf(path).st_ino;

    const int status = asUnprivileged(dir, [&] {
        if (chmod(folder.c_str(), 0555) != 0)
            return 9;
        AtomicFile::setWarningHandler(keepWarning);
        {
            AtomicFile file;
            if (!file.open(path.c_str()))
                return 10;
            if (lastWarning.find("not atomic") == std::string::npos ||
                lastWarning.find("'" + path + "'") == std::string::npos)
                return 11;
            if (!file.write(NEW.data(), NEW.size()) || !file.commit())
                return 12;
        }
        for (const std::string& refused : {locked, folder + "/new"}) {
            AtomicFile file;
            if (file.open(refused.c_str()) || file.errorNumber() != EACCES)
                return 13;
        }
        AtomicFile::setWarningHandler(nullptr);
        return chmod(folder.c_str(), 0755) == 0 ? 0 : 14;
    });
    EXPECT_EQ(0, status) << "9 chmod, 10 open, 11 no warning, 12 write, 13 not refused";
    EXPECT_EQ(NEW, readFile(path)) << "cut to the new length";
    EXPECT_EQ(inode, statusOf(path).st_ino);
    EXPECT_EQ(0640u, modeOf(path));
    EXPECT_EQ(OLD, readFile(locked));
    EXPECT_EQ((std::vector<std::string>{"file", "locked"}), folderEntries(folder));
}

#ifdef __linux__
// The new file is private until it replaces the target: it has no name in
// the folder at all while it is written.
TEST(AtomicFile, TheNewFileHasNoNameWhileItIsWritten) {
    TempDir dir;
    const std::string path = dir.path("target");
    ASSERT_TRUE(writeFile(path, OLD));
    AtomicFile file;
    ASSERT_TRUE(file.open(path.c_str()));
    ASSERT_TRUE(file.write(NEW.data(), NEW.size()));
    EXPECT_EQ(std::vector<std::string>{"target"}, folderEntries(dir.root()));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(NEW, readFile(path));
}

// What the writer's own file had carries over: an ACL with a named user and
// a user.* attribute. A file without an ACL gets none from the folder's
// default ACL, while a new file gets exactly what the kernel gives a file
// created there with open() (the oracle: such a file beside it).
TEST(AtomicFile, AclsAndAttributesCarryOverAndNewFilesInheritAsOpenWould) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("target");
    ASSERT_TRUE(writeFile(path, OLD));
    const std::string acl = aclBlob({{USER_OBJ, 6, NO_ID},
                                     {USER, 4, 12345},
                                     {GROUP_OBJ, 0, NO_ID},
                                     {MASK, 4, NO_ID},
                                     {OTHER, 0, NO_ID}});
    if (setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        setxattr(path.c_str(), "user.origin", "cone", 4, 0) != 0)
        GTEST_SKIP() << "this file system keeps no ACL or user attribute: " << std::strerror(errno);
    ASSERT_TRUE(writeWhole(path, NEW));
    EXPECT_EQ(NEW, readFile(path));
    EXPECT_EQ(acl, attribute(path, "system.posix_acl_access"));
    EXPECT_EQ("cone", attribute(path, "user.origin"));
    EXPECT_EQ(0640u, modeOf(path));

    const std::string shared = dir.path("shared");
    ASSERT_EQ(0, mkdir(shared.c_str(), 0755));
    const std::string inherited = aclBlob({{USER_OBJ, 7, NO_ID},
                                           {USER, 7, 12345},
                                           {GROUP_OBJ, 5, NO_ID},
                                           {MASK, 7, NO_ID},
                                           {OTHER, 0, NO_ID}});
    ASSERT_EQ(0, setxattr(shared.c_str(), "system.posix_acl_default", inherited.data(),
                          inherited.size(), 0));
    const std::string plain = shared + "/plain";
    ASSERT_TRUE(writeFile(plain, OLD));
    ASSERT_EQ(0, removexattr(plain.c_str(), "system.posix_acl_access"));
    ASSERT_EQ(0, chmod(plain.c_str(), 0644));
    ASSERT_TRUE(writeWhole(plain, NEW));
    EXPECT_EQ("<No data available>", attribute(plain, "system.posix_acl_access"));
    EXPECT_EQ(0644u, modeOf(plain));

    const std::string oracle = shared + "/oracle";
    const int fd = open(oracle.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string fresh = shared + "/fresh";
    ASSERT_TRUE(writeWhole(fresh, NEW));
    EXPECT_EQ(attribute(oracle, "system.posix_acl_access"),
              attribute(fresh, "system.posix_acl_access"));
    EXPECT_EQ(modeOf(oracle), modeOf(fresh));
}
#endif

} // namespace cone
