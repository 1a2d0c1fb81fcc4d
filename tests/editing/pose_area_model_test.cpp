// The pose area's rules without a screen: value texts and tooltips, the slider layout, which
// sliders a paint redraws, and what buttons, moves, the repeat timer and the wheel do.
#include "editing/pose_area_model.h"

#include <gtest/gtest.h>

#include <cctype>

#include "base/text.h"
#include "editing/editing_state.h"
#include "editing/pose_area_text.h"
#include "editing_fixture.h"
#include "support/connection_steps.h"

namespace pelvano::test {
namespace {

// Bar 112 x 18, knob 12 x 18 (half 6, bar length 100), spin 16 x 18, mark 2 x 18.
constexpr PoseSkinSizes kSkins{112, 18, 12, 18, 16, 18, 2, 18};
constexpr int kRef = 200;  // the reference pose's value on every axis

// The model member is built before the constructor body runs, so it exists before the sliders are
// disabled and the poses are made. A test therefore sets up its sliders first and then calls
// Lay(), since Geo() and the pointer helpers read the geometry of the last layout.
class PoseAreaModelTest : public EditingTest {
protected:
    PoseAreaModelTest() {
        // Each slider starts disabled, so a test deals just with those it sets up through
        // Slider().
        for (SliderDef& def : program.sliders.defs) def.flagsB = kSliderDisabled;
        BuildPlain(2);
    }

    // An enabled slider at (x, y), -1000..1000, step 10, absolute, value 0.
    SliderDef& Slider(int axis, int x, int y) {
        // The reference is returned so that a test can chain one more setting, as in Slider(1, 20,
        // 100).flagsA = kSliderSelected. flagsA itself is left as it was.
        SliderDef& def = program.sliders.defs[axis];
        def.x = x;
        def.y = y;
        def.lowerLimit = -1000;
        def.upperLimit = 1000;
        def.step = 10;
        // A plain assignment, not an OR: it also clears the disabled bit that the constructor set.
        def.flagsB = kSliderAbsolute;
        SetValue(axis, 0);
        return def;
    }
    // Makes entry 0 the current reference, in use and enabled on every axis. Relative sliders then
    // count from 200, and the layout gets a reference mark.
    void UseReference() {
        ReferencePose& ref = program.referencePoses.entries[0];
        ref.inUse = true;
        ref.values.fill(kRef);
        ref.axisEnabled.fill(true);
        program.referencePoses.current = 0;
    }
    int Value(int axis) { return motion().currentNode()->pose().values[axis]; }
    // Writes to the current pose directly and leaves no history entry, so Undos() counts just what
    // the model itself recorded.
    void SetValue(int axis, int v) {
        motion().SetValue(motion().currentIndex, axis, static_cast<int16_t>(v));
    }
    // True means the whole area must be redrawn; false means that each slider's needsRepaint
    // decides.
    bool Lay() { return model.Layout(kSkins); }
    const SliderGeometry& Geo(int axis) { return model.layout().slider(axis); }
    int Undos() { return program.editing.history.undoCount; }
    // Goes through the axes in ascending order, so expected lists must be sorted by axis, not by
    // the order of the clicks.
    std::vector<int> Selected() {
        std::vector<int> out;
        for (int i = 0; i < AXIS_COUNT; ++i) {
            if (program.sliders.defs[i].selected()) out.push_back(i);
        }
        return out;
    }
    // The middle of the knob, the spin's halves and the row of a laid-out slider.
    AreaPoint Knob(int axis) { return {Geo(axis).knobX + 6, Geo(axis).knobY + 9}; }
    // The spin is 18 high and splits at 9, so offset 2 lies in the upper half and offset 16 in the
    // lower one.
    AreaPoint SpinUp(int axis) { return {Geo(axis).spinX + 8, Geo(axis).spinY + 2}; }
    AreaPoint SpinDown(int axis) { return {Geo(axis).spinX + 8, Geo(axis).spinY + 16}; }

