// pelvano-cli rom build, board write and firmware make on a copy of the shipped humanoid.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/cli_runner.h"
#include "vboard/firmware_image.h"

namespace pelvano::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Replaces the humanoid's map with a tiny one, so that sizes and addresses in the ROM can be
// worked out by hand. Switch 0 plays demo.rsc; switch 1 names nomap.rsc, which is never created.
class RomCli : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(PELVANO_SOURCE_DIR) / "resources/models/humanoid", dir / "robot");
        WriteBytes(dir / "robot/m.txt",
                   Utf16File("_MOTION_FORMAT:[POSEDEF_WORD_N]\n_ENABLE_AXIS:[2]\n"
                             "_POSE:[5]-[0x0010,0x0020]-[1]-[-1]-[[]]\n"
                             "_POSE:[5]-[0x0000,0x0000]-[-1]-[-1]-[[]]\n"));
        // m.txt is named twice, as the startup motion and as the only demo entry. The layout test
        // still expects the script right behind a single copy of the motion.
        WriteBytes(dir / "robot/demo.rsc",
                   Utf16File("SCRIPT:[[AUTODEMO_V1]]\n\nAUTODEMO:[1]-[[]]\n"
                             "STARTUPMOT_FILE:[[m.txt]]\n\nAUTODEMO_FILE:[-1]-[[m.txt]]\n"));
        WriteBytes(dir / "robot/tavo_map.ini",
                   Utf16File("MODESW:[0]-[1]-[[demo.rsc]]\nMODESW:[1]-[0]-[[nomap.rsc]]\n"));
        project = Quote((dir / "robot/humanoid.rpj").string());
    }
    TempDir dir;
    std::string project;
};

TEST_F(RomCli, BuildWritesBothAreasAndTheirLayout) {
    CliResult r = RunCli("rom build " + project + " -o " + Quote((dir / "out").string()));
    ASSERT_EQ(r.status, 0) << r.err;
    // A missing script is only a warning: the build succeeds and switch 1 ends up with the kind
    // "nothing".
    EXPECT_NE(r.err.find("warning 270: 'nomap.rsc'"), std::string::npos) << r.err;
    const json layout = json::parse(r.out);
    const json& area = layout["settingsArea"];
    // 21 axes: two poses of 44-byte value blocks after a 10-byte stream.
    EXPECT_EQ(area["motions"][0]["address"], 0x516);
    // 10 + 2 * 44 = 98 bytes. The motion file lists two axes, but the blocks are sized for the 21
    // of the robot.
    EXPECT_EQ(area["motions"][0]["size"], 98);
    EXPECT_EQ(area["modeSwitches"][0]["kind"], "autoDemo");
    EXPECT_EQ(area["modeSwitches"][0]["address"], 0x516 + 98);
    EXPECT_EQ(area["modeSwitches"][0]["size"], 13);
    EXPECT_EQ(area["modeSwitches"][1]["kind"], "nothing");
    // 1302 + 98 + 13 + 1280 = 2693 bytes, which the file on disk must match exactly.
    EXPECT_EQ(area["length"], 0x516 + 98 + 13 + 1280);

    const std::string rom = ReadBytes(dir / "out/rom_settings.bin");
    ASSERT_EQ(rom.size(), area["length"].get<size_t>());
    // The length is passed because the text starts with a zero byte, at which a plain literal
    // would end.
    EXPECT_EQ(rom.substr(0, 8), std::string("\x00\x01\x00\x00\x00\x04\x00\x00", 8));
    // After the byte 0x02 come 78 05 00, which read low byte first give 0x578. That is 0x516 + 98,
    // the address of the script checked above.
    EXPECT_EQ(rom.substr(0x140, 4), std::string("\x02\x78\x05\x00", 4));
    const std::string voices = ReadBytes(dir / "out/rom_voices.bin");
    EXPECT_EQ(voices.size(), 1028u);
    EXPECT_EQ(layout["voiceArea"]["size"], 1028);
}

