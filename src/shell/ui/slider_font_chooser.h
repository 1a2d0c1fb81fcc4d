// The font chooser of the slider property dialog: Qt's font dialog (family, style, size,
// underline, strike-out) with the text colour below it, and the conversions between Qt's
// fonts and the fonts the slider settings file stores.
#pragma once

#include <QFont>
#include <optional>

#include "shell/slider_property_editor.h"

class QWidget;

namespace pelvano {

class Program;

// The font as the slider file stores it: the pixel height as a negative character height,
// the weight, italic, underline and strike-out, the family as the face name. The other
// fields (character set, precisions, quality, width, angle) are taken from `base`, and the
// pitch from the font found.
SliderFont SliderFontOf(const QFont& font, const SliderFont& base);

// Runs the chooser over `owner` starting from `start`; the font and colour chosen, nothing
// when cancelled. The sample shows the text on `background` when there is one.
std::optional<ChosenFont> ChooseSliderFont(Program& program, QWidget* owner,
                                           const ChosenFont& start,
                                           std::optional<ColorRef> background);

}  // namespace pelvano
