// The rules of the pose slider property dialog: the start choice, filling, enables, the
// check-box steps, Apply's field checks, the pairing and the multi-slider rules.
#include "shell/slider_property_editor.h"

#include <gtest/gtest.h>

#include "base/numeric_text.h"
#include "base/slider_file.h"
#include "editing/editing_state.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

using test::ReadBytes;

// Each test gets its own temporary project folder, a scripted host that answers and records
// messages, and a program whose sliders are filled with predictable values. Tests take a form from
// the editor, change some fields, send it through Apply, then look at the records, the recorded
// messages and the folder.
class SliderProperties : public ::testing::Test {
protected:
    // Resets only the folder and the sliders, so a test may call it again inside a loop to start
    // each case from the same records. Recorded messages and a file already written stay.
    void SetUp() override {
        program.project.projectFolder = dir.path();
        program.sliders = SliderSet{};
        for (int i = 0; i < AXIS_COUNT; ++i) {
            SliderDef& d = program.sliders.defs[i];
            // The letter wraps after 26 sliders, so names repeat: slider 0 and slider 26 are both
            // "SA", and slider 63 is "SL" because 63 % 26 = 11.
            d.name = u"S" + std::u16string(1, char16_t(u'A' + i % 26));
            d.lowerLimit = -1000;
            d.upperLimit = 1000;
            d.step = 10;
            d.x = i;
            d.y = 2 * i;
        }
    }
    // Returns a reference into the program's own set, so a write through it is a change to the
    // stored slider, not to a copy.
    SliderDef& def(int axis) { return program.sliders.defs[axis]; }
    // The form of slider `axis` as the dialog shows it.
    SliderPropertyForm Single(int axis) { return editor.FormFor(1 + axis); }
    // Clears the earlier messages first, so that the recorded list afterwards belongs to this call
    // alone. An answer queued with host.Answer before the call still takes effect. The choice is 1
    // + axis for one slider and kSelectedSliders for the selection.
    SliderPropertyEditor::ApplyResult Apply(int choice, const SliderPropertyForm& form) {
        host.ClearMessages();
        return editor.Apply(choice, form);
    }
    // Tells only that the file exists. Once a test has applied successfully this stays true, so it
    // proves that nothing was written only before the first success.
    bool Written() const { return std::filesystem::exists(dir / "tavo_sld.ini"); }
    // The icons in the order the messages were shown, parallel to host.messageIds().
    std::vector<MsgIcon> Icons() const {
        std::vector<MsgIcon> icons;
        for (const auto& m : host.messages()) icons.push_back(m.icon);
        return icons;
    }

    // The order of these members matters: program is built from host and dir, and editor from
    // program, and members are initialised in the order of their declaration.
    test::TempDir dir;
    test::ScriptedHost host;
    Program program{host, dir.path()};
    SliderPropertyEditor editor{program};
};

// The check looks at the characters only, not at whether they form a number. That is why the empty
// text and "+-." pass, while an exponent, a hex prefix, a comma or a tab fails.
TEST(NumericText, AcceptsDigitsSignsPointsAndBlanksOnly) {
    struct Case {
        std::string_view text;
        bool numeric;
    } cases[] = {{"", true},      {"123", true},  {" -12.5 ", true}, {"+-.", true}, {"1e5", false},
                 {"0x10", false}, {"1,5", false}, {"abc", false},    {"\t1", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumericText(c.text), c.numeric) << c.text;
        // Widens byte by byte, which is correct only because the cases are plain ASCII. Both
        // overloads must give the same verdict for the same text.
        const std::u16string wide(c.text.begin(), c.text.end());
        EXPECT_EQ(IsNumericText(std::u16string_view(wide)), c.numeric) << c.text;
    }
    EXPECT_FALSE(IsNumericText(u"１２"));  // full-width digits
}

// With nothing selected the dialog opens on slider 0, which is choice 1. One selected slider opens
// as its own choice, here 5 + 1 = 6, and a second one switches to the entry for the whole
// selection.
TEST_F(SliderProperties, StartsOnTheSelectedSliderSeveralOrSliderZero) {
    EXPECT_EQ(editor.InitialChoice(), 1);
    def(5).flagsA |= kSliderSelected;
    EXPECT_EQ(editor.InitialChoice(), 6);
    def(9).flagsA |= kSliderSelected;
    EXPECT_EQ(editor.InitialChoice(), SliderPropertyEditor::kSelectedSliders);

    const std::vector<std::u16string> items = editor.ChoiceItems();
    // 64 sliders plus the leading entry for the selection. The size is asserted before indexing,
    // since items[64] would otherwise be read out of bounds.
    ASSERT_EQ(items.size(), 65u);
    EXPECT_EQ(items[0], u"(現在選択中のスライダ)");
    EXPECT_EQ(items[1], u"00:SA");
    EXPECT_EQ(items[64], u"63:SL");
    // The partner list has no entry for the selection, so it is one shorter than the choice list.
    EXPECT_EQ(editor.PartnerItems().size(), 64u);
}

