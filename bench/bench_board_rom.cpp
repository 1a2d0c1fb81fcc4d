// Writing the board ROM. Building the settings-and-motion image of the shipped humanoid project
// with ten mode switches (five auto-demo scripts, five operation maps, 50 motions read from
// their files and encoded), against copying the same number of bytes; and a complete ROM write
// (a full 64 KB settings area plus 300 KB of voices) through the embedded transport, against
// the virtual flash's own erase and program time for the same blocks and pages, driven on a
// board directly. The shipped project comes from the program folder: build
// pelvano_program_data first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "base/paths.h"
#include "base/text.h"
#include "board/board_memory.h"
#include "board/playback.h"
#include "board/rom_image.h"
#include "board/rom_voices.h"
#include "board/rom_writer.h"
#include "editing/image_decoder.h"
#include "files/auto_demo_script.h"
#include "files/motion_file.h"
#include "files/operation_map.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "tqlib/tqlib.h"
#include "vboard/board.h"

namespace {

using namespace pelvano;
namespace fs = std::filesystem;

constexpr int kMotions = 50;
constexpr int kPosesPerMotion = 25;  // 21 axes: 25 x 48 + 2 bytes a motion
constexpr int kVoices = 6;
constexpr uint32_t kVoiceBytes = 51200;  // 300 KB in all

class QuietHost : public Host {
public:
    MsgAnswer ShowMessageBox(int, std::u16string_view, MsgIcon, MsgButtons buttons,
                             MsgOwner) override {
        ++messages;
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
    }
    int messages = 0;
};

class AnySkinDecoder : public ImageDecoder {
public:
    std::optional<SkinImage> Decode(std::span<const uint8_t> bytes,
                                    std::string_view) const override {
        if (bytes.empty()) return std::nullopt;
        return SkinImage{1, 1, {0xFF000000u}};
    }
};

std::u16string Name(const char* prefix, int n) { return Ascii(prefix + std::to_string(n)); }

// A PCM WAV header followed by `size` - 44 bytes of samples.
void WriteVoice(const fs::path& file, uint32_t size) {
    std::string bytes(size, '\x80');
    const uint32_t data = size - 44;
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
    std::memcpy(&bytes[0], "RIFF", 4);
    put32(4, size - 8);
    std::memcpy(&bytes[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 8000);
    put32(28, 8000);
    put16(32, 1);
    put16(34, 8);
    std::memcpy(&bytes[36], "data", 4);
    put32(40, data);
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

// A copy of the shipped humanoid with 50 motions, ten mode switches and six voices.
struct Project {
    Project() : program(host, RunningProgramFolder()) {
        const fs::path shipped = RunningProgramFolder() / "models" / "humanoid";
        folder = fs::temp_directory_path() / ("pelvano_bench_rom_" + std::to_string(::getpid()));
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder / "motion");
        fs::copy(shipped, folder, fs::copy_options::recursive, ec);
        program.skins.SetDecoder(std::make_shared<AnySkinDecoder>());
        program.board.pause = [](std::chrono::milliseconds) {};
        loaded = !ec && LoadProject(program, folder / "humanoid.rpj", true);
        if (!loaded) return;
        const int axes = PlayedAxisCount(program);
        for (int m = 0; m < kMotions; ++m) {
            PoseChain poses;
            for (int i = 0; i < kPosesPerMotion; ++i) {
                auto node = std::make_unique<PoseNode>();
                node->pose.time = 10;
                for (int a = 0; a < axes; ++a) {
                    node->pose.values[a] = static_cast<int16_t>((m * 37 + i * 11 + a) % 2000);
                }
                node->pose.nextPose = static_cast<int16_t>(i + 1 < kPosesPerMotion ? i + 1 : -1);
                poses.push_back(std::move(node));
            }
            WriteMotionFile(program, ResolveStoredPath(folder, Motion(m)), poses);
        }
        for (int k = 0; k < 5; ++k) {
            AutoDemoScript script;
            script.startupMotion = Motion(k);
            for (int e = 0; e < 12; ++e) script.entries.push_back({Motion((k * 7 + e) % 40), e});
            WriteAutoDemoScript(folder, Name("demo", k) + u".rsc", script);
            program.modeVoice.modeSwitches[k] = {Name("demo", k) + u".rsc", kScriptAutoDemo};
        }
        for (int k = 5; k < 10; ++k) {
            OperationMap map;
            for (int n = 0; n < kMapCount; ++n) {
                map.maps[n].enabled = 1;
                for (int r = 0; r < kMapRowCount; ++r) {
                    map.maps[n].rows[r] = {Motion(40 + (k + n + r) % 10), 1, 0};
                }
            }
            WriteOperationMap(folder, Name("map", k) + u".rsc", map);
            program.modeVoice.modeSwitches[k] = {Name("map", k) + u".rsc", kScriptOperationMap};
        }
        for (int v = 0; v < kVoices; ++v) {
            WriteVoice(ResolveStoredPath(folder, Name("voice", v) + u".wav"), kVoiceBytes);
            program.modeVoice.voices[v] = {Name("voice", v) + u".wav", 1};
        }
    }
    ~Project() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    static std::u16string Motion(int m) { return Name("motion\\m", m) + u".txt"; }

    RomImage Build() {
        RomImageSource source;
        source.settings = program.rom;
        source.robotName = program.project.robotName;
        source.withMotions = true;
        source.switches = program.modeVoice.modeSwitches;
        source.projectFolder = folder;
        source.axisCount = PlayedAxisCount(program);
        return BuildRomImage(program, source);
    }

    QuietHost host;
    Program program;
    fs::path folder;
    bool loaded = false;
};

Project& Shared() {
    static Project project;
    return project;
}

void BM_BuildRomImage(benchmark::State& state) {
    Project& p = Shared();
    if (!p.loaded) {
        state.SkipWithError("no shipped humanoid in the program folder");
        return;
    }
    uint32_t end = 0;
    for (auto _ : state) {
        RomImage image = p.Build();
        end = image.end;
        benchmark::DoNotOptimize(image.bytes.data());
        if (image.overflow) state.SkipWithError("the image overflowed");
    }
    state.counters["bytes"] = end;
    state.counters["messages"] = p.host.messages;
}
BENCHMARK(BM_BuildRomImage)->Unit(benchmark::kMillisecond);

// Baseline: a zero-filled 128 KB image with as many bytes copied into it as the built one has.
void BM_CopyImageBytes(benchmark::State& state) {
    Project& p = Shared();
    if (!p.loaded) {
        state.SkipWithError("no shipped humanoid in the program folder");
        return;
    }
    const RomImage built = p.Build();
    for (auto _ : state) {
        std::vector<uint8_t> image(board::kRomImageBuffer, 0);
        std::memcpy(image.data(), built.bytes.data(), built.end);
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["bytes"] = built.end;
}
BENCHMARK(BM_CopyImageBytes)->Unit(benchmark::kMillisecond);

// The complete write through the embedded transport, with the virtual flash's default
// timing (4 ms a block, 0.4 ms a page).
void BM_RomWrite(benchmark::State& state) {
    Project& p = Shared();
    if (!p.loaded) {
        state.SkipWithError("no shipped humanoid in the program folder");
        return;
    }
    const RomImage image = p.Build();
    if (image.WriteLength() != 0x10000) {
        state.SkipWithError("the settings area is not full");
        return;
    }
    RomWriteRequest request;
    request.writeSettings = request.writeMotions = request.writeVoices = true;
    for (auto _ : state) {
        if (RunRomWrite(p.program, request) != 1) state.SkipWithError("the write failed");
    }
    const VoiceBlock voices = BuildVoiceBlock(p.program, p.program.modeVoice, p.folder);
    state.counters["voiceBytes"] = static_cast<double>(voices.size);
}
BENCHMARK(BM_RomWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline: the same erases and programs applied to a board one after the other, each as soon
// as the previous has finished (2 blocks and 128 pages, then the voice blocks and pages).
void BM_VirtualFlashFloor(benchmark::State& state) {
    const uint32_t voiceLength = kVoiceTableBytes + kVoices * kVoiceBytes;
    vboard::Board board;
    const std::int32_t open[4] = {6498, 4096, 256, 511};
    board.Greet(open);
    std::vector<uint8_t> page(512, 0);
    auto run = [&](uint32_t address, bool erase) {
        vboard::BatchItem item{address, erase ? 0u : 512u,
                               erase ? std::span<const uint8_t>{} : page};
        if (board.ApplyBatch(std::span(&item, 1)) != vboard::Refusal::kNone) {
            state.SkipWithError("the board refused a flash step");
        }
        while (board.Running().flashState != board::kFlashStateDone &&
               board.Running().flashState != board::kFlashStateFailed) {
            std::this_thread::yield();
        }
    };
    auto area = [&](uint32_t start, uint32_t length) {
        for (uint32_t at = start; at < start + length; at += board::kEraseBlockSize) run(at, true);
        for (uint32_t at = start; at < start + length; at += board::kProgramPageSize)
            run(at, false);
    };
    for (auto _ : state) {
        area(0, 0x10000);
        area(board::kRomVoiceArea, voiceLength);
    }
}
BENCHMARK(BM_VirtualFlashFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
