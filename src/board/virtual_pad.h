// Driving the virtual board's simulated controller from the editor: the pad's buttons and
// sticks, and the mode switch the board starts on its own after a reset. The lines of the
// virtual board's control language are sent on a thread of their own with the link held,
// so the screen never waits for the board; a newer pad state replaces one not yet sent.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace pelvano {

class BoardState;

// The simulated pad as the board reports it in its controller words.
struct VirtualPadState {
    uint16_t type = 1;                                   // 1 game pad, 2 Padrix
    uint16_t buttons = 0;                                // bit n = digital input n
    uint8_t lx = 0x80, ly = 0x80, rx = 0x80, ry = 0x80;  // sticks, 0x80 at rest

    bool operator==(const VirtualPadState&) const = default;
};

// Digital inputs of the game pad: row r of an operation map answers input r - 1.
inline constexpr int kPadSelect = 0;
inline constexpr int kPadBack = 1;
inline constexpr int kPadLeft = 3;
inline constexpr int kPadRight = 4;
inline constexpr int kPadFront = 6;
inline constexpr int kPadCross = 8;
inline constexpr int kPadSquare = 9;
inline constexpr int kPadCircle = 10;
inline constexpr int kPadTriangle = 11;
inline constexpr int kPadL1 = 12;
inline constexpr int kPadR1 = 13;
inline constexpr int kPadL2 = 14;
inline constexpr int kPadR2 = 15;

// The control lines: "pad type=1 buttons=0x0010 lx=128 ...", "mode 3", "reset".
std::string PadControlLine(const VirtualPadState& pad);
std::string ModeSwitchControlLine(int modeSwitch);
inline constexpr const char* kResetControlLine = "reset";

class VirtualPadLink {
public:
    explicit VirtualPadLink(BoardState& board);
    // Sends what is queued (a reset included), then stops.
    ~VirtualPadLink();
    VirtualPadLink(const VirtualPadLink&) = delete;
    VirtualPadLink& operator=(const VirtualPadLink&) = delete;

    void SetPad(const VirtualPadState& pad);
    // The mode switch (0-9, -1 none) followed by a reset of the board, as a user sets the
    // switch and presses the reset button.
    void ResetInto(int modeSwitch);

    // The answer to the last line sent ("ok ...", "error: ...", empty when the board did not
    // answer: no virtual board behind the link); lines sent so far.
    std::string lastAnswer() const;
    int sent() const { return sent_.load(); }
    // Waits until everything queued has been sent (tests).
    void Flush();

private:
    void Queue(std::string line, bool replacesPad);
    void Run();
    bool SendLine(const std::string& line);

    BoardState& board_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::pair<std::string, bool>> lines_;  // line, whether it is a pad line
    bool sending_ = false;
    bool stop_ = false;
    std::string lastAnswer_;
    std::atomic<int> sent_{0};
    std::thread thread_;
};

}  // namespace pelvano
