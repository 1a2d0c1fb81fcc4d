/*
 * Turns a command id into an action through one constant table whose rows hold the id, guard bits,
 * a function and, for some, a dialog. HandleCommand finds the row, checks that it can be carried
 * out, then applies the playing guard and the save-changes prompt, and only then runs the function
 * or opens the dialog. Ids without a row are tried against two numeric ranges, reference poses and
 * recent projects. CommandAvailable shares the lookup and the availability test, so menus and the
 * handler agree on what exists. All state lives in Program.
 */
#include "shell/commands.h"

#include <array>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/reference_pose_file.h"
#include "board/board_memory.h"
#include "board/firmware_update.h"
#include "board/online_session.h"
#include "board/playback.h"
#include "board/servo_correction.h"
#include "board/status_model.h"
#include "editing/edit_state.h"
#include "editing/history.h"
#include "editing/motion.h"
#include "editing/motion_edit.h"
#include "editing/pose_edit.h"
#include "editing/reference_pose_editor.h"
#include "files/motion_file.h"
#include "files/old_motion_import.h"
#include "shell/main_window_rules.h"
#include "shell/program.h"
#include "shell/recent_projects.h"
#include "shell/startup.h"

namespace pelvano {

namespace {

// What has to be true before a command runs.
enum Guard : unsigned {
    // No bits is not "no restriction": such a command is still dropped while a motion plays,
    // because only kWhilePlaying lifts that rule.
    kNoGuard = 0,
    kAskDiscard = 1,    // the save-changes prompt first; Cancel stops the command
    kWhilePlaying = 2,  // carried out while a motion plays as well
};

// When both run and dialog are set, run is called and has to open the dialog itself; the dialog id
// then only decides availability. When run is null and dialog is set, the handler opens the dialog
// directly.
struct CommandRow {
    int id;
    unsigned guards;
    void (*run)(Program&);  // null: this build has no operation for it yet
    int dialog;             // non-zero: the command opens this dialog, present when the host has it
};

// Relies on the kAskDiscard guard of its table row: called from elsewhere it would drop unsaved
// changes without a question. The title is updated last, after both the motion and the file name
// have changed.
void NewMotionCommand(Program& program) {
    ReplaceMotion(program, {});
    program.edit.currentMotionFile.clear();
    UpdateTitle(program);
}

void ShowError(Program& program, MessageId message) {
    ShowMessage(program, message, MsgIcon::Error, MsgButtons::Ok, {}, MsgOwner::MainWindow);
}

void OnlineToggle(Program& program) {
    // Tested first because this command's row carries kWhilePlaying, so the handler lets it
    // through during playback and the refusal has to happen here.
    if (MotionPlaying(program)) {
        ShowMessage(program, kMsgNoDisconnectWhilePlaying, MsgIcon::Warning, MsgButtons::Ok, {},
                    MsgOwner::MainWindow);
        // The check button was pressed; it shows the true state again.
        program.host().RefreshMenuState();
    } else if (BoardOnline(program)) {
        if (!Disconnect(program)) ShowError(program, kMsgDisconnectFailed);
    } else if (!Connect(program)) {
        // The virtual board in use by another program says so rather than "check the cable".
        std::u16string detail;
        // LinkProblemMessage picks the message and may fill detail, which is passed on as that
        // message's argument. kMsgNone means it has no special reason to give, and the general
        // connection error is shown instead.
        if (const MessageId problem = LinkProblemMessage(program.board, detail);
            problem != kMsgNone) {
            ShowMessage(program, problem, MsgIcon::Error, MsgButtons::Ok, {detail},
                        MsgOwner::MainWindow);
        } else {
            ShowError(program, kMsgConnectFailed);
        }
    }
}

void ServoToggle(Program& program) {
    if (!BoardOnline(program)) {
        ShowError(program, kMsgNotOnline);
        // Offline there is no board to power, so the servo-on flag is forced off rather than
        // toggled.
        SetStateFlags(program, kStateServoOn, false);
        return;
    }
    ToggleServoPower(program);
}

// Checks the connection before opening the dialog, which is why the table row names a function as
// well as the dialog id.
void CpuSettings(Program& program) {
    if (!BoardOnline(program)) {
        ShowError(program, kMsgNotOnline);
        return;
    }
    program.host().RunDialog(kDlgCpuSettings);
}

void RunDialogOf(Program& program, int dialog) { program.host().RunDialog(dialog); }

void NewProject(Program& program) {
    // Cleared before the dialog runs, so a suggestion left from earlier is not there when it
    // opens.
    program.startup.suggestedRobotName.clear();
    program.host().RunDialog(kDlgNewProject);
}

// A command row's action from an operation of any floor (they take that floor's part of the
// program).
template <auto Operation>
void Run(Program& program) {
    // The wrapper gives every operation the exact signature a row stores: Program converts here to
    // whatever base the operation takes, and a return value is dropped.
    Operation(program);
}

// clang-format off
constexpr std::array kCommands = {
    CommandRow{kCmdOnline, kWhilePlaying, Run<OnlineToggle>, 0},
    CommandRow{kCmdNewMotion, kAskDiscard, Run<NewMotionCommand>, 0},
    CommandRow{kCmdOpenMotion, kAskDiscard,
               [](Program& p) { LoadMotionFile(p, MsgOwner::MainWindow); }, 0},
    CommandRow{kCmdSaveAs, kNoGuard,
               [](Program& p) { SaveMotionFile(p, MsgOwner::MainWindow, false); }, 0},
    CommandRow{kCmdSave, kNoGuard,
               [](Program& p) { SaveMotionFile(p, MsgOwner::MainWindow, true); }, 0},
    CommandRow{kCmdUndo, kNoGuard, Run<Undo>, 0},
    CommandRow{kCmdRedo, kNoGuard, Run<Redo>, 0},
    CommandRow{kCmdSplitPose, kNoGuard, Run<SplitPose>, 0},
    CommandRow{kCmdDuplicatePose, kNoGuard, Run<DuplicatePose>, 0},
    CommandRow{kCmdDeletePose, kNoGuard, Run<DeletePose>, 0},
    CommandRow{kCmdDeletePoseAbove, kNoGuard, Run<DeletePoseAbove>, 0},
    CommandRow{kCmdPlay, kNoGuard, [](Program& p) { PlayMotion(p, GetLoopCount(p)); }, 0},
    CommandRow{kCmdStop, kWhilePlaying, Run<StopPlayback>, 0},
    CommandRow{kCmdNextPose, kNoGuard, [](Program& p) { StepToNextPose(p); }, 0},
    CommandRow{kCmdBreakPose, kNoGuard, [](Program& p) { StepToBreakPose(p); }, 0},
    CommandRow{kCmdDisplaySettings, kNoGuard, nullptr, kDlgDisplaySettings},
    CommandRow{kCmdCopyJointValues, kNoGuard, Run<CopyJointValues>, 0},
    CommandRow{kCmdPasteJointValues, kNoGuard, Run<PasteJointValues>, 0},
    CommandRow{kCmdCopyLeftToRight, kNoGuard, Run<CopyLeftToRight>, 0},
    CommandRow{kCmdCopyRightToLeft, kNoGuard, Run<CopyRightToLeft>, 0},
    CommandRow{kCmdMirrorPose, kNoGuard, Run<MirrorPose>, 0},
    CommandRow{kCmdServo, kWhilePlaying, Run<ServoToggle>, 0},
    CommandRow{kCmdInvertSliderDisplay, kNoGuard, Run<InvertSliderDisplay>, 0},
    CommandRow{kCmdCopySelectedPoses, kNoGuard, Run<CopySelectedPoses>, 0},
    CommandRow{kCmdDeleteSelectedPoses, kNoGuard, Run<DeleteSelectedPoses>, 0},
    CommandRow{kCmdCutSelectedPoses, kNoGuard, Run<CutSelectedPoses>, 0},
    CommandRow{kCmdPasteAtHead, kNoGuard,
               [](Program& p) { PasteCopiedPoses(p, PastePlace::Head); }, 0},
    CommandRow{kCmdPasteBelow, kNoGuard,
               [](Program& p) { PasteCopiedPoses(p, PastePlace::BelowCurrent); }, 0},
    CommandRow{kCmdPasteAtTail, kNoGuard,
               [](Program& p) { PasteCopiedPoses(p, PastePlace::Tail); }, 0},
    CommandRow{kCmdMakeSequential, kNoGuard, Run<MakeSelectionSequential>, 0},
    CommandRow{kCmdMakeLoop, kNoGuard, Run<MakeSelectionLoop>, 0},
    CommandRow{kCmdApplyOverride, kNoGuard, Run<ApplyOverride>, 0},
    CommandRow{kCmdSelectAllSliders, kNoGuard, Run<SelectAllSliders>, 0},
    CommandRow{kCmdSelectFirstPose, kNoGuard, [](Program& p) { SelectPose(p, 0, SelectHow::Number, SendMode::DragTime); }, 0},
    CommandRow{kCmdCorrectServos, kNoGuard, Run<CorrectServoPositions>, 0},
    CommandRow{kCmdSliderProperties, kNoGuard, nullptr, kDlgSliderProperties},
    CommandRow{kCmdAlignToReference, kNoGuard, [](Program& p) { AlignToReferencePose(p, -1); }, 0},
    CommandRow{kCmdEditReferencePoses, kNoGuard, nullptr, kDlgReferencePoses},
    CommandRow{kCmdCpuSettings, kNoGuard, Run<CpuSettings>, kDlgCpuSettings},
    CommandRow{kCmdModeSwitches, kNoGuard, nullptr, kDlgModeSwitches},
    CommandRow{kCmdNewProject, kNoGuard, Run<NewProject>, kDlgNewProject},
    CommandRow{kCmdOpenProject, kNoGuard, [](Program& p) { OpenProjectCommand(p, false); }, 0},
    CommandRow{kCmdVersion, kNoGuard, nullptr, kDlgVersion},
    CommandRow{kCmdFirmwareUpdate, kNoGuard, [](Program& p) { FirmwareUpdateCommand(p); }, 0},
    CommandRow{kCmdStatusWindow, kNoGuard, Run<ToggleStatusWindow>, 0},
    CommandRow{kCmdVirtualController, kNoGuard, nullptr, kDlgVirtualController},
    CommandRow{kCmdImportOldMotion, kAskDiscard,
               [](Program& p) { ImportOldMotion(p, MsgOwner::MainWindow); }, 0},
};
// clang-format on

const CommandRow* FindRow(int id) {
    // The first match wins, so a second row with the same id would never be reached. The returned
    // pointer refers to the constant table and stays valid for the whole run.
    for (const CommandRow& row : kCommands) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

// Half-open range: first 40095 with count 36 accepts 40095 to 40130 and rejects 40131.
bool InRange(int id, int first, int count) { return id >= first && id < first + count; }

bool RowAvailable(Program& program, const CommandRow& row) {
    // A row that names a dialog needs the host to have it even when run is set, otherwise
    // CpuSettings or NewProject would ask for a dialog that is not there.
    if (row.dialog != 0 && !program.host().HasDialog(row.dialog)) return false;
    return row.run != nullptr || row.dialog != 0;
}

}  // namespace

bool MotionPlaying(const Program& program) {
    // Either sign is enough: the program's own playback flag or the play state of the board. They
    // are read one after the other, not as one snapshot.
    return program.playback.playActive.load() || program.board.playState.load() == kPlayPlaying;
}

bool BoardOnline(const Program& program) { return program.board.connection.Online(); }

bool CommandAvailable(Program& program, int commandId) {
    // A row's answer is final, even for an id that also lies in the reference-pose range. Playing
    // and online states are not considered here.
    if (const CommandRow* row = FindRow(commandId)) return RowAvailable(program, *row);
    return commandId == kCmdExit ||
           InRange(commandId, kCmdReferencePoseFirst, kReferencePoseCommands) ||
           InRange(commandId, kCmdRecentProjectFirst, kRecentProjectCommands);
}

CommandResult ChooseReferencePose(Program& program, int index) {
    // The index is checked before the playing state, so a bad index is Unknown even during
    // playback, while a valid one is then ignored and still reported as Done.
    if (index < 0 || index >= kReferencePoseCommands) return CommandResult::Unknown;
    if (!MotionPlaying(program)) AlignToReferencePose(program, index);
    return CommandResult::Done;
}

CommandResult HandleCommand(Program& program, int commandId) {
    // Read once, so the tests in this function all see the same answer, even if playback ends in
    // between.
    const bool playing = MotionPlaying(program);
    // Exit has no row. During playback it answers Done, which leaves the frame open; no save
    // prompt is shown here because closing the window asks.
    if (commandId == kCmdExit) return playing ? CommandResult::Done : CommandResult::Exit;
    // The rows come first: their ids lie inside the reference-pose range.
    const CommandRow* row = FindRow(commandId);
    if (row == nullptr) {
        // The offset from the first id is the pose index. Id 40099 would give index 4, but it has
        // a row and so never gets here.
        if (InRange(commandId, kCmdReferencePoseFirst, kReferencePoseCommands)) {
            return ChooseReferencePose(program, commandId - kCmdReferencePoseFirst);
        }
        if (InRange(commandId, kCmdRecentProjectFirst, kRecentProjectCommands)) {
            // The playing guard is repeated by hand because these ids have no row to carry guard
            // bits.
            if (!playing) OpenRecentProject(program, commandId - kCmdRecentProjectFirst);
            return CommandResult::Done;
        }
        return CommandResult::Unknown;
    }
    // Comes before the guards, so the user is never asked about unsaved changes for a command that
    // cannot run.
    if (!RowAvailable(program, *row)) return CommandResult::Unavailable;
    // Dropped without a message, and ahead of the prompt for the same reason.
    if (playing && (row->guards & kWhilePlaying) == 0) return CommandResult::Done;
    // Only Cancel stops the command; any other answer lets it go on.
    if ((row->guards & kAskDiscard) != 0 && ConfirmDiscardChanges(program) == MsgAnswer::Cancel) {
        return CommandResult::Done;
    }
    if (row->run != nullptr) {
        row->run(program);
    } else {
        RunDialogOf(program, row->dialog);
    }
    return CommandResult::Done;
}

}  // namespace pelvano
