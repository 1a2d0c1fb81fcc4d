#include "board/board_memory.h"

#include <algorithm>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/text.h"
#include "board/board_context.h"
#include "editing/editing_state.h"
#include "tqlib/tqlib.h"

namespace pelvano {

using namespace std::chrono_literals;
using namespace board;

namespace {

// The flash-state loops give up after this many rounds.
constexpr int kFlashStateRounds = 65537;
// Between two looks at the flash state: a yield for the first few (the answer is often
// there at once), then a short sleep, so no core spins through a write.
constexpr int kFlashYieldRounds = 16;
constexpr auto kFlashPoll = 50us;
// How often the flash request's registration is sent before the loops are left to find out.
constexpr int kRegisterAttempts = 4;

void FlashPollPause(int round) {
    if (round < kFlashYieldRounds) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(kFlashPoll);
    }
}

using Clock = std::chrono::steady_clock;

// How a flash loop paces its waits: every step of one loop is the same operation, so none
// takes less than the shortest seen so far; and a sleeping writer wakes late on a busy
// machine, by about as much as it woke late lately.
struct FlashPace {
    std::chrono::nanoseconds shortest{0};  // none seen yet
    std::chrono::nanoseconds lateness{0};

    void Took(std::chrono::nanoseconds time) {
        if (shortest == std::chrono::nanoseconds{0} || time < shortest) shortest = time;
    }
    // Rises at once, falls off slowly: one prompt wake-up says little about the next.
    void WokeLate(std::chrono::nanoseconds late) {
        lateness = std::max(late, lateness - lateness / 8);
    }
};

// While a flash loop runs, this thread's sleeps end when asked rather than up to 50 us
// later, which the kernel allows itself by default to bundle wake-ups.
class PreciseSleeps {
public:
    PreciseSleeps() {
#if defined(__linux__)
        const int previous = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        if (previous > 0 && ::prctl(PR_SET_TIMERSLACK, 1000, 0, 0, 0) == 0) previous_ = previous;
#endif
    }
    ~PreciseSleeps() {
#if defined(__linux__)
        if (previous_ > 0) ::prctl(PR_SET_TIMERSLACK, previous_, 0, 0, 0);
#endif
    }
    PreciseSleeps(const PreciseSleeps&) = delete;
    PreciseSleeps& operator=(const PreciseSleeps&) = delete;

private:
    int previous_ = 0;
};

// Sleeps through the operation up to the time it is due, less the lateness seen (but at
// least three quarters of it), then looks at the flash state without sleeping until a
// quarter past the due time; longer operations are polled with short sleeps.
bool WaitFlashPaced(BoardState& board, int tag, FlashPace& pace) {
    using namespace std::chrono;
    tq::TqLink& link = board.Link();
    const auto start = Clock::now();
    const auto deadline = start + board.flashStateLimit;
    const nanoseconds expected = std::min<nanoseconds>(pace.shortest, board.flashStateLimit / 2);
    auto polledUntil = start;
    if (expected > 0ns) {
        const nanoseconds early = std::min(pace.lateness, expected / 4);
        const auto wake = start + expected - early;
        std::this_thread::sleep_until(wake);
        pace.WokeLate(std::max<nanoseconds>(Clock::now() - wake, 0ns));
        polledUntil = start + expected + expected / 4;
    }
    for (int round = 0; round < kFlashStateRounds && Clock::now() < deadline; ++round) {
        link.tqReadExec(tag);
        const auto word = static_cast<int16_t>(ImageU16(board, kFlashState));
        if (word == kFlashStateDone) {
            pace.Took(Clock::now() - start);
            return true;
        }
        if (word == kFlashStateFailed) return false;
        // Giving the processor away now would wake this thread late again.
        if (Clock::now() >= polledUntil) FlashPollPause(round);
    }
    return false;
}

struct Registered {
    bool sent = false;
    int tag = 0;
    int blockSize = 0;
};

// Steps 1 and 2 of a read: the request with a fresh tag, and the batch that registers it.
Registered RegisterRead(BoardState& board, uint32_t area, std::span<const MemRange> ranges,
                        ReadSend send, std::span<const MemRange> alsoWrite) {
    tq::TqLink& link = board.Link();
    Registered r;
    r.tag = static_cast<uint8_t>(board.requestTag.fetch_add(8) + 8);
    link.tqReadInit(static_cast<int>(area), r.tag);
    for (const MemRange& range : ranges) {
        link.tqReadPush(static_cast<int>(range.address), static_cast<int>(range.length));
    }
    r.blockSize = link.tqReadEnd();
    StageU32(board, kReadPointer, area);
    const MemRange pointer{kReadPointer, 4};
    const MemRange block{area, static_cast<uint32_t>(r.blockSize)};
    const MemRange& first = send == ReadSend::FlashWork ? block : pointer;
    const MemRange& last = send == ReadSend::FlashWork ? pointer : block;
    // Staged range by range: the batch needs no list of its own.
    link.tqWriteInit();
    link.tqWritePush(static_cast<int>(first.address), static_cast<int>(first.length));
    for (const MemRange& range : alsoWrite) {
        link.tqWritePush(static_cast<int>(range.address), static_cast<int>(range.length));
    }
    link.tqWritePush(static_cast<int>(last.address), static_cast<int>(last.length));
    link.tqWriteEnd();
    r.sent = send == ReadSend::Online ? ExecWrite(board) == 1 : SendBatch(board);
    return r;
}

// Message box of the transaction layer; board messages belong to whatever window is current
// (the progress dialog while a writer runs).
void ShowError(BoardContext& program, MessageId id) {
    ShowMessage(program, id, MsgIcon::Error, MsgButtons::Ok, {}, MsgOwner::Current);
}

// Writes one word at `address` through ExecWrite under the usual guards of the servo and stop
// commands: nothing while a motion plays, message 110 when the link cannot be had.
bool WriteCommandWord(BoardContext& program, uint32_t address, uint16_t value) {
    BoardState& board = program.board;
    if (board.playState.load() != kPlayIdle) return false;
    LinkGuard guard;
    if (WaitForLink(board, guard) != 1) {
        if (board.playState.load() == kPlayIdle) ShowError(program, kMsgLinkTimeout);
        return false;
    }
    StageU16(board, address, value);
    StageBatch(board, {{address, 2}});
    return ExecWrite(board) == 1;
}

int Percent(uint64_t done, uint64_t length) {
    if (length == 0) return 100;
    return static_cast<int>(std::min<uint64_t>(100, done * 100 / length));
}

// The erase and program loops: one flash operation per step of `step` bytes.
bool FlashLoop(BoardContext& program, uint32_t start, uint32_t length, int tag, uint32_t step,
               bool erase) {
    BoardState& board = program.board;
    Host& host = program.host();
    const uint64_t end = static_cast<uint64_t>(start) + length;
    uint64_t at = start;
    bool completed = true;
    const PreciseSleeps precise;
    FlashPace pace;
    for (; at < end; at += step) {
        if (!ClearFlashState(board, tag)) {
            // A cancelled writer stops without an error of its own.
            if (board.writerRunning.load()) ShowError(program, kMsgClearFlashState);
            completed = false;
            break;
        }
        StageBatch(board, {{static_cast<uint32_t>(at), erase ? 0u : step}});
        if (!SendBatch(board)) {
            ShowError(program, kMsgWriteExec);
            completed = false;
            break;
        }
        if (!WaitFlashPaced(board, tag, pace)) {
            ShowError(program, kMsgWaitFlashState);
            completed = false;
            break;
        }
        host.ProgressBar(Percent(at - start, length));
        if (!board.writerRunning.load()) {
            completed = false;
            break;
        }
    }
    host.ProgressBar(Percent(at - start, length));
    return completed;
}

}  // namespace

