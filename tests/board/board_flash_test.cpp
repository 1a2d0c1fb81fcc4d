// The flash erase and program loops against the virtual board's flash.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/board_fixture.h"

namespace pelvano {
namespace {

using namespace board;
using test::BoardLinkTest;
using namespace std::chrono_literals;

class FlashTest : public BoardLinkTest {
protected:
    void SetUp() override {
        BoardLinkTest::SetUp();
        // The writers work offline, with the link to themselves.
        board().onlineWanted = false;
        board().writerRunning = true;
        tag = PrepareFlash(board());
    }
    void StagePattern(uint32_t start, uint32_t length, uint8_t seed) {
        std::span<uint8_t> image = Image(board());
        for (uint32_t k = 0; k < length; ++k) image[start + k] = static_cast<uint8_t>(seed + k * 7);
    }
    int tag = 0;
};

TEST_F(FlashTest, EraseThenProgramCoversWholeBlocksAndPages) {
    // Something to erase first.
    StagePattern(0, 0x18000, 1);
    ASSERT_TRUE(ProgramFlash(program, 0, 0x18000, tag));

    host.progressValues.clear();
    ASSERT_TRUE(EraseFlash(program, 0, 0x10001, tag));
    // Blocks 0x0000, 0x8000 and 0x10000: the block after start + length is erased too.
    std::vector<uint8_t> flash = Peek(0, 0x18200);
    EXPECT_TRUE(
        std::all_of(flash.begin(), flash.begin() + 0x18000, [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(host.progressValues, (std::vector<int>{0, 49, 99, 100}));

    host.progressValues.clear();
    StagePattern(0, 0x10200, 3);
    ASSERT_TRUE(ProgramFlash(program, 0, 0x10001, tag));
    flash = Peek(0, 0x10400);
    std::span<uint8_t> image = Image(board());
    EXPECT_TRUE(std::equal(flash.begin(), flash.begin() + 0x10200, image.begin()));
    EXPECT_TRUE(
        std::all_of(flash.begin() + 0x10200, flash.end(), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(host.progressValues.size(), 130u);  // 129 pages and the final bar
    EXPECT_EQ(host.progressValues[64], 49);
    EXPECT_EQ(host.progressValues.back(), 100);
    EXPECT_TRUE(host.messages().empty());

    ASSERT_TRUE(MarkRomWritten(board()));
    EXPECT_EQ(PeekU16(kRomWrittenWord), 1);
}

TEST_F(FlashTest, ProgrammingUnerasedBytesFailsWithItsMessage) {
    StagePattern(0x8000, 1024, 5);
    ASSERT_TRUE(ProgramFlash(program, 0x8000, 1024, tag));
    StagePattern(0x8000, 1024, 6);  // needs bits that only erasing sets
    EXPECT_FALSE(ProgramFlash(program, 0x8000, 1024, tag));
    ASSERT_EQ(host.messageIds(), std::vector<MessageId>{kMsgWaitFlashState});
    EXPECT_EQ(host.messages()[0].text, u"Error(Wait flash state)");
    EXPECT_EQ(host.messages()[0].icon, MsgIcon::Error);
    // The loop stopped at the first page.
    EXPECT_EQ(host.progressValues.back(), 0);

    // The next run clears the failed state and works again.
    host.ClearMessages();
    ASSERT_TRUE(EraseFlash(program, 0x8000, 1024, tag));
    ASSERT_TRUE(ProgramFlash(program, 0x8000, 1024, tag));
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(FlashTest, RefusedPushesAndCancelStopTheLoop) {
    // Erasing from an unaligned start is refused by the board.
    EXPECT_FALSE(EraseFlash(program, 0x100, 0x8000, tag));
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgWriteExec});
    host.ClearMessages();

    // A cancelled writer stops after the operation under way, without a message.
    StagePattern(0, 0x10000, 9);
    ASSERT_TRUE(ProgramFlash(program, 0, 0x10000, tag));
    board().writerRunning = false;
    EXPECT_FALSE(EraseFlash(program, 0, 0x10000, tag));
    EXPECT_TRUE(host.messages().empty());
    EXPECT_EQ(Peek(0, 1)[0], 0xFF);
    EXPECT_EQ(Peek(0x8000, 1)[0], Image(board())[0x8000]);  // the second block was left
    EXPECT_FALSE(ProgramFlash(program, 0, 0x10000, tag));
    EXPECT_TRUE(host.messages().empty());
    EXPECT_EQ(Peek(0, 1)[0], Image(board())[0]);
    EXPECT_EQ(Peek(0x200, 1)[0], 0xFF);
}

// One lost or damaged frame of a flash step costs a time-out of the link, not the flash-state
// limit: whichever frame it was, the erase and program loops go on and succeed well within
// the limit. A board that stays silent still fails the step with its message.
TEST_F(FlashTest, ALostFrameIsSentAgainAndASilentBoardFailsTheStep) {
    struct Case {
        const char* what;
        bool beforeRegistration;  // the fault meets the flash request's registration
        int dropNext;
        int corruptNext;
    };
    const Case cases[] = {
        {"registration lost", true, 1, 0},          {"registration answer damaged", true, 0, 1},
        {"first clear lost", false, 1, 0},          {"first clear's answer damaged", false, 0, 1},
        {"clear and its repeat lost", false, 2, 0},
    };
    board().flashStateLimit = 5s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.ClearMessages();
        vboard::FaultConfig faults;
        faults.dropNext = c.dropNext;
        faults.corruptNext = c.corruptNext;
        vb->SetFaults(faults);
        if (c.beforeRegistration) tag = PrepareFlash(board());
        StagePattern(0x8000, 1024, 2);
        EXPECT_TRUE(EraseFlash(program, 0x8000, 1024, tag));
        EXPECT_TRUE(ProgramFlash(program, 0x8000, 1024, tag));
        EXPECT_TRUE(host.messages().empty());
        const std::vector<uint8_t> flash = Peek(0x8000, 1024);
        EXPECT_TRUE(std::equal(flash.begin(), flash.end(), Image(board()).begin() + 0x8000));
    }

    board().flashStateLimit = 200ms;
    vboard::FaultConfig silent;
    silent.dropChance = 1.0;
    vb->SetFaults(silent);
    EXPECT_FALSE(EraseFlash(program, 0x8000, 1024, tag));
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgClearFlashState});
}

TEST_F(FlashTest, ALinkThatStopsAnsweringEndsTheWait) {
    board().flashStateLimit = 200ms;
    vb->SetPlugged(false);
    EXPECT_FALSE(WaitFlashState(board(), tag));
    vb->SetPlugged(true);
    // Plugged in again the board has forgotten the session: a clear nobody answered is no
    // ready board. Greeted again, it answers.
    EXPECT_FALSE(ClearFlashState(board(), tag));
    ASSERT_TRUE(OpenLink(board()));
    EXPECT_TRUE(ClearFlashState(board(), PrepareFlash(board())));
}

}  // namespace
}  // namespace pelvano
