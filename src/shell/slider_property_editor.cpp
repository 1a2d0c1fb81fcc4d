/*
 * Turns slider records into the form a dialog shows and stores an edited form back into them.
 * FormFor fills the form; Apply asks for confirmation, parses the numeric texts into a Values
 * before it touches a record, stores the result, writes the settings file and has the pose area
 * laid out and redrawn. A choice is 1 + axis for one slider, or 0 for the selected ones, where
 * empty texts, unset optionals and indeterminate boxes leave each slider's own value alone.
 */
#include "shell/slider_property_editor.h"

#include <algorithm>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/numeric_text.h"
#include "base/paths.h"
#include "base/project_file.h"
#include "base/slider_file.h"
#include "base/text.h"
#include "base/text_format.h"
#include "editing/motion.h"
#include "shell/program.h"

namespace pelvano {

namespace {

constexpr int32_t kStepMax = 32767;

// Axis 3 with the name "Arm" gives "03:Arm".
std::u16string SliderItem(const SliderDef& def, int axis) {
    return FormatText(u"%02d:%s", {static_cast<long long>(axis), std::u16string_view(def.name)});
}

std::u16string Decimal(long long value) { return FormatText(u"%d", {value}); }

CheckState StateOf(bool on) { return on ? CheckState::Checked : CheckState::Unchecked; }

// Sets or clears `bit` of `flags` from a check box; indeterminate leaves it.
void StoreBit(int32_t& flags, int32_t bit, CheckState state, bool setWhenChecked) {
    if (state == CheckState::Indeterminate) return;
    // setWhenChecked is false for a bit that means the opposite of its box. With kSliderDisabled
    // and a ticked "enabled" box, on is (true == false), so the bit is cleared.
    const bool on = (state == CheckState::Checked) == setWhenChecked;
    flags = on ? (flags | bit) : (flags & ~bit);
}

bool IsSliderAxis(int axis) { return axis >= 0 && axis < AXIS_COUNT; }

}  // namespace

// The numeric fields as Apply reads them; nothing for an empty field.
struct SliderPropertyEditor::Values {
    std::optional<int32_t> lower, upper;
    std::optional<uint16_t> step;
    std::optional<double> unitsPerDegree;
    std::optional<int32_t> x, y;
};

// The leading item shifts the sliders by one, so axis i is item i + 1. FormFor and Apply undo this
// with choice - 1.
std::vector<std::u16string> SliderPropertyEditor::ChoiceItems() const {
    std::vector<std::u16string> items{std::u16string(program_.ResString(kMsgSelectedSliders))};
    for (const std::u16string& item : PartnerItems()) items.push_back(item);
    return items;
}

// There is no leading item here: the index in this list is the axis itself, which is what
// form.partner holds.
std::vector<std::u16string> SliderPropertyEditor::PartnerItems() const {
    std::vector<std::u16string> items;
    for (int i = 0; i < AXIS_COUNT; ++i) items.push_back(SliderItem(program_.sliders.defs[i], i));
    return items;
}

// Returns a choice, not an axis. With only axis 5 selected the result is 6, with axes 5 and 9 it
// is 0, and with none it is 1.
int SliderPropertyEditor::InitialChoice() const {
    int count = 0, last = 0;
    for (int i = 0; i < AXIS_COUNT; ++i) {
        if (program_.sliders.defs[i].selected()) {
            ++count;
            last = i;
        }
    }
    if (count > 1) return kSelectedSliders;
    return 1 + (count == 1 ? last : 0);
}

SliderPropertyForm SliderPropertyEditor::FormFor(int choice) const {
    SliderPropertyForm form;
    const int axis = choice - 1;
    if (!IsSliderAxis(axis)) return form;  // item 0: all empty, indeterminate, not chosen
    const SliderDef& def = program_.sliders.defs[axis];
    form.name = def.name;
    form.upperText = def.upperText;
    form.lowerText = def.lowerText;
    form.lowerLimit = Decimal(def.lowerLimit);
    form.upperLimit = Decimal(def.upperLimit);
    form.step = Decimal(def.step);
    form.unitsPerDegree = FormatText(u"%f", {def.unitsPerDegree});
    form.x = Decimal(def.x);
    form.y = Decimal(def.y);
    // A stored format outside the known range leaves form.format unset. StoreCommon then keeps the
    // stored value, unless a format is chosen in the dialog.
    if (def.displayFormat >= kFormatDecimal && def.displayFormat <= kFormatVoice) {
        form.format = def.displayFormat;
    }
    form.decimalPlaces = std::clamp(def.decimalPlaces, 0, kDecimalPlacesMax);
    // The test takes the values from kAttrCentre to kAttrLeft as one unbroken range; anything
    // outside it is shown as no attribute.
    form.attribute =
        def.attribute >= kAttrCentre && def.attribute <= kAttrLeft ? def.attribute : kAttrNone;
    // An invalid partner leaves the pair list without a choice, and StorePairing makes no pair
    // without one.
    if (IsSliderAxis(def.partner)) form.partner = def.partner;
    form.enabled = StateOf(def.enabled());
    form.displayInverted = StateOf((def.flagsA & kSliderDisplayInverted) != 0);
    form.signInverted = StateOf((def.flagsB & kSliderSignInverted) != 0);
    // The record holds the opposite flag: the box is ticked when kSliderAbsolute is clear.
    // StoreCommon reverses it in the same way, so the two must change together.
    form.relative = StateOf((def.flagsB & kSliderAbsolute) == 0);
    form.showName = StateOf((def.flagsB & kSliderShowName) != 0);
    form.font = ChosenFont{def.font, def.textColor};
    form.background = def.textBackColor;
    return form;
}

// Reads only the form, so it can be asked again after each change of a control. An unset format or
// attribute compares unequal to every constant, which leaves the controls that depend on it
// disabled.
SliderControlEnables SliderPropertyEditor::EnablesFor(int choice, const SliderPropertyForm& form) {
    SliderControlEnables e;
    e.decimalPlaces = form.format == kFormatAngle || form.format == kFormatPercent;
    e.unitsPerDegree = form.format == kFormatAngle;
    e.attribute = choice != kSelectedSliders;
    e.partner = e.attribute && (form.attribute == kAttrRight || form.attribute == kAttrLeft);
    return e;
}

CheckState SliderPropertyEditor::NextCheckState(CheckState state, int choice) {
    // One slider has a definite value for each flag, so the indeterminate state is not offered; a
    // box found in it becomes ticked.
    if (choice != kSelectedSliders) {
        return state == CheckState::Checked ? CheckState::Unchecked : CheckState::Checked;
    }
    switch (state) {
        case CheckState::Checked:
            return CheckState::Indeterminate;
        case CheckState::Indeterminate:
            return CheckState::Unchecked;
        case CheckState::Unchecked:
            break;
    }
    return CheckState::Checked;
}

// Works in three stages: confirm, check, store. The checks return before the first store, so a
// refused field leaves all records as they were. The result starts as Declined, which is what an
// answer other than Yes returns.
SliderPropertyEditor::ApplyResult SliderPropertyEditor::Apply(int choice,
                                                              const SliderPropertyForm& form) {
    ApplyResult result;
    if (ShowMessage(program_, kMsgApply, MsgIcon::Warning, MsgButtons::YesNo, {},
                    MsgOwner::Current) != MsgAnswer::Yes) {
        return result;
    }
    // Shows the message and fills the captured result, so a caller can return it directly. In the
    // limit check the comma operator runs this first and then yields false, after which Apply
    // returns the filled result.
    const auto refuse = [&](MessageId message, SliderField field) {
        ShowMessage(program_, message, MsgIcon::Error, MsgButtons::Ok, {}, MsgOwner::Current);
        result.status = ApplyStatus::Invalid;
        result.invalidField = field;
        return result;
    };

    Values v;
    const auto limit = [&](const std::u16string& text, SliderField field,
                           std::optional<int32_t>& out) {
        // An empty text passes and leaves `out` unset, which the store functions read as "keep the
        // stored value".
        if (text.empty()) return true;
        if (!IsNumericText(text)) return refuse(kMsgRangeNotNumeric, field), false;
        const int32_t value = ParseInt(text);
        // StoreLimits narrows the limits to 16 bits, so the range is tested here while the value
        // is still 32 bits wide: 32767 passes and 32768 is refused.
        if (value < INT16_MIN || value > INT16_MAX) return refuse(kMsgRangeOutside, field), false;
        out = value;
        return true;
    };
    if (!limit(form.lowerLimit, SliderField::LowerLimit, v.lower)) return result;
    if (!limit(form.upperLimit, SliderField::UpperLimit, v.upper)) return result;
    if (!form.step.empty()) {
        // No character test: a negative step is kept as its 16-bit pattern.
        const int32_t step = ParseInt(form.step);
        if (step > kStepMax) return refuse(kMsgStepTooLarge, SliderField::Step);
        // A parsed -1 is stored as 65535.
        v.step = static_cast<uint16_t>(step);
    }
    // In other formats this field is disabled, so its text is neither checked nor stored and
    // cannot block Apply.
    if (form.format == kFormatAngle && !form.unitsPerDegree.empty()) {
        if (!IsNumericText(form.unitsPerDegree)) {
            return refuse(kMsgAngleNotNumeric, SliderField::UnitsPerDegree);
        }
        v.unitsPerDegree = ParseReal(form.unitsPerDegree);
    }
    if (!form.x.empty()) v.x = ParseInt(form.x);
    if (!form.y.empty()) v.y = ParseInt(form.y);

    const int axis = choice - 1;
    if (IsSliderAxis(axis)) {
        SliderDef& def = program_.sliders.defs[axis];
        // The form of a single slider is complete, so empty texts are stored too. The pairing is
        // handled only in this branch, as it ties exactly two sliders together.
        StoreCommon(def, form, v, true);
        StorePairing(axis, form);
        // The pairing may have changed other records, never this one's other fields.
        StoreLimits(def, v, true);
        if (v.step) def.step = *v.step;
    } else {
        // With no slider selected this changes nothing, yet the file is still written and the
        // status is Applied.
        for (SliderDef& def : program_.sliders.defs) {
            if (!def.selected()) continue;
            StoreCommon(def, form, v, false);
            // The limits are judged slider by slider, since an empty field falls back on each
            // record's own value. One slider may refuse them while the next accepts, and each
            // refusal shows its own message.
            StoreLimits(def, v, false);
            if (v.step) def.step = *v.step;
        }
    }

    result.status = ApplyStatus::Applied;
    // A failed write does not roll the records back, so the layout and redraw below are needed in
    // both cases.
    if (!WriteSliderFile(program_)) {
        result.status = ApplyStatus::WriteFailed;
        ShowMessage(program_, kMsgSaveFailed, MsgIcon::Error, MsgButtons::Ok,
                    {PathToText(program_.ProjectFolder() / kSliderSettingsName)},
                    MsgOwner::Current);
    }
    RequestPoseAreaLayout(program_);
    RedrawPoseArea(program_);
    return result;
}

void SliderPropertyEditor::StoreCommon(SliderDef& def, const SliderPropertyForm& form,
                                       const Values& v, bool single) {
    StoreBit(def.flagsB, kSliderDisabled, form.enabled, false);
    StoreBit(def.flagsA, kSliderDisplayInverted, form.displayInverted, true);
    StoreBit(def.flagsB, kSliderShowName, form.showName, true);
    StoreBit(def.flagsB, kSliderSignInverted, form.signInverted, true);
    StoreBit(def.flagsB, kSliderAbsolute, form.relative, false);
    // One slider takes the texts as they are; several keep their own for an empty field.
    if (single || !form.name.empty()) def.name = CutText(form.name, kSliderNameMax);
    if (single || !form.upperText.empty()) {
        def.upperText = CutText(form.upperText, kSliderSideTextMax);
    }
    if (single || !form.lowerText.empty()) {
        def.lowerText = CutText(form.lowerText, kSliderSideTextMax);
    }
    if (v.x) def.x = *v.x;
    if (v.y) def.y = *v.y;
    if (form.font) {
        def.font = form.font->font;
        def.textColor = form.font->color;
    }
    if (form.background) def.textBackColor = *form.background;
    if (form.format && *form.format >= kFormatDecimal && *form.format <= kFormatVoice) {
        def.displayFormat = *form.format;
        // The number of places is stored only with the two formats that use it; a slider switched
        // to another format keeps its earlier number.
        if (def.displayFormat == kFormatAngle || def.displayFormat == kFormatPercent) {
            def.decimalPlaces = std::clamp(form.decimalPlaces, 0, kDecimalPlacesMax);
        }
    }
    // Tests the format as stored just above, so this has to come after that block.
    if (v.unitsPerDegree && def.displayFormat == kFormatAngle) {
        def.unitsPerDegree = *v.unitsPerDegree;
    }
}

// Keeps both ends of a pair in step: one slider is right, the other left, and each names the other
// as partner. Returns without touching a record when no attribute is set, when right or left comes
// without a valid partner, or when the slider is paired with itself.
void SliderPropertyEditor::StorePairing(int axis, const SliderPropertyForm& form) {
    auto& defs = program_.sliders.defs;
    SliderDef& def = defs[axis];
    if (!form.attribute) return;
    switch (*form.attribute) {
        case kAttrNone:
            def.attribute = kAttrNone;  // the partner stays as it was
            return;
        case kAttrCentre:
            def.attribute = kAttrCentre;
            return;
        case kAttrRight:
        case kAttrLeft:
            break;
        default:
            return;
    }
    // Without a partner shown there is nothing to pair with; the pairing stays.
    if (!form.partner || !IsSliderAxis(*form.partner)) return;
    const int partner = *form.partner;
    if (partner == axis) {
        ShowMessage(program_, kMsgPairedWithItself, MsgIcon::Error, MsgButtons::Ok, {},
                    MsgOwner::Current);
        return;
    }
    const bool right = *form.attribute == kAttrRight;
    if (right) {
        // Making a right slider breaks every other pairing with either of the two.
        for (int i = 0; i < AXIS_COUNT; ++i) {
            SliderDef& other = defs[i];
            if (i == axis || i == partner) continue;
            // A partner number counts only while the attribute is right or left, because kAttrNone
            // and kAttrCentre leave an old number in the record. If slider 3 becomes right with
            // partner 7, a slider 5 that was paired with 7 loses its attribute and its partner
            // goes to 0.
            if ((other.attribute == kAttrRight || other.attribute == kAttrLeft) &&
                (other.partner == axis || other.partner == partner)) {
                other.attribute = kAttrNone;
                other.partner = 0;
            }
        }
    }
    def.attribute = right ? kAttrRight : kAttrLeft;
    def.partner = partner;
    // The partner gets the opposite side: after 3 is set right with 7, slider 7 is left with
    // partner 3.
    defs[partner].attribute = right ? kAttrLeft : kAttrRight;
    defs[partner].partner = axis;
}

// Checks the pair of limits that would result, not just the typed ones. With stored limits -100
// and 100, an empty lower field and an upper of -200 give -100 and -200, which is refused. Equal
// limits are refused too. Both limits then stay as they were, while Apply goes on with the step
// and the file.
void SliderPropertyEditor::StoreLimits(SliderDef& def, const Values& v, bool single) {
    const int32_t lower = v.lower.value_or(def.lowerLimit);
    const int32_t upper = v.upper.value_or(def.upperLimit);
    if (lower < upper) {
        def.lowerLimit = static_cast<int16_t>(lower);
        def.upperLimit = static_cast<int16_t>(upper);
        return;
    }
    ShowMessage(program_, kMsgLimitsReversed, single ? MsgIcon::Error : MsgIcon::Warning,
                MsgButtons::Ok, {}, MsgOwner::Current);
}

}  // namespace pelvano
