// The command table's guards, the menu and toolbar state rules, the toolbar built from the
// display flags, and the main window's rules that need no screen.
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <set>

#include "base/paths.h"
#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"
#include "files/display_settings.h"
#include "shell/main_window_rules.h"
#include "shell/menu_layout.h"
#include "shell/menu_state.h"
#include "shell/program.h"
#include "shell/toolbar_model.h"
#include "support/connection_steps.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;

// Starts each test from the same state: a motion of four poses, nothing to undo, no unsaved
// changes and no recorded messages. The tests count on the four when they check that a refused
// command left the motion alone.
class Commands : public ::testing::Test {
protected:
    Commands() {
        program.project.robotName = u"Robo";
        for (SliderDef& def : program.sliders.defs) {
            def.lowerLimit = -1000;
            def.upperLimit = 1000;
        }
        // A new motion has one pose and three duplicates make four. Duplicating leaves undo steps,
        // so the history can be cleared only after it, and the modified flag and the messages are
        // reset last.
        NewMotion(program);
        for (int i = 0; i < 3; ++i) HandleCommand(program, kCmdDuplicatePose);
        ClearHistory(program);
        SetStateFlags(program, kStateModified, false);
        host.ClearMessages();
    }

    void MarkModified() { SetStateFlags(program, kStateModified, true); }
    // Imitates playback by setting the two states alone. No play thread is started here, so
    // nothing but the test itself brings the board's state back to idle.
    void Play() {
        program.playback.playActive.store(true);
        program.board.playState.store(kPlayPlaying);
    }
    int PoseCount() const { return program.editing.motion.count(); }

    // The program is given the host and the folder, so both are declared before it: members are
    // built in this order and destroyed in reverse.
    test::ScriptedHost host;
    test::TempDir dir;
    Program program{host, dir.path()};
};

TEST_F(Commands, WhilePlayingOnlyStopServoAndOnlineAreCarriedOut) {
    // A selected pose, a filled clipboard and the modified flag give the commands below something
    // to work on or ask about. Without them an unchanged motion would prove little.
    program.editing.motion.SetSelected(1, true);
    program.editing.clipboard.poses.push_back(program.editing.motion.pose(0));
    program.editing.clipboard.sourceIndex = 0;
    MarkModified();
    Play();
    const int edits[] = {kCmdSelectAllSliders, kCmdCopySelectedPoses, kCmdPasteAtHead,
                         kCmdDeletePoseAbove,  kCmdSplitPose,         kCmdDeletePose,
                         kCmdNewMotion,        kCmdSelectFirstPose,   kCmdMirrorPose};
    for (int id : edits) {
        EXPECT_EQ(HandleCommand(program, id), CommandResult::Done) << id;
        EXPECT_EQ(PoseCount(), 4) << id;
    }
    // The pose count cannot show a changed slider selection, a copy or a recorded undo step, so
    // these are checked on their own. The clipboard would hold its one pose even after copying the
    // one selected, so its size is a weak sign by itself.
    EXPECT_FALSE(program.sliders.defs[0].selected());
    EXPECT_EQ(program.editing.clipboard.poses.size(), 1u);
    EXPECT_FALSE(CanUndo(program));
    EXPECT_TRUE(host.messages().empty());  // no save prompt either
    // Exit is greyed during playback as well: the frame stays.
    EXPECT_EQ(HandleCommand(program, kCmdExit), CommandResult::Done);

    // The servo command still runs (offline here, so it says so); the online toggle refuses
    // and puts its check back; Stop asks the play thread to stop.
    HandleCommand(program, kCmdServo);
    // Taken after the servo command, so that a higher count later comes from the online toggle
    // putting its check back.
    const int refreshes = host.menuRefreshes;
    HandleCommand(program, kCmdOnline);
    EXPECT_EQ(host.messageIds(),
              (std::vector<MessageId>{kMsgNotOnline, kMsgNoDisconnectWhilePlaying}));
    EXPECT_GT(host.menuRefreshes, refreshes);
    HandleCommand(program, kCmdStop);
    EXPECT_FALSE(program.playback.playActive.load());
    // Stop clears the active flag, which is a request to a thread. None runs here, so the board's
    // state is set to idle by hand before the program is destroyed.
    program.board.playState.store(kPlayIdle);
}

