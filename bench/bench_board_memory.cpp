// The transaction layer on top of the board library, against the transport's own raw round
// trip measured in the same run: one read transaction (the status poll), one 250-byte write
// batch, and erasing and programming 64 KB through the flash loops. The board is
// PELVANO_BOARD's (default: the embedded virtual board). Pauses between transactions that
// the board needs in the editor are left out here. The flash loops are measured against the
// virtual flash's own time for the same blocks and pages (counter "floor", in seconds).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "board/board_memory.h"
#include "flash_floor.h"
#include "shell/program.h"
#include "tqlib/tqlib.h"

namespace {

using namespace pelvano;

class QuietHost : public Host {
public:
    MsgAnswer ShowMessageBox(MessageId, std::u16string_view, MsgIcon, MsgButtons,
                             MsgOwner) override {
        ++messages;
        return MsgAnswer::Ok;
    }
    int messages = 0;
};

struct Bench {
    Bench() : program(host, std::filesystem::temp_directory_path()) {
        program.board.pause = [](std::chrono::milliseconds) {};
        open = OpenLink(program.board);
        program.board.onlineWanted = true;
    }
    QuietHost host;
    Program program;
    bool open = false;
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

void BM_RawRoundTrip(benchmark::State& state) {
    Bench& b = Shared();
    for (auto _ : state) {
        if (!b.program.board.Link().RawRoundTrip()) state.SkipWithError("no board");
    }
}
BENCHMARK(BM_RawRoundTrip)->Unit(benchmark::kMicrosecond);

// ReadRanges of the online poll's four ranges (156 bytes answered).
void BM_ReadStatusRanges(benchmark::State& state) {
    Bench& b = Shared();
    for (auto _ : state) {
        if (ReadRanges(b.program.board, {{board::kMotionStatus, 2},
                                         {board::kVariables, 128},
                                         {board::kSupplyVoltage, 2},
                                         {board::kControllerStatus, 24}}) != ReadResult::Answered) {
            state.SkipWithError("read failed");
        }
    }
}
BENCHMARK(BM_ReadStatusRanges)->Unit(benchmark::kMicrosecond);

// PollStatus: the same read plus copying the status and the live values out.
void BM_PollStatus(benchmark::State& state) {
    Bench& b = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(PollStatus(b.program.board));
}
BENCHMARK(BM_PollStatus)->Unit(benchmark::kMicrosecond);

// One chunk of a motion upload through ExecWrite.
void BM_WriteBatch250(benchmark::State& state) {
    Bench& b = Shared();
    for (auto _ : state) {
        StageBatch(b.program.board, {{board::kMotionBuffer, 250}});
        if (ExecWrite(b.program.board) != 1) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 250);
}
BENCHMARK(BM_WriteBatch250)->Unit(benchmark::kMicrosecond);

// EraseFlash and ProgramFlash over 64 KB of the voice area (two blocks, 128 pages).
void BM_EraseAndProgram64K(benchmark::State& state) {
    Bench& b = Shared();
    BoardState& board = b.program.board;
    board.writerRunning = true;
    const int tag = PrepareFlash(board);
    std::span<uint8_t> image = Image(board);
    for (uint32_t k = 0; k < 0x10000; ++k)
        image[board::kRomVoiceArea + k] = static_cast<uint8_t>(k);
    for (auto _ : state) {
        if (!EraseFlash(b.program, board::kRomVoiceArea, 0x10000, tag) ||
            !ProgramFlash(b.program, board::kRomVoiceArea, 0x10000, tag)) {
            state.SkipWithError("flash work failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 0x10000);
    const bench::FlashArea area{board::kRomVoiceArea, 0x10000};
    state.counters["floor"] = bench::VirtualFlashSeconds(std::span(&area, 1));
}
BENCHMARK(BM_EraseAndProgram64K)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