bool OpenLink(BoardState& board) {
    const auto& v = tq::kOpenValues;
    return board.Link().tqOpen(v[0], v[1], v[2], v[3]) != 0;
}

void CloseLink(BoardState& board) { board.Link().tqClose(); }

MessageId LinkProblemMessage(BoardState& board, std::u16string& detail) {
    const tq::TqLink& link = board.Link();
    detail = FromUtf8(link.LastError());
    switch (link.LastProblem()) {
        case tq::TqLink::Problem::kBoardInUse:
            return kMsgBoardInUse;
        case tq::TqLink::Problem::kFlashFile:
            return kMsgBoardFlashFile;
        case tq::TqLink::Problem::kNone:
            break;
    }
    return kMsgNone;
}

std::span<uint8_t> Image(BoardState& board) { return board.Link().tqMemory(); }

int WaitForLink(BoardState& board, LinkGuard& guard) {
    if (board.playState.load() != kPlayIdle) return 0;
    while (true) {
        if (guard.TryTake(board)) return 1;
        if (board.commError.load()) return 0;
        if (!board.onlineWanted.load()) return -1;
        // The play thread keeps the link for the whole playback: do not wait it out.
        if (board.playState.load() != kPlayIdle) return 0;
        std::this_thread::yield();
    }
}