TEST_F(Commands, SaveChangesPromptGuardsNewOpenAndImport) {
    struct Case {
        MsgAnswer answer;
        bool saveChosen;  // after Yes: a file chosen in the save dialog, or cancelled
        bool newMotion;
    } cases[] = {{MsgAnswer::Cancel, false, false},
                 {MsgAnswer::No, false, true},
                 {MsgAnswer::Yes, false, false},
                 {MsgAnswer::Yes, true, true}};
    for (const Case& c : cases) {
        MarkModified();
        host.ClearMessages();
        host.fileRequests.clear();
        // Answers are scripted before the command runs, since the host must have them ready when
        // the prompt and then the save dialog come up.
        host.Answer(c.answer);
        if (c.answer == MsgAnswer::Yes) {  // the save-as dialog Yes opens
            if (c.saveChosen) {
                host.ChooseFile(dir / "saved.txt");
            } else {
                host.CancelFileDialog();
            }
        }
        HandleCommand(program, kCmdNewMotion);
        EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgDataChanged});
        EXPECT_EQ(host.messages()[0].buttons, MsgButtons::YesNoCancel);
        // Yes saves under a new name first; a cancelled save keeps the edits.
        EXPECT_EQ(host.fileRequests.size(), c.answer == MsgAnswer::Yes ? 1u : 0u);
        // A new motion shows as one pose; a refused one leaves the fixture's four. The first and
        // third cases therefore need no repair before the next round.
        EXPECT_EQ(PoseCount(), c.newMotion ? 1 : 4);
        if (c.newMotion) {
            EXPECT_EQ(GetStateFlags(program) & kStateModified, 0);
            // Restore four poses for the next case.
            for (int i = 0; i < 3; ++i) HandleCommand(program, kCmdDuplicatePose);
        }
    }
    // Unmodified: no question, the open dialog comes at once.
    SetStateFlags(program, kStateModified, false);
    host.ClearMessages();
    host.fileRequests.clear();
    HandleCommand(program, kCmdOpenMotion);
    EXPECT_TRUE(host.messages().empty());
    EXPECT_EQ(host.fileRequests.size(), 1u);
}

// Exit closes the frame through the same question as closing the window; Cancel, and Yes
// with a cancelled save, keep the program and the edits.
TEST_F(Commands, ExitAndClosingAskAndACancelledSaveKeepsTheProgram) {
    MarkModified();
    // The command just returns Exit, even with unsaved edits. The question belongs to
    // ConfirmClose, which is tried next.
    EXPECT_EQ(HandleCommand(program, kCmdExit), CommandResult::Exit);
    EXPECT_TRUE(host.messages().empty());

    host.Answer(MsgAnswer::Cancel);
    EXPECT_FALSE(ConfirmClose(program));
    host.Answer(MsgAnswer::Yes);
    host.CancelFileDialog();
    EXPECT_FALSE(ConfirmClose(program));
    // Neither the cancelled question nor the cancelled save dialog may clear the flag, or the next
    // attempt to close would drop the edits without asking.
    EXPECT_NE(GetStateFlags(program) & kStateModified, 0);
    host.Answer(MsgAnswer::Yes);
    host.ChooseFile(dir / "kept.txt");
    EXPECT_TRUE(ConfirmClose(program));
    EXPECT_TRUE(std::filesystem::exists(dir / "kept.txt"));
    // Three attempts to close give three questions and nothing else: the cancelled save adds no
    // message of its own.
    EXPECT_EQ(host.messageIds(),
              (std::vector<MessageId>{kMsgDataChanged, kMsgDataChanged, kMsgDataChanged}));
}

