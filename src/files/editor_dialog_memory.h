// What the auxiliary editor dialogs keep for the rest of the run: where each was last placed,
// the overwrite mode of the mode-switch dialog and the controller type the map dialog labels
// its rows for.
#pragma once

#include "files/mode_switch_editor.h"
#include "files/operation_map_editor.h"

namespace pelvano {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

struct EditorDialogMemory {
    ScreenPoint modeSwitchPosition{160, 120};
    OverwriteMode overwriteMode = OverwriteMode::All;
    ScreenPoint autoDemoPosition{220, 200};
    ScreenPoint operationMapPosition{220, 200};
    // Shared by both analog-condition dialogs.
    ScreenPoint conditionPosition{300, 300};
    int controllerType = kControllerGamePad;
};

}  // namespace pelvano