TEST_F(SliderProperties, FillsOneSliderOrLeavesEverythingOpenForTheSelection) {
    SliderDef& d = def(4);
    d.unitsPerDegree = 91.5;
    // The step is an unsigned 16-bit value. 65531 is the bit pattern of -5, but the form shows the
    // unsigned number.
    d.step = 65531;
    d.displayFormat = kFormatAngle;
    d.decimalPlaces = 7;  // outside the spin's range
    d.attribute = 9;      // no such attribute: "設定無し"
    d.partner = 70;       // no such slider: none shown
    d.flagsA = kSliderDisplayInverted;
    d.flagsB = kSliderDisabled | kSliderAbsolute;
    const SliderPropertyForm f = Single(4);
    EXPECT_EQ(f.name, u"SE");
    EXPECT_EQ(f.lowerLimit, u"-1000");
    EXPECT_EQ(f.step, u"65531");
    EXPECT_EQ(f.unitsPerDegree, u"91.500000");
    EXPECT_EQ(f.x, u"4");
    EXPECT_EQ(f.format, kFormatAngle);
    // A stored value the control cannot show is replaced by 2 in the form. An unusable attribute
    // likewise becomes none, and an unusable partner becomes no choice.
    EXPECT_EQ(f.decimalPlaces, 2);
    EXPECT_EQ(f.attribute, kAttrNone);
    EXPECT_EQ(f.partner, std::nullopt);
    // The stored bits mean the opposite of the boxes here: the disabled bit gives an unchecked
    // "enabled" box, and the absolute bit an unchecked "relative" box.
    EXPECT_EQ(f.enabled, CheckState::Unchecked);
    EXPECT_EQ(f.displayInverted, CheckState::Checked);
    EXPECT_EQ(f.relative, CheckState::Unchecked);
    EXPECT_EQ(f.showName, CheckState::Unchecked);
    // For one slider the font and background hold values. For the selection they are empty, which
    // means that they are left alone.
    ASSERT_TRUE(f.font && f.background);

    // A form for the selection does not show the values of any slider. Empty texts, empty
    // optionals and indeterminate boxes all stand for "no change", and Apply relies on this.
    const SliderPropertyForm all = editor.FormFor(SliderPropertyEditor::kSelectedSliders);
    EXPECT_TRUE(all.name.empty() && all.lowerLimit.empty() && all.x.empty());
    EXPECT_FALSE(all.format || all.attribute || all.partner || all.font || all.background);
    EXPECT_EQ(all.enabled, CheckState::Indeterminate);
    EXPECT_EQ(all.showName, CheckState::Indeterminate);
}

// Decimal places go with the angle and percent formats, units per degree with angle alone. The
// attribute needs a single slider, and the partner needs a single slider whose attribute is right
// or left. The last case shows that the format still counts for the selection although the
// attribute and partner stay off.
TEST_F(SliderProperties, EnablesFollowTheChoiceFormatAndAttribute) {
    struct Case {
        int choice;
        std::optional<int32_t> format, attribute;
        bool places, units, attr, partner;
    } cases[] = {
        {1, kFormatDecimal, kAttrNone, false, false, true, false},
        {1, kFormatAngle, kAttrRight, true, true, true, true},
        {1, kFormatPercent, kAttrLeft, true, false, true, true},
        {1, kFormatVoice, kAttrCentre, false, false, true, false},
        {0, std::nullopt, std::nullopt, false, false, false, false},
        {0, kFormatAngle, kAttrRight, true, true, false, false},
    };
    for (const Case& c : cases) {
        // Only the format and attribute are set. The result is a function of these two and the
        // choice, so no program or fixture state is needed.
        SliderPropertyForm form;
        form.format = c.format;
        form.attribute = c.attribute;
        const SliderControlEnables e = SliderPropertyEditor::EnablesFor(c.choice, form);
        EXPECT_EQ(e.decimalPlaces, c.places);
        EXPECT_EQ(e.unitsPerDegree, c.units);
        EXPECT_EQ(e.attribute, c.attr);
        EXPECT_EQ(e.partner, c.partner);
    }
}

