// Reading what only POSIX systems have: FIFOs, devices, symbolic links, and
// a child process that is killed if a read hangs. Not built for Windows.
#include "BmpTestSupport.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace cone {

using namespace bmptest;
using testsupport::inChild;

// What is not a regular file is refused at once with the open message: a
// FIFO without a writer would block the opening, /dev/zero would never end.
// Each read runs in a child that is killed if it has not answered within a
// second, so a regression fails the test instead of hanging it.
TEST(BmpRead, FilesThatAreNotRegularAreRefusedWithoutWaiting) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string fifo = dir.path("grid512.bmp");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string folder = dir.path("folder.bmp");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"FIFO without a writer", fifo},
        {"folder", folder},
        {"endless device", "/dev/zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (access(c.path.c_str(), R_OK) != 0) {
            ADD_FAILURE() << c.path << " is missing";
            continue;
        }
        const int status = inChild(
            [&] {
                Bmp bmp;
                if (bmp.read(c.path.c_str()))
                    return 1;
                if (bmp.errorMessage() != "Failed to open a BMP file to read.")
                    return 2;
                return bmp.pixels() == nullptr && bmp.width() == 0 ? 0 : 3;
            },
            std::chrono::seconds(1));
        EXPECT_EQ(0, status) << "1 read, 2 other message, 3 not empty, "
                             << testsupport::CHILD_TIMED_OUT << " still reading after 1 s";
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    // A symbolic link to a regular file is read through.
    ASSERT_TRUE(writeFile(dir.path("real.bmp"), picture3x2(true)));
    ASSERT_EQ(0, symlink("real.bmp", dir.path("link.bmp").c_str()));
    Bmp bmp;
    EXPECT_TRUE(bmp.read(dir.path("link.bmp").c_str())) << bmp.errorMessage();
    EXPECT_EQ(picture3x2Rgb(), rgbPixelsOf(bmp));
}

} // namespace cone
