// Playback and the online session, each against a floor measured in the same run:
// - EncodeMotion of 1,000 poses of 64 axes, and of 1,000, 10,000 and 100,000 poses of one
//   axis (the most that fits the board's buffer), a jump and a break every tenth pose,
//   against copying the encoded bytes, and (for the long motions, where reading the poses
//   outweighs writing the bytes) against gathering each pose's time and values into a buffer
//   of the encoded size (and, shown beside it, reading each node's first cache line alone);
// - the connection thread's cycles through a real online session on the embedded virtual
//   board, idle and sending a live pose, against the documented pauses of the same cycles
//   (the time the thread spent sleeping in them): the rest is the code's own work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/memory_map.h"
#include "board/motion_encoding.h"
#include "board/online_session.h"
#include "editing/motion.h"
#include "shell/program.h"
#include "tqlib/tqlib.h"

namespace {

using namespace pelvano;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

PoseChain MakeChain(int poses) {
    PoseChain chain;
    for (int i = 0; i < poses; ++i) {
        Pose pose;
        pose.time = static_cast<uint16_t>(10 + i % 50);
        for (int a = 0; a < AXIS_COUNT; ++a) pose.values[a] = static_cast<int16_t>(i * 7 + a);
        // Links name at most pose 32,767; later poses end the motion.
        const bool linkable = i + 1 <= INT16_MAX;
        pose.nextPose = static_cast<int16_t>(i + 1 < poses && linkable ? i + 1 : -1);
        if (i % 10 == 9 && linkable) {
            pose.nextPose = static_cast<int16_t>(i - 9);
            pose.breakPose = static_cast<int16_t>(i + 1 < poses ? i + 1 : -1);
        }
        chain.push_back(pose);
    }
    return chain;
}

// A motion as the editor holds it, built once per length.
const pelvano::Motion& MotionOf(int poses) {
    static std::map<int, pelvano::Motion> motions;
    auto [it, added] = motions.try_emplace(poses);
    if (added) it->second.ReplaceNodes(MakeChain(poses));
    return it->second;
}

void BM_CopyEncodedBytes(benchmark::State& state) {
    const auto poses = static_cast<int>(state.range(0));
    const auto axes = static_cast<int>(state.range(1));
    const EncodedBytes encoded =
        EncodeMotion(board::kMotionBuffer, MotionOf(poses), axes, 100).bytes;
    const std::vector<uint8_t> source(encoded.begin(), encoded.end());
    if (source.empty()) state.SkipWithError("the motion does not fit");
    for (auto _ : state) {
        std::vector<uint8_t> target(source.begin(), source.end());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

void BM_EncodeMotion(benchmark::State& state) {
    const auto poses = static_cast<int>(state.range(0));
    const auto axes = static_cast<int>(state.range(1));
    size_t size = 0;
    for (auto _ : state) {
        EncodedMotion e = EncodeMotion(board::kMotionBuffer, MotionOf(poses), axes, 100);
        size = e.bytes.size();
        benchmark::DoNotOptimize(e.bytes.data());
    }
    if (size == 0) state.SkipWithError("the motion does not fit");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The least any encoding must do: read each pose's time and values from its node and write
// them out once, into a buffer of the encoded size.
void BM_GatherFloor(benchmark::State& state) {
    const auto poses = static_cast<int>(state.range(0));
    const auto axes = static_cast<size_t>(state.range(1));
    const Motion& motion = MotionOf(poses);
    const PoseNodes& chain = motion.nodes();
    const size_t size =
        EncodeMotion(board::kMotionBuffer, motion, static_cast<int>(axes), 100).bytes.size();
    if (size < chain.size() * (1 + 2 * axes)) {
        state.SkipWithError("the motion does not fit");
        return;
    }
    for (auto _ : state) {
        std::vector<uint8_t> target(size);
        uint8_t* at = target.data();
        for (const auto& node : chain) {
            *at++ = static_cast<uint8_t>(node->pose().time);
            std::memcpy(at, node->pose().values.data(), 2 * axes);
            at += 2 * axes;
        }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GatherFloor)
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

// Not a floor of any row: what reading each node's first cache line once (its time, links and
// first values) costs, to show how that alone grows from 1,000 to 100,000 poses.
void BM_ReadNodes(benchmark::State& state) {
    const PoseNodes& chain = MotionOf(static_cast<int>(state.range(0))).nodes();
    for (auto _ : state) {
        unsigned sum = 0;
        for (const auto& node : chain) {
            const Pose& pose = node->pose();
            sum += pose.time + pose.nextPose + pose.breakPose + pose.values[0];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadNodes)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

#define ENCODE_SIZES        \
    Args({1000, 64})        \
        ->Args({1000, 1})   \
        ->Args({10000, 1})  \
        ->Args({100000, 1}) \
        ->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_CopyEncodedBytes)->ENCODE_SIZES;
BENCHMARK(BM_EncodeMotion)->ENCODE_SIZES;

// A host that answers nothing and shows nothing.
class QuietHost : public Host {
public:
    MsgAnswer ShowMessageBox(MessageId, std::u16string_view, MsgIcon, MsgButtons buttons,
                             MsgOwner) override {
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
    }
};

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= end) return false;
        std::this_thread::yield();
    }
    return true;
}

// The connection thread's cycles. The board's pause hook sleeps as the editor does and
// notes when each cycle's 32 ms sleep begins and how long the cycle slept in its pauses; a
// cycle that slept 48 ms after a pose is a sending one. A pose is queued every 150 ms, so
// both kinds come up. Each cycle's floor is its own sleeping time.
struct CycleLog {
    std::mutex mutex;
    Clock::time_point cycleStart{};
    double slept = 0;
    bool sent = false;
    std::vector<double> idle, idleFloor, send, sendFloor;

    void Pause(std::chrono::milliseconds time) {
        const auto begin = Clock::now();
        if (time == 32ms) EndCycle(begin);
        std::this_thread::sleep_for(time);
        const std::chrono::duration<double> took = Clock::now() - begin;
        std::lock_guard lock(mutex);
        slept += took.count();
        if (time == 48ms) sent = true;
    }

    void EndCycle(Clock::time_point now) {
        std::lock_guard lock(mutex);
        if (cycleStart != Clock::time_point{}) {
            const std::chrono::duration<double> cycle = now - cycleStart;
            (sent ? send : idle).push_back(cycle.count());
            (sent ? sendFloor : idleFloor).push_back(slept);
        }
        cycleStart = now;
        slept = 0;
        sent = false;
    }
};

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(q * values.size()))];
}

