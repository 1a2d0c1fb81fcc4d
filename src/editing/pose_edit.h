// Commands that change the current pose as a whole or the pose area's slider selection:
// the joint buffer, left/right copies, the mirror, select-all and the display flip.
//
// Pairs: a slider with attribute right or left names its partner. A partner outside 0-63,
// or the slider itself, makes no pair, and that slider is left alone.
#pragma once

#include <cstdint>

namespace pelvano {

class EditingContext;
struct SliderDef;

// Whether a value changes sign when it moves between the two sliders of a pair: exactly when
// both sliders have the same sign-inversion setting (neither or both inverted). When one of
// them is inverted, that inversion already mirrors the direction. The rule looks at both
// sliders alike, so it does not matter which one of the pair is handled first.
bool PairNegates(const SliderDef& a, const SliderDef& b);

void CopyJointValues(EditingContext& program);
void PasteJointValues(EditingContext& program);
void CopyLeftToRight(EditingContext& program);
void CopyRightToLeft(EditingContext& program);
void MirrorPose(EditingContext& program);
void SelectAllSliders(EditingContext& program);
void InvertSliderDisplay(EditingContext& program);

}  // namespace pelvano
