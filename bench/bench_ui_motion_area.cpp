// Painting the motion area on the shipped humanoid skins, scrolled into the middle of a
// 2,000-pose motion: a full repaint (after a layout request: scrolling, loading, insertion)
// and the incremental repaint after one pose's time changed. Each is measured as a whole
// widget repaint on the offscreen platform and reported against the frame budget of 16.7 ms
// (counter "budget_pct": the share of the frame one repaint takes). The baseline is the least any
// frame costs: a widget of the same size that only copies a ready picture to the screen.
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

#include "editing/history.h"
#include "editing/motion.h"
#include "editing/ui/motion_area.h"
#include "files/ui/qt_image_decoder.h"
#include "frame/program.h"
#include "frame/startup.h"
#include "frame/ui/qt_text.h"

namespace {

using namespace pelvano;

constexpr int kPoses = 2000;
constexpr double kFrameBudgetSeconds = 1.0 / 60.0;
const QSize kAreaSize(400, 640);

class SilentHost : public Host {
public:
    MsgAnswer ShowMessageBox(int, std::u16string_view, MsgIcon, MsgButtons, MsgOwner) override {
        return MsgAnswer::Ok;
    }
};

std::filesystem::path ProgramFolder() {
    return QStringToPath(QCoreApplication::applicationDirPath());
}

// A shown window paints only once the platform has exposed it.
void WaitExposed(QWidget& widget) {
    for (int i = 0; i < 1000 && !(widget.windowHandle() && widget.windowHandle()->isExposed());
         ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The humanoid project with a motion of 2,000 linked poses, pose 1,000 current (so the
// area scrolls to it), shown in a motion area of 400 x 640.
struct Editor {
    SilentHost host;
    Program program{host, ProgramFolder()};
    std::unique_ptr<MotionArea> area;
    bool ready = false;

    Editor() {
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        if (!LoadProject(program, ProgramFolder() / "models" / "humanoid" / "humanoid.rpj", true)) {
            return;
        }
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

// Runs `frame` as the benchmark's loop and reports each frame as a share of the budget.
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
    benchmark::RegisterBenchmark("BM_MotionArea_FullRepaint", MotionAreaFullRepaint,
                                 std::ref(editor))
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_MotionArea_RepaintAfterOneChange",
                                 MotionAreaRepaintAfterOneChange, std::ref(editor))
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
