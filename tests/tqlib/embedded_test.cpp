// The default link: PELVANO_BOARD's transport (embedded unless told otherwise), a board that
// runs in real time, and the flash-work loop of the ROM writer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tqlib/link_frame.h"
#include "tqlib/tqlib.h"

namespace tq {
namespace {

int Write(TqLink& link, std::initializer_list<std::pair<int, int>> ranges) {
    link.tqWriteInit();
    for (auto [a, n] : ranges) link.tqWritePush(a, n);
    link.tqWriteEnd();
    return link.tqWriteExec();
}

TEST(EmbeddedLink, IsTheDefaultAndRunsInRealTime) {
    TqOptions options;
    EXPECT_EQ(options.board, "embedded");
    TqLink link(options);
    ASSERT_NE(link.EmbeddedBoard(), nullptr);
    ASSERT_NE(link.tqOpen(kOpenValues[0], kOpenValues[1], kOpenValues[2], kOpenValues[3]), 0);

    // A live pose of 3 periods: the status word reports moving, then idle, on its own.
    std::uint8_t* image = link.tqMemory().data();
    StoreU16(image + 0x200100, 500);
    StoreU16(image + 0x200180, 3);
    ASSERT_NE(Write(link, {{0x200100, 130}}), 0);
    link.tqReadInit(static_cast<int>(kRequestArea), 9);
    link.tqReadPush(0x200182, 2);
    link.tqReadPush(0x200800, 2);
    const int n = link.tqReadEnd();
    StoreU32(image + kReadPointerAddress, kRequestArea);
    ASSERT_NE(Write(link, {{static_cast<int>(kReadPointerAddress), 4},
                           {static_cast<int>(kRequestArea), n}}),
              0);
    ASSERT_NE(link.tqReadExec(9), 0);
    EXPECT_EQ(LoadU16(image + 0x200182), 6);
    for (int i = 0; i < 200 && LoadU16(image + 0x200182) != 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_NE(link.tqReadExec(9), 0);
    }
    EXPECT_EQ(LoadU16(image + 0x200182), 1);
    EXPECT_EQ(LoadU16(image + 0x200800), 500) << "variable 0 followed axis 0";
    link.tqClose();
    EXPECT_FALSE(link.IsOpen());
}

// Tests drive the board (pad, control lines) while another thread owns the link.
TEST(EmbeddedLink, BoardControlIsSafeWhileTheLinkIsInUse) {
    TqLink link{TqOptions{}};
    ASSERT_NE(link.tqOpen(kOpenValues[0], kOpenValues[1], kOpenValues[2], kOpenValues[3]), 0);
    vboard::Board& board = *link.EmbeddedBoard();
    std::atomic<int> answered{0};
    std::atomic<bool> sawPad{false};
    // The pad is pressed before the reads start, so the worker sees it however the two
    // threads are scheduled; the loop below keeps setting it while the reads run.
    vboard::ControllerState pad;
    pad.buttons = 0x0100;
    board.SetController(pad);
    std::thread worker([&] {
        std::uint8_t* image = link.tqMemory().data();
        for (int i = 0; i < 200; ++i) {
            const int tag = (1 + 8 * i) & 0xFF;
            link.tqReadInit(static_cast<int>(kRequestArea), tag);
            link.tqReadPush(0x2009E0, 4);
            const int n = link.tqReadEnd();
            StoreU32(image + kReadPointerAddress, kRequestArea);
            if (Write(link, {{static_cast<int>(kReadPointerAddress), 4},
                             {static_cast<int>(kRequestArea), n}}) &&
                link.tqReadExec(tag)) {
                ++answered;
                if (LoadU16(image + 0x2009E2) == 0x0100) sawPad = true;
            }
        }
    });
    for (int i = 0; i < 100; ++i) {
        board.SetController(pad);
        (void)board.Running();
        (void)board.Command("servo 3");
    }
    worker.join();
    EXPECT_EQ(answered.load(), 200);
    EXPECT_TRUE(sawPad.load());
}

}  // namespace
}  // namespace tq
