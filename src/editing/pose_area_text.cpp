#include "editing/pose_area_text.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "editing/editing_context.h"

namespace pelvano {

namespace {

const SliderDef& Def(const EditingContext& program, int axis) {
    return program.sliders.defs[static_cast<size_t>(axis)];
}

// A stored decimal-places value outside 0-9 would build a broken format; 0-2 is what the
// slider dialog offers.
int DecimalPlaces(const SliderDef& def) { return std::clamp(def.decimalPlaces, 0, 9); }

// A cleared definition has 0 units per degree; it then shows raw units.
double Degrees(const SliderDef& def, int v) {
    return def.unitsPerDegree != 0.0 ? v / def.unitsPerDegree : static_cast<double>(v);
}

// Equal limits (a cleared definition) have no range to be a share of; they show 0 %.
double Percent(const SliderDef& def, int v) {
    const int range = def.upperLimit - def.lowerLimit;
    if (range == 0) return 0.0;
    if (def.flagsB & kSliderAbsolute) return std::abs(v - def.lowerLimit) * 100.0 / range;
    return v * 100.0 / range;
}

long long Pattern(int v) { return static_cast<long long>(static_cast<uint16_t>(v)); }

// The file name part of voice `number` when that entry is in use and names a file.
std::optional<std::u16string> VoiceFilePart(const EditingContext& program, int number) {
    if (number - 1 < 0 || number - 1 >= kVoiceCount) return std::nullopt;
    const VoiceEntry& voice = program.modeVoice.voices[static_cast<size_t>(number - 1)];
    if (voice.path.empty() || voice.enabled == 0) return std::nullopt;
    const size_t cut = voice.path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? voice.path : voice.path.substr(cut + 1);
}

// Characters that take two bytes in the ANSI code page (full-width ones) also take about two
// columns on screen, so the voice text gives up one character for each.
size_t DoubleByteCount(std::u16string_view text) {
    size_t n = 0;
    for (char16_t c : text) {
        if (c >= 0x80 && ToAnsi(std::u16string_view(&c, 1)).size() == 2) ++n;
    }
    return n;
}

std::u16string VoiceValueText(const EditingContext& program, int value) {
    std::u16string text(23, u' ');
    if (const auto name = VoiceFilePart(program, value)) {
        text.replace(0, std::min(name->size(), text.size()), *name);
        if (name->size() > text.size()) text = *name;
    } else if (value == 0) {
        text = u"----------------";
    } else {
        text = u"No voice              ";
    }
    const size_t wide = DoubleByteCount(text);
    // With 14 or more full-width characters nothing is left to draw.
    if (wide >= kValueTextLength) return {};
    text.resize(std::min(text.size(), kValueTextLength - wide));
    if (!text.empty() && text.back() != u' ' && text.back() != u'-') text.back() = u'~';
    return text;
}

}  // namespace

int ShownSliderValue(const EditingContext& program, int axis, int16_t value) {
    const SliderDef& def = Def(program, axis);
    int v = value;
    if (!(def.flagsB & kSliderAbsolute) && program.referencePoses.currentValid()) {
        const ReferencePose& reference =
            program.referencePoses.entries[static_cast<size_t>(program.referencePoses.current)];
        v -= reference.values[static_cast<size_t>(axis)];
    }
    if (def.flagsB & kSliderSignInverted) v = -v;
    return v;
}

std::u16string SliderValueText(const EditingContext& program, int axis, int16_t value) {
    const SliderDef& def = Def(program, axis);
    if (def.displayFormat == kFormatVoice) return VoiceValueText(program, value);
    const int v = ShownSliderValue(program, axis, value);
    std::u16string text;
    switch (def.displayFormat) {
        case kFormatHex:
            text = FormatText(u" 0x%04x          ", {Pattern(v)});
            break;
        case kFormatAngle:
            text = FormatText(FormatText(u" %%+7.%dfdeg           ",
                                         {static_cast<long long>(DecimalPlaces(def))}),
                              {Degrees(def, v)});
            break;
        case kFormatPercent:
            text = FormatText(FormatText(u" %%7.%df%%%%             ",
                                         {static_cast<long long>(DecimalPlaces(def))}),
                              {Percent(def, v)});
            break;
        default:  // decimal, and any format number the dialog does not offer
            text = FormatText(u" %+6d            ", {static_cast<long long>(v)});
            break;
    }
    return CutText(text, kValueTextLength);
}

std::u16string SliderTooltipText(const EditingContext& program, int axis, int16_t value) {
    const SliderDef& def = Def(program, axis);
    const long long raw = Pattern(value);
    std::u16string shown;
    if (def.displayFormat == kFormatVoice) {
        if (const auto name = VoiceFilePart(program, value)) {
            shown = FormatText(u"%s (0x%04x)", {std::u16string_view(*name), raw});
        } else if (value == 0) {
            shown = FormatText(u"---------- (0x%04x)", {raw});
        } else {
            shown = FormatText(u"No voice (0x%04x)", {raw});
        }
    } else {
        const int v = ShownSliderValue(program, axis, value);
        switch (def.displayFormat) {
            case kFormatHex:
                shown = FormatText(u"0x%04x (0x%04x)", {Pattern(v), raw});
                break;
            case kFormatAngle:
                shown = FormatText(u"%.2fdeg (0x%04x)", {Degrees(def, v), raw});
                break;
            case kFormatPercent:
                shown = FormatText(u"%.2f%% (0x%04x)", {Percent(def, v), raw});
                break;
            default:
                shown = FormatText(u"%+d (0x%04x)", {static_cast<long long>(v), raw});
                break;
        }
    }
    return FormatText(u"%02d:%s %s", {static_cast<long long>(axis), std::u16string_view(def.name),
                                      std::u16string_view(shown)});
}

}  // namespace pelvano
