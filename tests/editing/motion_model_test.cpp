// The pose and motion model: insertion and removal with their renumbering, selecting,
// sending, the one entry for pose edits, new motions and links that point anywhere.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "editing/editing_state.h"
#include "editing/motion.h"
#include "editing/motion_edit.h"
#include "editing/pose_edit.h"
#include "editing_fixture.h"

namespace pelvano::test {
namespace {

using Model = EditingTest;

// The rows to insert carry links in the numbering after the insertion, while the rows in before
// use the old one. That is why only the latter are shifted.
struct InsertCase {
    const char* name;
    std::vector<PoseRow> before;
    int current;
    std::vector<PoseRow> inserted;
    int index;
    std::vector<int> tags, nexts, breaks;
    int currentAfter;
};

class InsertRenumbering : public EditingTest, public ::testing::WithParamInterface<InsertCase> {};

// InsertPoses takes over the chain, renumbers the links of the poses already there, and then turns
// each link that is negative, beyond the end or to its own pose into -1. The current index follows
// its pose. HistoryMode::None must leave nothing to undo.
TEST_P(InsertRenumbering, ShiftsExistingLinksAndNormalisesAll) {
    const InsertCase& c = GetParam();
    Build(c.before, c.current);
    PoseChain chain;
    for (const PoseRow& row : c.inserted) chain.push_back(MakePose(row));
    InsertPoses(program, std::move(chain), c.index, HistoryMode::None);
    EXPECT_EQ(Tags(), c.tags);
    EXPECT_EQ(Nexts(), c.nexts);
    EXPECT_EQ(Breaks(), c.breaks);
    EXPECT_EQ(motion().currentIndex, c.currentAfter);
    EXPECT_FALSE(CanUndo(program));
}

// In "one_at_2_of_5" pose 1 keeps its next link of 2 but its break moves from 3 to 4. In
// "two_at_head" the old pose 0 becomes number 2, so its next link goes from 1 to 3 and its break
// stays 0.
INSTANTIATE_TEST_SUITE_P(
    Table, InsertRenumbering,
    ::testing::Values(
        // A link to the insertion point now leads to the inserted pose; links beyond shift.
        InsertCase{
            "one_at_2_of_5",
            {{10, -1, -1, 0}, {10, 2, 3, 1}, {10, -1, -1, 2}, {10, 4, -1, 3}, {10, -1, -1, 4}},
            0,
            {{10, -1, -1, 9}},
            2,
            {0, 1, 9, 2, 3, 4},
            {-1, 2, -1, -1, 5, -1},
            {-1, 4, -1, -1, -1, -1},
            0},
        // The inserted pose's links are final numbers: its own number and beyond the end
        // become -1, a valid one is kept unshifted.
        InsertCase{"own_number_and_beyond",
                   {{10, -1, -1, 0}, {10, -1, -1, 1}, {10, -1, -1, 2}},
                   2,
                   {{10, 1, 9, 9}, {10, 3, 0, 8}},
                   1,
                   {0, 9, 8, 1, 2},
                   {-1, -1, 3, -1, -1},
                   {-1, -1, 0, -1, -1},
                   4},
        // An index beyond the end appends; existing negative links become -1 and a link to
        // the own number after shifting is dropped.
        InsertCase{"beyond_end_appends",
                   {{10, -5, 1, 0}, {10, 0, -7, 1}},
                   1,
                   {{10, 0, -1, 9}},
                   10,
                   {0, 1, 9},
                   {-1, 0, 0},
                   {1, -1, -1},
                   1},
        // At the head: a link 0 keeps 0 (the inserted poses), others shift by two.
        InsertCase{"two_at_head",
                   {{10, 1, 0, 0}, {10, 0, -1, 1}},
                   0,
                   {{10, 1, -1, 8}, {10, 2, -1, 9}},
                   0,
                   {8, 9, 0, 1},
                   {1, 2, 3, 0},
                   {-1, -1, 0, -1},
                   2}),
    [](const auto& test) { return std::string(test.param.name); });

// Both first and last are removed, so the block holds last - first + 1 poses once the range is cut
// to the motion.
struct RemoveCase {
    const char* name;
    std::vector<PoseRow> before;
    int current;
    int first, last;
    std::vector<int> tags, nexts, breaks;
    int currentAfter;
};

class RemoveRenumbering : public EditingTest, public ::testing::WithParamInterface<RemoveCase> {};

// A link greater than first drops by the number of poses removed, while first itself and lower
// numbers stay. Then a link to its own pose becomes -1, but other negative results are kept,
// unlike after an insertion.
TEST_P(RemoveRenumbering, ShiftsLinksAndDropsSelfLinks) {
    const RemoveCase& c = GetParam();
    Build(c.before, c.current);
    RemovePoses(program, c.first, c.last, HistoryMode::Record);
    EXPECT_EQ(Tags(), c.tags);
    EXPECT_EQ(Nexts(), c.nexts);
    EXPECT_EQ(Breaks(), c.breaks);
    EXPECT_EQ(motion().currentIndex, c.currentAfter);
}

// In "middle_block" two poses go, so the old pose 3 becomes 1 and its break of 3 becomes 1 too, a
// link to itself that is dropped. In "link_into_block" four poses go, so a link to 2 ends as 2 - 4
// = -2.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoveRenumbering,
    ::testing::Values(
        // Removing 1..2 of 6: link 1 stays 1, 2 becomes 0, 4 becomes 2, 5 becomes 3, and a
        // link that now names its own pose becomes -1.
        RemoveCase{"middle_block",
                   {{10, 1, 5, 0},
                    {10, -1, -1, 1},
                    {10, -1, -1, 2},
                    {10, 2, 3, 3},
                    {10, 5, 4, 4},
                    {10, 4, -1, 5}},
                   0,
                   1,
                   2,
                   {0, 3, 4, 5},
                   {1, 0, 3, 2},
                   {3, -1, -1, -1},
                   0},
        // A last beyond the end is cut; the current pose was removed at the end, so the new
        // last pose is current.
        RemoveCase{"tail_with_current",
                   {{10, 2, -1, 0}, {10, -1, -1, 1}, {10, 0, -1, 2}, {10, 1, -1, 3}},
                   3,
                   2,
                   99,
                   {0, 1},
                   {-1, -1},
                   {-1, -1},
                   1},
        // A link into a removed block of several poses ends up as low as the block is
        // long; negative results mean "none" and are kept.
        RemoveCase{
            "link_into_block",
            {{10, -1, -1, 0}, {10, -1, -1, 1}, {10, -1, -1, 2}, {10, -1, -1, 3}, {10, 2, -3, 4}},
            4,
            0,
            3,
            {4},
            {-2},
            {-3},
            0}),
    [](const auto& test) { return std::string(test.param.name); });

// A range wholly outside the motion on either side removes nothing and records no undo step, even
// with HistoryMode::Record. A range that overlaps is cut to the part that exists, so -3..0 removes
// pose 0 alone.
TEST_F(Model, RemoveWithOutOfRangeNumbersTouchesOnlyWhatExists) {
    BuildPlain(3);
    RemovePoses(program, 5, 9, HistoryMode::Record);
    RemovePoses(program, -4, -2, HistoryMode::Record);
    EXPECT_EQ(Tags(), (std::vector<int>{100, 101, 102}));
    EXPECT_FALSE(CanUndo(program));
    RemovePoses(program, -3, 0, HistoryMode::Record);
    EXPECT_EQ(Tags(), (std::vector<int>{101, 102}));
}

// For the two link modes n is not a target, because the target comes from the current pose's own
// links. There the value 2 makes the test start from pose 2 instead of pose 1.
struct SelectCase {
    int n;
    SelectHow how;
    bool selected;
    int index;
};

class Selecting : public EditingTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(Selecting, FindsTheTarget) {
    // Pose 1 (current): next 7 beyond the end, break -1; pose 2: next -1, break 3.
    Build({{10, -1, -1, 0}, {10, 7, -1, 1}, {10, -1, 3, 2}, {10, -1, -1, 3}, {10, -1, -1, 4}}, 1);
    const SelectCase& c = GetParam();
    const bool byLink = c.how == SelectHow::Next || c.how == SelectHow::BreakOrNext;
    if (byLink && c.n == 2) motion().currentIndex = 2;  // from pose 2 instead
    // A failed selection must return false and leave the current index where it was, so the index
    // is checked for those cases too.
    EXPECT_EQ(SelectPose(program, byLink ? 0 : c.n, c.how, SendMode::OwnTime), c.selected);
    EXPECT_EQ(motion().currentIndex, c.index);
}

// Targets beyond the end land on the last pose, whether given as a number (9) or as a link (7).
// Targets below 0 fail: offset -2 from pose 1 is -1. BreakOrNext falls back to the next link only
// when the break link is negative.
INSTANTIATE_TEST_SUITE_P(
    Table, Selecting,
    ::testing::Values(SelectCase{3, SelectHow::Number, true, 3},  // by number
                      SelectCase{9, SelectHow::Number, true, 4},  // beyond the end
                      SelectCase{-1, SelectHow::Number, false, 1},
                      SelectCase{-1, SelectHow::Offset, true, 0},  // relative
                      SelectCase{-2, SelectHow::Offset, false, 1},
                      SelectCase{0, SelectHow::BreakOrNext, true, 4},    // break -1: next 7
                      SelectCase{0, SelectHow::Next, true, 4},           // next 7
                      SelectCase{2, SelectHow::Next, false, 2},          // next -1
                      SelectCase{2, SelectHow::BreakOrNext, true, 3}));  // break 3

// DragTime sends a fixed time of 18 instead of the pose's 12. The time is replaced only in what is
// sent, so selecting a pose never alters the motion.
TEST_F(Model, SelectingRedrawsBothAreasAndSendsWithTheModeTime) {
    BuildPlain(3);
    const int before = host.motionRedraws;
    ASSERT_TRUE(SelectPose(program, 2, SelectHow::Number, SendMode::DragTime));
    EXPECT_GT(host.motionRedraws, before);
    EXPECT_GT(host.poseRedraws, 0);
    Pose sent;
    ASSERT_TRUE(program.editing.outbox.Take(sent));
    EXPECT_EQ(sent.values[0], 102);
    EXPECT_EQ(sent.time, 18);
    EXPECT_EQ(motion().pose(2).time, 12) << "the pose itself keeps its time";
}

// The field queued tells whether a pose reaches the outbox at all. The field sent is also the
// expected edit.sendTime, which is set even when nothing is queued.
struct SendCase {
    int override;
    int time;
    SendMode mode;
    bool queued;
    int sent;
};

class SendTime : public EditingTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendTime, FollowsTheSendMode) {
    const SendCase& c = GetParam();
    program.play.hasOverrideSpin = true;
    program.play.overridePercent = c.override;
    Build({{c.time, -1, -1, 0}});
    SetCurrentNode(program, *motion().head(), c.mode);
    EXPECT_EQ(program.edit.sendTime, c.sent);
    Pose sent;
    EXPECT_EQ(program.editing.outbox.Take(sent), c.queued);
    if (c.queued) {
        EXPECT_EQ(sent.time, c.sent);
    }
}

