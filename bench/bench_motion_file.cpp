// Motion files of 10,000 poses: loading against reading and decoding the same bytes only
// (goal: under 3x), saving against writing the same bytes through the same atomic writer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/text_format.h"
#include "files/motion_file.h"
#include "shell/program.h"

namespace {

using namespace pelvano;

constexpr int kPoses = 10000;

class SilentHost : public Host {
public:
    MsgAnswer ShowMessageBox(int, std::u16string_view, MsgIcon, MsgButtons, MsgOwner) override {
        return MsgAnswer::Ok;
    }
};

struct Setup {
    SilentHost host;
    std::unique_ptr<Program> program;
    PoseChain poses;
    std::string bytes;    // the file
    std::u16string text;  // the file's text, as the writer hands it to TextWrite
    std::filesystem::path folder;

    Setup() {
        folder = std::filesystem::temp_directory_path() /
                 ("pelvano-bench-motion-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        program = std::make_unique<Program>(host, folder);
        for (SliderDef& slider : program->sliders.defs) {
            slider.lowerLimit = INT16_MIN;
            slider.upperLimit = INT16_MAX;
        }
        program->rom.voiceVariable = 64;
        for (int i = 0; i < kPoses; ++i) {
            Pose pose;
            pose.time = static_cast<uint16_t>(1 + i % 239);
            for (int a = 0; a < AXIS_COUNT; ++a) {
                pose.values[a] = static_cast<int16_t>(i * 131 + a * 977);
            }
            pose.nextPose = static_cast<int16_t>(i + 1 < kPoses ? i + 1 : -1);
            pose.breakPose = static_cast<int16_t>(i % 100 == 0 ? kPoses - 1 : -1);
            poses.push_back(MakeNode(pose));
        }
        bytes = MotionFileBytes(*program, poses);
        TextFilePtr in = TextOpenBytes(bytes);
        std::u16string line;
        while (TextReadLine(line, kLineLimitMotion, in.get()) != 0) {
            // TextWrite puts the CR back before each LF.
            if (!line.empty() && line.back() == u'\r') line.pop_back();
            text += line;
            text += u'\n';
        }
    }
    ~Setup() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_LoadBaseline_ReadAndDecode(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state) {
        TextFilePtr file = TextOpenBytes(s.bytes);
        std::u16string line;
        size_t lines = 0;
        while (TextReadLine(line, kLineLimitMotion, file.get()) != 0) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void BM_LoadMotion(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state) {
        std::optional<PoseChain> poses = ReadMotionBytes(*s.program, s.bytes, "bench.txt");
        if (!poses || poses->size() != kPoses) state.SkipWithError("wrong pose count");
        benchmark::DoNotOptimize(poses);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void BM_SaveBaseline_WriteSameBytes(benchmark::State& state) {
    Setup& s = Shared();
    const std::filesystem::path target = s.folder / "baseline.txt";
    for (auto _ : state) {
        TextFilePtr file = TextOpen(target, "w");
        TextWrite(file.get(), s.text);
        if (TextClose(std::move(file)) != 0) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void BM_SaveMotion(benchmark::State& state) {
    Setup& s = Shared();
    const std::filesystem::path target = s.folder / "motion.txt";
    for (auto _ : state) {
        if (!WriteMotionFile(*s.program, target, s.poses)) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void BM_SaveBaseline_EncodeToMemory(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state) {
        TextFilePtr file = TextOpenMemory();
        TextWrite(file.get(), s.text);
        benchmark::DoNotOptimize(file->bytes().size());
        TextClose(std::move(file));
    }
}

void BM_SaveMotionToMemory(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state) {
        std::string bytes = MotionFileBytes(*s.program, s.poses);
        benchmark::DoNotOptimize(bytes.size());
    }
}

BENCHMARK(BM_LoadBaseline_ReadAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMotion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBaseline_WriteSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMotion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBaseline_EncodeToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMotionToMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
