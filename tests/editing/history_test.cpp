// Undo and redo of every kind of change, asserting the whole motion after each step.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "editing/editing_state.h"
#include "editing/motion_edit.h"
#include "editing/pose_edit.h"
#include "editing/reference_pose_editor.h"
#include "editing_fixture.h"

namespace pelvano::test {
namespace {

class HistoryTest : public EditingTest {
protected:
    struct Step {
        const char* what;
        std::function<void()> run;  // exactly one recorded change
    };

    void SetUp() override {
        Build({{10, 1, -1, 0},
               {20, 2, 4, 1},
               {30, -1, -1, 2},
               {40, 0, 1, 3},
               {50, 5, -1, 4},
               {60, -1, 2, 5}},
              1);
        Pose voiced = motion().pose(3);
        voiced.voiceName = u"voice\\three.wav";
        motion().SetPose(3, voiced);
        for (int i = 0; i < motion().count(); ++i) {
            motion().SetValue(i, 9, static_cast<int16_t>(7 * i - 20));
            motion().SetValue(i, 2, static_cast<int16_t>(i + 1));
        }
        program.sliders.defs[9].attribute = kAttrCentre;
        program.sliders.defs[2].attribute = kAttrRight;
        program.sliders.defs[2].partner = 3;
        program.sliders.defs[3].attribute = kAttrLeft;
        program.sliders.defs[3].partner = 2;
        ReferencePose& ref = program.referencePoses.entries[0];
        ref.inUse = true;
        ref.values[9] = 99;
        ref.axisEnabled[9] = true;
    }

    // Where a random run of edits, undos and redos stands: done.back() is the motion now,
    // undone what redo brings back (its top last).
    struct Timeline {
        std::vector<MotionState> done;
        std::vector<MotionState> undone;
    };

    // Takes an undo (`what` below 2) or a redo (below 4) where one can be taken, moving the
    // timeline with it; says which, or nullptr when it took neither.
    const char* UndoOrRedo(unsigned what, Timeline& t) {
        if (what < 2 && CanUndo(program)) {
            Undo(program);
            t.undone.push_back(t.done.back());
            t.done.pop_back();
            return "undo";
        }
        if (what < 4 && CanRedo(program)) {
            Redo(program);
            t.done.push_back(t.undone.back());
            t.undone.pop_back();
            return "redo";
        }
        return nullptr;
    }

    // Undoes everything, each undo landing on the motion the timeline had before.
    void UndoAll(Timeline& t) {
        while (CanUndo(program)) {
            Undo(program);
            t.done.pop_back();
            ASSERT_EQ(State(), t.done.back());
        }
    }

    // Runs the steps, then undoes them all, redoes them all and undoes them all again,
    // comparing the whole motion with the state recorded after each step.
    void Replay(const std::vector<Step>& steps) {
        std::vector<MotionState> states{State()};
        for (const Step& step : steps) {
            step.run();
            states.push_back(State());
            ASSERT_NE(states.back(), states[states.size() - 2]) << step.what << " changed nothing";
        }
        ASSERT_EQ(program.editing.history.undoCount, static_cast<int>(steps.size()));
        for (int round = 0; round < 2; ++round) {
            for (size_t i = steps.size(); i > 0; --i) {
                Undo(program);
                ASSERT_EQ(State(), states[i - 1]) << "undo of " << steps[i - 1].what;
            }
            EXPECT_FALSE(host.canUndo);
            EXPECT_TRUE(host.canRedo);
            for (size_t i = 1; i <= steps.size(); ++i) {
                Redo(program);
                ASSERT_EQ(State(), states[i]) << "redo of " << steps[i - 1].what;
            }
            EXPECT_TRUE(host.canUndo);
            EXPECT_FALSE(host.canRedo);
        }
    }