// Only the Override mode uses the percentage, and it rounds down without the 1 to 239 limits that
// ApplyOverride puts on stored times: 1% of 35 gives 0, and 999% of 239 is 2387.61 and gives 2387.
INSTANTIATE_TEST_SUITE_P(Table, SendTime,
                         ::testing::Values(SendCase{150, 35, SendMode::Override, true, 52},
                                           SendCase{1, 35, SendMode::Override, true, 0},
                                           SendCase{999, 239, SendMode::Override, true, 2387},
                                           SendCase{150, 35, SendMode::DragTime, true, 18},
                                           SendCase{150, 35, SendMode::OwnTime, true, 35},
                                           SendCase{150, 35, SendMode::NoSend, false, 35}));

// Every new motion (opened, imported, new) comes in through ReplaceMotion: a given chain as
// it is, an empty one as one new pose; pose 0 current and sent with the drag time, both areas
// laid out and redrawn, nothing left to undo.
TEST_F(Model, ReplacingTheMotionSelectsTheFirstPoseAndForgetsTheHistory) {
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty chain" : "two poses");
        BuildPlain(4, 2);
        // This edit gives the history something to lose. Without it the check that nothing can be
        // undone afterwards would prove nothing.
        ApplyPoseEdit(program, GetCurrentPose(program), 20, true);
        ASSERT_TRUE(CanUndo(program));
        PoseChain chain;
        if (!empty) {
            chain.push_back(MakePose({30, 1, -1, 7}));
            chain.push_back(MakePose({40, -1, -1, 8}));
        }
        const int layouts = host.motionLayouts, redraws = host.poseRedraws;
        Pose drained;
        // Building and editing may have left a pose waiting. It is taken out first, so the pose
        // taken later can only come from ReplaceMotion.
        while (program.editing.outbox.Take(drained)) {
        }
        ReplaceMotion(program, std::move(chain));
        EXPECT_EQ(motion().count(), empty ? 1 : 2);
        EXPECT_EQ(motion().currentIndex, 0);
        if (!empty) {
            EXPECT_EQ(Tags(), (std::vector<int>{7, 8}));
        }
        EXPECT_FALSE(CanUndo(program));
        EXPECT_FALSE(CanRedo(program));
        Pose sent;
        ASSERT_TRUE(program.editing.outbox.Take(sent));
        EXPECT_EQ(sent.time, 18);
        EXPECT_GT(host.motionLayouts, layouts);
        EXPECT_GT(host.poseRedraws, redraws);
    }
}

