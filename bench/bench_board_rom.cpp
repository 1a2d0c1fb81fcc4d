// Writing the board ROM.
// - Building the settings-and-motion image of the shipped humanoid project with ten mode
//   switches (five auto-demo scripts, five operation maps) naming 1, 10 or 50 motions, against
//   the least the same image needs: reading each distinct file once (its bytes, decoded as
//   UTF-16 and split into lines) and copying the finished bytes into a zeroed image.
// - A complete ROM write (a full 64 KB settings area plus 300 KB of voices) through the
//   embedded transport with the board's real pauses, against the virtual flash's own erase
//   and program time for the same blocks and pages, driven on a board directly, plus the
//   time the write slept in its pauses, plus saving the records it keeps in the project
//   folder (one write, fsync and rename each); counter "floor", in seconds.
// The shipped project comes from the program folder: build pelvano_program_data first.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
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
#include "flash_floor.h"
#include "safe_save_floor.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "tqlib/tqlib.h"
#include "vboard/board.h"

namespace {

using namespace pelvano;
using bench::WriteOnce;
namespace fs = std::filesystem;

// The count fixes how large one motion is: with 21 axes, 25 poses come to 1,202 bytes, so 50
// motions make about 60 KB. BM_RomWrite depends on this, because it refuses to run unless the
// settings write is exactly 64 KB.
constexpr int kPosesPerMotion = 25;  // 21 axes: 25 x 48 + 2 bytes a motion
constexpr int kVoices = 6;
constexpr uint32_t kVoiceBytes = 51200;  // 300 KB in all

// Lets the benchmarks run unattended. A box with only an OK button gets Ok and every other box
// gets Yes, so questions are accepted rather than stopping the work.
class QuietHost : public Host {
public:
    MsgAnswer ShowMessageBox(MessageId, std::u16string_view, MsgIcon, MsgButtons buttons,
                             MsgOwner) override {
        ++messages;
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
    }
    // Runs for the life of the Project, so it also holds what loading the project showed.
    int messages = 0;
};

// Stands in for a real image decoder: non-empty bytes of whatever format become one opaque pixel,
// so no decoding time enters the measurements. Empty input still fails.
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
    // 0x80 is the midpoint of unsigned 8-bit samples, so the voice is silence.
    std::string bytes(size, '\x80');
    // `size` must be at least 44, as the subtraction is unsigned and would wrap. For 51,200 bytes
    // the data chunk is 51,156 long and the RIFF length written below is 51,192.
    const uint32_t data = size - 44;
    // Copies the value in the machine's own byte order, which matches the little-endian WAV fields
    // on a little-endian host.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
    std::memcpy(&bytes[0], "RIFF", 4);
    put32(4, size - 8);
    std::memcpy(&bytes[8], "WAVEfmt ", 8);
    put32(16, 16);
    // From here the format fields read: PCM, one channel, 8,000 samples a second, 8,000 bytes a
    // second, one byte per frame, 8 bits per sample. The byte rate is the product of the others,
    // so change them together.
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
    explicit Project(int motions) : program(host, RunningProgramFolder()), motionCount(motions) {
        const fs::path shipped = RunningProgramFolder() / "models" / "humanoid";
        // The process id and the motion count keep simultaneous runs, and the projects of
        // different sizes within one run, out of each other's folders.
        folder = fs::temp_directory_path() / ("pelvano_bench_rom_" + std::to_string(::getpid()) +
                                              "_" + std::to_string(motions));
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder / "motion");
        // Fails through `ec` when the shipped project has not been built. That leaves `loaded`
        // false, and each benchmark then skips instead of crashing.
        fs::copy(shipped, folder, fs::copy_options::recursive, ec);
        program.skins.SetDecoder(std::make_shared<AnySkinDecoder>());
        // Adds up the time really slept rather than the time asked for, since sleep_for may
        // overshoot. The hook captures `this`, so a Project must not move; Shared keeps each one
        // behind a unique_ptr.
        program.board.pause = [this](std::chrono::milliseconds time) {
            const auto begin = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(time);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
            slept += took.count();
        };
        loaded = !ec && LoadProject(program, folder / "humanoid.rpj", true);
        if (!loaded) return;
        // Asked only after loading, as the count is taken from the program's state.
        const int axes = PlayedAxisCount(program);
        for (int m = 0; m < motions; ++m) {
            PoseChain poses;
            for (int i = 0; i < kPosesPerMotion; ++i) {
                Pose pose;
                pose.time = 10;
                for (int a = 0; a < axes; ++a) {
                    // Mixes motion, pose and axis so that the motions differ from one another:
                    // motion 2, pose 3, axis 4 gives 74 + 33 + 4 = 111. The remainder keeps values
                    // below 2,000.
                    pose.values[a] = static_cast<int16_t>((m * 37 + i * 11 + a) % 2000);
                }
                // Each pose links to the next; the last gets -1 and ends the motion.
                pose.nextPose = static_cast<int16_t>(i + 1 < kPosesPerMotion ? i + 1 : -1);
                poses.push_back(pose);
            }
            WriteMotionFile(program, ResolveStoredPath(folder, Motion(m)), poses);
        }
        // Switches 0 to 4. Each script names twelve consecutive motions starting at k * 7, so with
        // 50 motions the five overlap and together cover 0 to 39. With fewer motions the remainder
        // folds them back: for 10 motions, k = 1 and e = 5 gives 12 % 10 = 2.
        for (int k = 0; k < 5; ++k) {
            AutoDemoScript script;
            script.startupMotion = Motion(k % motions);
            for (int e = 0; e < 12; ++e)
                script.entries.push_back({Motion((k * 7 + e) % motions), e});
            WriteAutoDemoScript(folder, Name("demo", k) + u".rsc", script);
            program.modeVoice.modeSwitches[k] = {Name("demo", k) + u".rsc", kScriptAutoDemo};
        }
        // Switches 5 to 9. The rows draw on motions 40 to 49, which the scripts above do not reach
        // when there are 50, and fold back in the same way when there are fewer.
        for (int k = 5; k < 10; ++k) {
            OperationMap map;
            for (int n = 0; n < kMapCount; ++n) {
                map.maps[n].enabled = 1;
                for (int r = 0; r < kMapRowCount; ++r) {
                    map.maps[n].rows[r] = {Motion((40 + (k + n + r) % 10) % motions), 1, 0};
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
    // The name in its stored form, with a backslash, such as motion\m7.txt. Pass it through
    // ResolveStoredPath before opening the file.
    static std::u16string Motion(int m) { return Name("motion\\m", m) + u".txt"; }

    // Every distinct file the image reads: the ten scripts and the motions.
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        for (const auto& entry : program.modeVoice.modeSwitches) {
            if (!entry.path.empty()) files.push_back(ResolveStoredPath(folder, entry.path));
        }
        // Each motion is listed once, however many scripts and maps name it, because the floor
        // counts a single read per file.
        for (int m = 0; m < motionCount; ++m) files.push_back(ResolveStoredPath(folder, Motion(m)));
        return files;
    }

    // Shared by the build benchmark, its floor and the ROM write, so that all three work from the
    // same settings, switches and folder.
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

    // Must stay declared before `program`, which is constructed with a reference to it and has to
    // be destroyed first.
    QuietHost host;
    Program program;
    fs::path folder;
    bool loaded = false;
    double slept = 0;
    int motionCount = 0;
};

// One project per motion count, made on first use, before any timed loop. A project that failed to
// load is kept too and is not tried again. The folders are removed when the static map is
// destroyed at exit.
Project& Shared(int motions) {
    static std::map<int, std::unique_ptr<Project>> projects;
    auto& project = projects[motions];
    if (!project) project = std::make_unique<Project>(motions);
    return *project;
}

void BM_BuildRomImage(benchmark::State& state) {
    Project& p = Shared(static_cast<int>(state.range(0)));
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
    // A running total across iterations and repeated calls, not messages per build.
    state.counters["messages"] = p.host.messages;
}
BENCHMARK(BM_BuildRomImage)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_BuildRomImageFloor(benchmark::State& state) {
    Project& p = Shared(static_cast<int>(state.range(0)));
    if (!p.loaded) {
        state.SkipWithError("no shipped humanoid in the program folder");
        return;
    }
    const RomImage built = p.Build();
    const std::vector<fs::path> files = p.Files();
    // Both buffers live outside the loop so that their capacity is reused and the floor is not
    // charged for allocating them per file.
    std::string bytes;
    std::u16string text;
    for (auto _ : state) {
        size_t lines = 0;
        for (const fs::path& file : files) {
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st;
            if (fd < 0 || ::fstat(fd, &st) != 0) {
                state.SkipWithError("a file is missing");
                return;
            }
            bytes.resize(static_cast<size_t>(st.st_size));
            // Expects the whole file from a single read; anything less is reported as an error.
            if (::read(fd, bytes.data(), bytes.size()) != st.st_size) state.SkipWithError("short");
            ::close(fd);
            // Two bytes make one unit, low byte first, so 0x41 0x00 becomes u'A'. An odd last byte
            // is dropped.
            const size_t units = bytes.size() / 2;
            text.resize(units);
            for (size_t k = 0; k < units; ++k) {
                text[k] =
                    static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                          (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
            }
            for (char16_t c : text) lines += c == u'\n';
        }
        // Allocated afresh in each iteration on purpose, since zeroing the full buffer is part of
        // the least work an image needs.
        std::vector<uint8_t> image(board::kRomImageBuffer, 0);
        std::memcpy(image.data(), built.bytes.data(), built.end);
        benchmark::DoNotOptimize(image.data());
        // Keeps the line count observable; otherwise the compiler could drop the decoding and the
        // scan.
        benchmark::DoNotOptimize(lines);
    }
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_BuildRomImageFloor)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// The complete write through the embedded transport, with the virtual flash's default
// timing (4 ms a block, 0.4 ms a page).
void BM_RomWrite(benchmark::State& state) {
    Project& p = Shared(50);
    if (!p.loaded) {
        state.SkipWithError("no shipped humanoid in the program folder");
        return;
    }
    const RomImage image = p.Build();
    // The floor below assumes a settings area of exactly 0x10000 bytes, so a shorter image would
    // make the comparison meaningless.
    if (image.WriteLength() != 0x10000) {
        state.SkipWithError("the settings area is not full");
        return;
    }
    RomWriteRequest request;
    request.writeSettings = request.writeMotions = request.writeVoices = true;
    // The project is shared and its hook may have counted sleeps earlier; only those of the writes
    // below may enter the floor.
    p.slept = 0;
    // Taken from the file clock because it is compared with last_write_time. It separates the
    // records saved by the write from the scripts and voices created during setup.
    const auto started = fs::file_time_type::clock::now();
    for (auto _ : state) {
        if (RunRomWrite(p.program, request) != 1) state.SkipWithError("the write failed");
    }
    // The records the write saved in the project folder (the settings and the mode table).
    std::vector<std::pair<fs::path, std::string>> records;
    for (const auto& entry : fs::directory_iterator(p.folder)) {
        if (entry.is_regular_file() && entry.last_write_time() >= started) {
            std::ifstream in(entry.path(), std::ios::binary);
            records.emplace_back(entry.path(), std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    std::vector<double> saves;
    for (int round = 0; round < 5; ++round) {
        const auto begin = std::chrono::steady_clock::now();
        for (const auto& [path, bytes] : records) {
            // The prefix keeps the real records intact. The copies stay in the folder until the
            // project is destroyed, and were not there when the records were collected.
            if (!WriteOnce(p.folder / ("floor_" + path.filename().string()), bytes)) {
                state.SkipWithError("cannot write a record");
            }
        }
        saves.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(saves.begin(), saves.end());
    state.counters["records"] = static_cast<double>(records.size());
    // Built only for its size, which tells how much of the voice area the floor must erase and
    // program.
    const VoiceBlock voices = BuildVoiceBlock(p.program, p.program.modeVoice, p.folder);
    state.counters["voiceBytes"] = static_cast<double>(voices.size);
    const bench::FlashArea areas[] = {{0, 0x10000},
                                      {board::kRomVoiceArea, static_cast<uint32_t>(voices.size)}};
    // Sleep per write: 2.5 s slept over five writes gives 0.5 s. The lower bound of 1 avoids
    // dividing by zero.
    const double pauses = p.slept / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["pauses"] = pauses;
    state.counters["saves"] = saves[saves.size() / 2];
    // All three parts are seconds for one write. The middle one of the five sorted save times is
    // used, so a single slow fsync does not raise the floor.
    state.counters["floor"] = bench::VirtualFlashSeconds(areas) + pauses + saves[saves.size() / 2];
}
BENCHMARK(BM_RomWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
