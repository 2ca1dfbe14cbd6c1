// Replacing files: what a reader of the target sees before, after and instead
// of a commit, what is left in the folder, names with spaces and non-ASCII
// letters, and targets that cannot be opened. Failures are made real: a
// missing folder, a folder as target, no memory. What needs POSIX is in
// AtomicFilePosixTest.cpp.
#include "support/FailingAllocation.h"
#include "support/TempFiles.h"
#include <cone/io/AtomicFile.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace cone {

using testsupport::Bytes;
using testsupport::folderEntries;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

const Bytes OLD = {'o', 'l', 'd', '\n'};
const Bytes NEW = {'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's', '\n'};

} // namespace

TEST(AtomicFile, CreatesANewFileFromSeveralWrites) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path("out.bin");
    AtomicFile file;
    ASSERT_TRUE(file.open(path.c_str()));
    ASSERT_TRUE(file.write(NEW.data(), 3));
    ASSERT_TRUE(file.write(NEW.data() + 3, NEW.size() - 3));
    ASSERT_TRUE(file.write(nullptr, 0));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(0, file.errorNumber());
    EXPECT_EQ(NEW, readFile(path));
    EXPECT_EQ(std::vector<std::string>{"out.bin"}, folderEntries(dir.root()));
}

TEST(AtomicFile, TheTargetKeepsItsOldBytesUntilTheCommit) {
    TempDir dir;
    const std::string path = dir.path("target");
    ASSERT_TRUE(writeFile(path, OLD));

    AtomicFile file;
    ASSERT_TRUE(file.open(path.c_str()));
    ASSERT_TRUE(file.write(NEW.data(), NEW.size()));
    EXPECT_EQ(OLD, readFile(path));
#ifndef __linux__
    // Linux's new file has no name until the commit (AtomicFilePosixTest);
    // elsewhere it has one beside the target, random, ending in ".tmp".
    const std::vector<std::string> during = folderEntries(dir.root());
    ASSERT_EQ(2u, during.size());
    EXPECT_EQ(0u, during[1].find("target.")) << during[1];
    EXPECT_EQ(during[1].size() - 4, during[1].rfind(".tmp")) << during[1];
#endif
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(NEW, readFile(path));
    EXPECT_EQ(std::vector<std::string>{"target"}, folderEntries(dir.root()));
}

// Paths are UTF-8 everywhere; on Windows they must reach the wide-character
// calls intact, or the file would be made under a name in the ANSI code page.
TEST(AtomicFile, NamesWithSpacesAndNonAsciiLettersAreCreatedAndReplaced) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string folder = "dossier été";
    const std::string name = "конус 円.bin";
    ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(dir.path(folder))));
    const std::string path = dir.path(folder) + "/" + name;
    for (const Bytes& bytes : {OLD, NEW}) {
        AtomicFile file;
        ASSERT_TRUE(file.open(path.c_str())) << file.errorNumber();
        ASSERT_TRUE(file.write(bytes.data(), bytes.size()));
        ASSERT_TRUE(file.commit()) << file.errorNumber();
        EXPECT_EQ(bytes, readFile(path));
        EXPECT_EQ(std::vector<std::string>{name}, folderEntries(dir.path(folder)));
    }
}

TEST(AtomicFile, DiscardingOrDroppingLeavesOnlyTheOldTarget) {
    for (const bool explicitDiscard : {true, false}) {
        SCOPED_TRACE(explicitDiscard ? "discard()" : "destructor");
        TempDir dir;
        const std::string path = dir.path("target");
        ASSERT_TRUE(writeFile(path, OLD));
        {
            AtomicFile file;
            ASSERT_TRUE(file.open(path.c_str()));
            ASSERT_TRUE(file.write(NEW.data(), NEW.size()));
            if (explicitDiscard)
                file.discard();
        }
        EXPECT_EQ(OLD, readFile(path));
        EXPECT_EQ(std::vector<std::string>{"target"}, folderEntries(dir.root()));
    }
}

TEST(AtomicFile, TargetsThatCannotBeOpenedCreateNothing) {
    TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.path("folder")));
    ASSERT_TRUE(writeFile(dir.path("plain"), OLD));
#ifdef _WIN32
    // Windows does not tell a file in the way from a missing folder.
    const int belowAFile = ENOENT;
#else
    const int belowAFile = ENOTDIR;
#endif
    const struct {
        const char* name;
        std::string path;
        int error;
    } cases[] = {
        {"missing folder", dir.path("missing/out"), ENOENT},
        {"a folder", dir.path("folder"), EISDIR},
        {"below a plain file", dir.path("plain/out"), belowAFile},
        {"empty path", "", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicFile file;
        EXPECT_FALSE(file.open(c.path.c_str()));
        EXPECT_EQ(c.error, file.errorNumber());
        EXPECT_FALSE(file.write(NEW.data(), NEW.size()));
        EXPECT_FALSE(file.commit());
    }
    AtomicFile null;
    EXPECT_FALSE(null.open(nullptr));
    EXPECT_EQ((std::vector<std::string>{"folder", "plain"}), folderEntries(dir.root()));
    EXPECT_EQ(OLD, readFile(dir.path("plain")));
}

// The paths are copied on open(); without memory for them open() fails
// like any other refusal instead of throwing, and creates nothing.
TEST(AtomicFile, RunningOutOfMemoryFailsTheOpenWithoutAnException) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string fresh = dir.path("fresh");
    const std::string kept = dir.path("kept");
    ASSERT_TRUE(writeFile(kept, OLD));
    for (const std::string& path : {fresh, kept}) {
        SCOPED_TRACE(path);
        AtomicFile file;
        bool opened = true;
        bool threw = false;
        testsupport::failAllocations(true);
        try {
            opened = file.open(path.c_str());
        } catch (...) {
            threw = true;
        }
        testsupport::failAllocations(false);
        EXPECT_FALSE(threw);
        EXPECT_FALSE(opened);
        EXPECT_EQ(ENOMEM, file.errorNumber());
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ((std::vector<std::string>{"kept"}), folderEntries(dir.root()));
    EXPECT_EQ(OLD, readFile(kept));
}

TEST(AtomicFile, CommittingWithoutOpeningFails) {
    AtomicFile file;
    EXPECT_FALSE(file.write(NEW.data(), NEW.size()));
    EXPECT_EQ(EBADF, file.errorNumber());
    AtomicFile other;
    EXPECT_FALSE(other.commit());
    EXPECT_EQ(EBADF, other.errorNumber());
}

} // namespace cone
