// The board motion format as EncodeMotion writes it: time bytes, entries, break and jump items
// with their distances, value blocks, and the motions the format cannot hold.
#include "board/motion_encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/message_ids.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

using namespace board;

constexpr uint32_t kBase = 0x201A00;

PoseChain Chain(const std::vector<std::pair<int, int>>& links, uint16_t time = 20) {
    PoseChain chain;
    for (size_t i = 0; i < links.size(); ++i) {
        Pose pose;
        pose.time = time;
        for (int a = 0; a < AXIS_COUNT; ++a) pose.values[a] = static_cast<int16_t>(i * 100 + a);
        pose.nextPose = static_cast<int16_t>(links[i].first);
        pose.breakPose = static_cast<int16_t>(links[i].second);
        chain.push_back(pose);
    }
    return chain;
}

// n poses, each linking to the following one, the last ending the motion.
std::vector<std::pair<int, int>> Sequential(int n) {
    std::vector<std::pair<int, int>> links;
    for (int i = 0; i < n; ++i) links.push_back({i + 1 < n ? i + 1 : -1, -1});
    return links;
}

int16_t Distance(std::span<const uint8_t> b, size_t item) {
    return static_cast<int16_t>(b[item + 1] | (b[item + 2] << 8));
}

// The entry offset a break or jump item leads to.
long long Target(std::span<const uint8_t> b, size_t item) {
    return static_cast<long long>(item) + 3 + Distance(b, item);
}

// The pose an item at `item` leads to, by the entry offsets.
int TargetPose(const EncodedMotion& e, size_t item) {
    const long long target = Target(e.bytes, item);
    for (size_t i = 0; i < e.entryOffsets.size(); ++i) {
        if (e.entryOffsets[i] == target) return static_cast<int>(i);
    }
    return -1;
}

TEST(MotionTimeByte, ScalesTruncatesAndStaysClearOfTheMarkers) {
    struct Case {
        int time, percent, expected;
    };
    const Case cases[] = {
        {0, 100, 1},     {35, 150, 52}, {1, 1, 1},  {240, 100, 239},
        {239, 999, 239}, {100, 50, 50}, {3, 33, 1}, {65535, 999, 239},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MotionTimeByte(c.time, c.percent), c.expected) << c.time << " x " << c.percent;
    }
}

TEST(EncodeMotion, WritesEntriesItemsAndValueBlocks) {
    // Pose 1 jumps back to 0 and breaks out to 2.
    PoseChain chain = Chain({{1, -1}, {0, 2}, {-1, -1}}, 30);
    EncodedMotion e = EncodeMotion(kBase, chain, 2, 100);
    ASSERT_TRUE(e);
    // clang-format off
    const std::vector<uint8_t> expected = {
        // pose 0: entry, next is 1 (nothing)
        30, 0x14, 0x1A, 0x20,
        // pose 1: entry, break to 2 (entry at 14, item ends at 11), jump to 0 (item ends at 14)
        30, 0x1A, 0x1A, 0x20, 0xFD, 3, 0, 0xFE, 0xF2, 0xFF,
        // pose 2: entry, end
        30, 0x20, 0x1A, 0x20, 0xFF,
        // end of the stream
        0xFF,
        // value blocks: 0, axis count, values
        0, 2, 0, 0, 1, 0,
        0, 2, 100, 0, 101, 0,
        0, 2, 200, 0, 201, 0,
    };
    // clang-format on
    EXPECT_EQ(std::vector<uint8_t>(e.bytes.begin(), e.bytes.end()), expected);
    EXPECT_EQ(e.entryOffsets, (std::vector<uint32_t>{0, 4, 14}));
}

