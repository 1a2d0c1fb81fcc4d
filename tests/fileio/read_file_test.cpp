/*
 * Checks reading a file whole and in pieces. ReadFileBytes takes a name and a size limit and gives
 * either the bytes or an error, while OpenForReading gives a file object that is then read by
 * offset.
 */
#include "fileio/read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "fileio/file_error.h"
#include "support/temp_dir.h"

namespace pelvano::fileio {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;

TEST(ReadFile, ReadsOnlyRegularFilesWithinTheLimit) {
    TempDir dir;
    WriteBytes(dir / "ten", "0123456789");
    fs::create_symlink(dir / "ten", dir / "link");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        fs::path name;
        std::uint64_t limit;
        std::error_code error;  // clear: read
    };
    // The limit is inclusive: the ten bytes of "ten" pass with limit 10 and fail with 9 as too
    // large, without a shortened result.
    const Case cases[] = {
        {dir / "ten", 10, {}},
        {dir / "link", 10, {}},  // the user chose the name: a link to a file is that file
        {dir / "ten", 9, MakeError(FileError::kTooLarge)},
        {dir / "fifo", 100, MakeError(FileError::kNotRegular)},  // and no wait for a writer
        {"/dev/zero", 100, MakeError(FileError::kNotRegular)},
        {dir.path(), 100, MakeError(FileError::kIsFolder)},
        {dir / "missing", 100, std::make_error_code(std::errc::no_such_file_or_directory)},
        {"", 100, MakeError(FileError::kNoName)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.string() + " limit " + std::to_string(c.limit));
        std::error_code error;
        std::optional<std::string> bytes = ReadFileBytes(c.name, c.limit, error);
        EXPECT_EQ(error, c.error) << error.message();
        EXPECT_EQ(bytes.has_value(), !c.error);
        if (bytes) {
            EXPECT_EQ(*bytes, "0123456789");
        }
    }
}

TEST(ReadFile, PartialReadsStopAtTheEnd) {
    TempDir dir;
    WriteBytes(dir / "ten", "0123456789");
    std::error_code error;
    ReadableFile file = OpenForReading(dir / "ten", 100, error);
    ASSERT_TRUE(file.is_open());
    EXPECT_EQ(file.size(), 10u);
    // ReadAt takes an offset and a count. From offset 8 only two of the four bytes asked for are
    // left, and offset 20 lies past the end, which gives an empty string and not a failure.
    EXPECT_EQ(file.ReadAt(0, 4), "0123");
    EXPECT_EQ(file.ReadAt(8, 4), "89");
    EXPECT_EQ(file.ReadAt(20, 4), "");
    // A file that was never opened gives no value at all, which keeps this apart from the empty
    // string at the end of a file.
    EXPECT_FALSE(ReadableFile().ReadAt(0, 1));
}

}  // namespace
}  // namespace pelvano::fileio
