// Editing in motions of 1,000, 10,000 and 100,000 poses:
// - split, duplicate and delete in the middle (bench/run compares the sizes: no worse than
//   linear);
// - the memory the undo ring holds after 500 pose edits (every tenth also changing the
//   pose's time), against what those edits changed: one pose's old content each, plus the
//   link entry of each changed time;
// - 500 undos and 500 redos of those edits (compared across the sizes by bench/run).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"
#include "editing/motion_edit.h"
#include "shell/program.h"

namespace {

using namespace pelvano;

constexpr int kUndoSteps = 500;

class SilentHost : public Host {
public:
    MsgAnswer ShowMessageBox(MessageId, std::u16string_view, MsgIcon, MsgButtons,
                             MsgOwner) override {
        return MsgAnswer::Ok;
    }
};

struct Editor {
    SilentHost host;
    Program program{host, std::filesystem::temp_directory_path()};

    explicit Editor(int poses) {
        for (SliderDef& slider : program.sliders.defs) {
            slider.lowerLimit = INT16_MIN;
            slider.upperLimit = INT16_MAX;
        }
        program.rom.voiceVariable = AXIS_COUNT;
        PoseChain chain;
        for (int i = 0; i < poses; ++i) {
            Pose pose;
            pose.time = static_cast<uint16_t>(1 + i % 239);
            for (int a = 0; a < AXIS_COUNT; ++a) pose.values[a] = static_cast<int16_t>(i + a);
            // Links name at most pose 32,767.
            pose.nextPose = static_cast<int16_t>(i + 1 < poses && i + 1 <= INT16_MAX ? i + 1 : -1);
            pose.breakPose = static_cast<int16_t>(i % 50 == 0 ? std::min(poses - 1, 30000) : -1);
            chain.push_back(pose);
        }
        InstallMotion(program, std::move(chain));
        SelectPose(program, poses / 2, SelectHow::Number, SendMode::NoSend);
        ClearHistory(program);
    }
};

// Each command is undone (not timed) so the motion stays the same length.
template <void (*Command)(EditingContext&)>
void BM_CommandInTheMiddle(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    Editor editor(n);
    for (auto _ : state) {
        Command(editor.program);
        state.PauseTiming();
        Undo(editor.program);
        ClearRedo(editor.program);
        SelectPose(editor.program, n / 2, SelectHow::Number, SendMode::NoSend);
        state.ResumeTiming();
    }
}

void EditPose(Program& program, int poses, int i) {
    SelectPose(program, (i * 7) % poses, SelectHow::Number, SendMode::NoSend);
    Pose pose = GetCurrentPose(program);
    pose.values[i % AXIS_COUNT] = static_cast<int16_t>(-i);
    if (i % 10 == 0) pose.time = static_cast<uint16_t>(pose.time + 1);
    ApplyPoseEdit(program, pose, 18, true);
}

void EditPoses(Program& program, int poses) {
    for (int i = 0; i < kUndoSteps; ++i) EditPose(program, poses, i);
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// The heap the ring holds after 500 edits ("held"), and what each entry after the first
// adds ("per_entry"); against what the edits changed: one pose's old content each plus the
// link entry of each changed time ("changed", "per_entry_changed"). The ring's newest entry
// always holds every pose's links, as the edit it records comes after it: "changed_and_newest"
// adds that list to what changed.
void BM_UndoMemory(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    Editor editor(n);
    size_t held = 0;
    double perEntry = 0;
    for (auto _ : state) {
        ClearHistory(editor.program);
        const size_t before = HeapInUse();
        EditPose(editor.program, n, 0);
        const size_t first = HeapInUse();
        for (int i = 1; i < kUndoSteps; ++i) EditPose(editor.program, n, i);
        held = HeapInUse() - before;
        perEntry = static_cast<double>(HeapInUse() - first) / (kUndoSteps - 1);
    }
    if (editor.program.editing.history.undoCount != kUndoSteps) state.SkipWithError("lost");
    const double changed =
        static_cast<double>(kUndoSteps * sizeof(Pose) + (kUndoSteps / 10) * sizeof(LinkTriple));
    state.counters["held"] = static_cast<double>(held);
    state.counters["changed"] = changed;
    state.counters["changed_and_newest"] =
        changed + static_cast<double>(static_cast<size_t>(n) * sizeof(LinkTriple));
    state.counters["per_entry"] = perEntry;
    state.counters["per_entry_changed"] = changed / kUndoSteps;
}

// 500 undos and 500 redos per iteration.
void BM_UndoRedo(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    Editor editor(n);
    Program& program = editor.program;
    EditPoses(program, n);
    for (auto _ : state) {
        for (int i = 0; i < kUndoSteps; ++i) Undo(program);
        for (int i = 0; i < kUndoSteps; ++i) Redo(program);
    }
    if (program.editing.history.undoCount != kUndoSteps) state.SkipWithError("history lost");
}

#define SIZES Arg(1000)->Arg(10000)->Arg(100000)
BENCHMARK(BM_CommandInTheMiddle<SplitPose>)->Name("BM_Split")->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandInTheMiddle<DuplicatePose>)
    ->Name("BM_Duplicate")
    ->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandInTheMiddle<DeletePose>)
    ->Name("BM_Delete")
    ->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoMemory)->SIZES->Iterations(1);
BENCHMARK(BM_UndoRedo)->SIZES->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
