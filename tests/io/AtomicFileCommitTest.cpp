// Each step of a commit made to fail, and the pieces behind AtomicFile that
// need no other user: the sticky-folder rules, the new file's names, the
// ACL arithmetic, the signal cleanup's table. Linux only.
//
// The failures are the system's own calls answering with an error: this
// binary is linked with -Wl,--wrap for write, fsync, close, linkat,
// renameat, renameat2 and openat, and compiles the io module's sources in,
// so that AtomicFile's calls reach the wrappers below, which pass every
// call through to the C library unless a test has armed a failure.
#include "support/ChildProcess.h"
#include "support/TempFiles.h"
#include <cone/io/AtomicFile.h>
#include <cone/io/detail/Metadata.h>
#include <cone/io/detail/Pending.h>
#include <cone/io/detail/TargetPath.h>
#include <cone/io/detail/TemporaryName.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The one failure armed, and what was called while recording.
struct Injection {
    std::string call; // "write", "fsync file", "fsync folder", "close", "linkat", "rename"
    int error = 0;
    bool fired = false;
    // fs without the calls: O_TMPFILE fails with EOPNOTSUPP, RENAME_EXCHANGE with EINVAL.
    bool noUnnamedFiles = false;
    bool noSwap = false;
    int takenNames = 0; // named creations and links that find their name taken
    int attempts = 0;   // named creations and links tried
    bool recording = false;
    std::vector<std::string> calls;
};
Injection injection;

bool isDirectory(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

bool isWritableFile(int fd) {
    struct stat st {};
    const int flags = fcntl(fd, F_GETFL);
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 &&
           (flags & O_ACCMODE) != O_RDONLY;
}

// True (with errno set) when the armed failure is this call's.
bool failing(const std::string& call) {
    if (injection.recording)
        injection.calls.push_back(call);
    if (injection.fired || injection.call != call)
        return false;
    injection.fired = true;
    errno = injection.error;
    return true;
}

} // namespace

extern "C" {
ssize_t __real_write(int fd, const void* data, size_t size);
int __real_fsync(int fd);
int __real_close(int fd);
int __real_linkat(int from, const char* fromPath, int to, const char* toPath, int flags);
int __real_renameat(int from, const char* fromPath, int to, const char* toPath);
int __real_renameat2(int from, const char* fromPath, int to, const char* toPath, unsigned flags);
int __real_openat(int folder, const char* path, int flags, ...);

ssize_t __wrap_write(int fd, const void* data, size_t size) {
    if (fd > STDERR_FILENO && isWritableFile(fd) && failing("write"))
        return -1;
    return __real_write(fd, data, size);
}

int __wrap_fsync(int fd) {
    if (failing(isDirectory(fd) ? "fsync folder" : "fsync file"))
        return -1;
    return __real_fsync(fd);
}

int __wrap_close(int fd) {
    // As on Linux, a close that fails has closed the descriptor all the same.
    if (isWritableFile(fd) && failing("close")) {
        const int error = errno;
        __real_close(fd);
        errno = error;
        return -1;
    }
    return __real_close(fd);
}

int __wrap_linkat(int from, const char* fromPath, int to, const char* toPath, int flags) {
    ++injection.attempts;
    if (injection.takenNames > 0) {
        --injection.takenNames;
        errno = EEXIST;
        return -1;
    }
    if (failing("linkat"))
        return -1;
    return __real_linkat(from, fromPath, to, toPath, flags);
}

int __wrap_renameat(int from, const char* fromPath, int to, const char* toPath) {
    if (failing("rename"))
        return -1;
    return __real_renameat(from, fromPath, to, toPath);
}

int __wrap_renameat2(int from, const char* fromPath, int to, const char* toPath, unsigned flags) {
    if (injection.noSwap) {
        errno = EINVAL;
        return -1;
    }
    if (failing("rename"))
        return -1;
    return __real_renameat2(from, fromPath, to, toPath, flags);
}

int __wrap_openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
    if ((flags & O_TMPFILE) == O_TMPFILE && injection.noUnnamedFiles) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
        ++injection.attempts;
        if (injection.takenNames > 0) {
            --injection.takenNames;
            errno = EEXIST;
            return -1;
        }
    }
    return __real_openat(folder, path, flags, mode);
}
}

