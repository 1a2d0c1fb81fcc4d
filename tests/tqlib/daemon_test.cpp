// The board library against a pelvano-vboard daemon on a Unix-domain socket: the same calls
// as in-process, one client at a time, and a flash that survives a restart of the daemon.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/daemon_process.h"
#include "support/temp_dir.h"
#include "tqlib/link_frame.h"
#include "tqlib/tqlib.h"
#include "vboard/memory_map.h"

namespace tq {
namespace {

using Daemon = pelvano::test::DaemonProcess;

TqOptions SocketOptions(const std::string& where) {
    TqOptions options;
    options.board = where;
    options.replyTimeout = std::chrono::milliseconds(100);
    return options;
}

int Open(TqLink& link) {
    return link.tqOpen(kOpenValues[0], kOpenValues[1], kOpenValues[2], kOpenValues[3]);
}

// The daemon needs a moment to listen; try for a few seconds.
bool OpenWhenReady(TqLink& link) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Open(link)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int Write(TqLink& link, std::initializer_list<std::pair<int, int>> ranges) {
    link.tqWriteInit();
    for (auto [a, n] : ranges) link.tqWritePush(a, n);
    link.tqWriteEnd();
    return link.tqWriteExec();
}

bool Register(TqLink& link, std::uint32_t area, int tag,
              std::initializer_list<std::pair<int, int>> ranges) {
    link.tqReadInit(static_cast<int>(area), tag);
    for (auto [a, n] : ranges) link.tqReadPush(a, n);
    const int n = link.tqReadEnd();
    StoreU32(link.tqMemory().data() + kReadPointerAddress, area);
    return Write(link, {{static_cast<int>(kReadPointerAddress), 4}, {static_cast<int>(area), n}});
}

// Waits for the flash state word through a registered request, like the flash loops do.
std::uint16_t WaitFlash(TqLink& link, int tag) {
    for (int round = 0; round < 2000; ++round) {
        if (link.tqReadExec(tag)) {
            const std::uint16_t state = LoadU16(link.tqMemory().data() + vboard::kFlashState);
            if (state == vboard::kFlashDone || state == vboard::kFlashFailed) return state;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

TEST(Daemon, ServesTheLinkAndKeepsItsFlashAcrossRestarts) {
    pelvano::test::TempDir dir;
    const std::string socket = (dir / "board.sock").string();
    const std::string flash = (dir / "board.flash").string();
    const std::vector<std::string> args = {"--listen", "unix:" + socket, "--flash",
                                           flash,      "--name",         "Pelvano"};
    std::vector<std::uint8_t> page(512);
    for (int i = 0; i < 512; ++i) page[i] = static_cast<std::uint8_t>(i * 7);
    {
        Daemon daemon(args);
        ASSERT_TRUE(daemon.Started());
        TqLink link(SocketOptions("unix:" + socket));
        ASSERT_TRUE(OpenWhenReady(link));

        // A second client is turned away while the first is connected.
        TqLink other(SocketOptions("unix:" + socket));
        EXPECT_EQ(Open(other), 0);

        // The robot name of a fresh board.
        ASSERT_TRUE(Register(link, kRequestArea, 9, {{static_cast<int>(vboard::kRobotName), 16}}));
        ASSERT_NE(link.tqReadExec(9), 0);
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(link.tqMemory().data() + vboard::kRobotName)),
            "Pelvano");

        // Erase and program one page with the flash-work pattern.
        ASSERT_TRUE(Register(link, kFlashRequestArea, 1, {{0x200000, 16}}));
        ASSERT_NE(Write(link, {{0x18000, 0}}), 0);
        ASSERT_EQ(WaitFlash(link, 1), vboard::kFlashDone);
        std::copy(page.begin(), page.end(), link.tqMemory().data() + 0x18200);
        StoreU16(link.tqMemory().data() + vboard::kFlashState, 0);
        ASSERT_NE(Write(link, {{static_cast<int>(vboard::kFlashState), 2}}), 0);
        ASSERT_NE(Write(link, {{0x18200, 512}}), 0);
        ASSERT_EQ(WaitFlash(link, 1), vboard::kFlashDone);

        // Faults set over the control channel: the link fails, then recovers once clean.
        EXPECT_EQ(link.Control("faults drop=1"), "ok");
        EXPECT_EQ(Write(link, {{0x200900, 2}}), 0);
        EXPECT_EQ(link.tqReadExec(1), 0);
        EXPECT_EQ(link.Control("faults"), "ok");
        EXPECT_NE(Write(link, {{0x200900, 2}}), 0);
        EXPECT_NE(link.Control("running").find("flash=4"), std::string::npos);

        link.tqClose();
        EXPECT_EQ(daemon.Stop(), 0) << "SIGTERM ends the daemon cleanly";
    }
    {
        Daemon daemon(args);
        TqLink link(SocketOptions("unix:" + socket));
        ASSERT_TRUE(OpenWhenReady(link));
        std::fill_n(link.tqMemory().data() + 0x18200, 512, 0);
        ASSERT_TRUE(Register(link, kRequestArea, 17, {{0x18200, 512}}));
        ASSERT_NE(link.tqReadExec(17), 0);
        EXPECT_TRUE(std::equal(page.begin(), page.end(), link.tqMemory().data() + 0x18200));
        link.tqClose();

        // Clients one after another, each connecting as soon as the one before has gone, are
        // each served (a tool sending one control line per connection).
        for (int i = 0; i < 20; ++i) {
            TqLink next(SocketOptions("unix:" + socket));
            EXPECT_NE(next.Control("running"), "") << i;
        }
    }
}

// The board inside a program keeps its flash in a file as the daemon does: written while the
// link works, read by the next program, and used by one program at a time.
TEST(EmbeddedFlashFile, KeepsTheFlashAcrossProgramsOneAtATime) {
    pelvano::test::TempDir dir;
    TqOptions options;
    options.embeddedFlash = (dir / "state/pelvano/board.flash").string();
    std::vector<std::uint8_t> page(512);
    for (int i = 0; i < 512; ++i) page[i] = static_cast<std::uint8_t>(i * 5 + 1);
    {
        TqLink link(options);
        ASSERT_NE(Open(link), 0);
        TqLink other(options);
        EXPECT_EQ(Open(other), 0);
        EXPECT_EQ(other.LastProblem(), TqLink::Problem::kBoardInUse);
        EXPECT_EQ(other.LastError(), options.embeddedFlash);

        ASSERT_TRUE(Register(link, kFlashRequestArea, 1, {{0x200000, 16}}));
        ASSERT_NE(Write(link, {{0x18000, 0}}), 0);
        ASSERT_EQ(WaitFlash(link, 1), vboard::kFlashDone);
        std::copy(page.begin(), page.end(), link.tqMemory().data() + 0x18200);
        StoreU16(link.tqMemory().data() + vboard::kFlashState, 0);
        ASSERT_NE(Write(link, {{static_cast<int>(vboard::kFlashState), 2}}), 0);
        ASSERT_NE(Write(link, {{0x18200, 512}}), 0);
        ASSERT_EQ(WaitFlash(link, 1), vboard::kFlashDone);
        link.tqClose();
        // Closed, the board is free for the other program, which sees the new flash.
        ASSERT_NE(Open(other), 0);
        ASSERT_TRUE(Register(other, kRequestArea, 17, {{0x18200, 512}}));
        ASSERT_NE(other.tqReadExec(17), 0);
        EXPECT_TRUE(std::equal(page.begin(), page.end(), other.tqMemory().data() + 0x18200));
    }
    // A later program starts on the same flash.
    TqLink later(options);
    ASSERT_NE(Open(later), 0);
    ASSERT_TRUE(Register(later, kRequestArea, 17, {{0x18200, 512}}));
    ASSERT_NE(later.tqReadExec(17), 0);
    EXPECT_TRUE(std::equal(page.begin(), page.end(), later.tqMemory().data() + 0x18200));
    // A file that is no flash file is reported, never overwritten.
    later.tqClose();
    pelvano::test::WriteBytes(options.embeddedFlash, "not a flash file");
    TqLink damaged(options);
    EXPECT_EQ(Open(damaged), 0);
    EXPECT_EQ(damaged.LastProblem(), TqLink::Problem::kFlashFile);
    EXPECT_EQ(pelvano::test::ReadBytes(options.embeddedFlash), "not a flash file");
}

// Where the setting puts the board's flash: the user's state folder by default, another file
// on request, or nowhere.
TEST(EmbeddedFlashFile, SettingChoosesTheFile) {
    struct Case {
        const char* board;
        const char* flash;
        const char* state;
        std::string file;
    };
    const Case cases[] = {
        {nullptr, nullptr, "/xdg/state", "/xdg/state/pelvano/board.flash"},
        {nullptr, nullptr, nullptr, "/home/robo/.local/state/pelvano/board.flash"},
        {"embedded", "/tmp/b.flash", "/xdg/state", "/tmp/b.flash"},
        {"embedded:/srv/desk.flash", "/tmp/b.flash", nullptr, "/srv/desk.flash"},
        {nullptr, "none", "/xdg/state", ""},
        {"unix:/tmp/sock", nullptr, "/xdg/state", ""},
    };
    const auto set = [](const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        set("PELVANO_BOARD", c.board);
        set("PELVANO_BOARD_FLASH", c.flash);
        set("XDG_STATE_HOME", c.state);
        ::setenv("HOME", "/home/robo", 1);
        const TqOptions options = TqOptions::FromEnvironment();
        EXPECT_EQ(options.embeddedFlash, c.file) << (c.board ? c.board : "-");
        EXPECT_EQ(options.board.substr(0, 8), c.board && c.board[0] == 'u' ? "unix:/tm" : "embedded");
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("PELVANO_BOARD", "embedded", 1);
    ::setenv("PELVANO_BOARD_FLASH", "none", 1);
    ::unsetenv("XDG_STATE_HOME");
}

TEST(Daemon, StaysOnLoopback) {
    Daemon daemon({"--listen", "tcp:10.1.2.3:40000"});
    ASSERT_TRUE(daemon.Started());
    EXPECT_EQ(daemon.Wait(), 2);

    // The library does not even try an address outside loopback.
    TqLink link(SocketOptions("tcp:192.168.1.10:40000"));
    EXPECT_EQ(Open(link), 0);
}

}  // namespace
}  // namespace tq