TEST_F(Commands, BoardCommandsOfflineSayNotOnline) {
    // Set on purpose, though the board is offline: the refused command has to clear it, so that
    // the menu does not show a check for a servo that is not on.
    SetStateFlags(program, kStateServoOn, true);
    EXPECT_EQ(HandleCommand(program, kCmdServo), CommandResult::Done);
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNotOnline});
    EXPECT_EQ(GetStateFlags(program) & kStateServoOn, 0);
    EXPECT_FALSE(MenuCommandState(program, kCmdServo, false).checked);

    // CPU settings: greyed without its dialog; with it, message 9 while offline.
    EXPECT_EQ(HandleCommand(program, kCmdCpuSettings), CommandResult::Unavailable);
    // A scripted result is what makes a dialog available in this host. The command then passes the
    // first guard, and the missing connection is the reason it stops.
    host.dialogResults[kDlgCpuSettings] = 1;
    host.ClearMessages();
    EXPECT_EQ(HandleCommand(program, kCmdCpuSettings), CommandResult::Done);
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNotOnline});
    EXPECT_TRUE(host.dialogsRun.empty());
    ASSERT_TRUE(test::StepOnline(program.board.connection));
    HandleCommand(program, kCmdCpuSettings);
    EXPECT_EQ(host.dialogsRun, std::vector<int>{kDlgCpuSettings});
}

TEST_F(Commands, CommandsWithoutTheirOperationAreGreyedAndDoNothing) {
    // An id the command table does not hold gives Unknown. The ids below are known but have no
    // dialog in this host yet, which gives Unavailable and greys them in both kinds of menu.
    EXPECT_EQ(HandleCommand(program, 40999), CommandResult::Unknown);
    for (int id : {kCmdDisplaySettings, kCmdSliderProperties, kCmdEditReferencePoses,
                   kCmdModeSwitches, kCmdVersion, kCmdNewProject}) {
        EXPECT_EQ(HandleCommand(program, id), CommandResult::Unavailable) << id;
        EXPECT_FALSE(MenuCommandState(program, id, false).enabled) << id;
        EXPECT_FALSE(PopupCommandState(program, id).enabled) << id;
    }
    EXPECT_TRUE(host.dialogsRun.empty());
    // Once the host has the dialog, the command opens it.
    host.dialogResults[kDlgVersion] = 1;
    EXPECT_TRUE(MenuCommandState(program, kCmdVersion, false).enabled);
    HandleCommand(program, kCmdVersion);
    EXPECT_EQ(host.dialogsRun, std::vector<int>{kDlgVersion});
}

// Reference pose 4's id 40095 + 4 is also "基準ポーズの登録": the command keeps its id, and
// the menus choose reference poses by index.
TEST_F(Commands, ReferencePoseChoiceDoesNotCollideWithOtherCommands) {
    // The two entries get different values, 10 + 0 = 10 and 10 + 4 = 14, so the first value of the
    // current pose tells which one was applied.
    for (int i : {0, 4}) {
        ReferencePose& ref = program.referencePoses.entries[static_cast<size_t>(i)];
        ref.inUse = true;
        ref.axisEnabled.fill(true);
        ref.values.fill(static_cast<int16_t>(10 + i));
    }
    host.dialogResults[kDlgReferencePoses] = 1;
    HandleCommand(program, kCmdEditReferencePoses);
    EXPECT_EQ(host.dialogsRun, std::vector<int>{kDlgReferencePoses});
    // Still 0: id 40099 opened the dialog and did not apply entry 4, whose value would have left
    // 14 here.
    EXPECT_EQ(program.editing.motion.currentNode()->pose().values[0], 0);

    EXPECT_EQ(ChooseReferencePose(program, 4), CommandResult::Done);
    EXPECT_EQ(program.editing.motion.currentNode()->pose().values[0], 14);
    EXPECT_EQ(program.referencePoses.current, 4);
    HandleCommand(program, kCmdReferencePoseFirst);  // no other command has 40095
    EXPECT_EQ(program.editing.motion.currentNode()->pose().values[0], 10);
    // An index past the last entry is refused as Unknown rather than used to read the table.
    EXPECT_EQ(ChooseReferencePose(program, 36), CommandResult::Unknown);
}

