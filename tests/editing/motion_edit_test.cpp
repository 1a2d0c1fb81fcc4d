// The motion commands: split, duplicate, delete, the pose clipboard, sequential and loop
// links, and the override reflection.
#include "editing/motion_edit.h"

#include <gtest/gtest.h>

#include "editing/editing_state.h"
#include "editing_fixture.h"

namespace pelvano::test {
namespace {

using MotionEdit = EditingTest;

// The follower's time goes in, and the time that both halves must get comes out. The follower is
// the pose after the current one.
struct SplitCase {
    int followerTime;
    int halved;
};

class SplitTimes : public EditingTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitTimes, HalvesTheFollowersTimeBetweenTheTwo) {
    // A row reads time, next link, break link and tag; -1 is no link, and the tag lands in
    // values[0], where Tags() finds it again.
    Build({{40, -1, -1, 0}, {GetParam().followerTime, -1, -1, 1}});
    SplitPose(program);
    EXPECT_EQ(Times(), (std::vector<int>{40, GetParam().halved, GetParam().halved}));
}

// The division rounds down, but a half never falls below 1. So 3 gives 1 and 1, losing a unit,
// while 1 would give 0 and is raised to 1, so the two poses together last 2. 239 / 2 = 119.
INSTANTIATE_TEST_SUITE_P(Table, SplitTimes,
                         ::testing::Values(SplitCase{3, 1}, SplitCase{1, 1}, SplitCase{239, 119},
                                           SplitCase{2, 1}));

// The split puts a new pose at number 2, between the current pose 1 and its follower. Each axis is
// the mean of the two neighbours, the follower's time of 20 becomes 10 and 10, and links are
// renumbered as for any insertion.
TEST_F(MotionEdit, SplitAveragesTowardZeroAndLeadsOnToTheFollower) {
    Build({{40, -1, 3, 0}, {10, 1, -1, 1}, {20, -1, -1, 2}, {30, 2, 1, 3}}, 1);
    // Axis 5 sums to -1 and halves to 0, where rounding down would give -1. Axis 6 sums to -3 and
    // halves to -1 instead of -2. Axis 7 sums to 65534, which does not fit in 16 bits.
    motion().SetValue(1, 5, 100);
    motion().SetValue(2, 5, -101);
    motion().SetValue(1, 6, -3);
    motion().SetValue(2, 6, 0);
    motion().SetValue(1, 7, 32767);
    motion().SetValue(2, 7, 32767);
    // The follower gets a voice name so that the check below can tell an averaged pose, which has
    // none, from a plain copy of the follower.
    Pose voiced = motion().pose(2);
    voiced.voiceName = u"a.wav";
    motion().SetPose(2, voiced);
    Select({0});
    SplitPose(program);
    const Pose& m = motion().pose(2);
    EXPECT_EQ(m.values[5], 0);
    EXPECT_EQ(m.values[6], -1);
    EXPECT_EQ(m.values[7], 32767) << "summed in 32 bits";
    EXPECT_EQ(m.values[0], 1) << "(1 + 2) / 2";
    EXPECT_EQ(m.voiceName, u"");
    // Pose 3 led to number 2, which is now the new pose.
    EXPECT_EQ(Nexts(), (std::vector<int>{-1, -1, 3, -1, 2}));
    // Pose 0 broke to 3, which is past the insertion point and so becomes 4. The last pose broke
    // to 1, in front of it, and keeps that number.
    EXPECT_EQ(Breaks(), (std::vector<int>{4, -1, -1, -1, 1}));
    EXPECT_EQ(Times(), (std::vector<int>{40, 10, 10, 10, 30}));
    EXPECT_EQ(motion().currentIndex, 2) << "the new pose is current";
    EXPECT_TRUE(SelectedNumbers().empty());
    // A split also sends the new pose, with its own halved time, so that what is shown matches the
    // pose that is now current.
    Pose sent;
    ASSERT_TRUE(program.editing.outbox.Take(sent));
    EXPECT_EQ(sent.values[5], 0);
    EXPECT_EQ(sent.time, 10);
}

// With no follower there is nothing to average and no time to halve. The copy takes number 1 with
// the full 25 and leads on to 2, where the source now stands with its old link to 0. The source
// stays current, so the current number grows by one.
TEST_F(MotionEdit, SplittingTheLastPoseInsertsAnUnchangedCopyBeforeIt) {
    Build({{40, -1, -1, 0}, {25, 0, -1, 1}}, 1);
    SplitPose(program);
    EXPECT_EQ(Tags(), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(Times(), (std::vector<int>{40, 25, 25}));
    EXPECT_EQ(Nexts(), (std::vector<int>{-1, 2, 0}));
    EXPECT_EQ(motion().currentIndex, 2);
    Pose sent;
    ASSERT_TRUE(program.editing.outbox.Take(sent));
    EXPECT_EQ(sent.time, 25);
}

// The copy goes in at the source's own number and pushes the source from 1 to 2. Unlike a split,
// it keeps the voice name and the full time, and nothing is sent, since the current pose is still
// the same one.
TEST_F(MotionEdit, DuplicateTakesTheNumberAndTheSourceStaysCurrent) {
    Build({{10, 1, -1, 0}, {20, -1, 0, 1}, {30, 1, -1, 2}}, 1);
    Pose voiced = motion().pose(1);
    voiced.voiceName = u"v.wav";
    motion().SetPose(1, voiced);
    DuplicatePose(program);
    EXPECT_EQ(Tags(), (std::vector<int>{0, 1, 1, 2}));
    // Links to the source now lead to the copy, which leads on to the source.
    EXPECT_EQ(Nexts(), (std::vector<int>{1, 2, -1, 1}));
    EXPECT_EQ(Breaks(), (std::vector<int>{-1, 0, 0, -1}));
    EXPECT_EQ(motion().pose(1).voiceName, u"v.wav");
    EXPECT_EQ(motion().currentIndex, 2);
    EXPECT_FALSE(program.editing.outbox.pending());
}

// With above set, the pose before the current one is deleted instead of the current one. The
// expected tags show which poses survive, and the times show which of them took over the deleted
// time.
struct DeleteCase {
    const char* name;
    std::vector<PoseRow> rows;
    int current;
    bool above;
    std::vector<int> tags, times;
    int currentAfter;
};

class Deleting : public EditingTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(Deleting, CarriesTheTimeToTheFollowingPose) {
    const DeleteCase& c = GetParam();
    Build(c.rows, c.current);
    // Something must be selected beforehand, or the check on the cleared selection would pass
    // without the command having done anything.
    Select({0});
    if (c.above) {
        DeletePoseAbove(program);
    } else {
        DeletePose(program);
    }
    EXPECT_EQ(Tags(), c.tags);
    EXPECT_EQ(Times(), c.times);
    EXPECT_EQ(motion().currentIndex, c.currentAfter);
    // Only a delete that cannot happen at all leaves the selection alone.
    EXPECT_EQ(SelectedNumbers().empty(), c.above || c.rows.size() > 1);
}

// In "capped" the follower would get 200 + 100 = 300 and is held at 239. A deleted last pose has
// no follower, so its 30 joins the 20 of the pose before it. "above" adds 10 to the current pose's
// 20, and the current number drops to 0. "above_pose_0" removes nothing, yet the selection is
// still cleared.
INSTANTIATE_TEST_SUITE_P(
    Table, Deleting,
    ::testing::Values(
        DeleteCase{"capped",
                   {{10, -1, -1, 0}, {200, -1, -1, 1}, {100, -1, -1, 2}},
                   1,
                   false,
                   {0, 2},
                   {10, 239},
                   1},
        DeleteCase{"last_goes_to_the_one_before",
                   {{10, -1, -1, 0}, {20, -1, -1, 1}, {30, -1, -1, 2}},
                   2,
                   false,
                   {0, 1},
                   {10, 50},
                   1},
        DeleteCase{"single_pose", {{10, -1, -1, 0}}, 0, false, {0}, {10}, 0},
        DeleteCase{"above",
                   {{10, -1, -1, 0}, {20, -1, -1, 1}, {30, -1, -1, 2}},
                   1,
                   true,
                   {1, 2},
                   {30, 30},
                   0},
        // The current pose keeps the merged time also when it is the last pose.
        DeleteCase{"above_the_last",
                   {{10, -1, -1, 0}, {20, -1, -1, 1}, {30, -1, -1, 2}},
                   2,
                   true,
                   {0, 2},
                   {10, 50},
                   1},
        DeleteCase{
            "above_pose_0", {{10, -1, -1, 0}, {20, -1, -1, 1}}, 0, true, {0, 1}, {10, 20}, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(MotionEdit, CopyAndPasteShiftLinksByTheDistanceMoved) {
    // Poses 3..5 lead 4, 5, 6; pasted at the head they lead 1, 2, 3 before the insertion
    // shifts the old poses to 3 and up (so the last copy leads to the old pose 3).
    Build({{10, -1, -1, 0},
           {10, -1, -1, 1},
           {10, -1, -1, 2},
           {10, 4, -1, 3},
           {10, 5, 0, 4},
           {10, 6, -1, 5},
           {10, 3, -1, 6}},
          4);
    Select({3, 4, 5});
    CopySelectedPoses(program);
    // The clipboard remembers the number of the first copied pose, because a paste moves the
    // copied links by insertion point minus this number: 0 - 3 = -3, so a link to 4 becomes 1.
    EXPECT_EQ(program.editing.clipboard.sourceIndex, 3);
    PasteCopiedPoses(program, PastePlace::Head);
    EXPECT_EQ(Tags(), (std::vector<int>{3, 4, 5, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Nexts(), (std::vector<int>{1, 2, 3, -1, -1, -1, 7, 8, 9, 6}));
    // The copy of pose 4 broke to 0, which moves to -3 and ends as -1. The original pose 4, now
    // number 7, keeps its break to 0, because a link to the insertion point is not shifted.
    EXPECT_EQ(Breaks(), (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, 0, -1, -1}));
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{0, 1, 2})) << "the pasted poses";
    EXPECT_EQ(motion().currentIndex, 7) << "the current pose stays the same pose";
    EXPECT_TRUE(CanUndo(program));
}

TEST_F(MotionEdit, PasteTargets) {
    struct Case {
        PastePlace place;
        std::vector<int> tags;
    };
    for (const Case& c :
         {Case{PastePlace::Head, {9, 0, 1, 2}}, Case{PastePlace::BelowCurrent, {0, 1, 9, 2}},
          Case{PastePlace::Tail, {0, 1, 2, 9}}}) {
        // The clipboard must outlive the motion it was filled from: the pose tagged 9 is copied
        // here and pasted into the motion built next, whose current pose is 1.
        Build({{10, -1, -1, 9}});
        Select({0});
        CopySelectedPoses(program);
        Build({{10, -1, -1, 0}, {10, -1, -1, 1}, {10, -1, -1, 2}}, 1);
        PasteCopiedPoses(program, c.place);
        EXPECT_EQ(Tags(), c.tags);
    }
}

TEST_F(MotionEdit, NothingSelectedOrNothingCopiedDoesNothing) {
    BuildPlain(3);
    Select({1});
    CopySelectedPoses(program);
    // Copying with an empty selection also drops what was copied before. The source number falls
    // back to -1, so the paste that follows has nothing to insert and leaves no undo step.
    motion().SetSelected(1, false);
    CopySelectedPoses(program);
    EXPECT_EQ(program.editing.clipboard.sourceIndex, -1);
    PasteCopiedPoses(program, PastePlace::Tail);
    DeleteSelectedPoses(program);
    EXPECT_EQ(Tags(), (std::vector<int>{100, 101, 102}));
    EXPECT_FALSE(CanUndo(program));
    EXPECT_TRUE(host.messages().empty());
}

// The selected poses only mark the ends: 1 and 4 take the unselected 2 and 3 with them. The
// current pose 5 survives and becomes number 1.
TEST_F(MotionEdit, DeleteSelectedRemovesTheWholeSpan) {
    BuildPlain(6, 5);
    Select({1, 4});
    DeleteSelectedPoses(program);
    EXPECT_EQ(Tags(), (std::vector<int>{100, 105}));
    EXPECT_EQ(Times(), (std::vector<int>{10, 15})) << "no time is carried over";
    EXPECT_EQ(motion().currentIndex, 1);
    EXPECT_TRUE(SelectedNumbers().empty());
}

TEST_F(MotionEdit, DeletingOrCuttingEveryPoseIsRefusedButCutStillCopies) {
    BuildPlain(3);
    // Poses 0 and 2 span all three, so this counts as deleting everything although pose 1 is not
    // selected.
    Select({0, 2});
    DeleteSelectedPoses(program);
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgCannotDeleteAll}));
    EXPECT_EQ(host.messages()[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(SelectedNumbers().empty());
    // The refusal cleared the selection, so it has to be made again before the cut. The cut copies
    // first and deletes second, which is why the clipboard is filled even though the motion stays
    // whole.
    Select({0, 1, 2});
    CutSelectedPoses(program);
    EXPECT_EQ(host.messageIds(),
              (std::vector<MessageId>{kMsgCannotDeleteAll, kMsgCannotDeleteAll}));
    EXPECT_EQ(Tags(), (std::vector<int>{100, 101, 102}));
    EXPECT_EQ(program.editing.clipboard.poses.size(), 3u);
    EXPECT_FALSE(CanUndo(program));
}

TEST_F(MotionEdit, CutMovesPosesToTheClipboard) {
    BuildPlain(4);
    Select({1, 2});
    CutSelectedPoses(program);
    EXPECT_EQ(Tags(), (std::vector<int>{100, 103}));
    ASSERT_EQ(program.editing.clipboard.poses.size(), 2u);
    EXPECT_EQ(program.editing.clipboard.poses[1].values[0], 102);
}

// The expected nexts cover all ten poses, so a link written to a pose outside the selection shows
// up as well.
struct LinkCase {
    const char* name;
    std::vector<int> selected;
    bool loop;
    std::vector<int> nexts;
};

class SelectionLinks : public EditingTest, public ::testing::WithParamInterface<LinkCase> {};

// Unselected poses must keep their next link of 0, or 5 for pose 0. Every break link is 1 and must
// stay so, since both commands touch next links only.
TEST_P(SelectionLinks, LinkTheSelectedPoses) {
    std::vector<PoseRow> rows;
    for (int i = 0; i < 10; ++i) rows.push_back({10, 0, 1, i});
    rows[0] = {10, 5, 1, 0};
    Build(rows);
    for (int n : GetParam().selected) motion().SetSelected(n, true);
    if (GetParam().loop) {
        MakeSelectionLoop(program);
    } else {
        MakeSelectionSequential(program);
    }
    EXPECT_EQ(Nexts(), GetParam().nexts);
    EXPECT_EQ(Breaks(), std::vector<int>(10, 1));
    EXPECT_TRUE(CanUndo(program)) << "recorded also when nothing is selected";
}

// Each selected pose leads to its own number plus one, not to the next selected pose: in "gaps"
// pose 1 leads to 2. In a loop the last one leads back to the first, so 5 leads to 2. A link to
// 10, beyond the end, or from a lone pose to itself becomes -1.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectionLinks,
    ::testing::Values(
        LinkCase{"loop_2_5", {2, 3, 4, 5}, true, {5, 0, 3, 4, 5, 2, 0, 0, 0, 0}},
        LinkCase{"sequential_2_5", {2, 3, 4, 5}, false, {5, 0, 3, 4, 5, 6, 0, 0, 0, 0}},
        LinkCase{"sequential_to_end", {7, 8, 9}, false, {5, 0, 0, 0, 0, 0, 0, 8, 9, -1}},
        LinkCase{"single_loop", {4}, true, {5, 0, 0, 0, -1, 0, 0, 0, 0, 0}},
        LinkCase{"gaps", {1, 3}, true, {5, 2, 0, 1, 0, 0, 0, 0, 0, 0}},
        LinkCase{"none", {}, false, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

struct OverrideCase {
    int percent;
    int time;
    int result;
};

class Override : public EditingTest, public ::testing::WithParamInterface<OverrideCase> {};

// The percentage is worked into the stored times and then returns to 100, so a second call does
// not scale them again. No undo step is recorded.
TEST_P(Override, ScalesAndLimitsEveryTime) {
    program.play.hasOverrideSpin = true;
    program.play.overridePercent = GetParam().percent;
    Build({{GetParam().time, -1, -1, 0}, {GetParam().time, -1, -1, 1}});
    ApplyOverride(program);
    EXPECT_EQ(Times(), (std::vector<int>{GetParam().result, GetParam().result}));
    EXPECT_EQ(program.play.overridePercent, 100);
    EXPECT_FALSE(CanUndo(program));
}

// Results round down and stay within 1 to 239: 50% of 1 is raised to 1, 150% of 35 is 52.5 and
// gives 52, and 999% of 30 is held at 239. Even at 100% a time of 500 is cut to 239.
INSTANTIATE_TEST_SUITE_P(Table, Override,
                         ::testing::Values(OverrideCase{50, 1, 1}, OverrideCase{50, 3, 1},
                                           OverrideCase{999, 30, 239}, OverrideCase{150, 35, 52},
                                           OverrideCase{100, 500, 239}));

TEST_F(MotionEdit, OverrideMarksTheMotionModifiedOnlyWhenATimeChanged) {
    host.SetWindowTitle(u"walk.txt");
    program.play.hasOverrideSpin = true;
    program.play.overridePercent = 100;
    BuildPlain(2);
    ApplyOverride(program);
    EXPECT_EQ(GetStateFlags(program) & kStateModified, 0);
    // At 200% the times 10 and 11 become 20 and 22, a real change, so the flag is set and the
    // title gets its mark.
    program.play.overridePercent = 200;
    ApplyOverride(program);
    EXPECT_NE(GetStateFlags(program) & kStateModified, 0);
    EXPECT_EQ(host.WindowTitle(), u"walk.txt *");
}

// The stored 300% would make 90 out of 30, but it counts only while hasOverrideSpin is set.
TEST_F(MotionEdit, OverrideWithoutTheSpinUsesOneHundred) {
    Build({{30, -1, -1, 0}});
    program.play.overridePercent = 300;
    ApplyOverride(program);
    EXPECT_EQ(Times(), (std::vector<int>{30}));
}

// Motions longer than a byte can number.
TEST_F(MotionEdit, LongMotionsEditBeyondPose256) {
    // Every number used here is above 255, so a link or index squeezed into a byte anywhere on the
    // way would come out wrong.
    BuildPlain(600, 400);
    motion().SetNextPose(300, 450);
    motion().SetBreakPose(500, 402);
    // The new pose becomes 401 and leads to 402. The link to 450 moves to 451, the break to 402
    // moves to 403, and pose 500 itself is now 501.
    SplitPose(program);
    EXPECT_EQ(motion().count(), 601);
    EXPECT_EQ(motion().pose(300).nextPose, 451);
    EXPECT_EQ(motion().pose(501).breakPose, 403);
    EXPECT_EQ(motion().pose(401).nextPose, 402);
    // The split left the new pose current, so this removes exactly that pose and the links move
    // back down. The two undos then take back the delete and the split, in that order.
    DeletePose(program);
    EXPECT_EQ(motion().pose(300).nextPose, 450);
    Undo(program);
    Undo(program);
    EXPECT_EQ(motion().count(), 600);
    EXPECT_EQ(motion().pose(300).nextPose, 450);
    EXPECT_EQ(motion().pose(500).breakPose, 402);
    EXPECT_EQ(motion().currentIndex, 400);
}

}  // namespace
}  // namespace pelvano::test
