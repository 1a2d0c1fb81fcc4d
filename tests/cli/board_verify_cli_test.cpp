// pelvano-cli board verify and board diff against a virtual board daemon that keeps its flash
// between the commands: equal after a write, the changed items after an edit of the project,
// a dead flash cell caught by its address, and no board as its own exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli/cli_runner.h"
#include "support/daemon_process.h"
#include "support/temp_dir.h"

namespace pelvano::test {
namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(PELVANO_SOURCE_DIR) / "resources/models/humanoid";

// Each test gets its own copy of the project and its own socket path in a fresh temporary folder,
// so edits to the motion and script files never reach the shipped model.
class BoardVerifyCli : public ::testing::Test {
protected:
    void SetUp() override {
        project = dir / "humanoid";
        fs::copy(kShipped, project, fs::copy_options::recursive);
        // The path is quoted for the shell here, once, so the tests can join rpj straight into an
        // argument string. Use project, not rpj, for file access.
        rpj = Quote((project / "humanoid.rpj").string());
        socketPath = (dir / "board.sock").string();
        socket = "unix:" + socketPath;
        const char* old = std::getenv("PELVANO_BOARD");
        // getenv gives null for an unset variable, which std::string cannot take, so that case
        // becomes empty text. The value is copied before setenv, which may invalidate the pointer.
        previous = old ? old : "";
        // RunCli starts a child process that inherits this environment, which is how the command
        // line program learns the socket without an argument.
        setenv("PELVANO_BOARD", socket.c_str(), 1);
    }
    void TearDown() override { setenv("PELVANO_BOARD", previous.c_str(), 1); }

    TempDir dir;
    fs::path project;
    std::string rpj;
    std::string socketPath;
    std::string socket;
    std::string previous;
};

TEST_F(BoardVerifyCli, EqualAfterAWriteAndTheEditedItemsAfterwards) {
    DaemonProcess daemon({"--listen", socket, "--name", "Humanoid20"});
    // The commands must not start before the socket accepts connections, or the first write would
    // fail for a reason the test is not about.
    ASSERT_TRUE(daemon.WaitListening(socketPath));
    CliResult r = RunCli("board write " + rpj + " --all --yes");
    ASSERT_EQ(r.status, 0) << r.err;

    r = RunCli("board verify " + rpj);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "equal\n");
    r = RunCli("board diff " + rpj);
    EXPECT_EQ(r.status, 0) << r.out << r.err;

    // One value of the bow changes, and the greeting plays the wave once instead of three
    // times.
    const fs::path bow = project / "motion/おじぎ.txt";
    std::string bytes = ReadBytes(bow);
    // substr(2) drops the two bytes Utf16File puts in front of the text, since the search is for a
    // place in the middle of the file.
    const std::string from = Utf16File("0x03e8").substr(2);
    const size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    // Old and new text have the same length, and only the first match is changed, so exactly one
    // value of the motion differs.
    bytes.replace(at, from.size(), Utf16File("0x03e9").substr(2));
    WriteBytes(bow, bytes);
    const fs::path greeting = project / "script/greeting.rsc";
    std::string script = ReadBytes(greeting);
    const std::string three = Utf16File("AUTODEMO_FILE:[3]").substr(2);
    ASSERT_NE(script.find(three), std::string::npos);
    script.replace(script.find(three), three.size(), Utf16File("AUTODEMO_FILE:[1]").substr(2));
    WriteBytes(greeting, script);

    r = RunCli("board diff " + rpj);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("mode switch 0: the auto-demo script"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("motion .\\motion\\おじぎ.txt: differs"), std::string::npos) << r.out;
    // Switch 2 and the voices were not edited, so a diff that names them would be reporting too
    // much.
    EXPECT_EQ(r.out.find("mode switch 2"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("voice"), std::string::npos) << r.out;

    r = RunCli("board verify " + rpj + " --modes");
    EXPECT_EQ(r.status, 1) << r.err;
    // rfind with start 0 can match only at the beginning, so this checks the prefix and leaves the
    // address open.
    EXPECT_EQ(r.out.rfind("differs: first at 0x", 0), 0u) << r.out;
    // The voices were not touched.
    r = RunCli("board verify " + rpj + " --voices");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_F(BoardVerifyCli, DeadFlashCellIsFoundByItsAddress) {
    DaemonProcess daemon({"--listen", socket, "--name", "Humanoid20", "--fault", "dead=0x000001"});
    ASSERT_TRUE(daemon.WaitListening(socketPath));
    CliResult r = RunCli("board write " + rpj + " --modes --yes");
    EXPECT_NE(r.err.find("1000"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("0x000001"), std::string::npos) << r.err;

    r = RunCli("board verify " + rpj + " --modes");
    EXPECT_EQ(r.status, 1) << r.err;
    // The whole line is compared: one dead cell must give its own address and a count of one, with
    // no other byte differing.
    EXPECT_EQ(r.out, "differs: first at 0x000001, 1 byte(s)\n");
}

// No daemon is started here, so nothing listens on the socket SetUp named. Status 2 keeps this
// apart from status 1, which means the contents differ.
TEST_F(BoardVerifyCli, NoBoardIsExitTwo) {
    for (const char* command : {"board verify ", "board diff "}) {
        CliResult r = RunCli(command + rpj);
        EXPECT_EQ(r.status, 2) << command << r.err;
    }
}

}  // namespace
}  // namespace pelvano::test