TEST_F(RomCli, BoardWriteAsksFirstAndWritesOnlyWhenTold) {
    // RunCli gives the program no standard input, so the question cannot be answered and counts as
    // declined. The missing message 263 shows that nothing was written.
    CliResult declined = RunCli("board write " + project + " --modes");
    EXPECT_EQ(declined.status, 1);
    EXPECT_NE(declined.err.find("warning 7: "), std::string::npos) << declined.err;
    EXPECT_EQ(declined.err.find("263"), std::string::npos) << declined.err;

    CliResult written = RunCli("board write " + project + " --all --yes");
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_NE(written.err.find("message 263: "), std::string::npos) << written.err;

    // The areas must be chosen by exactly one option here: none at all fails, and so do --modes
    // and --voices together.
    EXPECT_NE(RunCli("board write " + project).status, 0);
    EXPECT_NE(RunCli("board write " + project + " --modes --voices").status, 0);
    EXPECT_NE(RunCli("rom build " + Quote((dir / "none.rpj").string()) + " -o " +
                     Quote((dir / "out").string()))
                  .status,
              0);
}

// The virtual board keeps what was written into it for the next program: written with the
// project's settings, it answers with the project's robot name (so the editor asks no
// question when that project connects), and the default board lives in the state folder.
TEST_F(RomCli, TheVirtualBoardKeepsItsFlashForTheNextProgram) {
    // environment goes in front of the command as arguments of env, so it can set variables or,
    // with -u, remove one. file is where that setting must put the flash.
    struct Case {
        std::string environment;
        fs::path file;
    };
    const Case cases[] = {
        {"PELVANO_BOARD_FLASH=" + Quote((dir / "desk.flash").string()), dir / "desk.flash"},
        {"PELVANO_BOARD=" + Quote("embedded:" + (dir / "other.flash").string()),
         dir / "other.flash"},
        {"-u PELVANO_BOARD_FLASH XDG_STATE_HOME=" + Quote((dir / "state").string()),
         dir / "state/pelvano/board.flash"},
    };
    for (const Case& c : cases) {
        // The flash file does not exist yet, so the board must answer with the name of a blank
        // one. Without this check, a leftover file could make the later comparison pass.
        const CliResult fresh = RunCli("board status", c.environment);
        ASSERT_EQ(fresh.status, 0) << fresh.err;
        EXPECT_EQ(json::parse(fresh.out)["robotName"], "KB-TQ220");
        const CliResult written = RunCli("board write " + project + " --all --yes", c.environment);
        ASSERT_EQ(written.status, 0) << written.err;
        EXPECT_TRUE(fs::is_regular_file(c.file)) << c.environment;
        // This is a new process, so the robot name can only have come from what the write left on
        // disk.
        const CliResult later = RunCli("board status", c.environment);
        ASSERT_EQ(later.status, 0) << later.err;
        EXPECT_EQ(json::parse(later.out)["robotName"], "Humanoid20") << c.environment;
    }
    // Without a setting every run starts blank, as the tests' own boards do.
    EXPECT_EQ(json::parse(RunCli("board status").out)["robotName"], "KB-TQ220");
}

TEST(FirmwareCli, MakeWritesAnImageTheVirtualBoardTakes) {
    TempDir dir;
    const fs::path file = dir / "fw.bin";
    CliResult r =
        RunCli("firmware make --version 2.5 --build 77 --size 300 -o " + Quote(file.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = ReadBytes(file);
    EXPECT_EQ(bytes.size(), vboard::kFirmwareHeaderSize + 300);
    // The image is checked with the virtual board's own code rather than by comparing bytes, so
    // the maker and the taker of the format are tested against each other.
    const auto info = vboard::CheckFirmwareImage(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(info);
    // The version is held in 256ths: 2.5 * 256 = 640 = 0x0280.
    EXPECT_EQ(info->version, 0x0280);
    EXPECT_EQ(info->build, 77u);
    // On the same scale 300 would be 76,800, more than 16 bits can hold.
    EXPECT_NE(RunCli("firmware make --version 300 --build 1 -o " + Quote(file.string())).status, 0);
}

}  // namespace
}  // namespace pelvano::test