namespace cone {

using testsupport::Bytes;
using testsupport::folderEntries;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

const Bytes OLD = {'o', 'l', 'd', '\n'};
const Bytes NEW(70000, 'n');

class Commit : public ::testing::Test {
protected:
    void TearDown() override { injection = Injection(); }
};

} // namespace

// Every step of a commit, made to fail, on both kinds of new file, for a new
// target and an existing one: commit() is false with that errno value, the
// target holds its old bytes (or is still missing), and the folder holds
// nothing new. A failed close is the case that went unnoticed before.
TEST_F(Commit, EachFailingStepKeepsTheOldBytesAndLeavesNothing) {
    const struct {
        const char* call;
        int error;
    } steps[] = {
        {"write", ENOSPC},  {"fsync file", EIO}, {"close", EDQUOT},
        {"linkat", EMLINK}, {"rename", EXDEV},   {"fsync folder", EIO},
    };
    for (const bool unnamed : {true, false}) {
        for (const bool existing : {true, false}) {
            for (const auto& step : steps) {
                if (!unnamed && std::strcmp(step.call, "linkat") == 0)
                    continue;
                SCOPED_TRACE(std::string(step.call) + (unnamed ? ", unnamed" : ", named") +
                             (existing ? ", existing target" : ", new target"));
                TempDir dir;
                ASSERT_TRUE(dir.ok());
                const std::string path = dir.path("target");
                if (existing) {
                    ASSERT_TRUE(writeFile(path, OLD));
                }
                injection = Injection();
                injection.noUnnamedFiles = !unnamed;
                injection.call = step.call;
                injection.error = step.error;

                AtomicFile file;
                ASSERT_TRUE(file.open(path.c_str()));
                file.write(NEW.data(), NEW.size());
                EXPECT_FALSE(file.commit());
                EXPECT_TRUE(injection.fired);
                EXPECT_EQ(step.error, file.errorNumber());
                if (existing) {
                    EXPECT_EQ(OLD, readFile(path));
                    EXPECT_EQ(std::vector<std::string>{"target"}, folderEntries(dir.root()));
                } else {
                    EXPECT_TRUE(folderEntries(dir.root()).empty());
                }
            }
        }
    }
}

// Without a swap of two names (NFS, some FUSE file systems) the rename has
// replaced the old file before the folder's sync can fail: the failure is
// still reported, and nothing but the target is left.
TEST_F(Commit, WithoutASwapAFailedFolderSyncIsReportedWithTheNewBytesInPlace) {
    TempDir dir;
    const std::string path = dir.path("target");
    ASSERT_TRUE(writeFile(path, OLD));
    injection.noSwap = true;
    injection.call = "fsync folder";
    injection.error = EIO;
    AtomicFile file;
    ASSERT_TRUE(file.open(path.c_str()));
    ASSERT_TRUE(file.write(NEW.data(), NEW.size()));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(EIO, file.errorNumber());
    EXPECT_EQ(NEW, readFile(path));
    EXPECT_EQ(std::vector<std::string>{"target"}, folderEntries(dir.root()));
}

// The order that makes a crash harmless: the bytes reach the disk before
// the name does, and the folder after the rename.
TEST_F(Commit, TheFileIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        TempDir dir;
        const std::string path = dir.path("target");
        ASSERT_TRUE(writeFile(path, OLD));
        injection = Injection();
        injection.noUnnamedFiles = !unnamed;
        AtomicFile file;
        ASSERT_TRUE(file.open(path.c_str()));
        injection.recording = true;
        ASSERT_TRUE(file.write(NEW.data(), NEW.size()));
        ASSERT_TRUE(file.commit());
        injection.recording = false;
        std::vector<std::string> expected = {"write", "fsync file", "close", "rename",
                                             "fsync folder"};
        if (unnamed)
            expected.insert(expected.begin() + 2, "linkat");
        std::vector<std::string> seen;
        for (const std::string& call : injection.calls)
            if (std::find(expected.begin(), expected.end(), call) != expected.end() &&
                (seen.empty() || seen.back() != call))
                seen.push_back(call);
        EXPECT_EQ(expected, seen);
        EXPECT_EQ(NEW, readFile(path));
    }
}

