// Aligning to a reference pose and the rules of the reference-pose dialog.
#include "editing/reference_pose_editor.h"

#include <gtest/gtest.h>

#include "base/reference_pose_file.h"
#include "editing/editing_state.h"
#include "editing_fixture.h"
#include "support/temp_dir.h"

namespace pelvano::test {
namespace {

// The current pose holds the axis number plus one on each axis, so a 0 after a command was written
// by it. Entries 0 to 2 are poseA to poseC, with entry 2 as the current reference. The project
// folder is a temporary one because Apply writes its file there.
class ReferencePoses : public EditingTest {
protected:
    void SetUp() override {
        program.project.projectFolder = dir.path();
        BuildPlain(2, 1);
        Pose p = GetCurrentPose(program);
        for (int i = 0; i < AXIS_COUNT; ++i) p.values[i] = static_cast<int16_t>(i + 1);
        StoreCurrentPose(program, p, 18);
        for (int i = 0; i < 3; ++i) Add(u"pose" + std::u16string(1, char16_t(u'A' + i)));
        program.referencePoses.current = 2;
    }
    void Add(const std::u16string& name) {
        ReferencePoseList& list = program.referencePoses;
        // The count of used entries doubles as the next free index, which works while the list is
        // filled from the front without gaps.
        ReferencePose& e = list.entries[list.countInUse()];
        e.name = name;
        e.inUse = true;
    }
    std::vector<std::u16string> Names(const ReferencePoseList& list) {
        return ReferencePoseEditor(list).Names();
    }
};

TEST_F(ReferencePoses, AlignSetsEveryAxisLimitsRecordsAndSends) {
    ReferencePose& ref = program.referencePoses.entries[1];
    ref.axisEnabled[3] = ref.axisEnabled[4] = true;
    ref.values[3] = -500;
    ref.values[4] = 9;
    program.sliders.defs[3].lowerLimit = -100;
    program.sliders.defs[9].flagsA |= kSliderSelected;  // selection does not matter
    AlignToReferencePose(program, 1);
    const Pose p = GetCurrentPose(program);
    // Axis 3 asks for -500 and stops at its lower limit of -100, axis 4 takes 9, and the axes that
    // the reference does not enable go to 0 instead of keeping their value.
    for (int i = 0; i < AXIS_COUNT; ++i) {
        EXPECT_EQ(p.values[i], i == 3 ? -100 : i == 4 ? 9 : 0) << "axis " << i;
    }
    EXPECT_EQ(program.referencePoses.current, 1);
    Pose sent;
    ASSERT_TRUE(program.editing.outbox.Take(sent));
    EXPECT_EQ(sent.time, 36);
    EXPECT_TRUE(program.editing.poseAreaLayoutRequested);
    Undo(program);
    EXPECT_EQ(GetCurrentPose(program).values[4], 5);
}

TEST_F(ReferencePoses, AlignIndexRules) {
    program.referencePoses.entries[2].axisEnabled[0] = true;
    program.referencePoses.entries[2].values[0] = 77;
    AlignToReferencePose(program, -1);  // the current one, 2
    EXPECT_EQ(GetCurrentPose(program).values[0], 77);
    // Both indexes lie outside the accepted range and are ignored without an undo step, so the
    // count stays at the one from the first call.
    AlignToReferencePose(program, 36);
    AlignToReferencePose(program, -2);
    EXPECT_EQ(program.editing.history.undoCount, 1);
    AlignToReferencePose(program, 30);  // not in use: every value 0
    EXPECT_EQ(GetCurrentPose(program), Pose({11, -1, -1, {}, u""}));
    // An unused entry is still in range, so it is accepted and becomes the current reference as
    // well.
    EXPECT_EQ(program.referencePoses.current, 30);
}

TEST_F(ReferencePoses, RegisterInsertsAtTheFocusWithTheEnabledSliders) {
    program.sliders.defs[5].flagsB |= kSliderDisabled;
    ReferencePoseEditor editor(program.referencePoses);
    ASSERT_TRUE(editor.Register(program, u"new", 2));
    EXPECT_EQ(editor.Names(), (std::vector<std::u16string>{u"poseA", u"poseB", u"new", u"poseC"}));
    // The new entry takes the values of enabled sliders, such as 5 for axis 4. The disabled slider
    // 5 is stored as not enabled and with 0, not with its value of 6.
    const ReferencePose& e = editor.working().entries[2];
    EXPECT_TRUE(e.axisEnabled[4]);
    EXPECT_EQ(e.values[4], 5);
    EXPECT_FALSE(e.axisEnabled[5]);
    EXPECT_EQ(e.values[5], 0);
    // Without a focus the pose goes to the end of the used entries.
    ASSERT_TRUE(editor.Register(program, u"end", std::nullopt));
    EXPECT_EQ(editor.Names().back(), u"end");
    // Five entries are in use now, so focus 9 lies past them. The pose lands at index 5 and leaves
    // no gap, and its name is cut to the maximum without a message.
    EXPECT_TRUE(editor.Register(program, std::u16string(200, u'x'), 9));
    EXPECT_EQ(editor.working().entries[5].name.size(), kReferencePoseNameMax);
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(ReferencePoses, RegisterRefusesAnEmptyNameAndThe37thPose) {
    ReferencePoseEditor editor(program.referencePoses);
    EXPECT_FALSE(editor.Register(program, u"", 0));
    // The fixture already uses three entries, so the loop starts at 3 and ends with the list full.
    for (int i = 3; i < kReferencePoseCount; ++i) ASSERT_TRUE(editor.Register(program, u"n", 0));
    EXPECT_FALSE(editor.Register(program, u"one too many", 0));
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgEnterName, kMsgListFull}));
    EXPECT_EQ(host.messages()[1].icon, MsgIcon::Warning);
    EXPECT_EQ(editor.working().countInUse(), kReferencePoseCount);
}

