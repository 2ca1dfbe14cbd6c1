// Writing where only POSIX systems can make it fail or redirect it: a
// file-size limit in a forked child, symbolic links, FIFOs. Not built for
// Windows.
#include "BmpTestSupport.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace cone {

using namespace bmptest;
using testsupport::folderEntries;
using testsupport::inChild;

namespace {

Bytes ramp(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(7 * i + 1);
    return bytes;
}

} // namespace

// A file-size limit makes the write fail after the file was opened; it is
// set in a forked child so that nothing else in this process is affected,
// with SIGXFSZ ignored so that the write fails instead of killing the child.
// The target existed before, directly or behind a symbolic link: it keeps
// its bytes, the link stays, and the folder holds nothing new.
TEST(BmpWrite, AFailedWriteKeepsTheExistingTargetAndLeavesNoOtherFile) {
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a symbolic link" : "the file itself");
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string small = dir.path("small.bmp");
        const std::string target = dir.path("target.bmp");
        const std::string link = dir.path("link.bmp");
        const Bytes old = picture3x2(true);
        ASSERT_TRUE(writeFile(target, old));
        if (throughLink) {
            ASSERT_EQ(0, symlink("target.bmp", link.c_str()));
        }
        const std::string path = throughLink ? link : target;
        const Bytes pixels(64 * 64 * 3, 7);
        const int status = inChild([&] {
            if (!testsupport::limitFileSize(1000))
                return 10;
            Bmp bmp;
            // Within the limit, writing works...
            if (!bmp.write(small.c_str(), 2, 2, 3, pixels.data()))
                return 11;
            // ...past it, the failure is reported.
            if (bmp.write(path.c_str(), 64, 64, 3, pixels.data()))
                return 12;
            return bmp.errorMessage() == "Failed to write an output file." ? 0 : 13;
        });
        EXPECT_EQ(0, status) << "10 setrlimit, 11 small write failed, 12 large write "
                                "succeeded, 13 wrong message";
        EXPECT_EQ(70u, readFile(small).size());
        EXPECT_EQ(old, readFile(target));
        const std::vector<std::string> left =
            throughLink ? std::vector<std::string>{"link.bmp", "small.bmp", "target.bmp"}
                        : std::vector<std::string>{"small.bmp", "target.bmp"};
        EXPECT_EQ(left, folderEntries(dir.root()));
        EXPECT_EQ(throughLink, std::filesystem::is_symlink(link));
    }
}

// A FIFO cannot be replaced by a rename without losing what the path stands
// for: its reader gets the same bytes as a file would hold, and the FIFO stays.
TEST(BmpWrite, AFifoTargetIsWrittenInPlace) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const Bytes pixels = ramp(3 * 3 * 3);
    Bmp bmp;
    ASSERT_TRUE(bmp.write(dir.path("file.bmp").c_str(), 3, 3, 3, pixels.data()));
    const std::string fifo = dir.path("fifo.bmp");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // The reader is there first: a FIFO without one is an error at once.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const bool written = bmp.write(fifo.c_str(), 3, 3, 3, pixels.data());
    Bytes received;
    unsigned char chunk[4096];
    ssize_t n;
    while ((n = read(reader, chunk, sizeof chunk)) > 0)
        received.insert(received.end(), chunk, chunk + n);
    close(reader);
    EXPECT_TRUE(written) << bmp.errorMessage();
    EXPECT_EQ(readFile(dir.path("file.bmp")), received);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ((std::vector<std::string>{"fifo.bmp", "file.bmp"}), folderEntries(dir.root()));
}

} // namespace cone