// The pose is stored and sent on every call, but -1 and 70000 are out of range for the time. 70000
// does not fit in 16 unsigned bits. Both calls therefore leave the 40 of the first call in force.
TEST_F(Model, StoreKeepsTheSendTimeUnlessANewOneIsInRange) {
    BuildPlain(1);
    Pose p = GetCurrentPose(program);
    p.values[3] = 7;
    StoreCurrentPose(program, p, 40);
    StoreCurrentPose(program, p, -1);
    StoreCurrentPose(program, p, 70000);
    EXPECT_EQ(program.edit.sendTime, 40);
    Pose sent;
    ASSERT_TRUE(program.editing.outbox.Take(sent));
    EXPECT_EQ(sent.time, 40);
    EXPECT_EQ(sent.values[3], 7);
    EXPECT_EQ(motion().head()->pose().values[3], 7);
}

TEST_F(Model, PoseEditClampsToTheSliderRangeAndRecordsTheOldPose) {
    BuildPlain(2, 1);
    // The limits belong to the slider of the same number as the axis, so they have to be in place
    // before the edit. 201 is cut to 200 and -32768 is raised to -100.
    program.sliders.defs[4].lowerLimit = -100;
    program.sliders.defs[4].upperLimit = 200;
    program.sliders.defs[5].lowerLimit = -100;
    program.sliders.defs[5].upperLimit = 200;
    Pose p = GetCurrentPose(program);
    p.values[4] = 201;
    p.values[5] = -32768;
    ApplyPoseEdit(program, p, 18, true);
    EXPECT_EQ(motion().pose(1).values[4], 200);
    EXPECT_EQ(motion().pose(1).values[5], -100);
    ASSERT_TRUE(CanUndo(program));
    // The undo brings back the 0 both axes held before the edit, not the raw values passed in nor
    // the clamped ones.
    Undo(program);
    EXPECT_EQ(motion().pose(1).values[4], 0);
    EXPECT_EQ(motion().pose(1).values[5], 0);
}