// A hundred names taken in advance (as a pre-planted name or a dead run's
// leftover would be) cost a hundred more tries, not the write.
TEST_F(Commit, TakenNamesAreSteppedOverUntilAFreeOneIsFound) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed: the link" : "named: the creation");
        TempDir dir;
        const std::string path = dir.path("target");
        injection = Injection();
        injection.noUnnamedFiles = !unnamed;
        injection.takenNames = 100;
        AtomicFile file;
        ASSERT_TRUE(file.open(path.c_str())) << file.errorText();
        ASSERT_TRUE(file.write(NEW.data(), NEW.size()));
        ASSERT_TRUE(file.commit()) << file.errorText();
        EXPECT_EQ(101, injection.attempts);
        EXPECT_EQ(NEW, readFile(path));
        EXPECT_EQ(std::vector<std::string>{"target"}, folderEntries(dir.root()));
    }
}

// A named new file is private too: 0600 under a random name even with
// umask 000, where the old 0666 would have let anyone read it.
TEST_F(Commit, ANamedNewFileIsOnlyTheWritersWhileItIsWritten) {
    TempDir dir;
    const std::string path = dir.path("target");
    ASSERT_TRUE(writeFile(path, OLD));
    injection.noUnnamedFiles = true;
    const mode_t saved = umask(0);
    std::set<std::string> names;
    for (int round = 0; round < 3; ++round) {
        AtomicFile file;
        ASSERT_TRUE(file.open(path.c_str()));
        ASSERT_TRUE(file.write(NEW.data(), NEW.size()));
        const std::vector<std::string> during = folderEntries(dir.root());
        ASSERT_EQ(2u, during.size());
        const std::string& name = during[0] == "target" ? during[1] : during[0];
        names.insert(name);
        EXPECT_EQ(0u, name.find("target."));
        EXPECT_EQ(std::string("target.").size() + detail::RANDOM_LETTERS + 4, name.size());
        struct stat st {};
        ASSERT_EQ(0, stat(dir.path(name).c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 07777);
        file.discard();
    }
    umask(saved);
    EXPECT_EQ(3u, names.size()) << "the names are not random";
    EXPECT_EQ(OLD, readFile(path));
}

TEST(StickyFolderRules, LinksFifosAndFilesOfOthersAreRefusedInSharedStickyFolders) {
    constexpr uid_t ME = 1000, FOLDER_OWNER = 0, STRANGER = 1001;
    const struct {
        const char* name;
        mode_t folderMode;
        uid_t ownerOfEntry;
        bool link, existing;
    } cases[] = {
        {"a stranger's entry in /tmp", 01777, STRANGER, false, false},
        {"my own entry in /tmp", 01777, ME, true, true},
        {"the folder owner's entry in /tmp", 01777, FOLDER_OWNER, true, true},
        {"a stranger's entry in a world-writable folder without the sticky bit", 0777, STRANGER,
         true, true},
        {"a stranger's entry in a sticky folder only its group may write", 01770, STRANGER, true,
         false},
        {"a stranger's entry in a sticky folder nobody else may write", 01755, STRANGER, true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat folder {};
        folder.st_mode = S_IFDIR | c.folderMode;
        folder.st_uid = FOLDER_OWNER;
        struct stat entry {};
        entry.st_uid = c.ownerOfEntry;
        EXPECT_EQ(c.link, detail::mayFollowLink(folder, entry, ME));
        EXPECT_EQ(c.existing, detail::mayOpenExisting(folder, entry, ME));
    }
}

TEST(TemporaryNames, FitTheLimitKeepWholeLettersAndDiffer) {
    std::string accented;
    for (int i = 0; i < 130; ++i)
        accented += "é"; // 260 bytes
    for (const std::size_t limit : {255u, 64u, 14u}) {
        for (const std::string& target :
             {std::string("cone.obj"), std::string(255, 'n'), accented}) {
            SCOPED_TRACE(std::to_string(limit) + " " + std::to_string(target.size()));
            const std::string name = detail::temporaryName(target, limit);
            EXPECT_LE(name.size(), limit);
            EXPECT_EQ(std::string::npos, name.find('/'));
            EXPECT_NE(name, detail::temporaryName(target, limit));
            // Cut between letters: the accented target's part is whole
            // two-byte letters.
            const std::size_t tail = 1 + detail::RANDOM_LETTERS + 4;
            if (target == accented && name.size() > tail) {
                EXPECT_EQ(0u, (name.size() - tail) % 2) << name;
            }
            if (limit == 255 && target.size() < 200) {
                EXPECT_EQ(0u, name.find(target + "."));
            }
        }
    }
}

TEST(Acls, ModesFromDefaultAclsGroupClassesAndWhatIsKept) {
    // tag, permissions, id; little-endian as the kernel keeps them.
    const auto blob = [](std::vector<std::uint32_t> entries) {
        std::string s = {2, 0, 0, 0};
        for (std::size_t i = 0; i + 2 < entries.size() + 1; i += 3)
            for (const std::uint32_t word : {entries[i] | entries[i + 1] << 16, entries[i + 2]})
                for (int k = 0; k < 4; ++k)
                    s += static_cast<char>((word >> (8 * k)) & 0xff);
        return s;
    };
    const std::string withMask = blob({1, 7, 0, 2, 7, 12345, 4, 5, 0, 0x10, 7, 0, 0x20, 5, 0});
    const std::string withoutMask = blob({1, 7, 0, 4, 5, 0, 0x20, 1, 0});
    EXPECT_EQ(0664u, detail::modeFromDefaultAcl(withMask, 0666));
    EXPECT_EQ(0640u, detail::modeFromDefaultAcl(withoutMask, 0666));
    EXPECT_EQ(0600u, detail::modeFromDefaultAcl(withMask, 0600));
    EXPECT_EQ(detail::NO_MODE, detail::modeFromDefaultAcl("not an acl", 0666));
    EXPECT_EQ(7u, detail::aclGroupClass(withMask));
    EXPECT_EQ(5u, detail::aclGroupClass(withoutMask));

    std::string dropped = withMask;
    ASSERT_TRUE(detail::dropOwningGroup(dropped));
    EXPECT_EQ(blob({1, 7, 0, 2, 7, 12345, 4, 0, 0, 0x10, 7, 0, 0x20, 5, 0}), dropped);

    EXPECT_EQ(06755u, detail::replacementMode(0106755, true, true));
    EXPECT_EQ(02755u, detail::replacementMode(06755, false, true));
    EXPECT_EQ(04705u, detail::replacementMode(06755, true, false));
    EXPECT_EQ(0604u, detail::replacementMode(0664, false, false));

    const mode_t saved = umask(027);
    EXPECT_EQ(027u, detail::currentUmask());
    umask(saved);
}

TEST(NamedDescriptors, StandardStreamsAndDescriptorFolders) {
    const struct {
        const char* path;
        int descriptor;
    } cases[] = {
        {"/dev/stdout", 1},
        {"/dev/stderr", 2},
        {"/dev/fd/1", 1},
        {"/proc/self/fd/7", 7},
        {"/proc/thread-self/fd/3", 3},
        {"/dev/fd/", -1},
        {"/dev/fd/1x", -1},
        {"/dev/fd/9999999999", -1},
        {"/dev/stdout2", -1},
        {"dev/stdout", -1},
        {"/proc/1/fd/1", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.descriptor, detail::namedDescriptor(c.path)) << c.path;
}

// The handler's work: remove every name in the table, and only in the
// process that made them, not in a forked child holding a copy.
TEST(SignalCleanupTable, RemovesTheNamesOfThisProcessOnly) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const int folder = open(dir.root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_TRUE(writeFile(dir.path("pending"), OLD));
    ASSERT_TRUE(writeFile(dir.path("kept"), OLD));
    const int slot = detail::addPending(folder, "pending");
    ASSERT_NE(detail::NO_SLOT, slot);
    const int removed = detail::addPending(folder, "kept");
    detail::removePending(removed);

    EXPECT_EQ(0, testsupport::inChild([] {
                  detail::removeAllPending();
                  return 0;
              }));
    EXPECT_EQ((std::vector<std::string>{"kept", "pending"}), folderEntries(dir.root()));
    detail::removeAllPending();
    EXPECT_EQ(std::vector<std::string>{"kept"}, folderEntries(dir.root()));
    detail::removePending(slot);
    close(folder);
}

} // namespace cone
