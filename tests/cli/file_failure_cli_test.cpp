// pelvano-cli on hostile file names: folders, FIFOs and devices as inputs, links, FIFOs and
// empty names as outputs, links planted where a writer might put its temporary file. Every
// case must end with a non-zero status and a reason, and leave every other file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "cli/cli_runner.h"

namespace pelvano::test {
namespace {

namespace fs = std::filesystem;

class FileFailureCli : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(dir / "victim", "keep me");
        ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
        fs::create_symlink(dir / "victim", dir / "link");
        fs::create_directory(dir / "folder");
        // Larger than the board's firmware area; sparse, so it costs nothing.
        WriteBytes(dir / "huge.bin", "");
        fs::resize_file(dir / "huge.bin", 3u * 1024 * 1024);
    }
    void TearDown() override {
        EXPECT_EQ(ReadBytes(dir / "victim"), "keep me");
        EXPECT_TRUE(fs::is_symlink(dir / "link"));
        EXPECT_EQ(fs::symlink_status(dir / "fifo").type(), fs::file_type::fifo);
    }
    std::string Path(const char* name) const { return Quote((dir / name).string()); }
    TempDir dir;
};

TEST_F(FileFailureCli, InputsThatAreNoRegularFileAreRefused) {
    struct Case {
        std::string arguments;
        std::string reason;
    };
    const std::string make = "firmware make --version 1 --build 1 -o " + Path("fw.bin");
    const Case cases[] = {
        {"board play " + Path("folder"), "is a folder"},
        {"board play " + Path("fifo"), "not a regular file"},
        {"board play /dev/zero", "not a regular file"},
        {make + " --code " + Path("folder"), "is a folder"},
        {make + " --code " + Path("fifo"), "not a regular file"},
        {make + " --code /dev/zero", "not a regular file"},
        {make + " --code " + Path("huge.bin"), "at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliResult r = RunCli(c.arguments);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "fw.bin"));
}

TEST_F(FileFailureCli, OutputsThatAreNoRegularFileAreNeverReplaced) {
    const std::string make = "firmware make --version 1 --build 1 -o ";
    for (const std::string& output : {Path("fifo"), Path("link"), Path("folder"), std::string("''"),
                                      std::string("/dev/null")}) {
        SCOPED_TRACE(output);
        const CliResult r = RunCli(make + output);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    }
    EXPECT_EQ(RunCli("rom build x.rpj -o ''").status, 1);
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST_F(FileFailureCli, RomBuildNeverWritesThroughAPlantedLink) {
    fs::copy(fs::path(PELVANO_SOURCE_DIR) / "resources/models/humanoid", dir / "robot");
    const std::string project = Quote((dir / "robot/humanoid.rpj").string());
    fs::create_directory(dir / "out");
    for (const char* planted : {"rom_settings.bin.tmp", "rom_voices.bin.tmp"}) {
        fs::create_symlink(dir / "victim", dir / "out" / planted);
    }
    CliResult r = RunCli("rom build " + project + " -o " + Path("out"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "out/rom_settings.bin")));

    // An image that is itself a link is refused, not replaced.
    fs::remove(dir / "out/rom_voices.bin");
    fs::create_symlink(dir / "victim", dir / "out/rom_voices.bin");
    r = RunCli("rom build " + project + " -o " + Path("out"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("rom_voices.bin: not a regular file"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir / "out/rom_voices.bin"));
}

}  // namespace
}  // namespace pelvano::test