TEST_F(Commands, PlaybackLockLeavesOnlyStopAndServo) {
    // The lock is handed over as an argument, so the rules can be checked without starting
    // playback. Collecting sets catches a button that is wrongly enabled as well as one that is
    // wrongly greyed.
    std::set<int> enabledLocked, enabledFree;
    for (const ToolbarButtonInfo& b : kToolbarButtonTable) {
        if (MenuCommandState(program, b.commandId, true).enabled) enabledLocked.insert(b.commandId);
        if (MenuCommandState(program, b.commandId, false).enabled) enabledFree.insert(b.commandId);
    }
    EXPECT_EQ(enabledLocked, (std::set<int>{kCmdStop, kCmdServo}));
    // Stop runs against the others: it is enabled under the lock and greyed without it, while the
    // servo button is enabled in both states.
    EXPECT_FALSE(enabledFree.count(kCmdStop));
    EXPECT_TRUE(enabledFree.count(kCmdServo));
    EXPECT_TRUE(enabledFree.count(kCmdNewMotion));
    EXPECT_FALSE(ControlsEnabled(true));
    EXPECT_FALSE(DynamicEntryState(MenuEntry{kCmdRecentProjectFirst, u"x"}, true).enabled);
    EXPECT_TRUE(DynamicEntryState(MenuEntry{kCmdRecentProjectFirst, u"x"}, false).enabled);
}

TEST_F(Commands, UndoRedoAndChecksFollowTheState) {
    // The fixture cleared the history, so there is nothing to undo with or without the lock. After
    // the duplicate below, the lock alone is what greys the entry.
    for (bool locked : {false, true}) {
        EXPECT_FALSE(MenuCommandState(program, kCmdUndo, locked).enabled);
    }
    HandleCommand(program, kCmdDuplicatePose);
    EXPECT_TRUE(MenuCommandState(program, kCmdUndo, false).enabled);
    EXPECT_FALSE(MenuCommandState(program, kCmdUndo, true).enabled);
    EXPECT_FALSE(PopupCommandState(program, kCmdRedo).enabled);
    HandleCommand(program, kCmdUndo);
    EXPECT_TRUE(PopupCommandState(program, kCmdRedo).enabled);
    EXPECT_EQ(PoseCount(), 4);

    EXPECT_FALSE(MenuCommandState(program, kCmdOnline, false).checked);
    ASSERT_TRUE(test::StepOnline(program.board.connection));
    SetStateFlags(program, kStateServoOn, true);
    // Checks show the state of the board and are kept under the lock, which affects whether an
    // entry can be chosen.
    EXPECT_TRUE(MenuCommandState(program, kCmdOnline, true).checked);
    EXPECT_TRUE(MenuCommandState(program, kCmdServo, true).checked);
}

TEST_F(Commands, TitleNamesTheMotionFileAndMarksChanges) {
    UpdateTitle(program);
    EXPECT_EQ(host.WindowTitle(), u"Robo -Pelvano for KB-TQ220-  [新しいモーション]");
    MarkModified();
    // Setting the flag updates the title without a call to UpdateTitle, and setting it again must
    // not add a second star.
    MarkModified();
    EXPECT_EQ(host.WindowTitle(), u"Robo -Pelvano for KB-TQ220-  [新しいモーション] *");
    program.edit.currentMotionFile = u"C:\\motions\\walk.txt";
    // Naming the motion anew also drops the modified flag, so the star goes away. The title takes
    // just the part after the last backslash.
    UpdateTitle(program);
    EXPECT_EQ(host.WindowTitle(), u"Robo -Pelvano for KB-TQ220-  [walk.txt]");
    EXPECT_EQ(GetStateFlags(program) & kStateModified, 0);
}

