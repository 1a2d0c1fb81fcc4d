// Painting the pose area on the shipped humanoid skins with all 64 sliders enabled: a full
// repaint (after a layout request: moving sliders, a display flip, settings; here nothing
// changed, so the kept picture is shown), the repaint after one slider's value changed,
// which draws that slider (and what overlaps it) only, and the redraw of everything a new
// size needs. Each is measured as a whole widget repaint on the offscreen platform and
// reported against the frame budget of 16.7 ms (counter "budget_pct": the share of the
// frame one repaint takes). The baseline is the least any frame costs: a widget of the same
// size that only copies a ready picture to the screen.
//
// The skins come from the program folder next to this binary (build pelvano_program_data).
#include <functional>
#include <memory>

#include "base/text.h"
#include "editing/motion.h"
#include "editing/ui/pose_area.h"
#include "ui_bench_support.h"

namespace {

using namespace pelvano;
using namespace pelvano::bench;

const QSize kAreaSize(880, 850);
constexpr int kColumns = 4;

// The humanoid project with every slider enabled, named and laid out in four columns of 16,
// each with the humanoid's font, side texts and angle format; a few selected, the reference
// pose valid, so every part of a slider is drawn.
struct Editor : HumanoidProgram {
    std::unique_ptr<PoseArea> area;
    bool ready = false;

    Editor() {
        if (!loaded) return;
        const SliderDef model = program.sliders.defs[2];
        for (int axis = 0; axis < AXIS_COUNT; ++axis) {
            SliderDef& def = program.sliders.defs[static_cast<size_t>(axis)];
            def = model;
            def.x = 40 + (axis % kColumns) * 212;
            def.y = 32 + (axis / kColumns) * 52;
            def.flagsA = (axis % 7 == 0) ? kSliderSelected : 0;
            def.flagsB = kSliderShowName;
            def.name = FormatText(u"軸%02d", {static_cast<long long>(axis)});
        }
        area = std::make_unique<PoseArea>(program, nullptr);
        area->resize(kAreaSize);
        area->show();
        WaitExposed(*area);
        area->repaint();
        ready = program.skins.LoadedCount() == kSkinCount;
    }
};

void PoseAreaFullRepaint(benchmark::State& state, Editor& editor) {
    RunFrames(state, [&] {
        RequestPoseAreaLayout(editor.program);
        editor.area->repaint();
    });
}

void PoseAreaRepaintAfterOneChange(benchmark::State& state, Editor& editor) {
    Pose pose = GetCurrentPose(editor.program);
    bool flip = false;
    RunFrames(state, [&] {
        pose.values[9] = static_cast<int16_t>(flip ? 1000 : 2000);
        flip = !flip;
        ApplyPoseEdit(editor.program, pose, 18, false);
        editor.area->repaint();
    });
}

// The window's height changes by one pixel each frame: a new back buffer, and every
// slider drawn into it.
void PoseAreaRedrawAfterResize(benchmark::State& state, Editor& editor) {
    bool flip = false;
    RunFrames(state, [&] {
        editor.area->resize(kAreaSize - QSize(0, flip ? 1 : 0));
        flip = !flip;
        editor.area->repaint();
    });
    editor.area->resize(kAreaSize);
}

}  // namespace

int main(int argc, char** argv) {
    return RunAreaBenchmarks<Editor>(argc, argv, kAreaSize, [](Editor& editor) {
        benchmark::RegisterBenchmark("BM_PoseArea64_FullRepaint", PoseAreaFullRepaint,
                                     std::ref(editor))
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_PoseArea64_RepaintAfterOneChange",
                                     PoseAreaRepaintAfterOneChange, std::ref(editor))
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_PoseArea64_RedrawAfterResize", PoseAreaRedrawAfterResize,
                                     std::ref(editor))
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    });
}