    Pose Current() { return GetCurrentPose(program); }
};

TEST_F(HistoryTest, EveryKindUndoesAndRedoesToTheExactMotion) {
    // Choosing another pose is not recorded, so each step ends by choosing the pose the
    // next one works on.
    Replay({
        {"split",
         [&] {
             SplitPose(program);
             SelectPose(program, 99, SelectHow::Number, SendMode::OwnTime);
         }},
        {"split at the end",
         [&] {
             SplitPose(program);
             SelectPose(program, 3, SelectHow::Number, SendMode::OwnTime);
         }},
        {"duplicate", [&] { DuplicatePose(program); }},
        {"delete",
         [&] {
             DeletePose(program);
             SelectPose(program, 99, SelectHow::Number, SendMode::OwnTime);
         }},
        {"delete the last",
         [&] {
             DeletePose(program);
             SelectPose(program, 2, SelectHow::Number, SendMode::OwnTime);
         }},
        {"delete above", [&] { DeletePoseAbove(program); }},
        {"paste below",
         [&] {
             Select({1, 3});
             CopySelectedPoses(program);
             PasteCopiedPoses(program, PastePlace::BelowCurrent);
         }},
        {"delete selection",
         [&] {
             ClearPoseSelection(program);
             Select({0, 2});
             DeleteSelectedPoses(program);
         }},
        {"cut",
         [&] {
             Select({3, 4});
             CutSelectedPoses(program);
         }},
        {"paste at head", [&] { PasteCopiedPoses(program, PastePlace::Head); }},
        {"loop",
         [&] {
             ClearPoseSelection(program);
             Select({1, 2, 3});
             MakeSelectionLoop(program);
         }},
        {"sequential",
         [&] {
             Select({4});
             MakeSelectionSequential(program);
         }},
        {"slider edit, then another pose chosen",
         [&] {
             Pose p = Current();
             p.values[9] = 1234;
             p.values[2] = -5;
             ApplyPoseEdit(program, p, 18, true);
             SelectPose(program, 0, SelectHow::Number, SendMode::OwnTime);
         }},
        {"mirror, then joints copied from pose 1 and pose 4 chosen",
         [&] {
             MirrorPose(program);
             program.sliders.defs[9].flagsA |= kSliderSelected;
             SelectPose(program, 1, SelectHow::Number, SendMode::OwnTime);
             CopyJointValues(program);
             program.sliders.defs[9].flagsA &= ~kSliderSelected;
             SelectPose(program, 4, SelectHow::Number, SendMode::OwnTime);
         }},
        {"joint paste", [&] { PasteJointValues(program); }},
        {"reference pose", [&] { AlignToReferencePose(program, 0); }},
        {"time spin",
         [&] {
             RecordLinkChange(program, HistoryMode::Record);
             motion().SetTime(1, 77);
             motion().SetNextPose(2, 0);
         }},
    });
}

TEST_F(HistoryTest, UndoingAPoseChangeMakesThatPoseCurrentAndSendsIt) {
    SelectPose(program, 4, SelectHow::Number, SendMode::OwnTime);
    Pose p = Current();
    p.values[9] = 500;
    ApplyPoseEdit(program, p, 18, true);
    SelectPose(program, 0, SelectHow::Number, SendMode::OwnTime);
    Pose sent;
    program.editing.outbox.Take(sent);

    Undo(program);
    EXPECT_EQ(motion().currentIndex, 4);
    EXPECT_EQ(motion().pose(4).values[9], 8);
    ASSERT_TRUE(program.editing.outbox.Take(sent));
    EXPECT_EQ(sent.values[9], 8) << "the robot gets the pose now shown";
    EXPECT_EQ(sent.time, 36);

    Redo(program);
    EXPECT_EQ(motion().pose(4).values[9], 500);
    EXPECT_EQ(motion().currentIndex, 0);
    ASSERT_TRUE(program.editing.outbox.Take(sent));
    EXPECT_EQ(sent.values[0], 0);
    EXPECT_EQ(sent.time, 36);
}

TEST_F(HistoryTest, SplitUndoGivesTheFollowerItsTimeBackAndRedoHalvesItAgain) {
    SplitPose(program);
    EXPECT_EQ(Times(), (std::vector<int>{10, 20, 15, 15, 40, 50, 60}));
    Undo(program);
    EXPECT_EQ(Times(), (std::vector<int>{10, 20, 30, 40, 50, 60}));
    Redo(program);
    EXPECT_EQ(Times(), (std::vector<int>{10, 20, 15, 15, 40, 50, 60}));
}

TEST_F(HistoryTest, DeletionUndoBringsBackTheVoiceNameAndTheFollowersTime) {
    SelectPose(program, 3, SelectHow::Number, SendMode::OwnTime);
    DeletePose(program);
    EXPECT_EQ(Times(), (std::vector<int>{10, 20, 30, 90, 60}));
    Undo(program);
    EXPECT_EQ(motion().pose(3).voiceName, u"voice\\three.wav");
    EXPECT_EQ(Times(), (std::vector<int>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(Nexts(), (std::vector<int>{1, 2, -1, 0, 5, -1}));
    EXPECT_EQ(motion().currentIndex, 3);
}

TEST_F(HistoryTest, SnapshotRestoresTimesChangedByTheOverride) {
    const MotionState before = State();
    Pose p = Current();
    p.values[9] = 1;
    ApplyPoseEdit(program, p, 18, true);
    program.play.hasOverrideSpin = true;
    program.play.overridePercent = 50;
    ApplyOverride(program);
    const MotionState reflected = State();
    EXPECT_EQ(Times(), (std::vector<int>{5, 10, 15, 20, 25, 30}));
    Undo(program);
    EXPECT_EQ(State(), before);
    Redo(program);
    EXPECT_EQ(State(), reflected);
}

TEST_F(HistoryTest, The501stChangePushesOutTheOldest) {
    std::vector<MotionState> states{State()};
    for (int i = 1; i <= 501; ++i) {
        RecordLinkChange(program, HistoryMode::Record);
        motion().SetTime(i % 6, static_cast<uint16_t>(1 + i % 239));
        states.push_back(State());
    }
    EXPECT_EQ(program.editing.history.undoCount, 500);
    for (int i = 501; i > 1; --i) {
        ASSERT_TRUE(CanUndo(program));
        Undo(program);
        ASSERT_EQ(State(), states[i - 1]) << "undo " << i;
    }
    EXPECT_FALSE(CanUndo(program));
    EXPECT_FALSE(host.canUndo);
    Undo(program);
    EXPECT_EQ(State(), states[1]) << "the first change cannot be undone";
    for (int i = 2; i <= 501; ++i) Redo(program);
    EXPECT_EQ(State(), states[501]);
    EXPECT_FALSE(CanRedo(program));
}

// Edits that change the motion's length and its links, undone and redone in any order:
// each undo and redo lands on the exact motion it stood at, as older entries keep only where
// their links differ from the entry after them.
TEST_F(HistoryTest, AnyMixOfEditsUndosAndRedosLandsOnTheExactMotion) {
    std::mt19937 random(14);
    Timeline t{{State()}, {}};
    for (int step = 0; step < 600; ++step) {
        const unsigned what = random() % 8;
        if (const char* took = UndoOrRedo(what, t)) {
            ASSERT_EQ(State(), t.done.back()) << took << " at step " << step;
            continue;
        }
        // Choosing a pose is not recorded: the motion before the edit is the one chosen on.
        SelectPose(program, static_cast<int>(random() % motion().count()), SelectHow::Number,
                   SendMode::OwnTime);
        t.done.back() = State();
        const int entries = program.editing.history.undoCount;
        switch (random() % 4) {
            case 0:
                SplitPose(program);
                break;
            case 1:
                if (motion().count() > 3) DeletePose(program);
                break;
            case 2: {
                RecordLinkChange(program, HistoryMode::Record);
                const auto count = static_cast<unsigned>(motion().count());
                const auto timed = static_cast<int>(random() % count);
                motion().SetTime(timed,
                                 static_cast<uint16_t>(
                                     1 + (motion().pose(timed).time + 1 + random() % 200) % 239));
                const auto target = static_cast<int16_t>(random() % count);
                motion().SetNextPose(static_cast<int>(random() % count), target);
                break;
            }
            default: {
                Pose pose = Current();
                pose.values[9] = static_cast<int16_t>(pose.values[9] + 1 + random() % 50);
                ApplyPoseEdit(program, pose, 18, true);
                break;
            }
        }
        if (program.editing.history.undoCount == entries) continue;
        t.done.push_back(State());
        t.undone.clear();
    }
    UndoAll(t);
}

// Edits of known poses (a wheel notch, a spin step, a time-knob drag) keep only those poses'
// links. Mixed with edits of the whole motion, with changes that are not recorded (the
// override's reflection, a knob drag after its entry) and with undos and redos in any order,
// every undo and redo still lands on the exact motion.
TEST_F(HistoryTest, EditsOfKnownPosesUndoAndRedoToTheExactMotion) {
    std::mt19937 random(29);
    Timeline t{{State()}, {}};
    const auto anyTime = [&] { return static_cast<uint16_t>(1 + random() % 239); };
    for (int step = 0; step < 1500; ++step) {
        const unsigned what = random() % 10;
        if (const char* took = UndoOrRedo(what, t)) {
            ASSERT_EQ(State(), t.done.back()) << took << " at step " << step;
            continue;
        }
        const auto count = static_cast<unsigned>(motion().count());
        const int a = static_cast<int>(random() % count);
        const int b = static_cast<int>(random() % count);
        // Choosing a pose is not recorded: the motion before the edit is the one chosen on.
        SelectPose(program, a, SelectHow::Number, SendMode::OwnTime);
        t.done.back() = State();
        bool recorded = true;
        switch (random() % 7) {
            case 0:
            case 1: {
                UndoRecorder undo = UndoRecorder::LinkChange(program, {a, b}, HistoryMode::Record);
                motion().SetTime(a, anyTime());
                motion().SetNextPose(b, static_cast<int16_t>(random() % count));
                motion().SetBreakPose(b, static_cast<int16_t>(random() % count));
                undo.Commit();
                break;
            }
            case 2: {
                // A knob drag: its entry first, then moves that are not recorded.
                UndoRecorder::LinkChange(program, {a}, HistoryMode::Record).Commit();
                for (int move = 0; move < 3; ++move) {
                    const UndoRecorder unrecorded =
                        UndoRecorder::LinkChange(program, {a}, HistoryMode::None);
                    motion().SetTime(a, anyTime());
                }
                break;
            }
            case 3: {
                recorded = false;
                const UndoRecorder unrecorded =
                    UndoRecorder::LinkChange(program, {b}, HistoryMode::None);
                motion().SetTime(b, anyTime());
                break;
            }
            case 4:
                recorded = false;
                program.play.hasOverrideSpin = true;
                program.play.overridePercent = 90 + static_cast<int>(random() % 30);
                ApplyOverride(program);
                break;
            case 5:
                if (random() % 2 == 0 || count < 4) {
                    SplitPose(program);
                } else {
                    DeletePose(program);
                }
                break;
            default: {
                Pose pose = Current();
                pose.values[9] = static_cast<int16_t>(pose.values[9] + 1 + random() % 50);
                ApplyPoseEdit(program, pose, 18, true);
                break;
            }
        }
        if (recorded) {
            t.done.push_back(State());
            t.undone.clear();
        } else {
            // Not undoable: undo goes back past it, redo comes back to the motion as it is.
            t.done.back() = State();
        }
    }
    UndoAll(t);
}

// What a run of notches holds: each entry the links of the poses it changed, and every pose's
// links once.
TEST_F(HistoryTest, AnEntryOfKnownPosesHoldsOnlyTheirLinks) {
    BuildPlain(1000);
    const auto held = [&] {
        size_t triples = 0;
        for (const HistoryEntry& e : program.editing.history.undo) {
            triples += e.links.links.size() + e.links.changes.size();
        }
        return triples;
    };
    RecordLinkChange(program, HistoryMode::Record);
    for (int i = 0; i < 300; ++i) {
        UndoRecorder undo = UndoRecorder::LinkChange(program, {i, 999 - i}, HistoryMode::Record);
        motion().SetTime(i, 5);
        motion().SetTime(999 - i, 6);
        undo.Commit();
    }
    EXPECT_LE(held(), 1000u + 300 * 2);
    SplitPose(program);
    EXPECT_LE(held(), 1001u + 300 * 2);
}

TEST_F(HistoryTest, ANewChangeDropsTheRedoStack) {
    SplitPose(program);
    DuplicatePose(program);
    Undo(program);
    EXPECT_TRUE(host.canRedo);
    DeletePose(program);
    EXPECT_FALSE(host.canRedo);
    EXPECT_FALSE(CanRedo(program));
    const MotionState now = State();
    Redo(program);
    EXPECT_EQ(State(), now);
    Undo(program);
    Undo(program);
    EXPECT_FALSE(CanUndo(program));
}

TEST_F(HistoryTest, RecordsMarkTheMotionModifiedAndUndoDoesNotClearIt) {
    host.SetWindowTitle(u"t");
    SplitPose(program);
    SplitPose(program);
    EXPECT_EQ(host.WindowTitle(), u"t *");
    Undo(program);
    Undo(program);
    EXPECT_NE(GetStateFlags(program) & kStateModified, 0);
}

TEST_F(HistoryTest, UndoOfAPoseChangeBeyondTheMotionStillRestoresTheSnapshot) {
    SelectPose(program, 5, SelectHow::Number, SendMode::OwnTime);
    Pose p = Current();
    p.values[9] = 321;
    ApplyPoseEdit(program, p, 18, true);
    for (int i = 0; i < motion().count(); ++i) motion().SetTime(i, 1);
    // The motion shrinks outside the history (as only undo itself does).
    RemovePoses(program, 4, 5, HistoryMode::PushRedo);
    ClearRedo(program);
    const std::vector<int> tagsBefore = Tags();
    Undo(program);
    EXPECT_EQ(Tags(), tagsBefore);
    EXPECT_EQ(Times(), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(motion().currentIndex, 3) << "the recorded pose 5 is beyond the end";
    EXPECT_TRUE(CanRedo(program));
    Redo(program);
    EXPECT_EQ(motion().count(), 4);
}

// An entry is taken when its recorder is made and kept only by Commit: a change left
// uncommitted records nothing and keeps the redo stack and the modified mark as they were.
TEST_F(HistoryTest, ARecorderKeepsTheMotionFromBeforeTheChangeAndOnlyWhenCommitted) {
    SplitPose(program);
    Undo(program);
    program.edit.flags.store(0);
    const MotionState before = State();
    {
        UndoRecorder cancelled = UndoRecorder::LinkChange(program, HistoryMode::Record);
        UndoRecorder moved = std::move(cancelled);
        UndoRecorder none = UndoRecorder::PoseChange(program, 2, HistoryMode::None);
        none.Commit();
    }
    EXPECT_FALSE(CanUndo(program));
    EXPECT_TRUE(CanRedo(program));
    EXPECT_EQ(GetStateFlags(program) & kStateModified, 0);

    {
        UndoRecorder undo = UndoRecorder::PoseChange(program, 2, HistoryMode::Record);
        motion().SetValue(2, 9, 77);
        motion().SetTime(4, 1);
        undo.Commit();
        undo.Commit();
    }
    const MotionState after = State();
    EXPECT_EQ(program.editing.history.undoCount, 1);
    EXPECT_FALSE(CanRedo(program));
    EXPECT_NE(GetStateFlags(program) & kStateModified, 0);
    Undo(program);
    EXPECT_EQ(State(), before);
    Redo(program);
    EXPECT_EQ(State(), after);
}

TEST_F(HistoryTest, ClearHistoryLeavesNothingToUndoOrRedo) {
    SplitPose(program);
    SplitPose(program);
    Undo(program);
    ClearHistory(program);
    EXPECT_FALSE(host.canUndo);
    EXPECT_FALSE(host.canRedo);
    const MotionState now = State();
    Undo(program);
    Redo(program);
    EXPECT_EQ(State(), now);
}

}  // namespace
}  // namespace pelvano::test
