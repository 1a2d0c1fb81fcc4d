// The rules of the pose slider property dialog ("ポーズスライダの設定"): which slider the
// dialog starts on, what its controls show for one slider or for all selected sliders, which
// controls are enabled, how its check boxes step, and Apply (the field checks, the pairing,
// the records, the slider settings file). The Qt dialog shows a SliderPropertyForm and
// forwards it here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/slider_defs.h"

namespace pelvano {

class Program;

inline constexpr size_t kSliderNameMax = 15;
inline constexpr size_t kSliderSideTextMax = 9;
inline constexpr int kDecimalPlacesMax = 2;

enum class CheckState { Unchecked, Checked, Indeterminate };

struct ChosenFont {
    SliderFont font;
    ColorRef color = 0;
};

// What the dialog's controls hold. Numeric fields are the texts as typed; an empty one
// leaves its value unchanged.
struct SliderPropertyForm {
    std::u16string name;
    std::u16string upperText;
    std::u16string lowerText;
    std::u16string lowerLimit;
    std::u16string upperLimit;
    std::u16string step;
    std::u16string unitsPerDegree;
    std::u16string x;
    std::u16string y;
    std::optional<int32_t> format;     // the format radio that is set, if one is
    int32_t decimalPlaces = 0;         // the spin, 0-2
    std::optional<int32_t> attribute;  // the attribute radio that is set, if one is
    std::optional<int32_t> partner;    // the pair list's choice, if it shows one
    CheckState enabled = CheckState::Indeterminate;
    CheckState displayInverted = CheckState::Indeterminate;
    CheckState signInverted = CheckState::Indeterminate;
    CheckState relative = CheckState::Indeterminate;
    CheckState showName = CheckState::Indeterminate;
    std::optional<ChosenFont> font;      // the font and text colour, once chosen
    std::optional<ColorRef> background;  // the text background colour, once chosen
};

// The numeric fields Apply checks; the one that failed gets its text selected.
enum class SliderField { LowerLimit, UpperLimit, Step, UnitsPerDegree };

struct SliderControlEnables {
    bool decimalPlaces = false;   // the spin and its label: angle and percent
    bool unitsPerDegree = false;  // angle only
    bool attribute = false;       // the attribute radios: a single slider
    bool partner = false;         // the pair list: a single slider set right or left
};

class SliderPropertyEditor {
public:
    // Item 0 of the slider list: every slider selected in the pose area.
    static constexpr int kSelectedSliders = 0;

    explicit SliderPropertyEditor(Program& program) : program_(program) {}

    // The slider list: item 0 (message 108) and "%02d:%s" for the 64 sliders.
    std::vector<std::u16string> ChoiceItems() const;
    // The pair list: "%02d:%s" for the 64 sliders.
    std::vector<std::u16string> PartnerItems() const;
    // The one selected slider's item; item 0 when several are selected; slider 0's when none.
    int InitialChoice() const;
    // The controls for `choice` (0, or 1 + axis).
    SliderPropertyForm FormFor(int choice) const;

    static SliderControlEnables EnablesFor(int choice, const SliderPropertyForm& form);
    // A click on a check box: two states for a single slider; for item 0 ticked,
    // indeterminate (the flag stays as each slider has it), not ticked, ticked again.
    static CheckState NextCheckState(CheckState state, int choice);

    enum class ApplyStatus { Declined, Invalid, Applied, WriteFailed };
    struct ApplyResult {
        ApplyStatus status = ApplyStatus::Declined;
        std::optional<SliderField> invalidField;  // with Invalid
    };
    // "適用": after message 109 is answered Yes, checks the numeric fields (messages 127,
    // 123, 184, 128; nothing changes on failure), stores the form into the chosen slider or
    // every selected one (messages 130 and 126 leave only the pairing or the limits as they
    // were), writes "tavo_sld.ini" and asks for a new pose area layout. WriteFailed says
    // the records changed but the file could not be written (message 901 has been shown).
    ApplyResult Apply(int choice, const SliderPropertyForm& form);

private:
    struct Values;
    void StoreCommon(SliderDef& def, const SliderPropertyForm& form, const Values& v, bool single);
    void StorePairing(int axis, const SliderPropertyForm& form);
    void StoreLimits(SliderDef& def, const Values& v, bool single);

    Program& program_;
};

}  // namespace pelvano
