// Files a project names outside its folder: read, never written without leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/cli_runner.h"

namespace pelvano::test {
namespace {

namespace fs = std::filesystem;

// The project lives in robot/ and victim.ini lies beside it, outside the project folder. Its bytes
// are kept in victim so a test can prove that a refused command changed nothing.
class OutsideProjectCli : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the recursive option, fs::copy takes only the files directly in the folder and
        // leaves its subfolders behind.
        fs::copy(fs::path(PELVANO_SOURCE_DIR) / "resources/models/humanoid", dir / "robot");
        fs::copy_file(dir / "robot/tavo_rom.ini", dir / "victim.ini");
        victim = ReadBytes(dir / "victim.ini");
    }
    // The project with ROMINI naming `rom`.
    std::string Project(const std::string& rom) {
        // Each call overwrites the same shared.rpj, so only the latest project is valid. ROMINI
        // alone varies; the other names stay inside the folder.
        WriteBytes(dir / "robot/shared.rpj",
                   Utf16File("MODELNAME:[[Humanoid20]]\nROMINI:[[" + rom +
                             "]]\nSYSINI:[[tavo_sys.ini]]\nMAPINI:[[tavo_map.ini]]\n"
                             "DEFPOSINI:[[tavo_defpos.ini]]\nSLDINI:[[tavo_sld.ini]]\n"));
        return Quote((dir / "robot/shared.rpj").string());
    }
    TempDir dir;
    std::string victim;
};

TEST_F(OutsideProjectCli, ANameOutsideTheProjectIsReadButNotWritten) {
    // The same file is named in two ways, relative with a backslash and as an absolute path,
    // because both must be recognised as outside.
    for (const std::string& rom : {std::string("..\\victim.ini"), (dir / "victim.ini").string()}) {
        SCOPED_TRACE(rom);
        const std::string project = Project(rom);
        const CliResult check = RunCli("project check " + project);
        EXPECT_EQ(check.status, 0) << check.err;
        EXPECT_NE(check.err.find("warning: ROMINI names"), std::string::npos) << check.err;
        EXPECT_NE(check.out.find("\"insideProject\": false"), std::string::npos);

        const CliResult refused = RunCli("board write " + project + " --modes --yes");
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("--allow-outside"), std::string::npos) << refused.err;
        // Message 263 accompanies a completed write in the ROM tests, so its absence shows that
        // the refusal came before the board was written.
        EXPECT_EQ(refused.err.find("message 263"), std::string::npos) << refused.err;
        EXPECT_EQ(ReadBytes(dir / "victim.ini"), victim);
    }
    // Given leave, the write goes through and saves the file where the project says.
    fs::remove(dir / "victim.ini");
    const CliResult allowed =
        RunCli("board write " + Project("..\\victim.ini") + " --modes --yes --allow-outside");
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    // The file was removed just before this run, so its presence shows that the run created it.
    EXPECT_TRUE(fs::exists(dir / "victim.ini"));
    EXPECT_NE(allowed.err.find("980"), std::string::npos) << allowed.err;
}

}  // namespace
}  // namespace pelvano::test
