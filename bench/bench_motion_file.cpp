// Motion files of 1,000, 10,000 and 100,000 poses, each against the least the same work can
// cost, measured in the same run:
// - loading (LoadMotionFile, from disk into the editor) against reading the file's bytes
//   block by block (the loader's block size) into one buffer, decoding them as UTF-16 and
//   finding the lines;
// - saving (WriteMotionFile: temporary file, fsync, rename) against formatting the same bytes
//   into one buffer with a loop that knows nothing but this one motion, written with one
//   write to a temporary file, fsync and rename;
// - the file's text in memory (MotionFileBytes) against the same formatting loop alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/text_format.h"
#include "editing/editing_state.h"
#include "editing/motion.h"
#include "files/motion_file.h"
#include "safe_save_floor.h"
#include "shell/program.h"

namespace {

using namespace pelvano;
using bench::WriteOnce;

class SilentHost : public Host {
public:
    MsgAnswer ShowMessageBox(MessageId, std::u16string_view, MsgIcon, MsgButtons,
                             MsgOwner) override {
        return MsgAnswer::Ok;
    }
};

// `n` poses with all 64 axes, links and a break every hundredth pose.
struct Setup {
    SilentHost host;
    std::unique_ptr<Program> program;
    Motion motion;      // as the editor holds it
    std::string bytes;  // the file
    std::filesystem::path folder;
    std::filesystem::path file;

