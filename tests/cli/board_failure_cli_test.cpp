// pelvano-cli against a daemon board whose link loses frames: a command that did not get
// everything it needed from the board fails, says why on its last line and writes nothing;
// a command that exits 0 did its whole work.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "cli/cli_runner.h"
#include "support/daemon_process.h"

namespace pelvano::test {
namespace {

namespace fs = std::filesystem;

// The last non-empty line of a command's messages.
std::string LastLine(const std::string& text) {
    size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return {};
    size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

class BoardFailureCli : public ::testing::Test {
protected:
    // A daemon board with `faults`, named in PELVANO_BOARD for the commands of the test.
    void StartBoard(const std::string& faults) {
        const fs::path socket = dir / "board.sock";
        daemon.reset();
        fs::remove(socket);
        daemon = std::make_unique<DaemonProcess>(std::vector<std::string>{
            "--listen", "unix:" + socket.string(), "--fault", faults, "--restart-ms", "0"});
        ASSERT_TRUE(daemon->Started());
        ASSERT_TRUE(daemon->WaitListening(socket.string()));
        ::setenv("PELVANO_BOARD", ("unix:" + socket.string()).c_str(), 1);
        ::setenv("PELVANO_BOARD_TIMEOUT_MS", "30", 1);
    }
    void TearDown() override {
        ::setenv("PELVANO_BOARD", "embedded", 1);
        ::unsetenv("PELVANO_BOARD_TIMEOUT_MS");
    }
    TempDir dir;
    std::unique_ptr<DaemonProcess> daemon;
};

// With many replies damaged, runs end every way there is; each must say truly how it ended.
TEST_F(BoardFailureCli, ABoardWriteWithAFailedFlashStepFails) {
    fs::copy(fs::path(PELVANO_SOURCE_DIR) / "resources/models/humanoid", dir / "robot");
    StartBoard("corrupt=0.3");
    const std::string write =
        "board write " + Quote((dir / "robot/humanoid.rpj").string()) + " --all --yes";
    int stepFailures = 0;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        const CliResult r = RunCli(write);
        const bool stepFailed = r.err.find("error 29") != std::string::npos;
        stepFailures += stepFailed;
        if (r.status == 0) {
            EXPECT_FALSE(stepFailed) << r.err;
            EXPECT_EQ(LastLine(r.err).rfind("message 263:", 0), 0u) << r.err;
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(LastLine(r.err).rfind("pelvano-cli: ", 0), 0u) << r.err;
            if (stepFailed) {
                EXPECT_NE(r.err.find("warning 268:"), std::string::npos) << r.err;
                EXPECT_NE(LastLine(r.err).find("did not complete"), std::string::npos) << r.err;
            }
        }
    }
    EXPECT_GT(stepFailures, 0) << "no run met a failed flash step";
}

// A board that answers the greeting and then nothing: every command fails, writes nothing
// and names the silence as the reason.
TEST_F(BoardFailureCli, ABoardSilentAfterTheGreetingFailsEveryCommand) {
    fs::copy(fs::path(PELVANO_SOURCE_DIR) / "resources/models/humanoid", dir / "robot");
    const fs::path project = dir / "robot/humanoid.rpj";
    const fs::path settings = dir / "robot/tavo_rom.ini";
    const std::string before = ReadBytes(settings);
    WriteBytes(dir / "read.ini", "old settings");
    struct Case {
        std::string arguments;
        std::string lastLine;
    };
    const Case cases[] = {
        {"board status", "pelvano-cli: the board did not answer the settings read in time"},
        {"board settings --read " + Quote((dir / "read.ini").string()),
         "pelvano-cli: the board did not answer the settings read in time"},
        {"board write " + Quote(project.string()) + " --all --yes",
         "pelvano-cli: nothing was written: the board did not answer the settings read in time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Each command greets the board anew: the first frame passes again.
        StartBoard("drop=1,after=1");
        const CliResult r = RunCli(c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(LastLine(r.err), c.lastLine) << r.err;
    }
    EXPECT_EQ(ReadBytes(dir / "read.ini"), "old settings");
    EXPECT_EQ(ReadBytes(settings), before);
}

// A board setting that names no board says which setting and why; one that names a board
// nobody serves says that no board answered there.
TEST_F(BoardFailureCli, ABadBoardSettingIsNamedWithItsReason) {
    struct Case {
        std::string setting;
        std::string reason;
    };
    const Case cases[] = {
        {"usb:0", "names no board: expected embedded, unix:PATH or tcp:127.0.0.1:PORT"},
        {"tcp:192.168.1.5:4000", "names no board: only loopback addresses"},
        {"tcp:127.0.0.1:http", "names no board: the port must be a number"},
        {"unix:", "names no board: the socket path"},
        {"unix:" + (dir / "nobody.sock").string(), "no board answered on unix:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ::setenv("PELVANO_BOARD", c.setting.c_str(), 1);
        const CliResult r = RunCli("board status");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(LastLine(r.err).find(c.reason), std::string::npos) << r.err;
    }
}

TEST_F(BoardFailureCli, ASettingsReadThatTimesOutWritesNothing) {
    StartBoard("drop=0.6");
    const fs::path file = dir / "tavo_rom.ini";
    WriteBytes(file, "old settings");
    int failures = 0;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        const CliResult r = RunCli("board settings --read " + Quote(file.string()));
        if (r.status == 0) {
            WriteBytes(file, "old settings");
            continue;
        }
        ++failures;
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(ReadBytes(file), "old settings");
        const std::string last = LastLine(r.err);
        EXPECT_TRUE(last.find("did not answer") != std::string::npos ||
                    last.find("no board answered") != std::string::npos)
            << r.err;
        const CliResult status = RunCli("board status");
        if (status.status != 0) {
            EXPECT_TRUE(status.out.empty()) << status.out;
        } else {
            EXPECT_NE(status.out.find("\"firmwareVersion\": 256"), std::string::npos) << status.out;
        }
    }
    EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace pelvano::test
