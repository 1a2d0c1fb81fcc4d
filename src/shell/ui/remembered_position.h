// Dialogs that open where they were last closed during the run (Program::dialogs).
#pragma once

#include <QDialog>

#include "shell/program.h"

namespace pelvano {

inline void PlaceDialog(Program& program, QDialog& dialog, int dialogId, ScreenPoint first) {
    const ScreenPoint at = program.dialogs.PositionOf(dialogId, first);
    dialog.move(at.x, at.y);
}

inline void RememberDialogPosition(Program& program, const QDialog& dialog, int dialogId) {
    program.dialogs.positions[dialogId] = ScreenPoint{dialog.x(), dialog.y()};
}

}  // namespace pelvano