TEST_F(Model, PoseEditTakesTheVoiceNameFromTheVoiceAxis) {
    // This makes axis 7 the voice axis. Its value counts voices from 1, so 1 picks voices[0] and 3
    // picks voices[2].
    program.rom.voiceVariable = 7;
    program.modeVoice.voices[0].path = u"voice\\hello.wav";
    program.modeVoice.voices[2].path = u"";
    BuildPlain(1);
    struct Case {
        int value;
        std::u16string name;
    };
    // Value 1 comes back between the others so that the stored pose holds a real name each time an
    // empty one is expected. A name left over from the previous edit would then show. Values 0 and
    // 300 name no voice and give an empty name.
    for (const Case& c : {Case{1, u"voice\\hello.wav"}, Case{3, u""}, Case{1, u"voice\\hello.wav"},
                          Case{0, u""}, Case{1, u"voice\\hello.wav"}, Case{300, u""}}) {
        Pose p = GetCurrentPose(program);
        // Whatever name the caller passes in is replaced by the one the axis value selects, so
        // this one must never reach the motion.
        p.voiceName = u"stale.wav";
        p.values[7] = static_cast<int16_t>(c.value);
        ApplyPoseEdit(program, p, 18, false);
        EXPECT_EQ(motion().head()->pose().voiceName, c.name) << "value " << c.value;
    }
}

// With no reference pose in use, the single pose starts with time 50, no links, all axes 0 and no
// voice. It is sent with the drag time of 18, not with its own 50.
TEST_F(Model, NewMotionStartsFromTheEnabledAxesOfAValidReferencePose) {
    BuildPlain(4, 2);
    NewMotion(program);
    ASSERT_EQ(motion().count(), 1);
    EXPECT_EQ(motion().head()->pose(), (Pose{50, -1, -1, {}, u""}));
    EXPECT_EQ(motion().currentIndex, 0);
    Pose sent;
    ASSERT_TRUE(program.editing.outbox.Take(sent));
    EXPECT_EQ(sent.time, 18);

    ReferencePose& ref = program.referencePoses.entries[1];
    ref.inUse = program.referencePoses.entries[0].inUse = true;
    // Both axes have a value in the reference pose but only axis 3 is enabled, so 11 is taken
    // over, while 22 is ignored and axis 4 starts at 0.
    ref.values[3] = 11;
    ref.values[4] = 22;
    ref.axisEnabled[3] = true;
    program.referencePoses.current = 1;
    NewMotion(program);
    EXPECT_EQ(motion().head()->pose().values[3], 11);
    EXPECT_EQ(motion().head()->pose().values[4], 0) << "axis not in the reference pose";
}

