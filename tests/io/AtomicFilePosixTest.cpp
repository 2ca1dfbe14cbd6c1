// What only POSIX systems have: permission bits, a write cut short by a
// file-size limit in a forked child, symbolic links, FIFOs and a redirected
// standard output. Not built for Windows.
#include "support/ChildProcess.h"
#include "support/TempFiles.h"
#include <cone/io/AtomicFile.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
}

} // namespace

TEST(AtomicFile, ANewFileGetsTheUsualModeAndAReplacedOneKeepsItsOwn) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string fresh = dir.path("fresh");
    const std::string kept = dir.path("kept");
    ASSERT_TRUE(writeFile(kept, OLD));
    ASSERT_EQ(0, chmod(kept.c_str(), 0640));
    for (const std::string& path : {fresh, kept}) {
        AtomicFile file;
        ASSERT_TRUE(file.open(path.c_str()));
        ASSERT_TRUE(file.write(NEW.data(), NEW.size()));
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(NEW, readFile(path));
    }
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(0666u & ~mask, modeOf(fresh));
    EXPECT_EQ(0640u, modeOf(kept));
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

TEST(AtomicFile, ASymbolicLinkStaysAndTheFileItNamesIsReplaced) {
    TempDir dir;
    const std::string real = dir.path("real");
    const std::string link = dir.path("link");
    ASSERT_TRUE(writeFile(real, OLD));
    ASSERT_EQ(0, symlink("real", link.c_str()));
    AtomicFile file;
    ASSERT_TRUE(file.open(link.c_str()));
    ASSERT_TRUE(file.write(NEW.data(), NEW.size()));
    ASSERT_TRUE(file.commit());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(NEW, readFile(real));
    EXPECT_EQ((std::vector<std::string>{"link", "real"}), folderEntries(dir.root()));
}

TEST(AtomicFile, AFifoIsWrittenInPlaceAndNeverRemoved) {
    TempDir dir;
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    Bytes received;
    std::thread reader([&] { received = readFile(fifo); });
    {
        AtomicFile file;
        const bool opened = file.open(fifo.c_str());
        EXPECT_TRUE(opened);
        EXPECT_TRUE(file.write(NEW.data(), NEW.size()));
        EXPECT_TRUE(file.commit());
        if (!opened) // unblock the reader
            close(open(fifo.c_str(), O_WRONLY));
    }
    reader.join();
    EXPECT_EQ(NEW, received);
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

} // namespace cone
