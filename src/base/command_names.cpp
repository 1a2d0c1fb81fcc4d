/*
 * Turns a command id into a text name and builds the names of its toolbar button and action from
 * that. CommandName tries the fixed rows, then the two numbered ranges, then falls back to the
 * number itself, so every id gets a name. For example, 40032 gives save, toolbarSaveButton and
 * saveAction.
 */
#include "base/command_names.h"

#include <iterator>

#include "base/command_ids.h"

namespace pelvano {

namespace {

struct NamedCommand {
    int id;
    const char* name;
};

// The rows come before the ranges: "edit reference poses" lies inside the reference poses.
constexpr NamedCommand kNames[] = {
    {kCmdExit, "exit"},
    {kCmdOnline, "online"},
    {kCmdNewMotion, "newMotion"},
    {kCmdOpenMotion, "openMotion"},
    {kCmdSaveAs, "saveAs"},
    {kCmdSave, "save"},
    {kCmdUndo, "undo"},
    {kCmdRedo, "redo"},
    {kCmdSplitPose, "splitPose"},
    {kCmdDuplicatePose, "duplicatePose"},
    {kCmdDeletePose, "deletePose"},
    {kCmdDeletePoseAbove, "deletePoseAbove"},
    {kCmdPlay, "play"},
    {kCmdStop, "stop"},
    {kCmdNextPose, "nextPose"},
    {kCmdBreakPose, "breakPose"},
    {kCmdDisplaySettings, "displaySettings"},
    {kCmdCopyJointValues, "copyJointValues"},
    {kCmdPasteJointValues, "pasteJointValues"},
    {kCmdCopyLeftToRight, "copyLeftToRight"},
    {kCmdCopyRightToLeft, "copyRightToLeft"},
    {kCmdMirrorPose, "mirrorPose"},
    {kCmdServo, "servo"},
    {kCmdInvertSliderDisplay, "invertSliderDisplay"},
    {kCmdCopySelectedPoses, "copySelectedPoses"},
    {kCmdDeleteSelectedPoses, "deleteSelectedPoses"},
    {kCmdCutSelectedPoses, "cutSelectedPoses"},
    {kCmdPasteAtHead, "pasteAtHead"},
    {kCmdPasteBelow, "pasteBelow"},
    {kCmdPasteAtTail, "pasteAtTail"},
    {kCmdMakeSequential, "makeSequential"},
    {kCmdMakeLoop, "makeLoop"},
    {kCmdApplyOverride, "applyOverride"},
    {kCmdSelectAllSliders, "selectAllSliders"},
    {kCmdSelectFirstPose, "selectFirstPose"},
    {kCmdCorrectServos, "correctServos"},
    {kCmdSliderProperties, "sliderProperties"},
    {kCmdAlignToReference, "alignToReference"},
    {kCmdEditReferencePoses, "editReferencePoses"},
    {kCmdCpuSettings, "cpuSettings"},
    {kCmdModeSwitches, "modeSwitches"},
    {kCmdNewProject, "newProject"},
    {kCmdOpenProject, "openProject"},
    {kCmdVersion, "version"},
    {kCmdFirmwareUpdate, "firmwareUpdate"},
    {kCmdImportOldMotion, "importOldMotion"},
    {kCmdStatusWindow, "statusWindow"},
    {kCmdVirtualController, "virtualController"},
};

// The end is left out: from 40095 with a count of 36, id 40130 is inside and 40131, the first
// recent project, is not.
bool InRange(int id, int first, int count) { return id >= first && id < first + count; }

std::string Capitalised(std::string name) {
    // Only a to z are changed, by plain arithmetic, so the result does not depend on the locale.
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

}  // namespace

std::string CommandName(int commandId) {
    // The first match wins over the ranges: 40101 is cpuSettings, although it would also count as
    // referencePose6.
    for (const NamedCommand& c : kNames) {
        if (c.id == commandId) return c.name;
    }
    if (InRange(commandId, kCmdReferencePoseFirst, kReferencePoseCommands)) {
        // Numbered from 0: 40095 gives referencePose0.
        return "referencePose" + std::to_string(commandId - kCmdReferencePoseFirst);
    }
    if (InRange(commandId, kCmdRecentProjectFirst, kRecentProjectCommands)) {
        return "recentProject" + std::to_string(commandId - kCmdRecentProjectFirst);
    }
    // An id that is in no row and no range keeps its number, so two unknown ids never share a
    // name: 40000 gives command40000.
    return "command" + std::to_string(commandId);
}

std::string ToolbarButtonName(int commandId) {
    // The capital keeps the joined words readable: 40131 gives toolbarRecentProject0Button.
    return "toolbar" + Capitalised(CommandName(commandId)) + "Button";
}

std::string CommandActionName(int commandId) { return CommandName(commandId) + "Action"; }

}  // namespace pelvano