void BM_OnlineCycles(benchmark::State& state) {
    QuietHost host;
    Program program(host, std::filesystem::temp_directory_path());
    program.project.robotName = u"KB-TQ220";
    NewMotion(program);
    vboard::Board* board = program.board.Link().EmbeddedBoard();
    if (!board) {
        state.SkipWithError("needs the embedded board (PELVANO_BOARD=embedded)");
        return;
    }
    auto log = std::make_shared<CycleLog>();
    program.board.pause = [log](std::chrono::milliseconds time) { log->Pause(time); };
    if (!Connect(program)) {
        state.SkipWithError("the board did not answer");
        return;
    }
    // The pose of the moment of connecting goes out twice first.
    WaitUntil([&] { return board->Peek(board::kLiveTime, 1)[0] == 18; }, 5s);
    {
        std::lock_guard lock(log->mutex);
        log->idle.clear();
        log->idleFloor.clear();
        log->send.clear();
        log->sendFloor.clear();
    }
    std::vector<double> latencies;
    int16_t value = 1000;
    for (auto _ : state) {
        const auto end = Clock::now() + 4s;
        while (Clock::now() < end) {
            std::this_thread::sleep_for(150ms);
            Pose pose;
            pose.values.fill(++value);
            const auto start = Clock::now();
            QueuePoseForBoard(program, pose, 1);
            auto liveValue = [board] {
                auto b = board->Peek(board::kLivePose, 2);
                return static_cast<int16_t>(b[0] | (b[1] << 8));
            };
            if (!WaitUntil([&] { return liveValue() == value; }, 5s)) {
                state.SkipWithError("the pose did not arrive");
                break;
            }
            const std::chrono::duration<double> took = Clock::now() - start;
            latencies.push_back(took.count());
        }
        state.SetIterationTime(4.0);
    }
    Disconnect(program);
    std::lock_guard lock(log->mutex);
    if (log->idle.empty() || log->send.empty()) {
        state.SkipWithError("no cycles of both kinds");
        return;
    }
    state.counters["idle_p50"] = Quantile(log->idle, 0.5);
    state.counters["idle_p99"] = Quantile(log->idle, 0.99);
    state.counters["idle_floor"] = Quantile(log->idleFloor, 0.5);
    state.counters["idle_floor_p99"] = Quantile(log->idleFloor, 0.99);
    state.counters["send_p50"] = Quantile(log->send, 0.5);
    state.counters["send_p99"] = Quantile(log->send, 0.99);
    state.counters["send_floor"] = Quantile(log->sendFloor, 0.5);
    state.counters["send_floor_p99"] = Quantile(log->sendFloor, 0.99);
    state.counters["idle_cycles"] = static_cast<double>(log->idle.size());
    state.counters["send_cycles"] = static_cast<double>(log->send.size());
    state.counters["latency_p50"] = Quantile(latencies, 0.5);
    state.counters["latency_p99"] = Quantile(latencies, 0.99);
}
BENCHMARK(BM_OnlineCycles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