    PoseAreaModel model{program};
};

// --- texts ---

struct TextCase {
    const char* what;
    // As the cases show: 0 is signed decimal, 1 hex, 2 degrees, 3 percent and 4 the name of a
    // voice file.
    int format;
    int flagsB;
    int lower, upper;
    double units;
    int places;
    bool reference;
    int value;
    // The padded text on the slider, 14 columns wide. The tooltip below carries the same value
    // without padding or shortening.
    const char16_t* text;
    const char16_t* tooltip;
};

class ValueTexts : public PoseAreaModelTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ValueTexts, ShowTheValueAsTheFormatSays) {
    const TextCase& c = GetParam();
    SliderDef& def = Slider(3, 0, 0);
    def.name = u"肩";
    def.displayFormat = c.format;
    // Replaces the absolute flag from Slider(), so a case with flags 0 is a relative slider.
    def.flagsB = c.flagsB;
    def.lowerLimit = static_cast<int16_t>(c.lower);
    def.upperLimit = static_cast<int16_t>(c.upper);
    def.unitsPerDegree = c.units;
    def.decimalPlaces = c.places;
    if (c.reference) UseReference();
    // Values count voices from 1: value 3 shows voices[2], value 4 voices[3]. Value 0 stands for
    // no voice and shows dashes.
    program.modeVoice.voices[2].path = u"voices\\hello.wav";
    program.modeVoice.voices[3].path = u"abcdefghijklmnop.wav";
    program.modeVoice.voices[4].path = u"こんにちは.wav";
    // The zero in the second field marks the entry as not in use, so value 6 must give "No voice"
    // although a path is set.
    program.modeVoice.voices[5] = {u"off.wav", 0};