TEST(EncodeMotion, SequentialPosesHaveNoItemsAndOneEndEach) {
    EncodedMotion e = EncodeMotion(0x4000, Chain(Sequential(3)), 64, 100);
    ASSERT_TRUE(e);
    EXPECT_EQ(e.entryOffsets, (std::vector<uint32_t>{0, 4, 8}));
    EXPECT_EQ(e.bytes[12], kEndItem);  // the last pose
    EXPECT_EQ(e.bytes[13], kEndItem);  // the stream
    EXPECT_EQ(e.bytes.size(), 14u + 3 * (2 + 128));
    for (size_t i = 0; i < 3; ++i) {
        const uint8_t* entry = e.bytes.data() + e.entryOffsets[i];
        const uint32_t block = (entry[1] | (entry[2] << 8) | (entry[3] << 16)) - 0x4000;
        EXPECT_EQ(block, 14 + i * 130);
        EXPECT_EQ(e.bytes[block], 0);
        EXPECT_EQ(e.bytes[block + 1], 64);
        EXPECT_EQ(e.bytes[block + 2 + 2 * 63], static_cast<uint8_t>(i * 100 + 63));
    }
}

TEST(EncodeMotion, LinksBeyondPose255LeadToTheirOwnPose) {
    // 300 poses: pose 299 jumps back to 280, pose 290 breaks out to 260 (mod 256 these would
    // name 24 and 4).
    auto links = Sequential(300);
    links[299].first = 280;
    links[290].second = 260;
    PoseChain chain = Chain(links);
    EncodedMotion e = EncodeMotion(kBase, chain, 1, 100);
    ASSERT_TRUE(e);
    const size_t jump = e.entryOffsets[299] + 4;
    ASSERT_EQ(e.bytes[jump], kJumpItem);
    EXPECT_EQ(TargetPose(e, jump), 280);
    const size_t brk = e.entryOffsets[290] + 4;
    ASSERT_EQ(e.bytes[brk], kBreakItem);
    EXPECT_EQ(TargetPose(e, brk), 260);
    EXPECT_LT(Distance(e.bytes, brk), 0);
}

TEST(EncodeMotion, LinksOutsideTheMotionEndItOrAreLeftOut) {
    // next 7 and -5 name no pose: the motion ends there; break 9 names none: no break item.
    PoseChain chain = Chain({{7, 9}, {-5, -1}, {-1, 1}});
    EncodedMotion e = EncodeMotion(kBase, chain, 0, 100);
    ASSERT_TRUE(e);
    EXPECT_EQ(e.entryOffsets, (std::vector<uint32_t>{0, 5, 10}));
    EXPECT_EQ(e.bytes[4], kEndItem);
    EXPECT_EQ(e.bytes[9], kEndItem);
    // Pose 2 keeps its break to pose 1 and ends.
    ASSERT_EQ(e.bytes[14], kBreakItem);
    EXPECT_EQ(TargetPose(e, 14), 1);
    EXPECT_EQ(e.bytes[17], kEndItem);
    EXPECT_EQ(e.bytes[18], kEndItem);
}

TEST(EncodeMotion, RefusesAJumpWhoseDistanceDoesNotFitSixteenBits) {
    // Pose 0 jumps forward over sequential poses: the entry of pose k lies 4 (k - 1) bytes
    // after the item, so k = 8192 is the farthest it can reach.
    auto links = Sequential(8200);
    links[0].first = 8192;
    EncodedMotion reach = EncodeMotion(kBase, Chain(links), 0, 100);
    ASSERT_TRUE(reach);
    EXPECT_EQ(Distance(reach.bytes, 4), 32764);
    EXPECT_EQ(TargetPose(reach, 4), 8192);

    links[0].first = 8193;
    EncodedMotion forward = EncodeMotion(kBase, Chain(links), 0, 100);
    EXPECT_EQ(forward.result, EncodeResult::JumpTooFar);
    EXPECT_EQ(forward.fromPose, 0);
    EXPECT_EQ(forward.toPose, 8193);
    EXPECT_TRUE(forward.bytes.empty());

    links[0].first = 1;
    links[8199] = {0, -1};
    EncodedMotion backward = EncodeMotion(kBase, Chain(links), 0, 100);
    EXPECT_EQ(backward.result, EncodeResult::JumpTooFar);
    EXPECT_EQ(backward.fromPose, 8199);
    EXPECT_EQ(backward.toPose, 0);
}

