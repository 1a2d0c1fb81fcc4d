// Which menu items and toolbar buttons are enabled and ticked. The main window applies these
// rules on every refresh (each StateFlags change), on every undo/redo change and when the
// playback lock is set or lifted.
#pragma once

#include "base/menu_entry.h"

namespace pelvano {

class Program;

struct CommandState {
    bool enabled = true;
    bool checked = false;
    friend bool operator==(const CommandState&, const CommandState&) = default;
};

// A command of the menu bar or the toolbar. While `locked` for playback only Stop and Servo
// on/off are enabled. Otherwise every command this build can carry out is, except Stop, and
// Undo and Redo only when there is something to undo or redo. Online is ticked while the
// board is online, Servo while the servos are on (StateFlags bit 0x8).
CommandState MenuCommandState(Program& program, int commandId, bool locked);

// An item of the pose-area and motion-area popups (the areas are disabled during playback):
// Undo and Redo follow the history, commands this build lacks are greyed.
CommandState PopupCommandState(Program& program, int commandId);

// An entry of a submenu the program fills (recent projects, reference poses).
CommandState DynamicEntryState(const MenuEntry& entry, bool locked);

// Submenu titles of the menu bar, the "反映" button and the two spins.
bool ControlsEnabled(bool locked);

}  // namespace pelvano
