// The pose commands: the joint buffer, left/right copies, the mirror with the pair rule,
// select-all and the display flip.
#include "editing/editing_state.h"
#include "editing/pose_edit.h"

#include <gtest/gtest.h>

#include "editing_fixture.h"

namespace pelvano::test {
namespace {

class PoseEdit : public EditingTest {
protected:
    // Values are ten times the slider number, so a value tells where it came from: 30 in slider 2
    // was copied from slider 3.
    void SetUp() override {
        BuildPlain(2, 1);
        // Pairs: 2 right / 3 left, 4 left / 5 right; 6 names a partner outside the sliders,
        // 7 names itself; 8 is a centre slider.
        Pair(2, kAttrRight, 3);
        Pair(3, kAttrLeft, 2);
        Pair(4, kAttrLeft, 5);
        Pair(5, kAttrRight, 4);
        Pair(6, kAttrRight, 70);
        Pair(7, kAttrRight, 7);
        program.sliders.defs[8].attribute = kAttrCentre;
        Pose p = GetCurrentPose(program);
        for (int s = 2; s <= 8; ++s) p.values[s] = static_cast<int16_t>(10 * s);
        StoreCurrentPose(program, p, 18);
    }
    void Pair(int s, int attribute, int partner) {
        program.sliders.defs[s].attribute = attribute;
        program.sliders.defs[s].partner = partner;
    }
    void SelectSliders(std::initializer_list<int> sliders) {
        // Clearing the flag everywhere first makes the list the whole selection; an empty list
        // deselects everything.
        for (SliderDef& def : program.sliders.defs) def.flagsA &= ~kSliderSelected;
        for (int s : sliders) program.sliders.defs[s].flagsA |= kSliderSelected;
    }
    void SignInverted(int s) { program.sliders.defs[s].flagsB |= kSliderSignInverted; }
    // Both ends are included, and the values come from the pose that is current at the time of the
    // call.
    std::vector<int> Values(int from, int to) {
        std::vector<int> out;
        const Pose p = GetCurrentPose(program);
        for (int s = from; s <= to; ++s) out.push_back(p.values[s]);
        return out;
    }
};

TEST_F(PoseEdit, CopyWithNothingSelectedEmptiesTheBufferAndPasteStillRecords) {
    CopyJointValues(program);
    for (const auto& entry : program.editing.jointBuffer) EXPECT_FALSE(entry.has_value());
    const MotionState before = State();
    PasteJointValues(program);
    EXPECT_EQ(State(), before);
    // The paste found nothing to write, yet it left an undo step: undo being available is no sign
    // that values changed.
    EXPECT_TRUE(CanUndo(program));
}

TEST_F(PoseEdit, PasteGoesToSelectedSlidersWithAValueElseEverywhere) {
    Pose p = GetCurrentPose(program);
    p.values[2] = -1;  // a real value, not an empty entry
    StoreCurrentPose(program, p, 18);
    SelectSliders({2, 3, 4});
    CopyJointValues(program);
    // Pose 0 holds zeros in sliders 2 to 5, so what the pastes write there stands out.
    SelectPose(program, 0, SelectHow::Number, SendMode::OwnTime);

    // Slider 9 is selected but has no buffered value, while 2 and 4 have one but are not selected.
    // Slider 3 meets both conditions and gets its 30.
    SelectSliders({3, 9});
    PasteJointValues(program);
    EXPECT_EQ(Values(2, 4), (std::vector<int>{0, 30, 0}));

    SelectSliders({9});  // no buffered value: every buffered value is pasted
    PasteJointValues(program);
    EXPECT_EQ(Values(2, 5), (std::vector<int>{-1, 30, 40, 0}));
    Pose sent;
    ASSERT_TRUE(program.editing.outbox.Take(sent));
    EXPECT_EQ(sent.time, 18);
}

TEST_F(PoseEdit, PastedValuesAreLimitedToTheTargetRange) {
    SelectSliders({4});
    CopyJointValues(program);
    // The limit drops after the copy, so the buffer still holds 40 and the paste brings it down to
    // 25.
    program.sliders.defs[4].upperLimit = 25;
    SelectSliders({});
    PasteJointValues(program);
    EXPECT_EQ(Values(4, 4), (std::vector<int>{25}));
}

// An empty selection means that the copy works on the whole set of pairs.
struct SideCase {
    const char* name;
    std::vector<int> selected;
    bool leftToRight;
    std::vector<int> values;  // sliders 2..7 afterwards
};

class SideCopy : public PoseEdit, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SideCopy, TheRightSideReceivesOrGives) {
    const SideCase& c = GetParam();
    for (int s : c.selected) program.sliders.defs[s].flagsA |= kSliderSelected;
    if (c.leftToRight) {
        CopyLeftToRight(program);
    } else {
        CopyRightToLeft(program);
    }
    EXPECT_EQ(Values(2, 7), c.values);
    // This holds for the no_pair row too: a copy that moves no value still records a step and
    // sends the pose.
    EXPECT_TRUE(CanUndo(program));
    Pose sent;
    ASSERT_TRUE(program.editing.outbox.Take(sent));
    EXPECT_EQ(sent.time, 36);
}

// No slider here has its sign inverted, so copied values are negated. Left to right, slider 2
// takes -30 from 3 and 5 takes -40 from 4; right to left, 3 takes -20 from 2 and 4 takes -50 from
// 5. The giving slider keeps its value.
INSTANTIATE_TEST_SUITE_P(
    Table, SideCopy,
    ::testing::Values(
        SideCase{"all_left_to_right", {}, true, {-30, 30, 40, -40, 60, 70}},
        SideCase{"all_right_to_left", {}, false, {20, -20, -50, 50, 60, 70}},
        // Only the left slider of a pair selected: its right partner receives the value.
        SideCase{"left_selected", {3}, true, {-30, 30, 40, 50, 60, 70}},
        SideCase{"right_selected", {5}, false, {20, 30, -50, 50, 60, 70}},
        // A slider without a valid partner is left alone even when selected.
        SideCase{"no_pair", {6, 7}, true, {20, 30, 40, 50, 60, 70}}),
    [](const auto& test) { return std::string(test.param.name); });

// The two flags say whether sliders 2 and 3 have their sign inverted; negates is true when both
// flags are equal.
struct PairCase {
    bool rightInverted, leftInverted;
    bool negates;
};

class PairRule : public PoseEdit, public ::testing::WithParamInterface<PairCase> {};

// Whichever slider of the pair the walk meets first, the copy and the mirror agree.
TEST_P(PairRule, ComparesTheSignInversionOfBothSliders) {
    const PairCase& c = GetParam();
    if (c.rightInverted) SignInverted(2);
    if (c.leftInverted) SignInverted(3);
    EXPECT_EQ(PairNegates(program.sliders.defs[2], program.sliders.defs[3]), c.negates);
    EXPECT_EQ(PairNegates(program.sliders.defs[3], program.sliders.defs[2]), c.negates);
    const int sign = c.negates ? -1 : 1;
    const MotionState start = State();
    // One selected slider is enough to swap the pair: 2 receives the 30 of slider 3, and 3 the 20
    // of slider 2, both with the sign of the case. The undo brings back the start values for the
    // second round.
    for (int selected : {2, 3}) {
        SelectSliders({selected});
        MirrorPose(program);
        EXPECT_EQ(Values(2, 3), (std::vector<int>{sign * 30, sign * 20})) << "from " << selected;
        Undo(program);
        ASSERT_EQ(State(), start);
    }
    // The same pair numbered the other way round (left slider first).
    Pair(2, kAttrLeft, 3);
    Pair(3, kAttrRight, 2);
    SelectSliders({});
    // Slider 2 is now the left one and gives its 20 to slider 3. The inversion flags stay with
    // their slider numbers, which changes nothing because the rule is symmetric.
    CopyLeftToRight(program);
    EXPECT_EQ(Values(2, 3), (std::vector<int>{20, sign * 20}));
}

INSTANTIATE_TEST_SUITE_P(Table, PairRule,
                         ::testing::Values(PairCase{false, false, true},
                                           PairCase{true, false, false},
                                           PairCase{false, true, false},
                                           PairCase{true, true, true}));

TEST_F(PoseEdit, MirrorSwapsPairsAndReflectsCentreSlidersAroundTheReference) {
    MirrorPose(program);
    EXPECT_EQ(Values(2, 8), (std::vector<int>{-30, -20, -50, -40, 60, 70, 80}))
        << "no valid reference pose: the centre slider stays";

    ReferencePose& ref = program.referencePoses.entries[0];
    ref.inUse = true;
    ref.axisEnabled[8] = true;
    ref.values[8] = 30000;
    Pose p = GetCurrentPose(program);
    p.values[8] = -10000;
    p.values[2] = -32768;
    StoreCurrentPose(program, p, 18);
    SelectSliders({8, 3});
    // Slider 3 brings in its unselected partner 2, and 8 becomes twice the reference minus its
    // value. Slider 3 still holds -20 from the first mirror, so slider 2 ends at 20.
    MirrorPose(program);
    // 2 x 30000 + 10000 wraps to 4464; negating -32768 in 16 bits gives -32768.
    EXPECT_EQ(Values(2, 3), (std::vector<int>{20, -32768}));
    EXPECT_EQ(Values(8, 8), (std::vector<int>{4464}));

    program.sliders.defs[8].upperLimit = 100;
    p = GetCurrentPose(program);
    // The last mirror left 4464 here; the start value is put back so that the same reflection now
    // meets the limit of 100.
    p.values[8] = -10000;
    StoreCurrentPose(program, p, 18);
    MirrorPose(program);
    EXPECT_EQ(Values(8, 8), (std::vector<int>{100})) << "wrapped first, then limited";
}

TEST_F(PoseEdit, SelectAllSkipsDisabledSlidersAndTheFlipToggles) {
    program.sliders.defs[5].flagsB |= kSliderDisabled;
    SelectAllSliders(program);
    for (int s = 0; s < AXIS_COUNT; ++s) EXPECT_EQ(program.sliders.defs[s].selected(), s != 5);
    program.sliders.defs[3].flagsA &= ~kSliderSelected;
    InvertSliderDisplay(program);
    EXPECT_NE(program.sliders.defs[2].flagsA & kSliderDisplayInverted, 0);
    EXPECT_EQ(program.sliders.defs[3].flagsA & kSliderDisplayInverted, 0);
    EXPECT_TRUE(program.editing.poseAreaLayoutRequested);
    InvertSliderDisplay(program);
    for (const SliderDef& def : program.sliders.defs) {
        EXPECT_EQ(def.flagsA & kSliderDisplayInverted, 0);
    }
    // Neither selecting sliders nor flipping their display leaves an undo step.
    EXPECT_FALSE(CanUndo(program));
}

}  // namespace
}  // namespace pelvano::test
