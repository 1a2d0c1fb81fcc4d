// Painting the motion area on the shipped humanoid skins, scrolled into the middle of a
// 2,000-pose motion: a full repaint (after a layout request: scrolling, loading, insertion)
// and the incremental repaint after one pose's time changed. Each is measured as a whole
// widget repaint on the offscreen platform and reported against the frame budget of 16.7 ms
// (counter "budget_pct": the share of the frame one repaint takes). The baseline is the least any
// frame costs: a widget of the same size that only copies a ready picture to the screen.
//
// The skins come from the program folder next to this binary (build pelvano_program_data).
#include <functional>
#include <memory>

#include "editing/history.h"
#include "editing/motion.h"
#include "editing/ui/motion_area.h"
#include "ui_bench_support.h"

namespace {

using namespace pelvano;
using namespace pelvano::bench;

constexpr int kPoses = 2000;
const QSize kAreaSize(400, 640);

// The humanoid project with a motion of 2,000 linked poses, pose 1,000 current (so the
// area scrolls to it), shown in a motion area of 400 x 640.
struct Editor : HumanoidProgram {
    std::unique_ptr<MotionArea> area;
    bool ready = false;

    Editor() {
        if (!loaded) return;
        PoseChain chain;
        for (int i = 0; i < kPoses; ++i) {
            Pose pose;
            pose.time = static_cast<uint16_t>(1 + (i * 37) % 239);
            pose.nextPose = static_cast<int16_t>(i + 1 < kPoses ? i + 1 : -1);
            pose.breakPose = static_cast<int16_t>(i % 25 == 0 ? 0 : -1);
            chain.push_back(MakeNode(pose));
        }
        InstallMotion(program, std::move(chain));
        ClearHistory(program);
        for (int i = 990; i < 1000; ++i) program.editing.motion.nodes[i]->selected = 1;
        SelectPose(program, kPoses / 2, 0, -2);
        area = std::make_unique<MotionArea>(program, nullptr);
        area->resize(kAreaSize);
        area->show();
        WaitExposed(*area);
        area->repaint();
        area->repaint();
        ready = program.skins.LoadedCount() == kSkinCount && area->model().scrollPos() > 0;
    }
};

void MotionAreaFullRepaint(benchmark::State& state, Editor& editor) {
    RunFrames(state, [&] {
        RequestMotionAreaLayout(editor.program);
        editor.area->repaint(editor.area->clientRect());
    });
}

void MotionAreaRepaintAfterOneChange(benchmark::State& state, Editor& editor) {
    Pose& pose = editor.program.editing.motion.nodes[kPoses / 2 + 3]->pose;
    bool flip = false;
    RunFrames(state, [&] {
        pose.time = flip ? 100 : 200;
        flip = !flip;
        editor.area->repaint(editor.area->clientRect());
    });
}

}  // namespace

int main(int argc, char** argv) {
    return RunAreaBenchmarks<Editor>(argc, argv, kAreaSize, [](Editor& editor) {
        benchmark::RegisterBenchmark("BM_MotionArea_FullRepaint", MotionAreaFullRepaint,
                                     std::ref(editor))
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_MotionArea_RepaintAfterOneChange",
                                     MotionAreaRepaintAfterOneChange, std::ref(editor))
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    });
}
