// The transaction layer through a pelvano-vboard daemon on a Unix-domain socket: settings
// applied and read back, flash erased and programmed, as in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board/board_memory.h"
#include "board/board_settings.h"
#include "board/devices.h"
#include "shell/program.h"
#include "support/daemon_process.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"
#include "tqlib/tqlib.h"

namespace pelvano {
namespace {

using namespace std::chrono_literals;
using namespace board;

TEST(BoardDaemon, SettingsAndFlashWorkThroughTheSocket) {
    if (!std::filesystem::exists(test::DaemonPath())) {
        GTEST_SKIP() << "pelvano-vboard is not built";
    }
    test::TempDir dir;
    const std::string socket = "unix:" + (dir / "board.sock").string();
    test::DaemonProcess daemon({"--listen", socket, "--name", "Daemon01"});
    ASSERT_TRUE(daemon.Started());

    test::ScriptedHost host;
    Program program(host, dir.path());
    BoardState& board = program.board;
    tq::TqOptions options;
    options.board = socket;
    // Far longer than the 20 ms of the in-process fixture, because replies come from another
    // process.
    options.replyTimeout = 500ms;
    board.UseLink(std::make_unique<tq::TqLink>(options));
    board.pause = [](std::chrono::milliseconds) {};
    bool open = false;
    // A started daemon may not be listening yet, so opening is retried, with up to about five
    // seconds of sleep in total.
    for (int attempt = 0; attempt < 100 && !open; ++attempt) {
        open = OpenLink(board);
        if (!open) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(open);
    board.onlineWanted = true;

    RomSettings s;
    s.masterClock = 9000;
    s.interpolation.fill(2);
    s.servoOutputs[7].base = 12345;
    s.devices[0] = DefaultDevice(kDeviceDigitalIo);
    ASSERT_TRUE(ApplySettingsToRam(program, s));
    RomSettings back;
    std::u16string name;
    {
        // The guard's scope ends before the flash steps, so it is not held across them.
        LinkGuard guard;
        ASSERT_EQ(WaitForLink(board, guard), 1);
        ASSERT_TRUE(ReadBoardSettings(board, back, &name));
    }
    // The name comes from the daemon's command line, which shows that the reply is from that
    // process.
    EXPECT_EQ(name, u"Daemon01");
    EXPECT_EQ(back.masterClock, 9000u);
    EXPECT_EQ(back.interpolation, s.interpolation);
    EXPECT_EQ(back.servoOutputs[7].base, 12345);
    EXPECT_EQ(back.devices, s.devices);

    board.onlineWanted = false;
    board.writerRunning = true;
    // The flags change from online use to the writer before this call, and its tag goes to both
    // the erase and the programming.
    const int tag = PrepareFlash(board);
    ASSERT_TRUE(EraseFlash(program, 0, 0x8000, tag));
    std::span<uint8_t> image = Image(board);
    // Stored modulo 256: k = 85 gives 255 and k = 86 gives 2, so neighbouring bytes differ and a
    // shifted read is noticed.
    for (int k = 0; k < 2048; ++k) image[k] = static_cast<uint8_t>(k * 3);
    ASSERT_TRUE(ProgramFlash(program, 0, 2048, tag));
    ASSERT_TRUE(MarkRomWritten(board));
    EXPECT_TRUE(host.messages().empty());
    // The image is also where the read puts its data. Without clearing it, the comparison would
    // pass on the bytes left from programming.
    std::fill_n(image.begin(), 2048, 0);
    const MemRange rom[] = {{0, 2048}};
    ASSERT_EQ(ReadRanges(board, kRequestArea, rom, ReadSend::Direct), ReadResult::Answered);
    for (int k = 0; k < 2048; ++k) ASSERT_EQ(image[k], static_cast<uint8_t>(k * 3)) << k;
    CloseLink(board);
}

}  // namespace
}  // namespace pelvano
