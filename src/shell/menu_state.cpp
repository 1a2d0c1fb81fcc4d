/*
 * Works out from the program's present state whether a command is enabled and ticked, and stores
 * nothing itself. The menu bar and popup functions share the tick and history tests, but the popup
 * one takes no playback lock.
 */
#include "shell/menu_state.h"

#include "editing/edit_state.h"
#include "editing/history.h"
#include "shell/commands.h"
#include "shell/program.h"

namespace pelvano {

namespace {

bool Checked(const Program& program, int commandId) {
    if (commandId == kCmdOnline) return BoardOnline(program);
    if (commandId == kCmdServo) return (GetStateFlags(program) & kStateServoOn) != 0;
    if (commandId == kCmdStatusWindow) return program.online.statusWindow.running.load();
    return false;
}

bool HistoryAllows(const Program& program, int commandId) {
    if (commandId == kCmdUndo) return CanUndo(program);
    if (commandId == kCmdRedo) return CanRedo(program);
    return true;
}

}  // namespace

// The first matching test decides: an unavailable command is greyed whatever else holds, and the
// status window follows the board even while locked, because its test comes before the lock. The
// tick is worked out separately, so a greyed item can still be ticked.
CommandState MenuCommandState(Program& program, int commandId, bool locked) {
    CommandState state;
    state.checked = Checked(program, commandId);
    if (!CommandAvailable(program, commandId)) {
        state.enabled = false;
    } else if (commandId == kCmdStatusWindow) {
        // There is a status only while online.
        state.enabled = BoardOnline(program);
    } else if (locked) {
        state.enabled = commandId == kCmdStop || commandId == kCmdServo;
    } else {
        state.enabled = commandId != kCmdStop && HistoryAllows(program, commandId);
    }
    return state;
}

CommandState PopupCommandState(Program& program, int commandId) {
    CommandState state;
    state.checked = Checked(program, commandId);
    state.enabled = CommandAvailable(program, commandId) && HistoryAllows(program, commandId);
    return state;
}

CommandState DynamicEntryState(const MenuEntry& entry, bool locked) {
    // The lock greys the entry but leaves its tick in place.
    return CommandState{!entry.greyed && !locked, entry.checked};
}

bool ControlsEnabled(bool locked) { return !locked; }

}  // namespace pelvano
