// Live poses with per-axis interpolation, and the board's motion player with its pointer,
// loop count, break and jump items and stop word.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "motion_builder.h"

namespace vboard::testing {
namespace {

// Exercises the two ways of moving the axes: a live pose written by the host, and a motion that
// the board plays from its memory. SendPose writes the first, while Play encodes a motion, loads
// it and starts it. Time passes only through Periods, after which the tests read the axis
// variables, the motion status and the play pointer. Trace turns a running motion into the list of
// poses visited, which is how looping is checked.
class Motion : public BoardFixture {
protected:
    void SendPose(const std::vector<std::int16_t>& values, std::uint16_t time) {
        // The buffer holds a value for each axis and then the time word. Axes that are not given
        // are sent as 0, not left as they were.
        Bytes bytes(2 * kAxisCount + 2, 0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            tq::StoreU16(bytes.data() + 2 * i, static_cast<std::uint16_t>(values[i]));
        }
        tq::StoreU16(bytes.data() + 2 * kAxisCount, time);
        ASSERT_EQ(Write(kLivePose, bytes), Refusal::kNone);
    }
    std::int16_t Axis(int n) { return I16(kVariables + 2 * n); }

    // Loads a motion into the motion buffer and starts it with a loop count.
    std::vector<std::uint32_t> Play(const std::vector<TestPose>& poses, std::int16_t loops) {
        std::vector<std::uint32_t> entries;
        const Bytes motion = EncodeTestMotion(kMotionBuffer, poses, &entries);
        // EXPECT is used because ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(Write(kMotionBuffer, motion), Refusal::kNone);
        EXPECT_EQ(WriteU16(kLoopCount, static_cast<std::uint16_t>(loops)), Refusal::kNone);
        // The pointer is written last because that write starts the player, and the motion and
        // loop count must be in place by then.
        EXPECT_EQ(WriteU32(kPlayPointer, kMotionBuffer), Refusal::kNone);
        return entries;
    }
    // The poses the player went through, period by period, until it stops (or the limit).
    std::vector<int> Trace(int limit) {
        std::vector<int> poses;
        std::uint32_t last = 0;
        for (int i = 0; i < limit; ++i) {
            const RunningInfo info = board->Running();
            if (!info.playing) break;
            // A pose is recorded when the pointer moves, so one lasting several periods appears
            // once.
            if (info.playPointer != last) poses.push_back(info.poseIndex);
            last = info.playPointer;
            Periods(1);
        }
        return poses;
    }
};

TEST_F(Motion, LivePoseIsInterpolatedPerAxisOverItsTime) {
    // Axes 0-4 use types 0-4 and all go from 0 to 1000 in 4 periods.
    ASSERT_EQ(Write(kInterpolation, {0, 1, 2, 3, 4}), Refusal::kNone);
    SendPose({1000, 1000, 1000, 1000, 1000}, 4);
    EXPECT_EQ(U16(kMotionStatus), kStatusMoving);
    struct Expect {
        int period;
        std::int16_t none, cubic, linear, atStart, atEnd;
    };
    // The cubic column follows 3t² - 2t³: at a quarter of the time that is 0.15625, so 1000 gives
    // 156, and at three quarters 0.84375 gives 844.
    const Expect table[] = {
        {1, 1000, 156, 250, 1000, 0},
        {2, 1000, 500, 500, 1000, 0},
        {3, 1000, 844, 750, 1000, 0},
        {4, 1000, 1000, 1000, 1000, 1000},
    };
    for (const Expect& e : table) {
        Periods(1);
        EXPECT_EQ(Axis(0), e.none) << e.period;
        EXPECT_EQ(Axis(1), e.cubic) << e.period;
        EXPECT_EQ(Axis(2), e.linear) << e.period;
        EXPECT_EQ(Axis(3), e.atStart) << e.period;
        EXPECT_EQ(Axis(4), e.atEnd) << e.period;
        EXPECT_EQ(U16(kMotionStatus), e.period < 4 ? kStatusMoving : kStatusIdle) << e.period;
    }
    // A new pose starts from where the axes are.
    SendPose({-1000}, 0);
    Periods(1);
    EXPECT_EQ(Axis(0), -1000);
    EXPECT_EQ(Axis(1), 0) << "axes beyond those sent keep going to 0 as sent";
}

TEST_F(Motion, PlayerWalksThePosesAndReportsWhereItIs) {
    // The poses last 3, 2 and 1 periods, so the pointer moves on after periods 3 and 5 and the
    // motion ends after period 6.
    const auto entries = Play({{3, {100}}, {2, {200}}, {1, {300}}}, 0);
    EXPECT_EQ(U32(kPlayPointer), entries[0] + 4) << "the pointer sits past the entry playing";
    EXPECT_EQ(U16(kMotionStatus), kStatusPlaying);
    Periods(3);
    EXPECT_EQ(Axis(0), 100);
    EXPECT_EQ(U32(kPlayPointer), entries[1] + 4);
    Periods(2);
    EXPECT_EQ(U32(kPlayPointer), entries[2] + 4);
    Periods(1);
    EXPECT_EQ(Axis(0), 300);
    EXPECT_EQ(U32(kPlayPointer), 0u) << "0 once the motion has ended";
    EXPECT_EQ(U16(kMotionStatus), kStatusIdle);
    EXPECT_EQ(board->Running().motionsStarted, std::vector<std::uint32_t>{kMotionBuffer});
}

TEST_F(Motion, LoopCountDecidesTheBreaks) {
    // 0 -> 1 -> 2; pose 2 loops back to 0 and breaks to 3.
    const std::vector<TestPose> poses = {{1, {1}}, {1, {2}}, {1, {3}, 0, 3}, {1, {4}, -1}};
    struct Case {
        std::int16_t loops;
        std::vector<int> trace;
    };
    // The loop count is the number of times the break is passed over. With 1, pose 2 jumps back
    // once and takes its break to pose 3 the second time.
    const Case cases[] = {
        {0, {0, 1, 2, 3}},
        {1, {0, 1, 2, 0, 1, 2, 3}},
        {2, {0, 1, 2, 0, 1, 2, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Play(poses, c.loops);
        EXPECT_EQ(Trace(100), c.trace) << "loops " << c.loops;
    }
    // -1 never takes the break.
    Play(poses, -1);
    const auto trace = Trace(60);
    // Each pose lasts one period, so 60 periods without an end give 60 entries, or 20 rounds of
    // poses 0 to 2.
    EXPECT_EQ(trace.size(), 60u);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), 3), 0);
    EXPECT_TRUE(board->Running().playing);
}

TEST_F(Motion, StopWordAndZeroPointerStopThePlayer) {
    Play({{50, {1000}}, {50, {0}}}, 0);
    Periods(10);
    // The stop acts with the write itself; no period has to pass before the player is seen to have
    // stopped.
    ASSERT_EQ(WriteU16(kStopWord, 1), Refusal::kNone);
    EXPECT_FALSE(board->Running().playing);
    EXPECT_EQ(U32(kPlayPointer), 0u);
    EXPECT_EQ(U16(kStopWord), 0) << "the board takes the stop word back";
    const std::int16_t held = Axis(0);
    Periods(5);
    EXPECT_EQ(Axis(0), held) << "the axes stay where they were";

    Play({{50, {1000}}}, 0);
    ASSERT_EQ(WriteU32(kPlayPointer, 0), Refusal::kNone);
    EXPECT_FALSE(board->Running().playing);
}

TEST_F(Motion, CorruptMotionStopsThePlayerWithErrorCode8) {
    struct Case {
        const char* what;
        Bytes motion;
        std::uint32_t at = kMotionBuffer;
    };
    const std::uint32_t b = kMotionBuffer;
    const auto lo = static_cast<std::uint8_t>(b & 0xFF);
    const auto mid = static_cast<std::uint8_t>((b >> 8) & 0xFF);
    // The jump onto itself holds the offset 0xFFFD, which is -3 and leads from byte 3 back to byte
    // 0. The jump onto a marker has offset 0 and lands on the 0xF7 right behind it. At 0x3FFFFE
    // only two bytes of RAM remain for a four-byte entry.
    const Case cases[] = {
        {"marker in place of a pose", {0xF3, 0, 0, 0}},
        {"value block outside the map", {10, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"value block without its zero byte",
         {10, static_cast<std::uint8_t>(lo + 5), mid, 0x20, 0xFF, 7, 65}},
        {"too many axes", {10, static_cast<std::uint8_t>(lo + 5), mid, 0x20, 0xFF, 0, 65}},
        {"jump onto itself", {0xFE, 0xFD, 0xFF}},
        {"jump onto a marker", {0xFE, 0x00, 0x00, 0xF7}},
        {"entry running off the end of RAM", {10, 0x00}, 0x3FFFFE},
    };
    for (const Case& c : cases) {
        // Clearing the code keeps the error of one case from passing for that of the next.
        ASSERT_EQ(WriteU16(kErrorCode, 0), Refusal::kNone);
        ASSERT_EQ(Write(c.at, c.motion), Refusal::kNone);
        ASSERT_EQ(WriteU32(kPlayPointer, c.at), Refusal::kNone);
        Periods(2);
        EXPECT_FALSE(board->Running().playing) << c.what;
        EXPECT_EQ(U32(kPlayPointer), 0u) << c.what;
        EXPECT_EQ(U16(kErrorCode), kErrorMotion) << c.what;
    }
}

}  // namespace
}  // namespace vboard::testing