    const auto value = static_cast<int16_t>(c.value);
    EXPECT_EQ(ToUtf8(SliderValueText(program, 3, value)), ToUtf8(c.text));
    // Less or equal, because the padding counts columns, not characters: five full-width
    // characters take ten columns, and with ".wa~" the text fills 14 columns with just 9
    // characters.
    EXPECT_LE(SliderValueText(program, 3, value).size(), kValueTextLength);
    // The tooltip shows two decimals whatever decimalPlaces says, as 12.34deg beside 12.3deg. The
    // hex in brackets is the stored value, untouched by reference or sign: +300 relative to 200
    // still shows 0x01f4, which is 500.
    EXPECT_EQ(ToUtf8(SliderTooltipText(program, 3, value)), ToUtf8(c.tooltip));
}

constexpr int kAbs = kSliderAbsolute;
constexpr int kSign = kSliderSignInverted;

// Degrees divide by unitsPerDegree: 1234 / 100 is 12.34. An absolute percent counts from the lower
// limit, 250 of 0..1000 giving 25%, while a relative one counts from zero over the full range, 500
// of 2000 giving 25% and not 75%. A range of zero must give 0% instead of a division by zero. The
// sign turns after the reference is taken off: -(500 - 200) is -300, where the other order would
// give -700.
INSTANTIATE_TEST_SUITE_P(
    Formats, ValueTexts,
    ::testing::Values(TextCase{"decimal", 0, kAbs, -1000, 1000, 0, 0, false, 123, u"   +123       ",
                               u"03:肩 +123 (0x007b)"},
                      TextCase{"hex of a negative", 1, kAbs, -1000, 1000, 0, 0, false, -1,
                               u" 0xffff       ", u"03:肩 0xffff (0xffff)"},
                      TextCase{"degrees", 2, kAbs, -9000, 9000, 100, 1, false, 1234,
                               u"   +12.3deg   ", u"03:肩 12.34deg (0x04d2)"},
                      TextCase{"absolute percent", 3, kAbs, 0, 1000, 0, 1, false, 250,
                               u"    25.0%     ", u"03:肩 25.00% (0x00fa)"},
                      TextCase{"relative percent", 3, 0, -1000, 1000, 0, 0, false, 500,
                               u"      25%     ", u"03:肩 25.00% (0x01f4)"},
                      TextCase{"percent of no range", 3, kAbs, 0, 0, 0, 1, false, 0,
                               u"     0.0%     ", u"03:肩 0.00% (0x0000)"},
                      TextCase{"relative to the reference", 0, 0, -1000, 1000, 0, 0, true, 500,
                               u"   +300       ", u"03:肩 +300 (0x01f4)"},
                      TextCase{"relative without a reference", 0, 0, -1000, 1000, 0, 0, false, 500,
                               u"   +500       ", u"03:肩 +500 (0x01f4)"},
                      TextCase{"absolute ignores the reference", 0, kAbs, -1000, 1000, 0, 0, true,
                               500, u"   +500       ", u"03:肩 +500 (0x01f4)"},
                      TextCase{"sign inverted", 0, kAbs | kSign, -1000, 1000, 0, 0, false, 300,
                               u"   -300       ", u"03:肩 -300 (0x012c)"},
                      TextCase{"sign inverted after the reference", 0, kSign, -1000, 1000, 0, 0,
                               true, 500, u"   -300       ", u"03:肩 -300 (0x01f4)"},
                      TextCase{"voice 0", 4, kAbs, 0, 300, 0, 0, false, 0, u"--------------",
                               u"03:肩 ---------- (0x0000)"},
                      TextCase{"no such voice", 4, kAbs, 0, 300, 0, 0, false, 300,
                               u"No voice      ", u"03:肩 No voice (0x012c)"},
                      TextCase{"voice file name", 4, kAbs, 0, 300, 0, 0, false, 3,
                               u"hello.wav     ", u"03:肩 hello.wav (0x0003)"},
                      TextCase{"long voice name", 4, kAbs, 0, 300, 0, 0, false, 4,
                               u"abcdefghijklm~", u"03:肩 abcdefghijklmnop.wav (0x0004)"},
                      TextCase{"full-width voice name", 4, kAbs, 0, 300, 0, 0, false, 5,
                               u"こんにちは.wa~", u"03:肩 こんにちは.wav (0x0005)"},
                      TextCase{"voice not in use", 4, kAbs, 0, 300, 0, 0, false, 6,
                               u"No voice      ", u"03:肩 No voice (0x0006)"}),
    [](const auto& tc) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so the
        // spaces of the descriptions are replaced. Two descriptions must not become equal by this,
        // since the names have to be unique.
        std::string name = tc.param.what;
        for (char& ch : name) {
            // The cast matters because isalnum is undefined for a negative char.
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(PoseAreaModelTest, TooltipNamesTheSliderUnderThePointerOnly) {
    Slider(2, 20, 40).name = u"腕";
    Slider(4, 20, 100);
    // Added with OR after Slider() enabled it, so the slider has a full position and only the
    // disabled bit keeps it from being hit at (30, 100).
    program.sliders.defs[4].flagsB |= kSliderDisabled;
    Lay();
    EXPECT_EQ(ToUtf8(model.TooltipAt({30, 35})), "02:腕 +0 (0x0000)");
    EXPECT_EQ(model.TooltipAt({30, 100}), u"");  // a disabled slider shows and hits nothing
    EXPECT_EQ(model.layout().HitTest(program, {30, 100}).part, SliderPart::None);
    EXPECT_EQ(model.TooltipAt({300, 300}), u"");
}

// --- layout ---

TEST_F(PoseAreaModelTest, NormalAndInvertedSlidersPutTheUpperLimitOnTheSpinSide) {
    // The stored y is the middle of the row: with a bar 18 high, y 40 puts the top at 31.
    Slider(0, 20, 40);
    Slider(1, 20, 100).flagsA = kSliderDisplayInverted;
    SetValue(0, 500);
    SetValue(1, 500);
    Lay();
    // Normal: bar at x, spin right of it; 500 is three quarters along the 100 pixels.
    EXPECT_EQ(Geo(0).barX, 20);
    EXPECT_EQ(Geo(0).spinX, 132);
    // (500 + 1000) / 2000 of the 100 pixel bar length is 75.
    EXPECT_EQ(Geo(0).knobX, 20 + 75);
    // Inverted: spin at x, bar after it, the value grows to the left.
    EXPECT_EQ(Geo(1).spinX, 20);
    EXPECT_EQ(Geo(1).barX, 36);
    // Mirrored within the same 100 pixels: 100 - 75 leaves the knob 25 pixels from the left end of
    // the bar.
    EXPECT_EQ(Geo(1).knobX, 36 + 100 - 75);
    EXPECT_EQ(Geo(0).barY, 31);
    EXPECT_EQ(Geo(0).markX, -1);  // no valid reference pose

    UseReference();
    RequestPoseAreaLayout(program);
    Lay();
    // The mark sits at the centre of a knob that stood at the reference value: 60 for the knob's
    // left edge, plus 6 for half the knob, minus 1 for half of the 2 pixel mark.
    EXPECT_EQ(Geo(0).markX, 20 + 60 + 6 - 1);  // reference 200 lies at 60 of 100
}

// With equal limits the value's share of the range would be 0 / 0, so the layout must settle on an
// offset of 0 instead of dividing.
TEST_F(PoseAreaModelTest, EqualLimitsPutTheKnobAtTheLowerEnd) {
    SliderDef& def = Slider(0, 20, 40);
    def.lowerLimit = def.upperLimit = 0;
    Lay();
    EXPECT_EQ(Geo(0).knobX, 20);
}

// The layout never moves a slider: positions beyond any window stay as stored.
TEST_F(PoseAreaModelTest, LayoutKeepsThePositionsAsStored) {
    Slider(0, -30, 40);
    Slider(1, 600, 700);
    Lay();
    EXPECT_EQ(program.sliders.defs[0].x, -30);
    EXPECT_EQ(program.sliders.defs[1].x, 600);
    EXPECT_EQ(program.sliders.defs[1].y, 700);
    EXPECT_EQ(Geo(1).barX, 600);
}

// Each Lay() compares with the layout before it, so the order of the calls counts: a change shows
// up in the next call and is gone in the one after.
TEST_F(PoseAreaModelTest, OnlySlidersThatChangedAreRepainted) {
    Slider(0, 20, 40);
    Slider(1, 20, 100);
    Slider(2, 20, 160);
    EXPECT_TRUE(Lay());  // the first paint draws everything
    EXPECT_FALSE(Lay());
    EXPECT_FALSE(Geo(0).needsRepaint || Geo(1).needsRepaint || Geo(2).needsRepaint);

    SetValue(1, 50);
    // Selecting changes neither value nor position, yet the slider has to be redrawn.
    program.sliders.defs[2].flagsA |= kSliderSelected;
    EXPECT_FALSE(Lay());
    EXPECT_FALSE(Geo(0).needsRepaint);
    EXPECT_TRUE(Geo(1).needsRepaint);
    EXPECT_TRUE(Geo(2).needsRepaint);

    // The board's values count only while online.
    program.board.liveValues[0].store(300);
    EXPECT_FALSE(Lay());
    EXPECT_FALSE(Geo(0).needsRepaint);
    // Going online is itself what makes the stored 300 visible; the value was already there at the
    // layout before.
    ASSERT_TRUE(test::StepOnline(program.board.connection));
    EXPECT_FALSE(Lay());
    EXPECT_TRUE(Geo(0).needsRepaint);
    EXPECT_TRUE(Geo(0).live);
    // (300 + 1000) / 2000 of 100 pixels is 65. The live knob lies 2 pixels lower than the pose's
    // own knob.
    EXPECT_EQ(Geo(0).liveKnobX, 20 + 65);
    EXPECT_EQ(Geo(0).liveKnobY, Geo(0).knobY + 2);

    // A slider turning round, a layout request: everything.
    program.sliders.defs[0].flagsA ^= kSliderDisplayInverted;
    EXPECT_TRUE(Lay());
    RequestPoseAreaLayout(program);
    EXPECT_TRUE(Lay());
    // The request is used up by one layout; the next one is back to single sliders.
    EXPECT_FALSE(Lay());
}

// --- spins ---

struct SpinCase {
    const char* what;
    int step;
    int keys;  // besides the left button
    bool lowerHalf;
    int flagsA;
    int flagsB;
    bool reference;
    int start;
    int expected;
};

// Each case is one press on a spin half, with the expected value worked out from the start value,
// step, keys and flags.
class SpinSteps : public PoseAreaModelTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(SpinSteps, OneStepAtThePress) {
    const SpinCase& c = GetParam();
    SliderDef& def = Slider(0, 20, 40);
    def.step = static_cast<uint16_t>(c.step);
    def.flagsA = c.flagsA;
    def.flagsB = c.flagsB;
    if (c.reference) UseReference();
    SetValue(0, c.start);
    Lay();
    // The modifier keys come with the press itself, together with the left button bit.
    model.LeftButtonDown(c.lowerHalf ? SpinDown(0) : SpinUp(0), kKeyLeftButton | c.keys);
    EXPECT_EQ(Value(0), c.expected);
    EXPECT_EQ(model.state(), PoseAreaState::SpinHold);
    // A spin step is recorded at once, at the press, unlike a knob drag, which is recorded when it
    // ends.
    EXPECT_EQ(Undos(), 1);
}

// The step is added first and the sum then cut toward zero to a multiple of the step: 7 + 5 is 12,
// giving 10. A relative slider rounds its distance from the reference: 207 is 7 away, 12 after the
// step, cut to 10, so 210. Ctrl divides the step by 16 and Shift multiplies it by 16; 10 / 16 is 0
// and becomes one unit in the direction pressed. Display inversion leaves the direction alone,
// sign inversion turns it round.
INSTANTIATE_TEST_SUITE_P(
    Steps, SpinSteps,
    ::testing::Values(
        SpinCase{"up", 10, 0, false, 0, kAbs, false, 0, 10},
        SpinCase{"down", 10, 0, true, 0, kAbs, false, 0, -10},
        SpinCase{"ctrl_sixteenth", 16, kKeyCtrl, false, 0, kAbs, false, 0, 1},
        SpinCase{"ctrl_zero_becomes_one", 10, kKeyCtrl, false, 0, kAbs, false, 0, 1},
        SpinCase{"ctrl_down_zero_becomes_minus_one", 10, kKeyCtrl, true, 0, kAbs, false, 0, -1},
        SpinCase{"shift_sixteen_times", 10, kKeyShift, false, 0, kAbs, false, 0, 160},
        SpinCase{"ctrl_and_shift_is_neither", 10, kKeyCtrl | kKeyShift, false, 0, kAbs, false, 0,
                 10},
        SpinCase{"rounded_toward_zero", 5, 0, false, 0, kAbs, false, 7, 10},
        SpinCase{"rounded_from_the_reference", 5, 0, false, 0, 0, true, 207, 210},
        SpinCase{"clamped_at_the_limit", 100, 0, false, 0, kAbs, false, 950, 1000},
        SpinCase{"inverted_up_still_raises", 10, 0, false, kSliderDisplayInverted, kAbs, false, 0,
                 10},
        SpinCase{"sign_inverted_up_lowers", 10, 0, false, 0, kAbs | kSign, false, 0, -10},
        SpinCase{"step_zero_is_one", 0, 0, false, 0, kAbs, false, 0, 1}),
    [](const auto& tc) { return std::string(tc.param.what); });

// The test plays the timer by calling RepeatTimer() itself; repeatTimerMs() tells how long the
// next wait should be, and 0 means that no timer should run.
TEST_F(PoseAreaModelTest, HeldSpinRepeatsAfter500ThenEvery50Milliseconds) {
    Slider(0, 20, 40);
    Lay();
    model.LeftButtonDown(SpinUp(0), kKeyLeftButton);
    EXPECT_EQ(Value(0), 10);
    EXPECT_EQ(model.repeatTimerMs(), kSpinFirstRepeatMs);
    model.RepeatTimer();
    EXPECT_EQ(Value(0), 20);
    EXPECT_EQ(model.repeatTimerMs(), kSpinRepeatMs);
    model.RepeatTimer();
    EXPECT_EQ(Value(0), 30);
    EXPECT_EQ(model.repeatTimerMs(), kSpinRepeatMs);
    // The press and the two ticks leave one entry each, so a held spin is undone step by step.
    EXPECT_EQ(Undos(), 3);
    EXPECT_EQ(program.editing.outbox.Peek().values[0], 30);
    EXPECT_EQ(program.editing.outbox.Peek().time, 18);

    model.LeftButtonUp(SpinUp(0), 0);
    EXPECT_EQ(model.repeatTimerMs(), 0);
    model.RepeatTimer();  // a tick still on its way does nothing
    EXPECT_EQ(Value(0), 30);

    // The next press starts again with the long wait.
    model.LeftButtonDown(SpinUp(0), kKeyLeftButton);
    EXPECT_EQ(model.repeatTimerMs(), kSpinFirstRepeatMs);
}

// The spin press does not select its own slider: with Ctrl the list stays {1}, without it the list
// becomes empty.
TEST_F(PoseAreaModelTest, SpinClearsTheSelectionUnlessCtrlIsHeld) {
    Slider(0, 20, 40);
    Slider(1, 20, 100).flagsA = kSliderSelected;
    Lay();
    model.LeftButtonDown(SpinUp(0), kKeyLeftButton | kKeyCtrl);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    model.LeftButtonUp(SpinUp(0), 0);
    model.LeftButtonDown(SpinUp(0), kKeyLeftButton);
    EXPECT_TRUE(Selected().empty());
}

// --- knob drag ---

TEST_F(PoseAreaModelTest, KnobDragLeavesOneHistoryEntryAndSendsWithTime18) {
    Slider(0, 20, 40);
    Lay();
    // Kept to prove that one undo takes back the whole drag, not just its last move.
    const Pose before = GetCurrentPose(program);
    const AreaPoint grab = Knob(0);
    model.LeftButtonDown(grab, kKeyLeftButton);
    EXPECT_EQ(model.state(), PoseAreaState::KnobDrag);
    // One pixel is 2000 / 100 = 20 units, so 25 pixels to the right raise 0 to 500.
    model.MouseMove({grab.x + 25, grab.y}, kKeyLeftButton);
    EXPECT_EQ(Value(0), 500);
    // Moves are measured from the grab point and do not add up: 10 pixels from the grab give 200,
    // whatever the move before had set.
    model.MouseMove({grab.x + 10, grab.y}, kKeyLeftButton);
    EXPECT_EQ(Value(0), 200);
    EXPECT_EQ(Undos(), 0);  // nothing recorded while the button is down
    EXPECT_EQ(program.editing.outbox.Peek().time, 18);
    EXPECT_TRUE(program.editing.outbox.pending());

    model.LeftButtonUp({grab.x + 10, grab.y}, 0);
    EXPECT_EQ(model.state(), PoseAreaState::Idle);
    EXPECT_EQ(Undos(), 1);
    EXPECT_EQ(Value(0), 200);
    Undo(program);
    EXPECT_EQ(GetCurrentPose(program), before);
}

TEST_F(PoseAreaModelTest, KnobDragOntoTheEndsSetsTheLimitsExactly) {
    SliderDef& def = Slider(0, 20, 40);
    def.lowerLimit = -997;  // a range that no unit or step divides
    def.upperLimit = 1003;
    def.step = 7;
    Lay();
    const AreaPoint grab = Knob(0);
    model.LeftButtonDown(grab, kKeyLeftButton);
    model.MouseMove({grab.x + 500, grab.y}, kKeyLeftButton);
    // Neither limit is a multiple of the step: rounding toward zero by 7 would stop at 1001 and
    // -994, so the ends must bypass the rounding.
    EXPECT_EQ(Value(0), 1003);
    model.MouseMove({grab.x - 500, grab.y}, kKeyLeftButton);
    EXPECT_EQ(Value(0), -997);
}

TEST_F(PoseAreaModelTest, KnobDragRoundsToUnitAndStepWithCtrlAndShift) {
    Slider(0, 20, 40).step = 160;
    Lay();
    const AreaPoint grab = Knob(0);
    model.LeftButtonDown(grab, kKeyLeftButton);
    // 13 pixels right of the middle: 260 in units of 20; step 160 gives 160, 10 (Ctrl) 260.
    model.MouseMove({grab.x + 13, grab.y}, kKeyLeftButton);
    // 260 is cut down to 160; rounding to the nearest multiple would give 320.
    EXPECT_EQ(Value(0), 160);
    // The same point with another key gives another value, because the keys are read at each move
    // and not just at the press.
    model.MouseMove({grab.x + 13, grab.y}, kKeyLeftButton | kKeyCtrl);
    EXPECT_EQ(Value(0), 260);
    // Shift makes the step 160 * 16 = 2560, and 800 cut to a multiple of that is 0.
    model.MouseMove({grab.x + 40, grab.y}, kKeyLeftButton | kKeyShift);  // 800, step 2560
    EXPECT_EQ(Value(0), 0);
}

TEST_F(PoseAreaModelTest, InvertedKnobGrowsToTheLeft) {
    Slider(0, 20, 40).flagsA = kSliderDisplayInverted;
    Lay();
    const AreaPoint grab = Knob(0);
    model.LeftButtonDown(grab, kKeyLeftButton);
    model.MouseMove({grab.x - 25, grab.y}, kKeyLeftButton);
    EXPECT_EQ(Value(0), 500);
    // A move without the button means the release was missed. Its position still counts, so the
    // value reaches the limit first; then the drag ends and leaves its entry.
    model.MouseMove({grab.x - 500, grab.y}, 0);
    EXPECT_EQ(Value(0), 1000);
    EXPECT_EQ(model.state(), PoseAreaState::Idle);
    EXPECT_EQ(Undos(), 1);
}

// A drag belongs to the pose it began on. Once another pose is current, neither the next move nor
// the release may write a value or record an entry.
TEST_F(PoseAreaModelTest, KnobDragStopsWhenAnotherPoseBecomesCurrent) {
    Slider(0, 20, 40);
    Lay();
    const AreaPoint grab = Knob(0);
    model.LeftButtonDown(grab, kKeyLeftButton);
    model.MouseMove({grab.x + 25, grab.y}, kKeyLeftButton);
    ASSERT_EQ(Value(0), 500);
    SelectPose(program, 1, SelectHow::Number,
               SendMode::NoSend);  // a key command while the button is held
    // Read after the change of pose, so the check compares pose 1 with itself.
    const int other = Value(0);
    model.MouseMove({grab.x + 10, grab.y}, kKeyLeftButton);
    model.LeftButtonUp({grab.x + 10, grab.y}, 0);
    EXPECT_EQ(Value(0), other);
    EXPECT_EQ(model.state(), PoseAreaState::Idle);
    EXPECT_EQ(Undos(), 0);  // no entry that would give pose 1 the values of pose 0
}

TEST_F(PoseAreaModelTest, RightButtonDuringADragKeepsItsHistoryEntry) {
    Slider(0, 20, 40);
    Lay();
    const AreaPoint grab = Knob(0);
    model.LeftButtonDown(grab, kKeyLeftButton);
    model.MouseMove({grab.x + 25, grab.y}, kKeyLeftButton);
    // The right button closes the drag as a release would, recording it, and then selects the
    // slider under the pointer.
    model.RightButtonDown({grab.x + 25, grab.y});
    EXPECT_EQ(model.state(), PoseAreaState::Idle);
    EXPECT_EQ(Undos(), 1);
    EXPECT_EQ(Selected(), std::vector<int>{0});
}

// --- selection and moving ---

TEST_F(PoseAreaModelTest, BandSelectsTheSlidersItTouches) {
    Slider(0, 20, 40);
    Slider(1, 20, 100);
    Slider(2, 20, 160);
    Slider(3, 20, 130);
    program.sliders.defs[3].flagsB |= kSliderDisabled;
    Slider(4, 300, 40).flagsA = kSliderSelected;
    Lay();
    // The point is left of and above the sliders, so the press hits nothing and starts a band.
    // Without Ctrl it also drops slider 4 from the selection.
    model.LeftButtonDown({10, 20}, kKeyLeftButton);
    EXPECT_EQ(model.state(), PoseAreaState::BandSelect);
    EXPECT_TRUE(Selected().empty());
    // Touching is enough: slider 1 covers y 91 to 109 and the band reaches just 95.
    model.MouseMove({30, 95}, kKeyLeftButton);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    model.MouseMove({30, 60}, kKeyLeftButton);  // shrinking the band drops what it left
    EXPECT_EQ(Selected(), std::vector<int>{0});
    model.MouseMove({10, 200}, kKeyLeftButton);  // no width: no area, nothing
    EXPECT_TRUE(Selected().empty());
    // A band without width selects nothing but still exists until the button is released.
    ASSERT_TRUE(model.band().has_value());
    model.LeftButtonUp({10, 200}, 0);
    EXPECT_FALSE(model.band().has_value());

    // A release that went elsewhere: the first move without the button ends the band.
    model.LeftButtonDown({10, 20}, kKeyLeftButton);
    // Unlike the knob drag, this last position does not count: the band would cover sliders 0 and
    // 1, yet nothing is selected.
    model.MouseMove({30, 95}, 0);
    EXPECT_EQ(model.state(), PoseAreaState::Idle);
    EXPECT_TRUE(Selected().empty());

    // Ctrl adds to what is selected.
    program.sliders.defs[4].flagsA |= kSliderSelected;
    // Starts just below slider 1, whose row ends at 109, so that slider stays out of the band.
    model.LeftButtonDown({10, 110}, kKeyLeftButton | kKeyCtrl);
    EXPECT_EQ(model.state(), PoseAreaState::BandAdd);
    model.MouseMove({200, 170}, kKeyLeftButton | kKeyCtrl);  // over 3 (disabled) and 2
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
}

TEST_F(PoseAreaModelTest, RowClicksSelectAndCtrlAdds) {
    Slider(0, 20, 40);
    Slider(1, 20, 100);
    Lay();
    // At value 0 the knob begins at x 70, so x 25 hits the row beside it and selects without
    // starting a knob drag.
    model.LeftButtonDown({25, 40}, kKeyLeftButton);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    model.LeftButtonUp({25, 40}, 0);
    model.LeftButtonDown({25, 100}, kKeyLeftButton | kKeyCtrl);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    model.LeftButtonDown({25, 100}, kKeyLeftButton | kKeyCtrl);  // never removes
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    // The right button without Ctrl leaves only the slider it hit, even though that one was
    // already part of the selection.
    model.RightButtonDown({25, 40});
    EXPECT_EQ(Selected(), std::vector<int>{0});
}

TEST_F(PoseAreaModelTest, ShiftDragMovesTheUnselectedSliderAloneOrTheWholeSelection) {
    Slider(0, 20, 40);
    Slider(1, 20, 100).flagsA = kSliderSelected;
    Slider(2, 20, 160).flagsA = kSliderSelected;
    Lay();
    const int shiftDrag = kKeyLeftButton | kKeyShift;
    model.LeftButtonDown({25, 40}, shiftDrag);
    EXPECT_EQ(model.state(), PoseAreaState::MoveSliders);
    model.MouseMove({35, 45}, shiftDrag);
    model.MouseMove({99, 99}, kKeyLeftButton);  // without Shift: ignored
    // Offsets count from the press at (25, 40): this is 15 right and 7 down, so slider 0 goes from
    // (20, 40) to (35, 47). The ignored move leaves no trace in the result.
    model.MouseMove({40, 47}, shiftDrag);
    model.LeftButtonUp({40, 47}, kKeyShift);
    EXPECT_EQ(program.sliders.defs[0].x, 35);
    EXPECT_EQ(program.sliders.defs[0].y, 47);
    EXPECT_EQ(program.sliders.defs[1].x, 20);
    EXPECT_TRUE(TakePoseAreaLayoutRequest(program));
    Lay();

    // Set again because grabbing the unselected slider made it the whole selection. Slider 0 is
    // still selected, so all three move next.
    program.sliders.defs[1].flagsA |= kSliderSelected;
    program.sliders.defs[2].flagsA |= kSliderSelected;
    model.LeftButtonDown({25, 100}, shiftDrag);  // a selected slider takes the selection along
    model.MouseMove({15, 90}, shiftDrag);
    model.LeftButtonUp({15, 90}, 0);
    // All three move by (-10, -10): slider 0 from (35, 47) to (25, 37), slider 1 from y 100 to 90,
    // slider 2 from 160 to 150.
    EXPECT_EQ(program.sliders.defs[0].x, 25);
    EXPECT_EQ(program.sliders.defs[0].y, 37);
    EXPECT_EQ(program.sliders.defs[1].y, 90);
    EXPECT_EQ(program.sliders.defs[2].y, 150);

    // Dragged past the left edge, the group stops there with its shape kept.
    Lay();
    model.LeftButtonDown({20, 90}, shiftDrag);
    // Asks for 100 to the left, but sliders 1 and 2 stand at x 10, so the whole group moves just
    // 10 and slider 0 goes from 25 to 15. The vertical part, 5 down, is applied in full.
    model.MouseMove({-80, 95}, shiftDrag);
    model.LeftButtonUp({-80, 95}, 0);
    EXPECT_EQ(program.sliders.defs[0].x, 15);
    EXPECT_EQ(program.sliders.defs[1].x, 0);
    EXPECT_EQ(program.sliders.defs[2].x, 0);
    EXPECT_EQ(program.sliders.defs[0].y, 42);
    EXPECT_EQ(program.sliders.defs[1].y, 95);
    // Moving sliders changes the layout and not the pose, so the pose history stays empty.
    EXPECT_EQ(Undos(), 0);
}

TEST_F(PoseAreaModelTest, DoubleClickGoesToTheMainWindowOnlyAfterAClickOnNothing) {
    Slider(0, 20, 40);
    Lay();
    model.LeftButtonDown({300, 300}, kKeyLeftButton);
    model.LeftButtonUp({300, 300}, 0);
    // True tells the caller to switch to the main window; false means the double click was used up
    // as a second press.
    EXPECT_TRUE(model.LeftDoubleClick({300, 300}, kKeyLeftButton));

    model.LeftButtonDown(SpinUp(0), kKeyLeftButton);
    model.LeftButtonUp(SpinUp(0), 0);
    EXPECT_FALSE(model.LeftDoubleClick(SpinUp(0), kKeyLeftButton));
    EXPECT_EQ(Value(0), 20);  // the second click of a quick pair steps again
}

// --- wheel ---

TEST_F(PoseAreaModelTest, WheelStepsTheSelectedSliders) {
    Slider(0, 20, 40).flagsA = kSliderSelected;
    Slider(1, 20, 100).flagsA = kSliderSelected | kSliderDisplayInverted;
    Slider(2, 20, 160).flagsB = kSliderAbsolute | kSliderSignInverted;
    program.sliders.defs[2].flagsA = kSliderSelected;
    Slider(3, 20, 220);
    SetValue(0, 7);
    // Two notches make one step of 20, which is also the unit for rounding.
    EXPECT_TRUE(model.Wheel(2, 0));
    EXPECT_EQ(Value(0), 20);   // 27, to a multiple of 20
    EXPECT_EQ(Value(1), -20);  // turned up, an inverted slider goes down
    EXPECT_EQ(Value(2), 20);   // sign inversion does not turn the wheel round
    EXPECT_EQ(Value(3), 0);
    // One turn of the wheel is one entry, however many sliders it changed.
    EXPECT_EQ(Undos(), 1);
    EXPECT_TRUE(model.Wheel(-1, kKeyCtrl));  // 10 / 16 = 0: one unit down
    EXPECT_EQ(Value(0), 19);
    // 10 * 16 is 160; 19 + 160 is 179, cut to a multiple of 160.
    EXPECT_TRUE(model.Wheel(1, kKeyShift));
    EXPECT_EQ(Value(0), 160);

    ClearSliderSelection(program);
    // With nothing selected the wheel reports that it did nothing and records nothing: the three
    // entries come from the three turns above.
    EXPECT_FALSE(model.Wheel(1, 0));
    EXPECT_EQ(Undos(), 3);
}

TEST_F(PoseAreaModelTest, StartFillsTheJointBufferAndSendsTheCurrentPose) {
    // A leftover value, there to show that Start() empties the buffer: the entry has to hold no
    // value afterwards.
    program.editing.jointBuffer[5] = 12;
    SetValue(0, 42);
    model.Start();
    EXPECT_FALSE(program.editing.jointBuffer[5].has_value());
    EXPECT_EQ(program.editing.outbox.Peek().values[0], 42);
    EXPECT_EQ(program.editing.outbox.Peek().time, 18);
    // Starting sends the pose without changing it, so there must be nothing to undo.
    EXPECT_EQ(Undos(), 0);
}

}  // namespace
}  // namespace pelvano::test
