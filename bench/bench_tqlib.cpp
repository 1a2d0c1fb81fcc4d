// The board library's transactions against the transport's own raw round trip, measured in
// the same run. The transport is PELVANO_BOARD's (default: the embedded virtual board); with
// unix:PATH or tcp:127.0.0.1:PORT a running pelvano-vboard is measured instead. The flash
// loops are measured against the virtual flash's own time for the same blocks and pages
// (counter "floor", in seconds).
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "flash_floor.h"
#include "tqlib/link_frame.h"
#include "tqlib/tqlib.h"

namespace {

tq::TqLink& Link() {
    static std::unique_ptr<tq::TqLink> link = [] {
        auto l = std::make_unique<tq::TqLink>(tq::TqOptions::FromEnvironment());
        l->tqOpen(tq::kOpenValues[0], tq::kOpenValues[1], tq::kOpenValues[2], tq::kOpenValues[3]);
        return l;
    }();
    return *link;
}

int Write(tq::TqLink& link, std::initializer_list<std::pair<int, int>> ranges) {
    link.tqWriteInit();
    for (auto [a, n] : ranges) link.tqWritePush(a, n);
    link.tqWriteEnd();
    return link.tqWriteExec();
}

// A read transaction as the transaction layer makes it: request, registering batch, answer.
bool ReadTransaction(tq::TqLink& link, int tag, std::initializer_list<std::pair<int, int>> ranges) {
    link.tqReadInit(static_cast<int>(tq::kRequestArea), tag);
    for (auto [a, n] : ranges) link.tqReadPush(a, n);
    const int n = link.tqReadEnd();
    tq::StoreU32(link.tqMemory().data() + tq::kReadPointerAddress, tq::kRequestArea);
    if (!Write(link, {{static_cast<int>(tq::kReadPointerAddress), 4},
                      {static_cast<int>(tq::kRequestArea), n}})) {
        return false;
    }
    for (int attempt = 0; attempt <= n / 62; ++attempt) {
        if (link.tqReadExec(tag)) return true;
    }
    return false;
}

void BM_RawRoundTrip(benchmark::State& state) {
    tq::TqLink& link = Link();
    for (auto _ : state) {
        if (!link.RawRoundTrip()) state.SkipWithError("no board");
    }
}
BENCHMARK(BM_RawRoundTrip)->Unit(benchmark::kMicrosecond);

// The status poll of the online session: four ranges, 156 bytes answered.
void BM_ReadTransaction(benchmark::State& state) {
    tq::TqLink& link = Link();
    int tag = 1;
    for (auto _ : state) {
        tag = (tag + 8) & 0xFF;
        if (!ReadTransaction(link, tag,
                             {{0x200182, 2}, {0x200800, 128}, {0x2009DE, 2}, {0x2009E0, 24}})) {
            state.SkipWithError("read failed");
        }
    }
}
BENCHMARK(BM_ReadTransaction)->Unit(benchmark::kMicrosecond);

// One chunk of a motion upload.
void BM_WriteBatch250(benchmark::State& state) {
    tq::TqLink& link = Link();
    for (auto _ : state) {
        if (!Write(link, {{0x201A00, 250}})) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 250);
}
BENCHMARK(BM_WriteBatch250)->Unit(benchmark::kMicrosecond);

// The flash loops: a registered request on the flash-work area, then per block or page:
// clear the state word, one push, wait for done.
bool WaitState(tq::TqLink& link, int tag, bool wantZero) {
    for (int round = 0; round < 65537; ++round) {
        link.tqReadExec(tag);
        const std::uint16_t state = tq::LoadU16(link.tqMemory().data() + 0x20000C);
        if (wantZero ? state == 0 : state == 4) return true;
        if (state == 5) return false;
        std::this_thread::yield();
    }
    return false;
}

bool FlashStep(tq::TqLink& link, int tag, int address, int length) {
    tq::StoreU16(link.tqMemory().data() + 0x20000C, 0);
    Write(link, {{0x20000C, 2}});
    return WaitState(link, tag, true) && Write(link, {{address, length}}) &&
           WaitState(link, tag, false);
}

void BM_EraseAndProgram64K(benchmark::State& state) {
    tq::TqLink& link = Link();
    constexpr int kStart = 0x20000;
    constexpr int kLength = 0x10000;
    for (int i = 0; i < kLength; ++i) {
        link.tqMemory()[kStart + i] = static_cast<std::uint8_t>(i * 13);
    }
    for (auto _ : state) {
        const int tag = 1;
        link.tqReadInit(static_cast<int>(tq::kFlashRequestArea), tag);
        link.tqReadPush(0x200000, 16);
        const int n = link.tqReadEnd();
        tq::StoreU32(link.tqMemory().data() + tq::kReadPointerAddress, tq::kFlashRequestArea);
        Write(link, {{static_cast<int>(tq::kFlashRequestArea), n},
                     {static_cast<int>(tq::kReadPointerAddress), 4}});
        bool ok = true;
        for (int block = kStart; ok && block < kStart + kLength; block += 0x8000) {
            ok = FlashStep(link, tag, block, 0);
        }
        for (int page = kStart; ok && page < kStart + kLength; page += 512) {
            ok = FlashStep(link, tag, page, 512);
        }
        if (!ok) state.SkipWithError("flash step failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLength);
    const pelvano::bench::FlashArea area{kStart, kLength};
    state.counters["floor"] = pelvano::bench::VirtualFlashSeconds(std::span(&area, 1));
}
BENCHMARK(BM_EraseAndProgram64K)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