void StageBatch(BoardState& board, std::span<const MemRange> ranges) {
    tq::TqLink& link = board.Link();
    link.tqWriteInit();
    for (const MemRange& r : ranges) {
        link.tqWritePush(static_cast<int>(r.address), static_cast<int>(r.length));
    }
    link.tqWriteEnd();
}

void StageBatch(BoardState& board, std::initializer_list<MemRange> ranges) {
    StageBatch(board, std::span<const MemRange>(ranges.begin(), ranges.size()));
}

int ExecWrite(BoardState& board) {
    if (!board.onlineWanted.load()) return 0;
    if (board.Link().tqWriteExec() != 0) return 1;
    board.commError.store(true);
    return 0;
}

bool SendBatch(BoardState& board) { return board.Link().tqWriteExec() != 0; }

ReadResult ReadRanges(BoardState& board, uint32_t area, std::span<const MemRange> ranges,
                      ReadSend send, std::span<const MemRange> alsoWrite) {
    Registered r = RegisterRead(board, area, ranges, send, alsoWrite);
    if (!r.sent) return ReadResult::Refused;
    tq::TqLink& link = board.Link();
    for (int attempt = 0; attempt < AnswerAttempts(r.blockSize); ++attempt) {
        if (link.tqReadExec(r.tag) != 0) return ReadResult::Answered;
        board.Pause(16ms);
    }
    return ReadResult::TimedOut;
}

ReadResult ReadRanges(BoardState& board, std::initializer_list<MemRange> ranges, ReadSend send) {
    return ReadRanges(board, kRequestArea, std::span<const MemRange>(ranges.begin(), ranges.size()),
                      send);
}

uint16_t ImageU16(BoardState& board, uint32_t address) {
    std::span<uint8_t> m = Image(board);
    return static_cast<uint16_t>(m[address] | (m[address + 1] << 8));
}

uint32_t ImageU32(BoardState& board, uint32_t address) {
    return ImageU16(board, address) | (static_cast<uint32_t>(ImageU16(board, address + 2)) << 16);
}

void StageU16(BoardState& board, uint32_t address, uint16_t value) {
    std::span<uint8_t> m = Image(board);
    m[address] = static_cast<uint8_t>(value);
    m[address + 1] = static_cast<uint8_t>(value >> 8);
}

void StageU32(BoardState& board, uint32_t address, uint32_t value) {
    StageU16(board, address, static_cast<uint16_t>(value));
    StageU16(board, address + 2, static_cast<uint16_t>(value >> 16));
}

std::optional<int16_t> TryReadVariable(BoardState& board, int n) {
    if (n < 0 || n > 255 || board.playState.load() != kPlayIdle) return std::nullopt;
    LinkGuard guard;
    if (WaitForLink(board, guard) != 1) return std::nullopt;
    const uint32_t address = VariableAddress(n);
    if (ReadRanges(board, {{address, 2}}) != ReadResult::Answered) return std::nullopt;
    return static_cast<int16_t>(ImageU16(board, address));
}

int16_t ReadVariable(BoardState& board, int n) { return TryReadVariable(board, n).value_or(0); }

bool SetServoPower(BoardContext& program, bool on) {
    return WriteCommandWord(program, kServoPower, on ? 1 : 0);
}

bool StopMotion(BoardContext& program) {
    if (!WriteCommandWord(program, kStopWord, 1)) return false;
    Pose dropped;
    program.editing.outbox.Take(dropped);
    return true;
}

int ReadBoardError(BoardState& board, uint32_t& address) {
    const MemRange words[] = {{kErrorAddress, 4}, {kErrorCode, 2}};
    ReadResult r = ReadRanges(board, kRequestArea, words);
    if (r == ReadResult::Refused) return -1;
    int code = 0;
    if (r == ReadResult::Answered) {
        code = ImageU16(board, kErrorCode);
        address = ImageU32(board, kErrorAddress);
        board.lastErrorCode.store(static_cast<uint16_t>(code));
        board.lastErrorAddress.store(address);
    }
    StageU32(board, kErrorAddress, 0);
    StageU16(board, kErrorCode, 0);
    StageBatch(board, words);
    if (ExecWrite(board) != 1) return -1;
    board.Pause(16ms);
    return code;
}

