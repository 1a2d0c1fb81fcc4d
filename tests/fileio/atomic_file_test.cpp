/*
 * Checks that writing a file through a temporary either replaces the target completely or leaves
 * the folder as it was. The tests use real files in a TempDir, because links, pipes, permissions
 * and size limits decide the outcome. Failures come back in a std::error_code, and the folder is
 * then read again for the target's bytes and for leftovers. The size limit test changes state of
 * the whole process and has to put it back.
 */
#include "fileio/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/file_error.h"
#include "support/temp_dir.h"

namespace pelvano::fileio {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Sorted because directory_iterator gives entries in no particular order. Comparing the whole list
// also shows a leftover temporary file, whatever its name.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, ReplacesTheFileAndLeavesNothingElse) {
    TempDir dir;
    WriteBytes(dir / "out.bin", "old");
    ::chmod((dir / "out.bin").c_str(), 0640);
    std::error_code error;
    ASSERT_TRUE(WriteFileAtomically(dir / "out.bin", std::string_view("new bytes"), error))
        << error.message();
    EXPECT_EQ(ReadBytes(dir / "out.bin"), "new bytes");
    // The new file keeps the 0640 set on the old one: read and write for the owner, read for the
    // group.
    EXPECT_EQ(fs::status(dir / "out.bin").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.bin"});
}

TEST(AtomicFile, PlantedLinksAtTemporaryNamesAreNeverFollowed) {
    TempDir dir;
    WriteBytes(dir / "victim", "keep me");
    // Every name an older writer used for its temporary file.
    for (const char* planted : {"rom_settings.bin.tmp", ".rom_settings.bin.tmp"}) {
        // A writer that opened one of these names would write through the link into victim.
        fs::create_symlink(dir / "victim", dir / planted);
    }
    std::error_code error;
    ASSERT_TRUE(WriteFileAtomically(dir / "rom_settings.bin", std::string_view("image"), error));
    EXPECT_EQ(ReadBytes(dir / "victim"), "keep me");
    EXPECT_EQ(ReadBytes(dir / "rom_settings.bin"), "image");
}

TEST(AtomicFile, RefusesOutputsThatAreNoRegularFile) {
    TempDir dir;
    WriteBytes(dir / "victim", "keep me");
    fs::create_symlink(dir / "victim", dir / "link");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    struct Case {
        fs::path name;
        FileError why;
    };
    for (const Case& c :
         {Case{dir / "link", FileError::kNotRegular}, Case{dir / "fifo", FileError::kNotRegular},
          Case{"/dev/null", FileError::kNotRegular}, Case{dir / "folder", FileError::kIsFolder},
          Case{"", FileError::kNoName}}) {
        SCOPED_TRACE(c.name.string());
        EXPECT_EQ(CheckOutputName(c.name), MakeError(c.why));
        std::error_code error;
        EXPECT_FALSE(WriteFileAtomically(c.name, std::string_view("x"), error));
        EXPECT_EQ(error, MakeError(c.why));
    }
    // A rename over the link or the pipe would replace it, so both must still be what they were.
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(fs::status(dir / "fifo").type(), fs::file_type::fifo);
    EXPECT_EQ(ReadBytes(dir / "victim"), "keep me");
    EXPECT_FALSE(CheckOutputName(dir / "new-file"));
}

// A full disk and a file size limit look the same to a writer: the write fails.
TEST(AtomicFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    TempDir dir;
    WriteBytes(dir / "out.bin", "old");
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit drops, so the process may raise it again afterwards. The 4096 bytes
    // written below go past 1024.
    small.rlim_cur = 1024;
    // SIGXFSZ ends the process by default. Ignored, it lets the write fail with EFBIG, the
    // file_too_large expected below.
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::error_code error;
    // The result is kept and checked later, so that the limit and the signal handler are restored
    // before an expectation runs.
    const bool written = WriteFileAtomically(dir / "out.bin", std::string(4096, 'x'), error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, std::errc::file_too_large) << error.message();
    EXPECT_EQ(ReadBytes(dir / "out.bin"), "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.bin"});
}

TEST(AtomicFile, ADiscardedFileLeavesTheTargetAsItWas) {
    TempDir dir;
    {
        // The inner scope ends with the file only half written, so its destructor has run before
        // the folder is listed.
        AtomicFile file;
        ASSERT_TRUE(file.Open(dir / "new.bin"));
        ASSERT_TRUE(file.Write(std::string_view("half")));
    }
    EXPECT_TRUE(Names(dir.path()).empty());
    std::error_code error;
    EXPECT_FALSE(WriteFileAtomically(dir / "missing" / "x.bin", std::string_view("x"), error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace pelvano::fileio