TEST_F(SliderProperties, CheckBoxesHaveTwoStatesForOneSliderAndThreeForTheSelection) {
    using S = CheckState;
    // One slider: two clicks give the first state back, never indeterminate.
    for (S start : {S::Checked, S::Unchecked}) {
        const S once = SliderPropertyEditor::NextCheckState(start, 3);
        EXPECT_NE(once, S::Indeterminate);
        EXPECT_EQ(SliderPropertyEditor::NextCheckState(once, 3), start);
    }
    // For the selection the states run in a ring: checked, indeterminate, unchecked, checked. The
    // indeterminate state must be reachable so that the user can return a box to "no change".
    EXPECT_EQ(SliderPropertyEditor::NextCheckState(S::Checked, 0), S::Indeterminate);
    EXPECT_EQ(SliderPropertyEditor::NextCheckState(S::Indeterminate, 0), S::Unchecked);
    EXPECT_EQ(SliderPropertyEditor::NextCheckState(S::Unchecked, 0), S::Checked);
}

// Limits must fit a signed 16-bit number, so 32767 passes and 32768 does not. An empty field means
// "unchanged" and is not an error, which lets each case leave the other fields blank. Units are
// checked here with the angle format.
TEST_F(SliderProperties, AnInvalidFieldStopsApplyBeforeAnythingChanges) {
    struct Case {
        const char16_t *lower, *upper, *step, *units;
        int32_t format;
        MessageId message;
        SliderField field;
    } cases[] = {
        {u"abc", u"", u"", u"", kFormatDecimal, kMsgRangeNotNumeric, SliderField::LowerLimit},
        {u"32768", u"", u"", u"", kFormatDecimal, kMsgRangeOutside, SliderField::LowerLimit},
        {u"-32769", u"", u"", u"", kFormatDecimal, kMsgRangeOutside, SliderField::LowerLimit},
        {u"", u"1x", u"", u"", kFormatDecimal, kMsgRangeNotNumeric, SliderField::UpperLimit},
        {u"", u"99999", u"", u"", kFormatDecimal, kMsgRangeOutside, SliderField::UpperLimit},
        {u"", u"", u"32768", u"", kFormatDecimal, kMsgStepTooLarge, SliderField::Step},
        {u"", u"", u"", u"1,5", kFormatAngle, kMsgAngleNotNumeric, SliderField::UnitsPerDegree},
        // The first failing field in the order lower, upper, step, units is reported.
        {u"x", u"y", u"99999", u"z", kFormatAngle, kMsgRangeNotNumeric, SliderField::LowerLimit},
        {u"1", u"y", u"99999", u"z", kFormatAngle, kMsgRangeNotNumeric, SliderField::UpperLimit},
        {u"1", u"2", u"99999", u"z", kFormatAngle, kMsgStepTooLarge, SliderField::Step},
    };
    const SliderDef before = def(3);
    // The cases share one slider without a reset in between. This works only because a refused
    // Apply leaves the record as it was.
    for (const Case& c : cases) {
        SliderPropertyForm form = Single(3);
        // A valid change beside the bad field. If Apply stored fields as it checked them, this
        // name would reach the record.
        form.name = u"changed";
        form.lowerLimit = c.lower;
        form.upperLimit = c.upper;
        form.step = c.step;
        form.unitsPerDegree = c.units;
        form.format = c.format;
        const auto result = Apply(4, form);
        EXPECT_EQ(result.status, SliderPropertyEditor::ApplyStatus::Invalid);
        EXPECT_EQ(result.invalidField, c.field);
        // The question whether to apply comes first and the fields are checked after the answer,
        // so both messages appear, a warning and then an error.
        EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgApply, c.message}));
        EXPECT_EQ(Icons(), (std::vector<MsgIcon>{MsgIcon::Warning, MsgIcon::Error}));
        EXPECT_EQ(def(3).name, before.name);
        EXPECT_FALSE(Written());
    }
}

