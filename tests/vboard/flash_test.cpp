// The flash: erase to 0xFF, programming that can only clear bits, whole pages and blocks,
// and the state word that tells the host when an operation is over.
#include <gtest/gtest.h>

#include "board_fixture.h"

namespace vboard::testing {
namespace {

// Checks erasing and programming against a simulated clock that moves only as the tests advance
// it. Writes of 512-byte pages start programming, and an empty write starts an erase. The tests
// then step time to just before or exactly at the end of the operation and compare the state word
// with the flash contents. The short times set here, 30 ms a block and 5 ms a page, are what those
// steps count on.
class FlashTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardConfig config;
        config.eraseBlockTime = std::chrono::milliseconds(30);
        config.programPageTime = std::chrono::milliseconds(5);
        Make(config);
    }
    std::uint16_t State() { return U16(kFlashState); }
};

TEST_F(FlashTest, EraseTakesItsTimeAndLeavesTheBlockAt0xFF) {
    // Zeros go in first because new flash already reads 0xFF, and an erase would then change
    // nothing that can be seen.
    ASSERT_EQ(Write(0x8000, Bytes(512, 0x00)), Refusal::kNone);
    board->Advance(std::chrono::milliseconds(5));
    ASSERT_EQ(board->Peek(0x8000, 1), Bytes{0x00});
    ASSERT_EQ(WriteU16(kFlashState, 0), Refusal::kNone);

    // A write without data asks for the erase of the block at that address.
    ASSERT_EQ(Batch({{0x8000, {}}}), Refusal::kNone);
    EXPECT_EQ(State(), kFlashErasing);
    board->Advance(std::chrono::milliseconds(29));
    EXPECT_EQ(State(), kFlashErasing);
    EXPECT_EQ(board->Peek(0x8000, 1), Bytes{0x00}) << "not erased before the time is up";
    board->Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(State(), kFlashDone);
    EXPECT_EQ(board->Peek(0x8000, kEraseBlockSize), Bytes(kEraseBlockSize, 0xFF));
    EXPECT_EQ(board->Peek(0x10000, 1), Bytes{0xFF});
}

TEST_F(FlashTest, ProgrammingOnlyClearsBitsAndFailsWhereABitWouldBeSet) {
    ASSERT_EQ(Write(0x400, Bytes(512, 0xF0)), Refusal::kNone);
    board->Advance(std::chrono::milliseconds(5));
    EXPECT_EQ(State(), kFlashDone);
    // 0x30 only clears bits of 0xF0: fine. 0x0F needs bits that only erasing sets.
    ASSERT_EQ(WriteU16(kFlashState, 0), Refusal::kNone);
    // Over the old 0xF0, 0x30 gives 0xF0 AND 0x30 = 0x30, but 0x0F gives 0x00, which is not what
    // was asked for. The one bad byte fails the operation, yet the rest of the page is programmed.
    Bytes page(512, 0x30);
    page[100] = 0x0F;
    ASSERT_EQ(Write(0x400, page), Refusal::kNone);
    board->Advance(std::chrono::milliseconds(5));
    EXPECT_EQ(State(), kFlashFailed);
    const Bytes after = board->Peek(0x400, 512);
    EXPECT_EQ(after[0], 0x30);
    EXPECT_EQ(after[100], 0x00) << "old AND new";
    const RunningInfo info = board->Running();
    EXPECT_EQ(info.errorCode, kErrorFlashProgram);
    EXPECT_EQ(info.errorAddress, 0x400u + 100);
}

TEST_F(FlashTest, PagesOfOnePushRunOneAfterAnother) {
    // 1024 bytes make two pages of 5 ms each, so the push is done after 10 ms.
    ASSERT_EQ(Write(0x1000, Bytes(1024, 0x11)), Refusal::kNone);
    board->Advance(std::chrono::milliseconds(5));
    EXPECT_EQ(State(), kFlashProgramming) << "the second page is still being programmed";
    EXPECT_EQ(board->Peek(0x1000, 1), Bytes{0x11});
    EXPECT_EQ(board->Peek(0x1200, 1), Bytes{0xFF});
    board->Advance(std::chrono::milliseconds(5));
    EXPECT_EQ(State(), kFlashDone);
    EXPECT_EQ(board->Peek(0x1200, 512), Bytes(512, 0x11));
}

TEST_F(FlashTest, NoFlashWorkWhileBusyAndTheStateWordShowsTheRunningOperation) {
    ASSERT_EQ(Batch({{0x0, {}}}), Refusal::kNone);
    EXPECT_EQ(Write(0x8000, Bytes(512, 0)), Refusal::kRomWrite);
    EXPECT_EQ(board->Running().errorCode, kErrorRomWrite);
    ASSERT_EQ(WriteU16(kFlashState, 0), Refusal::kNone);
    EXPECT_EQ(State(), kFlashErasing) << "clearing the word does not stop an erase";
    board->Advance(std::chrono::milliseconds(30));
    EXPECT_EQ(State(), kFlashDone);
    // Done stays in the word until the host clears it; only then does it read ready.
    ASSERT_EQ(WriteU16(kFlashState, 0), Refusal::kNone);
    EXPECT_EQ(State(), kFlashReady);
}

TEST_F(FlashTest, FlashSurvivesAResetAndLoadsFromAFile) {
    ASSERT_EQ(Write(0x20000, Bytes(512, 0x42)), Refusal::kNone);
    board->Advance(std::chrono::milliseconds(5));
    // Asking for the dirty flag also clears it, so the second call returns false.
    EXPECT_TRUE(board->TakeFlashDirty());
    EXPECT_FALSE(board->TakeFlashDirty());
    board->Reset();
    EXPECT_EQ(board->Peek(0x20000, 1), Bytes{0x42});
    // The contents are copied here because Make below sets up a new board with erased flash.
    const Bytes saved = board->Flash();
    ASSERT_EQ(saved.size(), kRomSize);

    Make({});
    EXPECT_EQ(board->Peek(0x20000, 1), Bytes{0xFF});
    board->LoadFlash(saved);
    EXPECT_EQ(board->Peek(0x20000, 1), Bytes{0x42});
}

}  // namespace
}  // namespace vboard::testing
