// The calls of the board library and the order and results callers rely on.
#include <gtest/gtest.h>

#include "link_fixture.h"
#include "vboard/memory_map.h"

namespace tq::testing {
namespace {

// Variables are two bytes wide, so this one lies 200 bytes past kVariables. An axis-driven
// variable could change between a write and its check.
constexpr std::uint32_t kVar0 = vboard::kVariables + 2 * 100;  // a variable no axis drives

using Contract = LinkFixture;

TEST_F(Contract, OpenNeedsTheFourValuesAndCanBeReopened) {
    link->tqClose();
    EXPECT_FALSE(link->IsOpen());
    // The link is closed first, so a refused open leaves it closed and the write below has to
    // fail.
    EXPECT_EQ(link->tqOpen(1, 2, 3, 4), 0);
    EXPECT_EQ(Write({{static_cast<int>(kVar0), 2}}), 0) << "a closed link sends nothing";
    EXPECT_NE(Open(), 0);
    EXPECT_NE(Open(), 0) << "opening an open link reopens it";
    EXPECT_NE(Write({{static_cast<int>(kVar0), 2}}), 0);
}

TEST_F(Contract, WrittenBytesComeBackThroughARead) {
    Stage(kVar0, {0x34, 0x12, 0x78, 0x56});
    ASSERT_NE(Write({{static_cast<int>(kVar0), 4}}), 0);
    // The image is both the source of writes and the target of reads. Clearing it means the values
    // checked below can only have come from the board.
    Stage(kVar0, {0, 0, 0, 0});
    ASSERT_TRUE(Read({{static_cast<int>(kVar0), 4}}));
    EXPECT_EQ(ImageU16(kVar0), 0x1234);
    EXPECT_EQ(ImageU16(kVar0 + 2), 0x5678);
    EXPECT_EQ(board->Peek(kVar0, 2), (std::vector<std::uint8_t>{0x34, 0x12}));
}

TEST_F(Contract, RequestBlockIsAssembledAtTheArea) {
    link->tqReadInit(static_cast<int>(kRequestArea), 17);
    link->tqReadPush(0x200182, 2);
    link->tqReadPush(0x200800, 128);
    link->tqReadPush(0x2009DE, 2);
    // A request block is a 4-byte header (marker, tag, 16-bit count) followed by 8 bytes per range
    // (address, length). Three ranges give 28 bytes, and the third starts at 4 + 2 * 8 = 20.
    EXPECT_EQ(link->tqReadEnd(), 4 + 3 * 8);
    const std::uint8_t* block = Image(kRequestArea);
    EXPECT_EQ(block[0], kRequestMarker);
    EXPECT_EQ(block[1], 17);
    EXPECT_EQ(LoadU16(block + 2), 3);
    EXPECT_EQ(LoadU32(block + 4), 0x200182u);
    EXPECT_EQ(LoadU32(block + 8), 2u);
    EXPECT_EQ(LoadU32(block + 20), 0x2009DEu);
}

TEST_F(Contract, NoAnswerBeforeTheRequestIsRegisteredAndTheImageStays) {
    Stage(kVar0, {7, 7});
    link->tqReadInit(static_cast<int>(kRequestArea), 33);
    link->tqReadPush(static_cast<int>(kVar0), 2);
    const int n = link->tqReadEnd();
    // tqReadEnd only builds the block in the image. The board learns of it when a write carries
    // both the block and the pointer, so until then there is no answer and the 7, 7 staged above
    // must survive.
    EXPECT_EQ(link->tqReadExec(33), 0);
    EXPECT_EQ(ImageU16(kVar0), 0x0707);
    StoreU32(Image(kReadPointerAddress), kRequestArea);
    ASSERT_NE(
        Write({{static_cast<int>(kRequestArea), n}, {static_cast<int>(kReadPointerAddress), 4}}), 0)
        << "either order of pointer and block registers the request";
    EXPECT_NE(link->tqReadExec(33), 0);
    // The variable was never written on the board, so its 0 replacing 0x0707 shows that the answer
    // reached the image.
    EXPECT_EQ(ImageU16(kVar0), 0);
    EXPECT_EQ(link->tqReadExec(34), 0) << "another tag has no answer";
}

TEST_F(Contract, RegisteredRequestKeepsRefreshingTheImage) {
    // The flash-work pattern: one request, then only tqReadExec while the state changes.
    ASSERT_GE(Register(kFlashRequestArea, 1, {{0x200000, 16}}), 0);
    ASSERT_NE(Write({{0x8000, 0}}), 0);  // erase a block
    ASSERT_NE(link->tqReadExec(1), 0);
    EXPECT_EQ(ImageU16(vboard::kFlashState), vboard::kFlashErasing);
    // The board runs on the manual clock, so the erase stays in progress until time is moved on
    // here. The next tqReadExec picks up the new state without registering again.
    board->Advance(std::chrono::milliseconds(50));
    ASSERT_NE(link->tqReadExec(1), 0);
    EXPECT_EQ(ImageU16(vboard::kFlashState), vboard::kFlashDone);
}

TEST_F(Contract, EachAreaKeepsItsNewestRequest) {
    ASSERT_GE(Register(kFlashRequestArea, 1, {{0x200000, 16}}), 0);
    ASSERT_GE(Register(kRequestArea, 9, {{0x200182, 2}}), 0);
    // A registration belongs to its area, not to its tag: tag 17 displaces tag 9 in kRequestArea,
    // while tag 1 lives on in kFlashRequestArea.
    ASSERT_GE(Register(kRequestArea, 17, {{0x200004, 2}}), 0);
    EXPECT_NE(link->tqReadExec(1), 0) << "the flash-work request stays beside the other area";
    EXPECT_NE(link->tqReadExec(17), 0);
    EXPECT_EQ(link->tqReadExec(9), 0) << "replaced by the newer request in its area";
}

TEST_F(Contract, BadBatchesFailWithoutReachingTheBoard) {
    struct Case {
        const char* what;
        std::function<void(TqLink&)> calls;
    };
    const Case cases[] = {
        {"not ended",
         [](TqLink& l) {
             l.tqWriteInit();
             l.tqWritePush(0x200900, 2);
         }},
        {"not started",
         [](TqLink& l) {
             l.tqWritePush(0x200900, 2);
             l.tqWriteEnd();
         }},
        {"empty",
         [](TqLink& l) {
             l.tqWriteInit();
             l.tqWriteEnd();
         }},
        {"outside the image",
         [](TqLink& l) {
             l.tqWriteInit();
             l.tqWritePush(0x200900, 2);
             // Two bytes from 0x3FFFFF reach 0x400000, past the image. The valid push before it
             // must not be sent either, since one bad range fails the whole batch.
             l.tqWritePush(0x3FFFFF, 2);
             l.tqWriteEnd();
         }},
        {"negative length",
         [](TqLink& l) {
             l.tqWriteInit();
             l.tqWritePush(0x200900, -2);
             l.tqWriteEnd();
         }},
        {"over 64 KiB",
         [](TqLink& l) {
             l.tqWriteInit();
             l.tqWritePush(0x200900, 2);
             // Together with the 2 bytes above this makes 65537, one more than 64 KiB; 65535 alone
             // would stay below it.
             l.tqWritePush(0x300000, 65535);
             l.tqWriteEnd();
         }},
        {"too many pushes",
         [](TqLink& l) {
             l.tqWriteInit();
             // These pushes add up to only 514 bytes, so it is their number that fails the batch,
             // not its size.
             for (int i = 0; i < 257; ++i) l.tqWritePush(0x200900, 2);
             l.tqWriteEnd();
         }},
    };
    for (const Case& c : cases) {
        // The "not ended" case leaves a batch open. Without this pair, the pushes of the "not
        // started" case would join that batch and no longer test a missing tqWriteInit.
        link->tqWriteInit();  // start from a clean batch state
        link->tqWriteEnd();
        // Nonzero bytes in the image make a leak visible: had the batch been sent, the board would
        // hold AB CD instead of zeros.
        Stage(0x200900, {0xAB, 0xCD});
        c.calls(*link);
        EXPECT_EQ(link->tqWriteExec(), 0) << c.what;
        EXPECT_EQ(board->Peek(0x200900, 2), (std::vector<std::uint8_t>{0, 0})) << c.what;
        EXPECT_TRUE(link->IsOpen()) << c.what;
    }
}

TEST_F(Contract, BoardRefusalsFailTheBatchAndLeaveAnErrorCode) {
    struct Case {
        const char* what;
        Ranges ranges;
        std::uint16_t code;
        std::uint32_t address;
    };
    // Each case breaks one rule. 0x1000 is page-aligned but 16 bytes do not fill a 512-byte page;
    // 0x1100 has a full page but lies 0x100 past a page boundary; the zero length at 0x4000 asks
    // for an erase where no block starts.
    const Case cases[] = {
        {"ROM bytes outside whole pages", {{0x1000, 16}}, vboard::kErrorRomWrite, 0x1000},
        {"unaligned page", {{0x1100, 512}}, vboard::kErrorRomWrite, 0x1100},
        {"erase off a block boundary", {{0x4000, 0}}, vboard::kErrorRomWrite, 0x4000},
    };
    for (const Case& c : cases) {
        Stage(vboard::kErrorCode, {0, 0});
        Stage(vboard::kErrorAddress, {0, 0, 0, 0});
        // These 8 bytes cover the error address and the error code. Zeroing them on the board
        // keeps the result of an earlier case from satisfying the checks below.
        ASSERT_NE(Write({{static_cast<int>(vboard::kErrorAddress), 8}}), 0);
        Stage(0x200900, {1, 2});
        Ranges ranges = c.ranges;
        // The valid range goes first, so a board that applied ranges one by one before finding the
        // bad one would be caught by the Peek below.
        ranges.insert(ranges.begin(), {0x200900, 2});
        EXPECT_EQ(Write(ranges), 0) << c.what;
        EXPECT_EQ(board->Peek(0x200900, 2), (std::vector<std::uint8_t>{0, 0}))
            << c.what << ": a refused batch changes nothing";
        ASSERT_TRUE(Read({{static_cast<int>(vboard::kErrorAddress), 8}}));
        EXPECT_EQ(ImageU16(vboard::kErrorCode), c.code) << c.what;
        EXPECT_EQ(LoadU32(Image(vboard::kErrorAddress)), c.address) << c.what;
    }
}

TEST_F(Contract, RequestsThatDoNotParseAreRefused) {
    // A pointer to no request area.
    StoreU32(Image(kReadPointerAddress), 0x200C00);
    EXPECT_EQ(Write({{static_cast<int>(kReadPointerAddress), 4}}), 0);
    // A block whose range leaves the map (the library never builds one; a board gets it).
    Stage(kRequestArea, {kRequestMarker, 5, 1, 0});
    // The block is built by hand: tag 5, one range, 4 + 8 = 12 bytes in all. Its range of two
    // bytes from 0x3FFFFF runs past the end of the map.
    StoreU32(Image(kRequestArea + 4), 0x3FFFFF);
    StoreU32(Image(kRequestArea + 8), 2);
    StoreU32(Image(kReadPointerAddress), kRequestArea);
    EXPECT_EQ(
        Write({{static_cast<int>(kReadPointerAddress), 4}, {static_cast<int>(kRequestArea), 12}}),
        0);
    // The library itself refuses to assemble such a request and never asks for its answer.
    link->tqReadInit(static_cast<int>(kRequestArea), 5);
    link->tqReadPush(0x3FFFFF, 2);
    link->tqReadEnd();
    EXPECT_EQ(link->tqReadExec(5), 0);
}

TEST_F(Contract, ZeroLengthPushErasesTheBlock) {
    // Erased flash reads 0xFF, so the page is programmed with zeros first to make the erase show.
    std::fill_n(Image(0x8000), 512, 0x00);
    ASSERT_NE(Write({{0x8000, 512}}), 0);
    // Programming takes time on the board's clock, and flash that is still busy would refuse the
    // erase that follows.
    board->Advance(std::chrono::milliseconds(10));
    EXPECT_EQ(board->Peek(0x8000, 1), std::vector<std::uint8_t>{0x00});
    ASSERT_NE(Write({{0x8000, 0}}), 0);
    board->Advance(std::chrono::milliseconds(10));
    EXPECT_EQ(board->Peek(0x8000, 512), std::vector<std::uint8_t>(512, 0xFF));
}

TEST_F(Contract, ABoardThatRestartedEndsTheLink) {
    board->Reset();
    // Unlike a refused batch, which leaves the link open, a write that meets a restarted board
    // also closes it. The caller has to open it again before anything is accepted.
    EXPECT_EQ(Write({{static_cast<int>(kVar0), 2}}), 0);
    EXPECT_FALSE(link->IsOpen());
    EXPECT_NE(Open(), 0);
    EXPECT_NE(Write({{static_cast<int>(kVar0), 2}}), 0);
}

TEST_F(Contract, RawRoundTripAndControlLines) {
    EXPECT_NE(link->RawRoundTrip(), 0);
    EXPECT_EQ(link->Control("mode 3"), "ok");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix;
    // an "error:" further on would not count.
    EXPECT_EQ(link->Control("fly away").rfind("error:", 0), 0u);
    EXPECT_NE(link->Control("running").find("present=1"), std::string::npos);
}

}  // namespace
}  // namespace tq::testing