TEST_F(Commands, DroppedFilesByName) {
    struct Case {
        const char16_t* name;
        DroppedFileKind kind;
    } cases[] = {
        {u"walk.txt", DroppedFileKind::Motion},       {u"WALK.Txt", DroppedFileKind::Motion},
        {u"a.txt.rpj", DroppedFileKind::Motion},      {u"robot.RPJ", DroppedFileKind::Project},
        {u"robot.rpj.bak", DroppedFileKind::Project}, {u"skin.bmp", DroppedFileKind::Unsupported},
        {u"txt", DroppedFileKind::Unsupported},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyDroppedFile(c.name), c.kind);

    OpenDroppedFile(program, dir / "skin.bmp");
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgUnsupportedDrop});
    // A project goes to a new instance with its path as the first argument, and the current
    // program keeps its own. The file is not created here, so its absence does not stop the start.
    OpenDroppedFile(program, dir / "other.rpj");
    ASSERT_EQ(host.startedInstances.size(), 1u);
    EXPECT_EQ(host.startedInstances[0].second.at(0), PathToText(dir / "other.rpj"));
    // A motion file: the prompt first; Cancel keeps the motion.
    MarkModified();
    host.ClearMessages();
    host.Answer(MsgAnswer::Cancel);
    // The file does not exist, yet the save question is the single message: it comes before any
    // attempt to open, and Cancel ends the matter there.
    OpenDroppedFile(program, dir / "missing.txt");
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgDataChanged});
    EXPECT_EQ(PoseCount(), 4);
}

TEST(Split, DragStaysWithinLimitsAndLayoutLeavesTheBar) {
    EXPECT_DOUBLE_EQ(SplitRatioAt(-40, 880), kSplitMin);
    EXPECT_DOUBLE_EQ(SplitRatioAt(0, 880), kSplitMin);
    EXPECT_DOUBLE_EQ(SplitRatioAt(2000, 880), kSplitMax);
    EXPECT_DOUBLE_EQ(SplitRatioAt(440, 880), 0.5);

    // The split is 880 * 0.6 = 528. The pose area ends one pixel before it and the motion area
    // starts one after. Both begin at 28 - 1 = 27 and take the remaining 640 - 27 = 613 in height;
    // with a toolbar height of 0 the same sum gives -1 and 641.
    const PaneLayout l = LayoutPanes(880, 640, 28, 0.6);
    EXPECT_EQ(l.split, 528);
    EXPECT_EQ(l.poseArea, (PaneRect{0, 27, 527, 613}));
    EXPECT_EQ(l.motionArea, (PaneRect{529, 27, 352, 613}));
    EXPECT_EQ(LayoutPanes(880, 640, 0, 0.6).poseArea, (PaneRect{0, -1, 527, 641}));
    // Two pixels left of the split still grabs the bar, three pixels right of it does not.
    EXPECT_TRUE(OnSplitBar(526, 528));
    EXPECT_FALSE(OnSplitBar(531, 528));
}

TEST_F(Commands, DoubleClickTogglesThroughTheHalvingAnimation) {
    WindowValues& w = program.sliders.window;
    DragSplit(w, 0.3);
    double current = 0.3;
    // The first toggle goes to the maximum and the second returns to the dragged 0.3. The position
    // is carried over between the rounds, as on screen.
    for (double expected : {kSplitMax, 0.3}) {
        ASSERT_TRUE(ToggleMotionArea(program));
        const double target = SplitAnimationTarget(w);
        EXPECT_DOUBLE_EQ(target, expected);
        double remaining = std::abs(current - target);
        int ticks = 0;
        // A step that returns false has halved the distance. Halving alone would go on for a long
        // time, so the last step lands on the target and returns true, which is why the exact
        // comparison after the loop holds. The limit of 100 keeps a broken step from looping
        // forever.
        while (!StepSplitAnimation(current, target)) {
            EXPECT_NEAR(std::abs(current - target), remaining / 2, 1e-12);
            remaining = std::abs(current - target);
            ASSERT_LT(++ticks, 100);
        }
        EXPECT_EQ(current, target);
        EXPECT_GT(ticks, 5);
    }
    // The dragged ratio is unchanged by the two toggles because the enlarged state is kept in a
    // separate field; that is how the way back to 0.3 is known.
    EXPECT_DOUBLE_EQ(w.splitRatio, 0.3);
    EXPECT_EQ(w.motionAreaMinimised, 0);

    SetStateFlags(program, kStateNoSplitToggle, true);
    EXPECT_FALSE(ToggleMotionArea(program));
    EXPECT_EQ(w.motionAreaMinimised, 0);
}