// The snapshot covers three poses, and the motion has four when it is applied. Poses 0 to 2 get
// their links and times back, and the appended one keeps its time of 5 and its empty links.
TEST_F(Model, SnapshotRestoresLinksAndTimesForThePosesItCovers) {
    Build({{10, 1, -1, 0}, {20, 2, 0, 1}, {30, -1, 1, 2}}, 2);
    const LinkSnapshot snap = TakeLinkSnapshot(program);
    EXPECT_EQ(snap.links.size(), 3u);
    EXPECT_EQ(snap.currentIndex, 2);
    for (int i = 0; i < motion().count(); ++i) motion().SetPose(i, MakePose({99, -1, -1, 7}));
    PoseChain more;
    more.push_back(MakePose({5, -1, -1, 8}));
    InsertPoses(program, std::move(more), 3, HistoryMode::None);
    // The pose to make current is given by the caller, here 1, and it wins over the 2 that the
    // snapshot holds.
    ApplyLinkSnapshot(program, snap, 1);
    EXPECT_EQ(Times(), (std::vector<int>{10, 20, 30, 5}));
    EXPECT_EQ(Nexts(), (std::vector<int>{1, 2, -1, -1}));
    EXPECT_EQ(Breaks(), (std::vector<int>{-1, 0, 1, -1}));
    EXPECT_EQ(motion().currentIndex, 1);
    EXPECT_FALSE(program.editing.outbox.pending()) << "re-selecting does not send";
}