// Text is converted to whole numbers by dropping the fraction, so "1.9" becomes 1. A step of "-5"
// is stored as 65536 - 5 = 65531, and a step that is no number becomes 0. Empty fields keep the
// values from SetUp.
TEST_F(SliderProperties, FieldsAtTheEdgesOfTheirRangesAreAccepted) {
    struct Case {
        const char16_t *lower, *upper, *step, *units;
        int32_t format;
        int16_t wantLower, wantUpper;
        uint16_t wantStep;
        double wantUnits;
    } cases[] = {
        {u"-32768", u"32767", u"32767", u"", kFormatDecimal, -32768, 32767, 32767, 0.0},
        {u" -5", u"+5", u"-5", u"", kFormatDecimal, -5, 5, 65531, 0.0},
        {u"1.9", u"", u"abc", u"", kFormatDecimal, 1, 1000, 0, 0.0},  // no test on the step
        {u"", u"", u"", u"", kFormatDecimal, -1000, 1000, 10, 0.0},   // all unchanged
        {u"", u"", u"", u"12.5", kFormatAngle, -1000, 1000, 10, 12.5},
        {u"", u"", u"", u"abc", kFormatHex, -1000, 1000, 10, 0.0},  // no test without angle
    };
    for (const Case& c : cases) {
        // Restores the default limits and step, since the former case has stored its own and an
        // empty field would otherwise keep those.
        SetUp();
        SliderPropertyForm form = Single(3);
        form.lowerLimit = c.lower;
        form.upperLimit = c.upper;
        form.step = c.step;
        form.unitsPerDegree = c.units;
        form.format = c.format;
        EXPECT_EQ(Apply(4, form).status, SliderPropertyEditor::ApplyStatus::Applied);
        // Only the question is shown. A reversed-limits message would still end in Applied, so the
        // status alone would not reveal it.
        EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgApply});
        EXPECT_EQ(def(3).lowerLimit, c.wantLower);
        EXPECT_EQ(def(3).upperLimit, c.wantUpper);
        EXPECT_EQ(def(3).step, c.wantStep);
        EXPECT_EQ(def(3).unitsPerDegree, c.wantUnits);
    }
}

TEST_F(SliderProperties, ApplyStoresOneSliderWritesTheFileAndAsksForALayout) {
    SliderPropertyForm form = Single(2);
    form.name = u"KneeLeftLongName!";  // cut to 15
    form.upperText = u"";
    form.lowerText = u"down";
    form.x = u"300";
    form.y = u"-4";
    form.format = kFormatPercent;
    form.decimalPlaces = 1;
    form.enabled = CheckState::Unchecked;
    form.displayInverted = CheckState::Checked;
    form.signInverted = CheckState::Checked;
    form.relative = CheckState::Unchecked;
    form.showName = CheckState::Checked;
    SliderFont font;
    font.height = -14;
    font.weight = 700;
    font.underline = 1;
    font.faceName = u"Noto Sans";
    form.font = ChosenFont{font, Rgb(255, 128, 0)};
    form.background = Rgb(1, 2, 3);
    // Set after the form was filled. The form's upper text is empty, so the old "up" must be
    // overwritten rather than kept.
    def(2).upperText = u"up";

    EXPECT_EQ(Apply(3, form).status, SliderPropertyEditor::ApplyStatus::Applied);
    const SliderDef& d = def(2);
    EXPECT_EQ(d.name, u"KneeLeftLongNam");
    EXPECT_EQ(d.upperText, u"");  // copied also when empty
    EXPECT_EQ(d.lowerText, u"down");
    EXPECT_EQ(d.x, 300);
    EXPECT_EQ(d.y, -4);
    EXPECT_EQ(d.displayFormat, kFormatPercent);
    EXPECT_EQ(d.decimalPlaces, 1);
    // Both flag words are compared whole, not bit by bit, so a stray bit left or set by Apply also
    // fails the test.
    EXPECT_EQ(d.flagsA, kSliderDisplayInverted);
    EXPECT_EQ(d.flagsB, kSliderDisabled | kSliderSignInverted | kSliderAbsolute | kSliderShowName);
    EXPECT_EQ(d.font.faceName, u"Noto Sans");
    EXPECT_EQ(d.textColor, Rgb(255, 128, 0));
    EXPECT_EQ(d.textBackColor, Rgb(1, 2, 3));
    EXPECT_TRUE(program.editing.poseAreaLayoutRequested);
    // Only a lower bound, so that Apply may redraw more than once.
    EXPECT_GE(host.poseRedraws, 1);

    // The file holds exactly the records.
    SliderSet expected = program.sliders;
    // The same records are written to memory and compared byte for byte with the file, so the test
    // does not depend on the text format itself.
    auto memory = TextOpenMemory();
    WriteSliderRecords(*memory, expected);
    EXPECT_EQ(ReadBytes(dir / "tavo_sld.ini"), memory->bytes());
    SliderSet back;
    // Reads the file back, to show that the shortened name and the font survive the round trip.
    ASSERT_TRUE(ReadSliderFile(dir / "tavo_sld.ini", back));
    EXPECT_EQ(back.defs[2].name, u"KneeLeftLongNam");
    EXPECT_EQ(back.defs[2].font.underline, 1);
}

