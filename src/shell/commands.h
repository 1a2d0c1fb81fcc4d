// The command handler: every menu item, context-menu item, accelerator and toolbar button
// reaches the program as a command id and is routed here to its operation, after its guards
// (a motion playing, not online, the save-changes prompt).
#pragma once

#include "base/command_ids.h"

namespace pelvano {

class Program;

enum class CommandResult {
    Done,         // the command ran, or one of its guards stopped it (with its message)
    Unavailable,  // one of our commands whose operation this build lacks; nothing happened
    Unknown,      // not a command id of ours
    Exit,         // the frame closes, after the save-changes prompt closing the window asks
};

// Routes command `commandId`. While a motion plays only Stop, Servo on/off and the online
// toggle (which then refuses with message 290) are carried out; every other command does
// nothing, as the greyed menus and buttons show.
CommandResult HandleCommand(Program& program, int commandId);

// Reference pose `index` (0-35) chosen from a reference-pose menu. Menus route that choice by
// index: the command ids 40095 + i of those entries coincide with other commands for some i
// (40099 is "基準ポーズの登録", 40101 "CPUの設定..."), and the other command wins there.
CommandResult ChooseReferencePose(Program& program, int index);

// Whether this build can carry out `commandId`; menus and buttons of the others stay greyed.
bool CommandAvailable(Program& program, int commandId);

// A motion is being played on the board.
bool MotionPlaying(const Program& program);
// The online state the menu check and the toolbar button show.
bool BoardOnline(const Program& program);

}  // namespace pelvano
