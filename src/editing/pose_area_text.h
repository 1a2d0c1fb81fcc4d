// The texts the pose area shows for a slider: the value text under its bar and its tooltip.
#pragma once

#include <cstdint>
#include <string>

namespace pelvano {

class EditingContext;

// The value text under a bar shows this many characters; the trailing blanks of the text
// paint over whatever a longer text left there before.
inline constexpr size_t kValueTextLength = 14;

// The value of slider `axis` as its formats 0-3 show it: relative to the current reference
// pose unless the slider is absolute (and only while that pose is valid), then negated for a
// sign-inverted slider.
int ShownSliderValue(const EditingContext& program, int axis, int16_t value);

// The value text of slider `axis` for `value`, cut to what is drawn (at most 14 characters).
std::u16string SliderValueText(const EditingContext& program, int axis, int16_t value);

// The tooltip of slider `axis` for `value`: "%02d:%s %s" with the number, the name and the
// value together with its raw 16-bit pattern.
std::u16string SliderTooltipText(const EditingContext& program, int axis, int16_t value);

}  // namespace pelvano