    explicit Setup(int n) {
        folder = std::filesystem::temp_directory_path() /
                 ("pelvano-bench-motion-" + std::to_string(::getpid()) + "-" + std::to_string(n));
        std::filesystem::create_directories(folder);
        program = std::make_unique<Program>(host, folder);
        for (SliderDef& slider : program->sliders.defs) {
            slider.lowerLimit = INT16_MIN;
            slider.upperLimit = INT16_MAX;
        }
        program->rom.voiceVariable = 64;
        PoseChain poses;
        for (int i = 0; i < n; ++i) {
            Pose pose;
            pose.time = static_cast<uint16_t>(1 + i % 239);
            for (int a = 0; a < AXIS_COUNT; ++a) {
                pose.values[a] = static_cast<int16_t>(i * 131 + a * 977);
            }
            pose.nextPose = static_cast<int16_t>(i + 1 < n && i + 1 <= INT16_MAX ? i + 1 : -1);
            pose.breakPose = static_cast<int16_t>(i % 100 == 0 ? std::min(n - 1, 30000) : -1);
            poses.push_back(pose);
        }
        motion.ReplaceNodes(std::move(poses));
        bytes = MotionFileBytes(*program, motion);
        file = folder / "motion.txt";
        WriteMotionFile(*program, file, motion);
    }
    ~Setup() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Setup& Shared(int n) {
    static std::map<int, std::unique_ptr<Setup>> setups;
    auto& setup = setups[n];
    if (!setup) setup = std::make_unique<Setup>(n);
    return *setup;
}

// The least formatting of this motion's text: straight into one byte buffer of UTF-16LE,
// CR LF line ends, every slider in use and no voice names (as in this setup).
void FormatFloor(const Motion& motion, std::string& out) {
    // Every line is at most this many units: a time, 64 values, two links and the ends.
    out.resize(2 + (static_cast<size_t>(motion.count()) + 2) * (8 + 7 * AXIS_COUNT + 32) * 2);
    char* at = out.data();
    auto put = [&at](char c) {
        at[0] = c;
        at[1] = '\0';
        at += 2;
    };
    auto text = [&put](std::string_view s) {
        for (char c : s) put(c);
    };
    auto number = [&put](long v) {
        if (v < 0) {
            put('-');
            v = -v;
        }
        char digits[24];
        int k = 0;
        do {
            digits[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (k > 0) put(digits[--k]);
    };
    static constexpr char kHex[] = "0123456789abcdef";
    *at++ = '\xFF';
    *at++ = '\xFE';
    text("_MOTION_FORMAT:[ POSEDEF_WORD_N ]\r\n_ENABLE_AXIS:[64]\r\n");
    for (const auto& node : motion.nodes()) {
        const Pose& pose = node->pose();
        text("_POSE:[");
        number(pose.time);
        text("]-[");
        for (int a = 0; a < AXIS_COUNT; ++a) {
            if (a > 0) put(',');
            const auto v = static_cast<uint16_t>(pose.values[a]);
            put('0');
            put('x');
            put(kHex[v >> 12]);
            put(kHex[(v >> 8) & 15]);
            put(kHex[(v >> 4) & 15]);
            put(kHex[v & 15]);
        }
        text("]-[");
        number(pose.nextPose);
        text("]-[");
        number(pose.breakPose);
        text("]-[[]]\r\n");
    }
    out.resize(static_cast<size_t>(at - out.data()));
}

void BM_LoadFloor(benchmark::State& state) {
    Setup& s = Shared(static_cast<int>(state.range(0)));
    std::string bytes(kTextReadBlock, '\0');
    std::u16string text;
    for (auto _ : state) {
        const int fd = ::open(s.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            break;
        }
        size_t lines = 0;
        size_t skip = 2;  // the byte-order mark
        // Every block but the last is full, and even: no character is split.
        for (ssize_t got; (got = ::read(fd, bytes.data(), bytes.size())) > 0; skip = 0) {
            const size_t units = (static_cast<size_t>(got) - skip) / 2;
            text.resize(units);
            const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + skip);
            for (size_t k = 0; k < units; ++k) {
                text[k] = static_cast<char16_t>(b[2 * k] | (b[2 * k + 1] << 8));
            }
            std::u16string_view rest(text);
            for (size_t end; (end = rest.find(u'\n')) != std::u16string_view::npos;) {
                std::u16string_view line = rest.substr(0, end);
                benchmark::DoNotOptimize(line.data());
                rest.remove_prefix(end + 1);
                ++lines;
            }
        }
        ::close(fd);
        if (lines < 2) state.SkipWithError("no lines");
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void BM_LoadMotionFile(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Setup& s = Shared(n);
    for (auto _ : state) {
        if (!LoadMotionFile(*s.program, MsgOwner::Current, s.file) ||
            s.program->editing.motion.count() != n) {
            state.SkipWithError("wrong pose count");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void BM_SaveFloor(benchmark::State& state) {
    Setup& s = Shared(static_cast<int>(state.range(0)));
    std::string bytes;
    FormatFloor(s.motion, bytes);
    if (bytes != s.bytes) {
        state.SkipWithError("the floor's formatting differs from the file");
        return;
    }
    const std::filesystem::path target = s.folder / "floor.txt";
    for (auto _ : state) {
        // A fresh buffer each time, as a save has to fill new memory.
        std::string fresh;
        FormatFloor(s.motion, fresh);
        bytes.swap(fresh);
        if (!WriteOnce(target, bytes)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void BM_SaveMotionFile(benchmark::State& state) {
    Setup& s = Shared(static_cast<int>(state.range(0)));
    const std::filesystem::path target = s.folder / "saved.txt";
    for (auto _ : state) {
        if (!WriteMotionFile(*s.program, target, s.motion)) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
}

void BM_FormatFloor(benchmark::State& state) {
    Setup& s = Shared(static_cast<int>(state.range(0)));
    std::string bytes;
    for (auto _ : state) {
        // A fresh buffer each time, as MotionFileBytes has to fill new memory.
        std::string fresh;
        FormatFloor(s.motion, fresh);
        benchmark::DoNotOptimize(fresh.data());
        bytes.swap(fresh);
    }
    if (bytes != s.bytes) state.SkipWithError("the floor's formatting differs from the file");
}

void BM_MotionFileBytes(benchmark::State& state) {
    Setup& s = Shared(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string bytes = MotionFileBytes(*s.program, s.motion);
        benchmark::DoNotOptimize(bytes.data());
    }
}

#define SIZES Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_LoadFloor)->SIZES;
BENCHMARK(BM_LoadMotionFile)->SIZES;
BENCHMARK(BM_SaveFloor)->SIZES->UseRealTime();
BENCHMARK(BM_SaveMotionFile)->SIZES->UseRealTime();
BENCHMARK(BM_FormatFloor)->SIZES;
BENCHMARK(BM_MotionFileBytes)->SIZES;

}  // namespace

BENCHMARK_MAIN();