// Shorter, as long as, and longer than the motion: what both hold is written back, and the
// list comes back holding every pose's links and times as they were, no more.
TEST_F(Model, ExchangeLinksWritesWhatBothHoldAndGivesBackEveryPose) {
    // These triples read next link, break link, time, so the time comes last, unlike in a row for
    // Build. The fourth has no pose to go to.
    const std::vector<LinkTriple> given{{2, -1, 7}, {-1, 0, 8}, {0, 1, 9}, {1, 1, 6}};
    for (size_t size = 1; size <= given.size(); ++size) {
        SCOPED_TRACE(size);
        Build({{10, 1, -1, 0}, {20, 2, 0, 1}, {30, -1, 1, 2}});
        std::vector<LinkTriple> links(given.begin(), given.begin() + size);
        // The same list is input and output: its values go into the poses, and the old values come
        // back in it. Passing the result in again would therefore restore the motion.
        ExchangeLinks(program, links);
        EXPECT_EQ(links, (std::vector<LinkTriple>{{1, -1, 10}, {2, 0, 20}, {-1, 1, 30}}));
        // The list must end with room for exactly three triples, also when it came in with four,
        // so no spare memory is held on to.
        EXPECT_EQ(links.capacity(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const Pose& p = motion().pose(i);
            // Poses past the end of a short list were not written, so they must still match the
            // old values just given back. With size 1, poses 1 and 2 keep theirs.
            const LinkTriple expected = i < size ? given[i] : links[i];
            EXPECT_EQ((LinkTriple{p.nextPose, p.breakPose, p.time}), expected) << i;
        }
    }
}

// A loaded file may hold links anywhere in 16 bits; nothing may read outside the motion.
TEST_F(Model, LinksOutsideTheMotionAreSafeEverywhere) {
    // Selecting copes with such links when they are followed, without rewriting them: 32767 leads
    // to the last pose, 2, and the break of 300 does the same, while -9 counts as no link.
    Build({{10, 32767, -32768, 0}, {20, 500, 300, 1}, {30, -9, 2, 2}}, 0);
    EXPECT_TRUE(SelectPose(program, 0, SelectHow::Next, SendMode::Override));
    EXPECT_EQ(motion().currentIndex, 2);
    EXPECT_FALSE(SelectPose(program, 0, SelectHow::Next, SendMode::Override)) << "next -9 is none";
    SelectPose(program, 1, SelectHow::Number, SendMode::OwnTime);
    EXPECT_TRUE(SelectPose(program, 0, SelectHow::BreakOrNext, SendMode::Override));
    EXPECT_EQ(motion().currentIndex, 2);
    // The editing commands run one after another on these links, because each copies, shifts or
    // renumbers them in its own way.
    Select({0, 2});
    CopySelectedPoses(program);
    PasteCopiedPoses(program, PastePlace::Tail);
    SplitPose(program);
    DuplicatePose(program);
    MirrorPose(program);
    DeletePose(program);
    while (CanUndo(program)) Undo(program);
    // Inserting turns bad links into -1, so undo cannot work them out again by shifting numbers
    // back. It has to restore the exact values from before, down to 32767 and -32768.
    EXPECT_EQ(Tags(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Nexts(), (std::vector<int>{32767, 500, -9}));
    EXPECT_EQ(Breaks(), (std::vector<int>{-32768, 300, 2}));
    while (CanRedo(program)) Redo(program);
    // After the redo every link must lie below the pose count. There is no lower bound to check,
    // because a negative link means none.
    for (const auto& node : motion().nodes()) {
        EXPECT_LT(node->pose().nextPose, motion().count());
        EXPECT_LT(node->pose().breakPose, motion().count());
    }
}

// With no poses there is no current pose to work on. Reading gives a default pose, selecting
// fails, and the edits neither add a pose nor record an undo step, even where history is asked
// for.
TEST_F(Model, EmptyMotionIsHarmless) {
    FreeMotion(program);
    EXPECT_EQ(GetCurrentPose(program), Pose{});
    EXPECT_FALSE(SelectPose(program, 0, SelectHow::Number, SendMode::OwnTime));
    ApplyPoseEdit(program, Pose{}, 18, true);
    StoreCurrentPose(program, Pose{}, 18);
    RemovePoses(program, 0, 0, HistoryMode::Record);
    SplitPose(program);
    DuplicatePose(program);
    DeletePose(program);
    DeletePoseAbove(program);
    EXPECT_TRUE(motion().empty());
    EXPECT_FALSE(CanUndo(program));
    PoseChain chain;
    chain.push_back(MakePose({10, -1, -1, 1}));
    // The index 3 is beyond the end of an empty motion, so the pose is appended as number 0. It
    // also becomes current, which makes the motion usable again.
    InsertPoses(program, std::move(chain), 3, HistoryMode::None);
    EXPECT_EQ(motion().currentIndex, 0);
    EXPECT_EQ(GetCurrentPose(program).values[0], 1);
}

// Code may hold on to a node while poses around it come and go, so edits must move nodes in the
// order without recreating them. The split and the duplicate insert behind pose 3, and removing
// pose 0 brings it to number 2.
TEST_F(Model, NodesKeepTheirAddressAcrossEdits) {
    BuildPlain(5, 3);
    const PoseNode* node = motion().node(3);
    SplitPose(program);
    DuplicatePose(program);
    RemovePoses(program, 0, 0, HistoryMode::Record);
    EXPECT_EQ(motion().IndexOf(node), 2);
    EXPECT_EQ(node->pose().values[0], 103);
}

// The connection thread must never see a pose half-written.
TEST(PoseOutboxThreads, TakenPosesAreWhole) {
    // Each post gives all axes the same number i and the time i + 1. A pose mixed from two posts
    // would break one of these relations, so the reader can detect it without knowing which post
    // it got.
    PoseOutbox outbox;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        Pose p;
        while (!done.load()) {
            // An empty outbox is normal here, since the reader may be faster than the writer. It
            // may also miss posts, so it does not count them.
            if (!outbox.Take(p)) continue;
            for (int16_t v : p.values) ASSERT_EQ(v, p.values[0]);
            ASSERT_EQ(p.time, static_cast<uint16_t>(p.values[0] + 1));
        }
    });
    Pose p;
    for (int i = 0; i < 20000; ++i) {
        p.values.fill(static_cast<int16_t>(i));
        // The time sent is the argument of Post, not p.time, which this loop leaves unset. The
        // counter stays below 32768, so it fits the 16-bit axes without wrapping.
        outbox.Post(p, static_cast<uint16_t>(static_cast<int16_t>(i) + 1));
    }
    // The flag must be set before the join, since the reader loops until it sees it. A failed
    // check in the reader only leaves its lambda, so the join returns in that case too.
    done = true;
    reader.join();
    // Peek shows the last posted pose whether or not the reader has already taken it, so the
    // result does not depend on timing.
    EXPECT_EQ(outbox.Peek().values[0], 19999);
}

}  // namespace
}  // namespace pelvano::test
