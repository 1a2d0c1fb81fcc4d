// Painting the motion area on the shipped humanoid skins (400 x 640, background on, offscreen
// platform), scrolled to the middle of motions of 100, 1,000, 10,000 and 100,000 poses:
// - a full repaint (after a layout request: scrolling, loading, insertion);
// - the repaint after one pose's time changed (that row and the current row);
// - one wheel notch over the area (the times of the ten selected poses change) and the
//   repaint that follows.
// Each is one whole widget repaint. What a frame costs must not depend on the motion's length,
// so bench/run compares each size with the same work on the 100-pose motion; the full repaint
// is also reported as a share of a 16.7 ms frame.
//
// The skins come from the program folder next to this binary (build pelvano_program_data).
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"
#include "editing/ui/motion_area.h"
#include "ui_bench_support.h"

namespace {

using namespace pelvano;
using namespace pelvano::bench;

const QSize kAreaSize(400, 640);

// A motion of `poses` linked poses, the middle one current (so the area scrolls to it) and
// the ten before it selected, shown in a motion area of 400 x 640.
struct Editor : HumanoidProgram {
    std::unique_ptr<MotionArea> area;
    bool ready = false;
    int poses = 0;

    explicit Editor(int count) : poses(count) {
        if (!loaded) return;
        PoseChain chain;
        for (int i = 0; i < poses; ++i) {
            Pose pose;
            pose.time = static_cast<uint16_t>(1 + (i * 37) % 239);
            // Links name at most pose 32,767.
            const bool linkable = i + 1 < poses && i + 1 <= INT16_MAX;
            pose.nextPose = static_cast<int16_t>(linkable ? i + 1 : -1);
            pose.breakPose = static_cast<int16_t>(i % 25 == 0 ? 0 : -1);
            chain.push_back(pose);
        }
        InstallMotion(program, std::move(chain));
        ClearHistory(program);
        program.editing.motion.SelectOnly(poses / 2 - 10, poses / 2 - 1);
        SelectPose(program, poses / 2, SelectHow::Number, SendMode::NoSend);
        area = std::make_unique<MotionArea>(program, nullptr);
        area->resize(kAreaSize);
        area->show();
        WaitExposed(*area);
        area->repaint();
        area->repaint();
        ready = program.skins.LoadedCount() == kSkinCount && area->model().scrollPos() > 0;
    }
};

std::map<int, std::unique_ptr<Editor>>& Editors() {
    static std::map<int, std::unique_ptr<Editor>> editors;
    return editors;
}

Editor* EditorFor(benchmark::State& state) {
    const auto poses = static_cast<int>(state.range(0));
    auto& editor = Editors()[poses];
    if (!editor) editor = std::make_unique<Editor>(poses);
    if (!editor->ready) {
        state.SkipWithError("the humanoid project and its skins are not in the program folder");
        return nullptr;
    }
    return editor.get();
}

void BM_MotionArea_FullRepaint(benchmark::State& state) {
    Editor* editor = EditorFor(state);
    if (!editor) return;
    RunFrames(state, [&] {
        RequestMotionAreaLayout(editor->program);
        editor->area->repaint(editor->area->clientRect());
    });
}

void BM_MotionArea_OneRow(benchmark::State& state) {
    Editor* editor = EditorFor(state);
    if (!editor) return;
    Motion& motion = editor->program.editing.motion;
    const int row = editor->poses / 2 + 3;
    bool flip = false;
    RunFrames(state, [&] {
        motion.SetTime(row, flip ? 100 : 200);
        flip = !flip;
        editor->area->repaint(editor->area->clientRect());
    });
}

void BM_MotionArea_WheelNotch(benchmark::State& state) {
    Editor* editor = EditorFor(state);
    if (!editor) return;
    MotionArea& area = *editor->area;
    const QPointF at(area.width() / 2.0, area.height() / 2.0);
    bool up = false;
    RunFrames(state, [&] {
        QWheelEvent wheel(at, area.mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        up = !up;
        QCoreApplication::sendEvent(&area, &wheel);
        area.repaint(area.clientRect());
    });
    // Each notch records an undo entry; the ring keeps the last 500.
    ClearHistory(editor->program);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterCopyFrameBaseline(kAreaSize);
    const std::pair<const char*, void (*)(benchmark::State&)> benches[] = {
        {"BM_MotionArea_FullRepaint", BM_MotionArea_FullRepaint},
        {"BM_MotionArea_OneRow", BM_MotionArea_OneRow},
        {"BM_MotionArea_WheelNotch", BM_MotionArea_WheelNotch}};
    for (const auto& [name, function] : benches) {
        benchmark::RegisterBenchmark(name, function)
            ->Arg(100)
            ->Arg(1000)
            ->Arg(10000)
            ->Arg(100000)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The areas go before the application does.
    Editors().clear();
    return 0;
}
