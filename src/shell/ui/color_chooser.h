// The colour chooser of the settings dialogs: Qt's colour dialog with the 16 custom colours
// the program keeps for the run (Program::dialogs), and the conversions to and from the
// 0x00BBGGRR colours of the settings files.
#pragma once

#include <QColor>
#include <optional>

#include "base/slider_defs.h"

class QWidget;

namespace pelvano {

class Program;

inline QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
inline ColorRef FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }

// Runs the colour dialog over `owner`, starting from `start` when there is one; the colour
// chosen, nothing when cancelled. The custom colours the user edits are kept either way.
std::optional<ColorRef> ChooseColor(Program& program, QWidget* owner,
                                    std::optional<ColorRef> start);

}  // namespace pelvano
