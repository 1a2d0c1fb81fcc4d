// The transaction layer against the virtual board: read budget and tags, the online gate,
// the link flag, the small commands, error and status reads, and faults on the link.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "board/board_fixture.h"
#include "editing/editing_state.h"

namespace pelvano {
namespace {

using namespace board;
using test::BoardLinkTest;
using namespace std::chrono_literals;

using TransactionTest = BoardLinkTest;

// Counts attempts in two ways: by the 16 ms pauses of reads that never get an answer, and by
// calling AnswerAttempts directly. Seven ranges make 4 + 7 * 8 = 60 bytes and one attempt, eight
// make 68 bytes and two, fifteen make 124 bytes and three.
TEST_F(TransactionTest, AnswerAttemptsGrowWithTheRequestBlock) {
    // The request block is 4 + 8 bytes per range.
    struct Case {
        int ranges;
        int attempts;
    };
    for (Case c : {Case{1, 1}, Case{7, 1}, Case{8, 2}, Case{14, 2}, Case{15, 3}}) {
        SCOPED_TRACE(c.ranges);
        std::vector<MemRange> ranges;
        for (int k = 0; k < c.ranges; ++k) ranges.push_back({kVariables + 4u * k + 200, 2});
        std::span<uint8_t> image = Image(board());
        // A marker in the first range's first byte; a read that times out must not write over it.
        image[kVariables + 200] = 0xA5;
        pauses.clear();
        std::vector<MemRange> restart = RestartAfterBatch();
        EXPECT_EQ(ReadRanges(board(), kRequestArea, ranges, ReadSend::Online, restart),
                  ReadResult::TimedOut);
        EXPECT_EQ(Count16msPauses(), c.attempts);
        EXPECT_EQ(image[kVariables + 200], 0xA5);  // an unanswered read leaves the image
        EXPECT_FALSE(board().commError);
        Reconnect();
    }
    // Blocks of whole ranges skip 61, 62 and 123 bytes, so those edges are tested here: the count
    // goes up at 62 and again at 124.
    EXPECT_EQ(AnswerAttempts(61), 1);
    EXPECT_EQ(AnswerAttempts(62), 2);
    EXPECT_EQ(AnswerAttempts(123), 2);
    EXPECT_EQ(AnswerAttempts(124), 3);
}

TEST_F(TransactionTest, AnsweredReadFillsTheImageAtOnce) {
    PokeU16(VariableAddress(100), 0xBEEF);
    // With zero in the image, 0xBEEF below can only have come from the board's answer.
    StageU16(board(), VariableAddress(100), 0);
    pauses.clear();
    EXPECT_EQ(ReadRanges(board(), {{VariableAddress(100), 2}}), ReadResult::Answered);
    EXPECT_EQ(ImageU16(board(), VariableAddress(100)), 0xBEEF);
    EXPECT_TRUE(pauses.empty());
}

// The first read leaves tag 9 and the 31st 249. 249 + 8 is 257, which wraps to 1 in a byte, so the
// 32nd read gets 1 and the 33rd gets 9 again. PrepareFlash draws from the same counter and
// therefore gets 17.
TEST_F(TransactionTest, TagsStepByEightAndWrapToOne) {
    std::vector<int> tags;
    for (int k = 0; k < 33; ++k) {
        ASSERT_EQ(ReadRanges(board(), {{kFirmwareVersion, 2}}), ReadResult::Answered) << k;
        tags.push_back(board().requestTag.load());
    }
    std::vector<int> expected;
    for (int t = 9; t <= 249; t += 8) expected.push_back(t);
    expected.push_back(1);
    expected.push_back(9);
    EXPECT_EQ(tags, expected);
    EXPECT_EQ(PrepareFlash(board()), 17);
}

TEST_F(TransactionTest, NothingIsSentWhileTheConnectionIsNotWanted) {
    board().onlineWanted = false;
    std::vector<uint8_t> before = Peek(0x200000, 0x1000);
    // Staging changes the image on this side of the link, so the board's own servo power word must
    // still be 0 afterwards.
    StageU16(board(), kServoPower, 1);
    StageBatch(board(), {{kServoPower, 2}});
    EXPECT_EQ(ExecWrite(board()), 0);
    EXPECT_EQ(ReadRanges(board(), {{kFirmwareVersion, 2}}), ReadResult::Refused);
    EXPECT_FALSE(SetServoPower(program, true));
    EXPECT_FALSE(StopMotion(program));
    EXPECT_EQ(ReadVariable(board(), 70), 0);
    uint32_t address = 0;
    EXPECT_EQ(ReadBoardError(board(), address), -1);
    EXPECT_EQ(PollStatus(board()), 0);
    // A connection that is not wanted is no link failure: the calls give their failure values but
    // raise neither commError nor a message.
    EXPECT_FALSE(board().commError);
    EXPECT_TRUE(host.messages().empty());
    // The board saw none of it (its own words aside).
    std::vector<uint8_t> after = Peek(0x200000, 0x1000);
    EXPECT_EQ(after[kServoPower - 0x200000], 0);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 0x200, after.begin() + 0x800),
              std::vector<uint8_t>(before.begin() + 0x200, before.begin() + 0x800));
    EXPECT_FALSE(board().linkBusy.test());
}