TEST_F(SliderProperties, DecliningOrAFailedWriteIsReported) {
    SliderPropertyForm form = Single(0);
    form.name = u"new";
    // Declining must leave both the record and the folder untouched.
    host.Answer(MsgAnswer::No);
    EXPECT_EQ(Apply(1, form).status, SliderPropertyEditor::ApplyStatus::Declined);
    EXPECT_EQ(def(0).name, u"SA");
    EXPECT_FALSE(Written());

    // This folder is never created, so the file cannot be opened for writing.
    program.project.projectFolder = dir / "gone";
    EXPECT_EQ(Apply(1, form).status, SliderPropertyEditor::ApplyStatus::WriteFailed);
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgApply, kMsgSaveFailed}));
    // The records are changed before the file is written and are not rolled back when writing
    // fails. Memory then holds the new name while the disk does not.
    EXPECT_EQ(def(0).name, u"new");
}

// Both limits pass the field checks on their own, but the lower one must be strictly below the
// upper one. With 100 and 100 the pair is dropped as a whole and the slider keeps -1000 to 1000,
// while the other fields are stored and the file is written.
TEST_F(SliderProperties, EqualOrReversedLimitsKeepTheLimitsButStoreTheRest) {
    SliderPropertyForm form = Single(6);
    form.lowerLimit = u"100";
    form.upperLimit = u"100";
    form.name = u"kept";
    form.step = u"7";
    EXPECT_EQ(Apply(7, form).status, SliderPropertyEditor::ApplyStatus::Applied);
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgApply, kMsgLimitsReversed}));
    EXPECT_EQ(Icons().back(), MsgIcon::Error);
    EXPECT_EQ(def(6).lowerLimit, -1000);
    EXPECT_EQ(def(6).upperLimit, 1000);
    EXPECT_EQ(def(6).name, u"kept");
    EXPECT_EQ(def(6).step, 7);
    EXPECT_TRUE(Written());
}

