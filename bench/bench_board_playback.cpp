// Playback and the online session, each against a baseline measured in the same run:
// - EncodeMotion of a 1,000-pose motion (64 axes, a jump and a break every tenth pose)
//   against copying the same number of bytes;
// - the live pose latency, from QueuePoseForBoard to the values in board RAM, through a real
//   online session on the embedded virtual board, as a distribution against the connection
//   thread's 32 ms cycle (measured here as the cycle's own sleep).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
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

constexpr int kPoses = 1000;

PoseChain MakeChain() {
    PoseChain chain;
    for (int i = 0; i < kPoses; ++i) {
        Pose pose;
        pose.time = static_cast<uint16_t>(10 + i % 50);
        for (int a = 0; a < AXIS_COUNT; ++a) pose.values[a] = static_cast<int16_t>(i * 7 + a);
        pose.nextPose = static_cast<int16_t>(i + 1 < kPoses ? i + 1 : -1);
        if (i % 10 == 9) {
            pose.nextPose = static_cast<int16_t>(i - 9);
            pose.breakPose = static_cast<int16_t>(i + 1 < kPoses ? i + 1 : -1);
        }
        chain.push_back(MakeNode(pose));
    }
    return chain;
}

const PoseChain& Chain() {
    static const PoseChain chain = MakeChain();
    return chain;
}

void BM_CopyMotionBytes(benchmark::State& state) {
    const std::vector<uint8_t> source = EncodeMotion(board::kMotionBuffer, Chain(), 64, 100).bytes;
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_CopyMotionBytes)->Unit(benchmark::kMicrosecond);

void BM_EncodeMotion(benchmark::State& state) {
    size_t size = 0;
    for (auto _ : state) {
        EncodedMotion e = EncodeMotion(board::kMotionBuffer, Chain(), 64, 100);
        size = e.bytes.size();
        benchmark::DoNotOptimize(e.bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_EncodeMotion)->Unit(benchmark::kMicrosecond);

// The connection thread's cycle without any transaction: its 32 ms sleep.
void BM_ConnectionCycleSleep(benchmark::State& state) {
    for (auto _ : state) std::this_thread::sleep_for(32ms);
}
BENCHMARK(BM_ConnectionCycleSleep)->Unit(benchmark::kMillisecond)->Iterations(20);

// A host that answers nothing and shows nothing.
class QuietHost : public Host {
public:
    MsgAnswer ShowMessageBox(int, std::u16string_view, MsgIcon, MsgButtons buttons,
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

void BM_LivePoseLatency(benchmark::State& state) {
    QuietHost host;
    Program program(host, std::filesystem::temp_directory_path());
    program.project.robotName = u"KB-TQ220";
    NewMotion(program);
    vboard::Board* board = program.board.Link().EmbeddedBoard();
    if (!board) {
        state.SkipWithError("needs the embedded board (PELVANO_BOARD=embedded)");
        return;
    }
    if (!Connect(program)) {
        state.SkipWithError("the board did not answer");
        return;
    }
    auto liveValue = [board] {
        auto b = board->Peek(board::kLivePose, 2);
        return static_cast<int16_t>(b[0] | (b[1] << 8));
    };
    auto boardIdle = [board] {
        const auto status = board->Peek(board::kMotionStatus, 1)[0];
        return status == 1 || status == 2;
    };
    // The pose of the moment of connecting goes out twice first.
    WaitUntil([&] { return board->Peek(board::kLiveTime, 1)[0] == 18; }, 5s);

    std::vector<double> latencies;
    int16_t value = 1000;
    unsigned phase = 1;
    for (auto _ : state) {
        // Board idle and the previous pose taken, then a pause of 0-99 ms so that poses are
        // queued at every point of the connection cycle, as a user's edits are.
        if (!WaitUntil([&] { return boardIdle() && !program.board.boardBusy.load(); }, 5s)) {
            state.SkipWithError("the board stays busy");
            break;
        }
        phase = phase * 1103515245u + 12345u;
        std::this_thread::sleep_for(std::chrono::milliseconds((phase >> 16) % 100));
        Pose pose;
        pose.values.fill(++value);
        const auto start = Clock::now();
        QueuePoseForBoard(program, pose, 1);
        if (!WaitUntil([&] { return liveValue() == value; }, 5s)) {
            state.SkipWithError("the pose did not arrive");
            break;
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime(took.count());
        latencies.push_back(took.count() * 1000.0);
    }
    Disconnect(program);
    if (latencies.empty()) return;
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        return latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * latencies.size()))];
    };
    state.counters["min_ms"] = latencies.front();
    state.counters["p50_ms"] = at(0.5);
    state.counters["p90_ms"] = at(0.9);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = latencies.back();
    state.counters["p50_cycles"] = at(0.5) / 32.0;
    state.counters["max_cycles"] = latencies.back() / 32.0;
}
BENCHMARK(BM_LivePoseLatency)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