// WaitForLink gives 1 when the guard has taken the flag, 0 when an error or a playing motion rules
// the link out, and -1 when the connection is no longer wanted.
TEST_F(TransactionTest, WaitForLinkTakesTheFlagOrGivesUp) {
    LinkGuard first;
    ASSERT_EQ(WaitForLink(board(), first), 1);
    EXPECT_TRUE(board().linkBusy.test());

    // Busy: a cleared connection request ends the wait with -1, a communication error with 0.
    int result = 99;
    // The wait would block this thread while `first` holds the flag, so it runs on another.
    // `result` is a plain int and may be read only after the join.
    std::thread waiter([&] {
        LinkGuard second;
        result = WaitForLink(board(), second);
    });
    board().onlineWanted = false;
    waiter.join();
    EXPECT_EQ(result, -1);
    // Must be true again before the second waiter starts, or that wait could end with -1 as well.
    board().onlineWanted = true;
    waiter = std::thread([&] {
        LinkGuard second;
        result = WaitForLink(board(), second);
    });
    board().commError = true;
    waiter.join();
    EXPECT_EQ(result, 0);
    board().commError = false;

    first.Release();
    EXPECT_FALSE(board().linkBusy.test());
    // The flag is free by now, so it is the playing motion alone that makes the wait give 0.
    board().playState = kPlayPlaying;
    LinkGuard third;
    EXPECT_EQ(WaitForLink(board(), third), 0);
    EXPECT_FALSE(third.held());
}