// Choosing right for slider 3 with partner 4 makes slider 4 left with partner 3, and resets
// sliders that were paired with either of the two. Choosing left sets the partner to right but
// resets no third slider. Choosing centre or none changes only the slider itself.
TEST_F(SliderProperties, PairingRules) {
    struct Pair {
        int axis, attribute, partner;
    };
    // "before" is put into otherwise unpaired sliders, the middle three values go into the form,
    // and "after" lists the sliders to check. Sliders missing from "after" are not checked.
    struct Case {
        const char* what;
        std::vector<Pair> before;
        int axis, attribute, partner;
        std::vector<Pair> after;
        std::vector<MessageId> messages;
    } cases[] = {
        {"right breaks the other pairings of the partner",
         {{7, kAttrLeft, 4}, {4, kAttrRight, 7}},
         3,
         kAttrRight,
         4,
         {{3, kAttrRight, 4}, {4, kAttrLeft, 3}, {7, kAttrNone, 0}},
         {kMsgApply}},
        {"right breaks the other pairings of the slider itself",
         {{9, kAttrLeft, 3}, {3, kAttrRight, 9}, {12, kAttrCentre, 3}},
         3,
         kAttrRight,
         4,
         {{3, kAttrRight, 4}, {4, kAttrLeft, 3}, {9, kAttrNone, 0}, {12, kAttrCentre, 3}},
         {kMsgApply}},
        {"left keeps the other pairings",
         {{7, kAttrRight, 4}, {4, kAttrLeft, 7}},
         3,
         kAttrLeft,
         4,
         {{3, kAttrLeft, 4}, {4, kAttrRight, 3}, {7, kAttrRight, 4}},
         {kMsgApply}},
        {"a slider paired with itself keeps its pairing",
         {{3, kAttrLeft, 8}, {8, kAttrRight, 3}},
         3,
         kAttrRight,
         3,
         {{3, kAttrLeft, 8}, {8, kAttrRight, 3}},
         {kMsgApply, kMsgPairedWithItself}},
        {"none keeps the partner number",
         {{3, kAttrLeft, 8}, {8, kAttrRight, 3}},
         3,
         kAttrNone,
         8,
         {{3, kAttrNone, 8}, {8, kAttrRight, 3}},
         {kMsgApply}},
        {"centre", {{3, kAttrRight, 8}}, 3, kAttrCentre, 8, {{3, kAttrCentre, 8}}, {kMsgApply}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases run on one slider set, so pairings left by the former case must go first.
        for (SliderDef& d : program.sliders.defs) d.attribute = d.partner = 0;
        for (const Pair& p : c.before) {
            def(p.axis).attribute = p.attribute;
            def(p.axis).partner = p.partner;
        }
        SliderPropertyForm form = Single(c.axis);
        form.attribute = c.attribute;
        form.partner = c.partner;
        // The status is not looked at here. Pairing a slider with itself shows up as an extra
        // message and unchanged pairings.
        Apply(1 + c.axis, form);
        EXPECT_EQ(host.messageIds(), c.messages);
        for (const Pair& p : c.after) {
            EXPECT_EQ(def(p.axis).attribute, p.attribute) << "slider " << p.axis;
            EXPECT_EQ(def(p.axis).partner, p.partner) << "slider " << p.axis;
        }
    }
}

// Several sliders are changed by one form, and each falls back to its own value where the form is
// open. The limits are also judged per slider, so one slider can refuse them while another takes
// them.
TEST_F(SliderProperties, TheSelectionKeepsWhatIsLeftOpenPerSlider) {
    def(2).flagsA |= kSliderSelected | kSliderDisplayInverted;
    def(5).flagsA |= kSliderSelected;
    def(5).flagsB = kSliderShowName;
    // With this limit a new lower limit of 50 fails for slider 5 (50 is above 10) but fits slider
    // 2 (50 is below 1000).
    def(5).upperLimit = 10;
    def(2).attribute = kAttrRight;
    def(2).partner = 5;
    def(5).attribute = kAttrLeft;
    def(5).partner = 2;
    // A copy of a slider outside the selection, to show at the end that Apply did not reach it.
    const SliderDef untouched = def(3);

    SliderPropertyForm form = editor.FormFor(SliderPropertyEditor::kSelectedSliders);
    form.lowerText = u"lo";
    form.lowerLimit = u"50";  // above slider 5's upper limit
    form.step = u"3";
    form.enabled = CheckState::Unchecked;
    form.signInverted = CheckState::Checked;
    form.attribute = kAttrCentre;  // not offered for several sliders; ignored
    form.background = Rgb(9, 9, 9);
    EXPECT_EQ(Apply(SliderPropertyEditor::kSelectedSliders, form).status,
              SliderPropertyEditor::ApplyStatus::Applied);
    // Slider 5's limits fail with a warning and the Apply goes on.
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgApply, kMsgLimitsReversed}));
    // The same message is an error for a single slider but only a warning here.
    EXPECT_EQ(Icons().back(), MsgIcon::Warning);

    for (int axis : {2, 5}) {
        EXPECT_EQ(def(axis).name, axis == 2 ? u"SC" : u"SF");  // empty name: kept
        EXPECT_EQ(def(axis).upperText, u"");
        EXPECT_EQ(def(axis).lowerText, u"lo");
        EXPECT_EQ(def(axis).step, 3);
        EXPECT_FALSE(def(axis).enabled());
        EXPECT_TRUE(def(axis).flagsB & kSliderSignInverted);
        EXPECT_EQ(def(axis).textBackColor, Rgb(9, 9, 9));
        EXPECT_EQ(def(axis).x, axis);  // empty position: kept
    }
    // Indeterminate boxes leave each slider's own flag.
    EXPECT_TRUE(def(2).flagsA & kSliderDisplayInverted);
    // The two sliders start with opposite flags. Copying one slider's flag to the other, or
    // forcing one state on both, would fail one of these checks.
    EXPECT_FALSE(def(5).flagsA & kSliderDisplayInverted);
    EXPECT_FALSE(def(2).flagsB & kSliderShowName);
    EXPECT_TRUE(def(5).flagsB & kSliderShowName);
    EXPECT_EQ(def(2).lowerLimit, 50);
    // Slider 5 keeps its lower limit although its step and texts were stored in the same pass.
    EXPECT_EQ(def(5).lowerLimit, -1000);
    EXPECT_EQ(def(2).attribute, kAttrRight);
    EXPECT_EQ(def(5).attribute, kAttrLeft);
    EXPECT_EQ(def(3).lowerText, untouched.lowerText);
    EXPECT_EQ(def(3).step, untouched.step);
}

}  // namespace
}  // namespace pelvano
