// Lost, corrupted and late frames: failures the caller sees as refused batches and
// unanswered reads, and a link that works again once the line is clean.
#include <gtest/gtest.h>

#include "link_fixture.h"
#include "vboard/memory_map.h"

namespace tq::testing {
namespace {

constexpr std::uint32_t kVar = vboard::kVariables + 2 * 200;

using Faults = LinkFixture;

TEST_F(Faults, EveryFrameLostOrDamagedFailsThenTheLinkRecovers) {
    struct Case {
        const char* what;
        vboard::FaultConfig faults;
    };
    vboard::FaultConfig drop, corrupt, late;
    drop.dropChance = 1.0;
    corrupt.corruptChance = 1.0;
    late.delay = std::chrono::milliseconds(60);  // three times the reply time-out
    for (const Case& c : {Case{"dropped", drop}, Case{"corrupted", corrupt}, Case{"late", late}}) {
        ASSERT_GE(Register(kRequestArea, 9, {{static_cast<int>(kVar), 2}}), 0);
        board->SetFaults(c.faults);
        Stage(kVar, {0x11, 0x22});
        EXPECT_EQ(Write({{static_cast<int>(kVar), 2}}), 0) << c.what;
        Stage(kVar, {0xEE, 0xEE});
        EXPECT_EQ(link->tqReadExec(9), 0) << c.what;
        EXPECT_EQ(ImageU16(kVar), 0xEEEE) << c.what << ": an unanswered read leaves the image";

        board->SetFaults({});
        Stage(kVar, {0x33, 0x44});
        EXPECT_NE(Write({{static_cast<int>(kVar), 2}}), 0) << c.what;
        Stage(kVar, {0, 0});
        EXPECT_NE(link->tqReadExec(9), 0) << c.what;
        EXPECT_EQ(ImageU16(kVar), 0x4433) << c.what << ": no stale answer was taken";
    }
}

TEST_F(Faults, OneLostFrameOrReplyIsRecoveredByTheResend) {
    vboard::FaultConfig once;
    once.dropNext = 1;
    board->SetFaults(once);
    Stage(kVar, {1, 0});
    EXPECT_NE(Write({{static_cast<int>(kVar), 2}}), 0);

    // A damaged acknowledgement makes the library send the batch again; the board answers
    // the repeat without carrying it out twice (a second page program would be refused as
    // the flash is still busy).
    once = {};
    once.corruptNext = 1;
    board->SetFaults(once);
    std::fill_n(Image(0x20000), 512, 0x5A);
    EXPECT_NE(Write({{0x20000, 512}}), 0);
    board->Advance(std::chrono::milliseconds(5));
    EXPECT_EQ(board->Peek(0x20000, 512), std::vector<std::uint8_t>(512, 0x5A));
    EXPECT_EQ(board->Running().errorCode, 0);
}

// On the board's clock a reply that does not come costs the board's time, not the caller's:
// the manual clock moves on by the time-out. Every spoiled frame shows in the link's counts,
// as a resend or as the call's failure.
TEST_F(Faults, OnTheBoardClockTimeOutsPassThereAndEverySpoiledFrameIsCounted) {
    link->tqClose();
    TqOptions options;  // 300 ms, two tries
    options.onBoardClock = true;
    link = std::make_unique<TqLink>(options, board);
    ASSERT_NE(Open(), 0);
    struct Case {
        const char* what;
        int drop, corrupt;
        bool accepted;
        int timeOuts;  // of 300 ms on the board's clock
        std::uint64_t resent, unansweredWrites;
    };
    const Case cases[] = {
        {"clean", 0, 0, true, 0, 0, 0},
        {"one frame lost", 1, 0, true, 1, 1, 0},
        {"one reply damaged", 0, 1, true, 1, 1, 0},
        {"both tries lost", 2, 0, false, 2, 1, 1},
        {"lost, then damaged", 1, 1, false, 2, 1, 1},
    };
    for (const Case& c : cases) {
        const LinkCounts before = link->Counts();
        const vboard::FaultTally spoiledBefore = board->InjectedFaults();
        const std::int64_t start = board->NowMicros();
        vboard::FaultConfig faults;
        faults.dropNext = c.drop;
        faults.corruptNext = c.corrupt;
        board->SetFaults(faults);
        Stage(kVar, {1, 2});
        EXPECT_EQ(Write({{static_cast<int>(kVar), 2}}) != 0, c.accepted) << c.what;
        EXPECT_EQ(board->NowMicros() - start, 300000 * c.timeOuts) << c.what;
        const LinkCounts after = link->Counts();
        EXPECT_EQ(after.exchanges - before.exchanges, 1u) << c.what;
        EXPECT_EQ(after.resent - before.resent, c.resent) << c.what;
        EXPECT_EQ(after.unansweredWrites - before.unansweredWrites, c.unansweredWrites) << c.what;
        const vboard::FaultTally spoiled = board->InjectedFaults();
        EXPECT_EQ(static_cast<std::uint64_t>(spoiled.dropped + spoiled.corrupted -
                                             spoiledBefore.dropped - spoiledBefore.corrupted),
                  after.resent + after.Unanswered() - before.resent - before.Unanswered())
            << c.what;
    }
}

TEST_F(Faults, AnAbsentBoardIsNotFound) {
    link->tqClose();
    board->SetPlugged(false);
    EXPECT_EQ(Open(), 0);
    board->SetPlugged(true);
    EXPECT_NE(Open(), 0);
}

}  // namespace
}  // namespace tq::testing