TEST_F(TransactionTest, CommandsReportAnUnobtainableLink) {
    // The test holds the link itself, so the command has to wait for it, and giving up that wait
    // brings the time-out message. With the link free, the same command is refused without one.
    LinkGuard held;
    ASSERT_TRUE(held.TryTake(board()));
    board().onlineWanted = false;
    EXPECT_FALSE(SetServoPower(program, true));
    ASSERT_EQ(host.messageIds(), std::vector<MessageId>{kMsgLinkTimeout});
    EXPECT_EQ(host.messages()[0].text, u"CPUボードとの通信がタイムアウトしました");
    EXPECT_EQ(host.messages()[0].icon, MsgIcon::Error);

    // While a motion plays the commands refuse quietly, and variables read as 0.
    host.ClearMessages();
    held.Release();
    board().onlineWanted = true;
    board().playState = kPlayPlaying;
    EXPECT_FALSE(SetServoPower(program, true));
    EXPECT_FALSE(StopMotion(program));
    EXPECT_EQ(ReadVariable(board(), 100), 0);
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(TransactionTest, ServoPowerStopAndVariables) {
    ASSERT_TRUE(SetServoPower(program, true));
    EXPECT_EQ(PeekU16(kServoPower), 1);
    ASSERT_TRUE(SetServoPower(program, false));
    EXPECT_EQ(PeekU16(kServoPower), 0);

    // StopMotion must also drop a pose still waiting in the outbox, or it could go out after the
    // stop.
    program.editing.outbox.Post(Pose{}, 18);
    ASSERT_TRUE(StopMotion(program));
    EXPECT_FALSE(program.editing.outbox.pending());

    // Variables are signed 16-bit words: 0xFF38 is 65336, and 65336 - 65536 gives -200. The
    // numbers 256 and -1 lie outside the table and read as 0.
    PokeU16(VariableAddress(200), 0xFF38);
    EXPECT_EQ(ReadVariable(board(), 200), -200);
    EXPECT_EQ(ReadVariable(board(), 256), 0);
    EXPECT_EQ(ReadVariable(board(), -1), 0);
    EXPECT_FALSE(board().linkBusy.test());
}

TEST_F(TransactionTest, BoardErrorIsReadThenCleared) {
    // A ROM write outside flash work: the board refuses it and notes the address.
    StageBatch(board(), {{0x1234, 2}});
    EXPECT_EQ(ExecWrite(board()), 0);
    EXPECT_TRUE(board().commError);
    board().commError = false;

    uint32_t address = 0;
    // The code is returned and the address comes back through the argument; both words on the
    // board are then zeroed, so the second call gives 0. A failed exchange would give -1.
    EXPECT_EQ(ReadBoardError(board(), address), 2);
    EXPECT_EQ(address, 0x1234u);
    EXPECT_EQ(board().lastErrorCode, 2);
    EXPECT_EQ(PeekU16(kErrorCode), 0);
    EXPECT_EQ(PeekU32(kErrorAddress), 0u);
    EXPECT_EQ(ReadBoardError(board(), address), 0);
    EXPECT_EQ(pauses.back(), 16ms);
}

TEST_F(TransactionTest, PollStatusFillsTheStatusAndLiveValues) {
    vboard::ControllerState pad;
    pad.type = 2;
    pad.buttons = 0x0401;
    pad.vibration = 0x33;
    pad.rx = 1, pad.ry = 2, pad.lx = 3, pad.ly = 0xFFFE;
    pad.mapMode[0] = 7;
    pad.mapMode[3] = 9;
    vb->SetController(pad);
    // A live pose of one period moves axis 5 to -300.
    for (int axis = 0; axis < 64; ++axis) StageU16(board(), kLivePose + 2 * axis, 0);
    StageU16(board(), kLivePose + 10, static_cast<uint16_t>(-300));
    StageU16(board(), kLiveTime, 1);
    // The 64 axes take 128 bytes and the last two carry the live time, so pose and time reach the
    // board in one batch.
    StageBatch(board(), {{kLivePose, 130}});
    ASSERT_EQ(ExecWrite(board()), 1);
    int word = 0;
    // The pose takes effect some time after the write, so this polls up to 200 times, 5 ms apart,
    // for about a second. A 0 from a failed poll does not end the loop.
    for (int i = 0; i < 200; ++i) {
        word = PollStatus(board());
        if (word >= 1 && word <= 5) break;
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GE(word, 1);
    EXPECT_LE(word, 5);
    EXPECT_EQ(board().liveValues[5], -300);
    EXPECT_EQ(board().liveValues[4], 0);
    BoardStatus s = board().status.Get();
    EXPECT_EQ(s.controllerType, 2u);
    EXPECT_EQ(s.digitalInputs, 0x0401);
    EXPECT_EQ(s.vibration, 0x33);
    EXPECT_EQ(s.rx, 1);
    EXPECT_EQ(s.ry, 2);
    EXPECT_EQ(s.lx, 3);
    EXPECT_EQ(s.ly, 0xFFFE);
    EXPECT_EQ(s.mapMode, (std::array<uint16_t, 4>{7, 0, 0, 9}));
    EXPECT_GT(s.voltage, 5000);
}

// A chance of 1.0 hits every frame, so no exchange succeeds and the read is Refused with commError
// set, unlike the time-out in the next test.
TEST_F(TransactionTest, LostOrCorruptFramesAreRefusalsThenTheLinkRecovers) {
    for (bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "drop" : "corrupt");
        vboard::FaultConfig faults;
        (drop ? faults.dropChance : faults.corruptChance) = 1.0;
        vb->SetFaults(faults);
        EXPECT_FALSE(SetServoPower(program, true));
        EXPECT_TRUE(board().commError);
        EXPECT_EQ(ReadRanges(board(), {{kFirmwareVersion, 2}}), ReadResult::Refused);
        uint32_t address = 0;
        EXPECT_EQ(ReadBoardError(board(), address), -1);
        EXPECT_EQ(PollStatus(board()), 0);
        EXPECT_FALSE(board().linkBusy.test());

        vb->SetFaults({});
        // Removing the faults does not lower the flag, so the test does. No Reconnect is needed
        // here, as the board has not restarted.
        board().commError = false;
        EXPECT_TRUE(SetServoPower(program, true));
        EXPECT_EQ(ReadRanges(board(), {{kFirmwareVersion, 2}}), ReadResult::Answered);
        EXPECT_NE(PollStatus(board()), 0);
        EXPECT_FALSE(board().commError);
    }
}

TEST_F(TransactionTest, ABoardThatVanishesAfterTheRequestTimesOut) {
    std::vector<MemRange> restart = RestartAfterBatch();
    const MemRange error[] = {{kErrorAddress, 4}, {kErrorCode, 2}};
    EXPECT_EQ(ReadRanges(board(), kRequestArea, error, ReadSend::Online, restart),
              ReadResult::TimedOut);
    // A time-out is no refusal: nothing to reconnect for.
    EXPECT_FALSE(board().commError);
    Reconnect();
    EXPECT_EQ(ReadRanges(board(), kRequestArea, error), ReadResult::Answered);
}

}  // namespace
}  // namespace pelvano