TEST(EncodeMotion, RefusesAMotionBeyondTheBuffer) {
    // 8,000 poses of 64 axes need about 1.06 MB.
    EncodedMotion e = EncodeMotion(kBase, Chain(Sequential(8000)), 64, 100);
    EXPECT_EQ(e.result, EncodeResult::TooLarge);
    EXPECT_GT(e.bytesNeeded, kMotionEncodingLimit);
    EXPECT_TRUE(e.bytes.empty());
    EXPECT_TRUE(EncodeMotion(kBase, Chain(Sequential(7000)), 64, 100));
}

TEST(EncodeMotion, RefusalsAreExplained) {
    test::ScriptedHost host;
    test::TempDir dir;
    Program program(host, dir.path());
    EncodedMotion far;
    far.result = EncodeResult::JumpTooFar;
    far.fromPose = 8199;
    far.toPose = 0;
    ShowEncodingRefusal(program, far);
    EncodedMotion large;
    large.result = EncodeResult::TooLarge;
    large.bytesNeeded = 1100000;
    ShowEncodingRefusal(program, large);
    const auto messages = host.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].id, kMsgJumpTooFar);
    EXPECT_NE(messages[0].text.find(u"ポーズ8199からポーズ0へ"), std::u16string::npos);
    EXPECT_EQ(messages[1].id, kMsgMotionTooLarge);
    EXPECT_NE(messages[1].text.find(u"1100000"), std::u16string::npos);
}

// A fixed mixed motion of 600 poses (jumps back and forward, breaks, links outside the
// motion, times beyond the byte, values of every sign) must keep encoding to the very bytes
// it always has, whatever the axis count and speed: the board reads nothing else.
TEST(EncodeMotion, AMixedMotionKeepsItsExactBytes) {
    std::mt19937 random(14);
    PoseChain chain;
    constexpr int kPoses = 600;
    for (int i = 0; i < kPoses; ++i) {
        Pose pose;
        pose.time = static_cast<uint16_t>(random() % 400);
        for (auto& v : pose.values) v = static_cast<int16_t>(random());
        const unsigned kind = random() % 8;
        pose.nextPose = static_cast<int16_t>(kind == 0   ? -1
                                             : kind == 1 ? static_cast<int>(random() % kPoses)
                                             : kind == 2 ? kPoses + 5
                                                         : i + 1);
        pose.breakPose = static_cast<int16_t>(kind == 3 ? static_cast<int>(random() % kPoses) : -1);
        chain.push_back(pose);
    }
    struct Case {
        int axes;
        int percent;
        uint64_t hash;  // FNV-1a of the encoded bytes and the entry offsets
    } cases[] = {
        {64, 100, 11888975188536458291ull},
        {21, 100, 8860249339856060480ull},
        // Blocks of 10, 8 and 6 value bytes take the copy's shorter moves.
        {5, 75, 13281602446724580163ull},
        {4, 100, 4213023911758421439ull},
        {3, 100, 8064645423305219426ull},
        {1, 150, 13733141859382833179ull},
        {0, 50, 1827524983804131949ull},
    };
    for (const Case& c : cases) {
        const EncodedMotion e = EncodeMotion(kBase, chain, c.axes, c.percent);
        ASSERT_TRUE(e) << c.axes;
        uint64_t hash = 14695981039346656037ull;
        auto mix = [&hash](uint8_t b) { hash = (hash ^ b) * 1099511628211ull; };
        for (uint8_t b : e.bytes) mix(b);
        for (uint32_t offset : e.entryOffsets) {
            for (int k = 0; k < 4; ++k) mix(static_cast<uint8_t>(offset >> (8 * k)));
        }
        EXPECT_EQ(hash, c.hash) << c.axes << " axes, " << c.percent << "%";
    }
}

}  // namespace
}  // namespace pelvano