TEST_F(Commands, FailedStartOffersTheProjectChoice) {
    struct Case {
        // 1 goes on to the new-project dialog, 0 declines, and no value leaves the startup dialog
        // without a scripted result, which has to end like declining.
        std::optional<int> choice;
        std::vector<int> dialogs;
    } cases[] = {{1, {kDlgStartupChoice, kDlgNewProject}},
                 {0, {kDlgStartupChoice}},
                 {std::nullopt, {kDlgStartupChoice}}};
    for (const Case& c : cases) {
        host.ClearMessages();
        host.dialogsRun.clear();
        host.dialogResults.clear();
        if (c.choice) host.dialogResults[kDlgStartupChoice] = *c.choice;
        // Set in every case, so when the new-project dialog does not run, the cause is the choice
        // and not a missing dialog.
        host.dialogResults[kDlgNewProject] = 0;
        RunFailedStart(program);
        EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNoStartableProject});
        EXPECT_EQ(host.dialogsRun, c.dialogs);
    }
}

// Turns on the listed buttons and leaves the rest at their defaults, which the tests below expect
// to be off.
DisplaySettings Flags(std::initializer_list<int> on) {
    DisplaySettings s;
    for (int i : on) s.toolbarButtons[static_cast<size_t>(i)] = true;
    return s;
}

// The toolbar as a string: "|" a separator, a button by its index.
std::string Sequence(const ToolbarModel& m) {
    std::string s;
    for (const ToolbarEntry& e : m.entries) {
        s += e.separator() ? std::string("|") : std::to_string(e.button) + " ";
    }
    return s;
}

TEST(Toolbar, SeparatorsCloseUpAroundHiddenGroups) {
    DisplaySettings all;
    all.toolbarButtons.fill(true);
    const ToolbarModel full = BuildToolbarModel(all);
    // Indices 22 and 23 are absent from the sequence: they switch the loop and override controls,
    // which are placed after the buttons. Those controls start at 22 * 24 = 528, so the separators
    // add nothing to that position.
    EXPECT_EQ(Sequence(full), "|0 1 2 |3 4 |5 6 7 8 9 10 |11 12 13 |14 15 16 17 |18 19 20 21 |");
    EXPECT_EQ(full.x0, 22 * 24);
    ASSERT_TRUE(full.loop && full.override);
    EXPECT_EQ(full.loop->text, (ToolbarRect{528 + 50, 4, 28, 21}));
    EXPECT_EQ(full.loop->upDown, (ToolbarRect{528 + 81, 4, 9, 17}));
    EXPECT_EQ(full.override->text.x, 528 + 104);
    EXPECT_EQ(full.override->percent.x, 528 + 132);
    EXPECT_EQ(full.override->upDown.x, 528 + 149);
    EXPECT_EQ(full.override->apply, (ToolbarRect{528 + 170, 2, 64, 21}));
    EXPECT_LE(full.width, 880);

    DisplaySettings noHistory = all;
    // With both buttons of a group hidden, the separators on its two sides become one instead of
    // standing next to each other.
    noHistory.toolbarButtons[3] = noHistory.toolbarButtons[4] = false;
    EXPECT_EQ(Sequence(BuildToolbarModel(noHistory)),
              "|0 1 2 |5 6 7 8 9 10 |11 12 13 |14 15 16 17 |18 19 20 21 |");

    const ToolbarModel spinsOnly = BuildToolbarModel(Flags({22, 23}));
    EXPECT_EQ(Sequence(spinsOnly), "|");
    EXPECT_EQ(spinsOnly.x0, 0);
    EXPECT_EQ(spinsOnly.loop->text.x, 50);
    EXPECT_EQ(spinsOnly.override->text.x, 104);

    // The offsets are fixed from the end of the buttons: one button gives 24, and the override
    // text stays at 24 + 104 = 128 although the loop control to its left is missing.
    const ToolbarModel overrideOnly = BuildToolbarModel(Flags({0, 23}));
    EXPECT_FALSE(overrideOnly.loop);
    EXPECT_EQ(overrideOnly.override->text.x, 24 + 104);
    EXPECT_FALSE(BuildToolbarModel(Flags({0})).override);
}