int PollStatus(BoardState& board, ReadResult* result) {
    ReadResult r = ReadRanges(board, {{kMotionStatus, 2},
                                      {kVariables, 128},
                                      {kSupplyVoltage, 2},
                                      {kControllerStatus, kControllerStatusSize}});
    if (result) *result = r;
    if (r != ReadResult::Answered) return 0;
    const std::span<const uint8_t> m = Image(board);
    auto word = [m](uint32_t address) {
        return static_cast<uint16_t>(m[address] | (m[address + 1] << 8));
    };
    // Each value stands on its own: its readers need no order among them, so no fence each.
    for (int k = 0; k < 64; ++k) {
        board.liveValues[k].store(static_cast<int16_t>(word(VariableAddress(k))),
                                  std::memory_order_relaxed);
    }
    BoardStatus s;
    s.controllerType = word(kControllerType);
    s.digitalInputs = word(kDigitalInputs);
    s.vibration = word(kVibration);
    s.rx = word(kStickRx);
    s.ry = word(kStickRy);
    s.lx = word(kStickLx);
    s.ly = word(kStickLy);
    for (int k = 0; k < 4; ++k) s.mapMode[k] = word(kMapMode + 2 * k);
    s.voltage = static_cast<int16_t>(word(kSupplyVoltage));
    board.status.Set(s);
    return static_cast<int16_t>(word(kMotionStatus));
}

int PrepareFlash(BoardState& board) {
    const MemRange block[] = {{kFlashWorkBlock, kFlashWorkBlockSize}};
    const Registered r = RegisterRead(board, kFlashRequestArea, block, ReadSend::FlashWork, {});
    // Without the request no poll of the flash loops is ever answered: a lost registration
    // goes again (the batch is still staged) rather than costing them their whole limit.
    bool sent = r.sent;
    for (int attempt = 1; attempt < kRegisterAttempts && !sent; ++attempt) sent = SendBatch(board);
    return r.tag;
}

bool ClearFlashState(BoardState& board, int tag) {
    tq::TqLink& link = board.Link();
    const auto deadline = std::chrono::steady_clock::now() + board.flashStateLimit;
    // The clear goes again whenever it was not acknowledged or an answer shows it did not
    // arrive, so a lost frame costs the link's time-out, not the whole limit. Only an answered
    // poll tells the board's word: the image holds the staged 0 until one arrives.
    bool acknowledged = false;
    for (int round = 0; round < kFlashStateRounds && std::chrono::steady_clock::now() < deadline;
         ++round) {
        if (!acknowledged) {
            StageU16(board, kFlashState, 0);
            StageBatch(board, {{kFlashState, 2}});
            acknowledged = SendBatch(board);
        }
        if (link.tqReadExec(tag) != 0) {
            const auto word = static_cast<int16_t>(ImageU16(board, kFlashState));
            if (word == kFlashStateReady) return true;
            if (word == kFlashStateFailed && acknowledged) return false;
            // An operation still running keeps its word whatever is written; any other word
            // means the clear never reached the board.
            if (word != kFlashStateErasing && word != kFlashStateProgramming) acknowledged = false;
        }
        if (!board.writerRunning.load()) return false;
        FlashPollPause(round);
    }
    return false;
}

bool WaitFlashState(BoardState& board, int tag, std::chrono::nanoseconds expected) {
    FlashPace pace;
    pace.shortest = expected;
    return WaitFlashPaced(board, tag, pace);
}

bool EraseFlash(BoardContext& program, uint32_t start, uint32_t length, int tag) {
    return FlashLoop(program, start, length, tag, kEraseBlockSize, true);
}

bool ProgramFlash(BoardContext& program, uint32_t start, uint32_t length, int tag) {
    return FlashLoop(program, start, length, tag, kProgramPageSize, false);
}

bool MarkRomWritten(BoardState& board) {
    StageU16(board, kRomWrittenWord, 1);
    StageBatch(board, {{kRomWrittenWord, 2}});
    if (!SendBatch(board)) return false;
    board.Pause(64ms);
    return true;
}

}  // namespace pelvano
