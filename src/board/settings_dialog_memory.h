// What the CPU settings dialog and the expansion-device dialogs remember from one opening to
// the next during a run (the Program owns one).
#pragma once

#include <optional>

namespace pelvano {

struct DialogPosition {
    int x = 0;
    int y = 0;
};

struct SettingsDialogMemory {
    int page = 0;         // the tab shown: 0 basic settings, 1 servo outputs, 2 devices
    int axis = 0;         // the axis of the interpolation spin (0-63)
    int servoOutput = 0;  // the servo output page 130 shows (0-29)
    std::optional<DialogPosition> position;   // none until the dialog was first closed
    DialogPosition devicePosition{220, 320};  // the add/change dialog
    DialogPosition detailPosition{430, 180};  // the four detail dialogs share one place
};

}  // namespace pelvano
