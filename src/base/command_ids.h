// The command ids: every menu item, context-menu item, accelerator and toolbar button reaches
// the program as one of them (the numbers are the resource ids the menus, accelerators and
// string tables use), and the dialog ids the commands open.
#pragma once

namespace pelvano {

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
    kCmdReferencePoseFirst = 40095,  // + i, i below kReferencePoseCommands
    kCmdEditReferencePoses = 40099,
    kCmdCpuSettings = 40101,
    kCmdModeSwitches = 40104,
    kCmdNewProject = 40108,
    kCmdOpenProject = 40109,
    kCmdVersion = 40115,
    kCmdFirmwareUpdate = 40116,
    kCmdImportOldMotion = 40117,
    kCmdRecentProjectFirst = 40131,  // + i, i below kRecentProjectCommands
    kCmdStatusWindow = 40906,        // shows or hides the status window while online
    kCmdVirtualController = 40960,
};

// How many ids the two ranges above hold.
inline constexpr int kReferencePoseCommands = 36;
inline constexpr int kRecentProjectCommands = 32;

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

}  // namespace pelvano
