// Editing in long motions: split, duplicate and delete in the middle of a 10,000-pose motion,
// and 500 undos and redos of pose changes on a 2,000-pose motion. The baseline is copying
// every pose of the motion once per operation (what a whole-motion snapshot would cost);
// each operation is linear in the motion length and should stay well below it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "editing/history.h"
#include "editing/motion.h"
#include "editing/motion_edit.h"
#include "shell/program.h"

namespace {

using namespace pelvano;

constexpr int kLongMotion = 10000;
constexpr int kUndoMotion = 2000;
constexpr int kUndoSteps = 500;

class SilentHost : public Host {
public:
    MsgAnswer ShowMessageBox(int, std::u16string_view, MsgIcon, MsgButtons, MsgOwner) override {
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
            pose.nextPose = static_cast<int16_t>(i + 1 < poses ? i + 1 : -1);
            pose.breakPose = static_cast<int16_t>(i % 50 == 0 ? poses - 1 : -1);
            chain.push_back(MakeNode(pose));
        }
        InstallMotion(program, std::move(chain));
        SelectPose(program, poses / 2, 0, -2);
        ClearHistory(program);
    }
};

void BM_Baseline_CopyPoses(benchmark::State& state) {
    Editor editor(static_cast<int>(state.range(0)));
    const Motion& motion = editor.program.editing.motion;
    for (auto _ : state) {
        std::vector<Pose> copy;
        copy.reserve(motion.nodes.size());
        for (const auto& node : motion.nodes) copy.push_back(node->pose);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Baseline_CopyPoses)->Arg(kLongMotion)->Unit(benchmark::kMicrosecond);

// Each command is undone (not timed) so the motion stays the same length.
template <void (*Command)(EditingContext&)>
void BM_CommandInTheMiddle(benchmark::State& state) {
    Editor editor(kLongMotion);
    for (auto _ : state) {
        Command(editor.program);
        state.PauseTiming();
        Undo(editor.program);
        ClearRedo(editor.program);
        SelectPose(editor.program, kLongMotion / 2, 0, -2);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommandInTheMiddle<SplitPose>)->Name("BM_Split")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandInTheMiddle<DuplicatePose>)
    ->Name("BM_Duplicate")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandInTheMiddle<DeletePose>)->Name("BM_Delete")->Unit(benchmark::kMicrosecond);

// The baseline for the undo run: one whole-motion copy per undo and per redo.
void BM_Baseline_CopyPosesPerUndoAndRedo(benchmark::State& state) {
    Editor editor(kUndoMotion);
    const Motion& motion = editor.program.editing.motion;
    for (auto _ : state) {
        for (int step = 0; step < 2 * kUndoSteps; ++step) {
            std::vector<Pose> copy;
            copy.reserve(motion.nodes.size());
            for (const auto& node : motion.nodes) copy.push_back(node->pose);
            benchmark::DoNotOptimize(copy.data());
        }
    }
}
BENCHMARK(BM_Baseline_CopyPosesPerUndoAndRedo)->Unit(benchmark::kMillisecond);

// 500 pose changes on different poses, then 500 undos and 500 redos per iteration.
void BM_UndoRedo500PoseChanges(benchmark::State& state) {
    Editor editor(kUndoMotion);
    Program& program = editor.program;
    for (int i = 0; i < kUndoSteps; ++i) {
        SelectPose(program, (i * 7) % kUndoMotion, 0, -2);
        Pose pose = GetCurrentPose(program);
        pose.values[i % AXIS_COUNT] = static_cast<int16_t>(-i);
        ApplyPoseEdit(program, pose, 18, true);
    }
    for (auto _ : state) {
        for (int i = 0; i < kUndoSteps; ++i) Undo(program);
        for (int i = 0; i < kUndoSteps; ++i) Redo(program);
    }
    if (program.editing.history.undoCount != kUndoSteps) state.SkipWithError("history lost");
}
BENCHMARK(BM_UndoRedo500PoseChanges)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