TEST_F(ReferencePoses, ReplaceAsksAndKeepsTheName) {
    ReferencePoseEditor editor(program.referencePoses);
    // Without a focus there is a refusal but no question, which is why the message list at the end
    // holds two entries for three calls.
    EXPECT_FALSE(editor.Replace(program, std::nullopt));
    host.Answer(MsgAnswer::No);
    EXPECT_FALSE(editor.Replace(program, 1));
    EXPECT_FALSE(editor.working().entries[1].axisEnabled[0]);
    host.Answer(MsgAnswer::Yes);
    EXPECT_TRUE(editor.Replace(program, 1));
    EXPECT_EQ(editor.working().entries[1].name, u"poseB");
    EXPECT_EQ(editor.working().entries[1].values[63], 64);
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgReplace, kMsgReplace}));
}

TEST_F(ReferencePoses, CloseWithoutApplyChangesNothing) {
    const ReferencePoseList before = program.referencePoses;
    {
        ReferencePoseEditor editor(program.referencePoses);
        editor.Register(program, u"new", 0);
        // Indexes refer to the working list, where the new pose at 0 has moved the others up: 1
        // and 2 are poseA and poseB here.
        editor.Delete({1, 2});
    }
    EXPECT_EQ(Names(program.referencePoses), Names(before));
    EXPECT_EQ(program.referencePoses.current, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "tavo_defpos.ini"));
}

TEST_F(ReferencePoses, ApplyAsksThenReplacesTheListAndWritesTheFile) {
    ReferencePoseEditor editor(program.referencePoses);
    editor.Register(program, u"new", std::nullopt);
    host.Answer(MsgAnswer::No);
    EXPECT_EQ(editor.Apply(program), ReferencePoseEditor::ApplyResult::Declined);
    EXPECT_EQ(program.referencePoses.countInUse(), 3);
    host.Answer(MsgAnswer::Yes);
    // The refusal left the working list intact, so the same editor can apply it on the second try.
    EXPECT_EQ(editor.Apply(program), ReferencePoseEditor::ApplyResult::Applied);
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgApply, kMsgApply}));
    // Reading the file back checks what was written and not just the list in memory.
    ReferencePoseList reread;
    ASSERT_TRUE(ReadReferencePoses(dir / "tavo_defpos.ini", reread));
    EXPECT_EQ(Names(reread), (std::vector<std::u16string>{u"poseA", u"poseB", u"poseC", u"new"}));
    EXPECT_EQ(GetCurrentPose(program).values[0], 1) << "the pose is not changed";
}

// The deletions are indexes into the list as it stands after the registration; an empty
// registeredAt registers nothing.
struct CurrentCase {
    const char* name;
    std::vector<int> deleted;
    std::optional<int> registeredAt;
    int current;
};

class ApplyCurrent : public ReferencePoses, public ::testing::WithParamInterface<CurrentCase> {};

// The current reference pose stays the same pose; when it was deleted entry 0 takes over.
TEST_P(ApplyCurrent, FollowsTheCurrentPose) {
    const CurrentCase& c = GetParam();
    ReferencePoseEditor editor(program.referencePoses);
    if (c.registeredAt) editor.Register(program, u"new", *c.registeredAt);
    editor.Delete(c.deleted);
    host.Answer(MsgAnswer::Yes);
    editor.Apply(program);
    EXPECT_EQ(program.referencePoses.current, c.current);
}

// Entry 2 is current at the start. Deleting entry 0 moves it to 1, and registering at 1 moves it
// to 3. If it is deleted itself, 0 takes over while other poses remain; with the whole list
// deleted, the index stays at 2.
INSTANTIATE_TEST_SUITE_P(Table, ApplyCurrent,
                         ::testing::Values(CurrentCase{"delete_current", {2}, std::nullopt, 0},
                                           CurrentCase{
                                               "delete_current_and_first", {0, 2}, std::nullopt, 0},
                                           CurrentCase{"delete_before", {0}, std::nullopt, 1},
                                           CurrentCase{"register_before", {}, 1, 3},
                                           CurrentCase{"register_after", {}, std::nullopt, 2},
                                           CurrentCase{"delete_all", {0, 1, 2}, std::nullopt, 2}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ReferencePoses, ApplyReportsAFileThatCannotBeWritten) {
    // Neither folder exists, so the file cannot be created; the question still comes first and the
    // error message after it.
    program.project.projectFolder = dir / "missing" / "folder";
    ReferencePoseEditor editor(program.referencePoses);
    host.Answer(MsgAnswer::Yes);
    EXPECT_EQ(editor.Apply(program), ReferencePoseEditor::ApplyResult::WriteFailed);
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgApply, kMsgSaveFailed}));
}

}  // namespace
}  // namespace pelvano::test
