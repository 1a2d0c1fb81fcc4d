// The link state shared by the board threads: the transaction flag and the flags around it,
// the polled status words, the connection state and the board library's link. Every field
// that two threads touch is atomic (or, for the multi-word status, behind its own small lock).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "board/connection_state.h"

namespace tq {
class TqLink;
}

namespace pelvano {

// The program's copy of the board's status words, filled by PollStatus.
struct BoardStatus {
    uint32_t controllerType = 0;
    uint16_t digitalInputs = 0;  // bit n = input n
    uint16_t vibration = 0;      // low byte used
    uint16_t rx = 0;
    uint16_t ry = 0;
    uint16_t lx = 0;
    uint16_t ly = 0;
    std::array<uint16_t, 4> mapMode{};  // MD0-MD3
    int16_t voltage = 0;                // millivolts

    bool operator==(const BoardStatus&) const = default;
};

// A record one thread writes whole and others read whole.
template <typename T>
class SharedRecord {
public:
    T Get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void Set(const T& value) {
        std::lock_guard lock(mutex_);
        value_ = value;
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

// Values of the play state.
inline constexpr int kPlayIdle = 0;
inline constexpr int kPlayPlaying = 2;

class BoardState {
public:
    BoardState();
    ~BoardState();
    BoardState(const BoardState&) = delete;
    BoardState& operator=(const BoardState&) = delete;

    // The board library's link. Made on first use from the environment (PELVANO_BOARD), unless
    // UseLink gave one before; callers use it only while they hold linkBusy.
    tq::TqLink& Link();
    // Installs the link to use (tests, tools); only before the link is first used.
    void UseLink(std::unique_ptr<tq::TqLink> link);

    // Pauses between transactions (the board needs them). Tests may shorten them; set it
    // before any board thread starts.
    void Pause(std::chrono::milliseconds time) const;
    std::function<void(std::chrono::milliseconds)> pause;
    // The flash-state loops also give up after this long: on a link that no longer answers,
    // each of their rounds waits a full reply time-out.
    std::chrono::milliseconds flashStateLimit{20000};

    // --- the transaction layer ---
    // Held by the thread that owns the library for one logical exchange; taken with one
    // test-and-set (LinkGuard), released on every path.
    std::atomic_flag linkBusy;
    // The online connection is requested; writes through ExecWrite are only sent while set.
    std::atomic<bool> onlineWanted{false};
    // A write batch was refused.
    std::atomic<bool> commError{false};
    // Tag of the last read request; each request first adds 8 (so 9, 17, ..., 249, 1, ...).
    std::atomic<uint8_t> requestTag{1};

    // --- polled from the board ---
    SharedRecord<BoardStatus> status;
    // Board variables 0-63 as last polled: the live values of the 64 sliders.
    std::array<std::atomic<int16_t>, 64> liveValues{};
    // The latest error code and address from ReadBoardError.
    std::atomic<uint16_t> lastErrorCode{0};
    std::atomic<uint32_t> lastErrorAddress{0};

    // --- playback and the writers ---
    // 0 idle, 2 while the play thread owns the link; WaitForLink refuses meanwhile.
    std::atomic<int> playState{kPlayIdle};
    // Set while a ROM or firmware write runs; cancelling clears it and every loop stops.
    std::atomic<bool> writerRunning{false};

    // --- the online session ---
    // Offline, connecting, online (idle or busy) or disconnecting; changed only by its steps.
    Connection connection;

    // The device-table buffer the board uses, as the last accepted ApplySettingsToRam set it
    // or ReadBoardSettings found it; 0 before either (the next apply uses the second buffer).
    std::atomic<uint32_t> deviceBuffer{0};

private:
    std::once_flag linkMade_;
    std::unique_ptr<tq::TqLink> link_;
};

// Holds linkBusy; releases it when it goes out of scope.
class LinkGuard {
public:
    LinkGuard() = default;
    ~LinkGuard() { Release(); }
    LinkGuard(LinkGuard&& other) noexcept : board_(other.board_) { other.board_ = nullptr; }
    LinkGuard& operator=(LinkGuard&& other) noexcept;
    LinkGuard(const LinkGuard&) = delete;
    LinkGuard& operator=(const LinkGuard&) = delete;

    // One test-and-set: true when the flag was clear and is now held by this guard.
    bool TryTake(BoardState& board);
    void Release();
    bool held() const { return board_ != nullptr; }

private:
    BoardState* board_ = nullptr;
};

}  // namespace pelvano
