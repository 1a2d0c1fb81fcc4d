// What the area-painting benchmarks share: a host that answers every message box with OK,
// the shipped humanoid project loaded from the program folder next to the binary (build
// pelvano_program_data), a frame loop that reports each repaint as a share of the 16.7 ms
// frame budget (counter "budget_pct"), and the baseline every frame costs at least: a widget
// of the area's size that only copies a ready picture to the screen.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/ui/qt_text.h"
#include "files/ui/qt_image_decoder.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace pelvano::bench {

inline constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

class SilentHost : public Host {
public:
    MsgAnswer ShowMessageBox(MessageId, std::u16string_view, MsgIcon, MsgButtons,
                             MsgOwner) override {
        return MsgAnswer::Ok;
    }
};

inline std::filesystem::path ProgramFolder() {
    return QStringToPath(QCoreApplication::applicationDirPath());
}

// A shown window paints only once the platform has exposed it.
inline void WaitExposed(QWidget& widget) {
    for (int i = 0; i < 1000 && !(widget.windowHandle() && widget.windowHandle()->isExposed());
         ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The humanoid project with its skins decoded by Qt; `loaded` tells whether it loaded.
struct HumanoidProgram {
    SilentHost host;
    Program program{host, ProgramFolder()};
    bool loaded = false;

    HumanoidProgram() {
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        loaded =
            LoadProject(program, ProgramFolder() / "models" / "humanoid" / "humanoid.rpj", true);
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

// Registers "BM_Baseline_CopyFrame" for a widget of `size`.
inline void RegisterCopyFrameBaseline(QSize size) {
    benchmark::RegisterBenchmark("BM_Baseline_CopyFrame",
                                 [size](benchmark::State& state) {
                                     QImage picture(size, QImage::Format_RGB32);
                                     picture.fill(Qt::darkGray);
                                     PictureWidget widget(picture);
                                     widget.resize(size);
                                     widget.show();
                                     WaitExposed(widget);
                                     RunFrames(state, [&] { widget.repaint(); });
                                 })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

// The main of an area benchmark: the application on the offscreen platform unless another
// is chosen, then `Editor` (which has `ready`), the baseline for a widget of `areaSize` and
// the benchmarks `registerAll(editor)` adds. The editor lives here so that its widget goes
// before the application does.
template <typename Editor, typename Register>
int RunAreaBenchmarks(int argc, char** argv, QSize areaSize, Register registerAll) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterCopyFrameBaseline(areaSize);
    Editor editor;
    if (!editor.ready) {
        std::fprintf(stderr, "the humanoid project and its skins are not in %s\n",
                     ProgramFolder().string().c_str());
        return 1;
    }
    registerAll(editor);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace pelvano::bench
