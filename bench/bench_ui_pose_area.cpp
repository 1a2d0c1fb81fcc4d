// Painting the pose area on the shipped humanoid skins with all 64 sliders enabled: a full
// repaint (after a layout request: resizing, moving sliders, a display flip, settings) and
// the incremental repaint after one slider's value changed, which draws that slider only.
// Each is measured as a whole widget repaint on the offscreen platform and reported against
// the frame budget of 16.7 ms (counter "budget_pct": the share of the frame one repaint
// takes). The baseline is the least any frame costs: a widget of the same size that only
// copies a ready picture to the screen.
//
// The skins come from the program folder next to this binary (build pelvano_program_data).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "editing/motion.h"
#include "editing/ui/pose_area.h"
#include "files/ui/qt_image_decoder.h"
#include "frame/program.h"
#include "frame/startup.h"
#include "frame/text.h"
#include "frame/ui/qt_text.h"

namespace {

using namespace pelvano;

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;
const QSize kAreaSize(880, 850);
constexpr int kColumns = 4;

class SilentHost : public Host {
public:
    MsgAnswer ShowMessageBox(int, std::u16string_view, MsgIcon, MsgButtons, MsgOwner) override {
        return MsgAnswer::Ok;
    }
};

std::filesystem::path ProgramFolder() {
    return QStringToPath(QCoreApplication::applicationDirPath());
}

void WaitExposed(QWidget& widget) {
    for (int i = 0; i < 1000 && !(widget.windowHandle() && widget.windowHandle()->isExposed());
         ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The humanoid project with every slider enabled, named and laid out in four columns of 16,
// each with the humanoid's font, side texts and angle format; a few selected, the reference
// pose valid, so every part of a slider is drawn.
struct Editor {
    SilentHost host;
    Program program{host, ProgramFolder()};
    std::unique_ptr<PoseArea> area;
    bool ready = false;

    Editor() {
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        if (!LoadProject(program, ProgramFolder() / "models" / "humanoid" / "humanoid.rpj", true)) {
            return;
        }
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

template <typename Frame>
void RunFrames(benchmark::State& state, Frame frame) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0) {
        state.counters["budget_pct"] =
            100.0 * elapsed.count() / static_cast<double>(state.iterations()) / kFrameBudgetSeconds;
    }
}

class PictureWidget : public QWidget {
public:
    explicit PictureWidget(QImage picture) : picture_(std::move(picture)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, picture_);
    }

private:
    QImage picture_;
};

void BM_Baseline_CopyFrame(benchmark::State& state) {
    QImage picture(kAreaSize, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    PictureWidget widget(picture);
    widget.resize(kAreaSize);
    widget.show();
    WaitExposed(widget);
    RunFrames(state, [&] { widget.repaint(); });
}
BENCHMARK(BM_Baseline_CopyFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The editor lives in main so that its widget goes before the application does.
    Editor editor;
    if (!editor.ready) {
        std::fprintf(stderr, "the humanoid project and its skins are not in %s\n",
                     ProgramFolder().string().c_str());
        return 1;
    }
    benchmark::RegisterBenchmark("BM_PoseArea64_FullRepaint", PoseAreaFullRepaint, std::ref(editor))
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PoseArea64_RepaintAfterOneChange",
                                 PoseAreaRepaintAfterOneChange, std::ref(editor))
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