TEST(Toolbar, SpinsNeverOverlapTheButtons) {
    // One button per group, the wide drop-down among them.
    const ToolbarModel m = BuildToolbarModel(Flags({0, 3, 10, 11, 14, 18, 22, 23}));
    EXPECT_EQ(m.x0, 6 * 24);
    const ToolbarEntry& last = m.entries.back();
    // Compared with the real right edge of the last entry and not with x0, since x0 counts 24 for
    // each button, the wide one included.
    EXPECT_GT(m.loop->text.x, last.rect.right());
    EXPECT_EQ(m.override->text.x - m.loop->text.x, 54);
}

TEST_F(Commands, SpinsStopAtTheirEndsAndApplyResetsTheOverride) {
    DisplaySettings all;
    all.toolbarButtons.fill(true);
    ResetPlaySettings(program, BuildToolbarModel(all));
    EXPECT_EQ(GetLoopCount(program), 3);
    // From 3, ten steps down would reach -7 but stop at -1; 500 up from there stops at 100. The
    // override is held between 1 and 999 in the same way.
    EXPECT_EQ(StepLoopCount(program, -10), -1);
    EXPECT_EQ(StepLoopCount(program, 500), 100);
    EXPECT_EQ(StepOverridePercent(program, -500), 1);
    EXPECT_EQ(StepOverridePercent(program, 5000), 999);
    HandleCommand(program, kCmdApplyOverride);
    EXPECT_EQ(GetOverridePercent(program), 100);

    ResetPlaySettings(program, BuildToolbarModel(Flags({0})));
    // Without a loop control the count becomes -2, a value the spin itself cannot reach, as it
    // stops at -1.
    EXPECT_EQ(GetLoopCount(program), -2);
    EXPECT_EQ(GetOverridePercent(program), 100);
}

TEST(Menus, EveryCommandHasItsTextAndSubmenusSitWhereTheirKeysSay) {
    test::ScriptedHost host;
    Program program{host, fs::temp_directory_path()};
    int commands = 0;
    for (int menu : {kMenuBar, kPoseAreaMenu, kMotionAreaMenu, kReferencePoseDropDown}) {
        // Walks the menus with a stack of its own and builds the text key from the position, such
        // as "menu.N.popup.0" and then ".3" for a submenu at item 3. Every item counts in that
        // index, so inserting one above a submenu changes the key its text must have.
        std::vector<std::pair<std::string, const MenuItem*>> stack;
        for (size_t i = 0; i < MenuPopups(menu).size(); ++i) {
            stack.push_back({"menu." + std::to_string(menu) + ".popup." + std::to_string(i),
                             &MenuPopups(menu)[i]});
        }
        while (!stack.empty()) {
            // Copied and not referenced, because the entry is removed at once and later pushes may
            // move the storage.
            auto [key, popup] = stack.back();
            stack.pop_back();
            EXPECT_EQ(popup->titleKey, key);
            EXPECT_FALSE(program.resources().UiText(key).empty()) << key;
            for (size_t i = 0; i < popup->items.size(); ++i) {
                const MenuItem& item = popup->items[i];
                if (item.kind == MenuItemKind::Submenu) {
                    stack.push_back({key + "." + std::to_string(i), &item});
                } else if (item.kind == MenuItemKind::Command) {
                    ++commands;
                    EXPECT_FALSE(MenuCommandText(program.resources(), menu, item.commandId).empty())
                        << item.commandId;
                }
            }
        }
    }
    // Guards against a walk that passes because it found hardly any commands.
    EXPECT_GT(commands, 60);
    // The same command can have a different text in each menu, so the menu is part of the lookup.
    EXPECT_EQ(MenuCommandText(program.resources(), kPoseAreaMenu, kCmdCopyJointValues), u"コピー");
    EXPECT_EQ(MenuCommandText(program.resources(), kMenuBar, kCmdCopyJointValues),
              u"関節値のコピー");
    EXPECT_EQ(AcceleratorKey(program.resources(), kCmdDuplicatePose), u"Shift+Ins");
}

}  // namespace
}  // namespace pelvano
