// The command handler: every menu item, context-menu item, accelerator and toolbar button
// reaches the program as a command id and is routed here to its operation, after its guards
// (a motion playing, not online, the save-changes prompt).
#pragma once

namespace pelvano {

class Program;

enum CommandId : int {
    kCmdExit = 40001,
    kCmdOnline = 40027,
    kCmdNewMotion = 40029,
    kCmdOpenMotion = 40030,
    kCmdSaveAs = 40031,
    kCmdSave = 40032,
    kCmdUndo = 40033,
    kCmdRedo = 40034,
    kCmdSplitPose = 40035,
    kCmdDuplicatePose = 40036,
    kCmdDeletePose = 40037,
    kCmdDeletePoseAbove = 40038,
    kCmdPlay = 40039,
    kCmdStop = 40040,
    kCmdNextPose = 40041,
    kCmdBreakPose = 40042,
    kCmdDisplaySettings = 40043,
    kCmdCopyJointValues = 40044,
    kCmdPasteJointValues = 40045,
    kCmdCopyLeftToRight = 40046,
    kCmdCopyRightToLeft = 40047,
    kCmdMirrorPose = 40048,
    kCmdServo = 40053,
    kCmdInvertSliderDisplay = 40057,
    kCmdCopySelectedPoses = 40058,
    kCmdDeleteSelectedPoses = 40059,
    kCmdCutSelectedPoses = 40060,
    kCmdPasteAtHead = 40062,
    kCmdPasteBelow = 40063,
    kCmdPasteAtTail = 40064,
    kCmdMakeSequential = 40065,
    kCmdMakeLoop = 40066,
    kCmdApplyOverride = 40067,
    kCmdSelectAllSliders = 40075,
    kCmdSelectFirstPose = 40078,
    kCmdCorrectServos = 40088,
    kCmdSliderProperties = 40090,
    kCmdAlignToReference = 40094,
    kCmdReferencePoseFirst = 40095,  // + i, i 0-35
    kCmdEditReferencePoses = 40099,
    kCmdCpuSettings = 40101,
    kCmdModeSwitches = 40104,
    kCmdNewProject = 40108,
    kCmdOpenProject = 40109,
    kCmdVersion = 40115,
    kCmdFirmwareUpdate = 40116,
    kCmdImportOldMotion = 40117,
    kCmdRecentProjectFirst = 40131,  // + i, i 0-31
    kCmdStatusWindow = 40906,        // shows or hides the status window while online
    kCmdVirtualController = 40960,
};

// Dialog resource ids the commands open through Host::RunDialog.
enum DialogId : int {
    kDlgSliderProperties = 131,
    kDlgDisplaySettings = 132,
    kDlgReferencePoses = 135,
    kDlgCpuSettings = 139,
    kDlgModeSwitches = 149,
    kDlgNewProject = 150,
    kDlgStartupChoice = 155,
    kDlgVersion = 157,
    // The virtual controller panel (not modal: running it shows the panel and returns).
    kDlgVirtualController = 960,
};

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
