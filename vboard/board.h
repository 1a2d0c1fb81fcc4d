// The virtual KB-TQ220 board: the firmware model behind the link. One Board is one powered
// board with its RAM, flash and running state; the link server (link_server.h) turns frames into
// the link-facing calls, and tests and tools use the control calls. Every call is thread-safe
// (one mutex); time comes from the board's clock and the board catches up on every call, so a
// board on a manual clock is fully deterministic.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vboard/clock.h"
#include "vboard/faults.h"
#include "vboard/firmware_image.h"

namespace vboard {

// An expansion board plugged into the QDBUS, answering at its bus address.
struct AttachedDevice {
    std::uint16_t type = 0;  // 0x0100 KB-QD510, 0x0400 KB-QD540, 0x0700 KB-QD570, 0x0800 KB-QD580
    std::uint8_t busAddress = 0;
};

// The four expansion boards of a fresh virtual board, each at its usual address.
std::vector<AttachedDevice> DefaultAttachedDevices();

struct BoardConfig {
    // Robot name of a fresh board whose ROM is blank (at most 15 bytes in CP932).
    std::string robotName = "KB-TQ220";
    // Flash operation durations; realistic figures are a few ms per block.
    std::chrono::microseconds eraseBlockTime{4000};
    std::chrono::microseconds programPageTime{400};
    // How long the board is absent while it restarts into new firmware.
    std::chrono::milliseconds restartTime{3000};
    // Firmware the board runs until an update installs another.
    std::uint16_t firmwareVersion = 0x0100;  // version x 256
    std::uint32_t firmwareBuild = 1;
    // The board's clock: nullptr means real time. Tests pass a ManualClock.
    std::shared_ptr<Clock> clock;
    // Seed of the voltage noise and the fault dice.
    std::uint32_t seed = 1;
    FaultConfig faults;
    // The boards on the expansion bus; a device-table entry with no board here gets no answer.
    std::vector<AttachedDevice> devices = DefaultAttachedDevices();
};

// One range of a write batch as the board receives it: length 0 with no data is an erase.
struct BatchItem {
    std::uint32_t address = 0;
    std::uint32_t length = 0;
    std::span<const std::uint8_t> data;
};

// Why the board refused a batch (the refusal code of the link protocol).
enum class Refusal : std::uint8_t {
    kNone = 0,
    kOutOfMap = 1,     // a range outside the memory map
    kRomWrite = 2,     // ROM written outside flash work (unaligned, not whole pages, busy)
    kBadRequest = 3,   // the read-request pointer names no valid request block
    kMalformed = 4,    // the frame's payload does not parse
    kNotOpen = 5,      // no greeting since the board started
    kTooLarge = 6,     // beyond the protocol limits
    kBadGreeting = 7,  // wrong open values
};

// The board's answer to a registered read request.
struct Answer {
    std::uint8_t tag = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // address, length
    std::vector<std::uint8_t> data;  // the ranges' bytes, concatenated in request order
};

// A simulated game pad as the controller status words report it.
struct ControllerState {
    std::uint16_t type = 1;     // 1 game pad, 2 Padrix, 0 none
    std::uint16_t buttons = 0;  // bit n = digital input n
    std::uint16_t vibration = 0;
    std::uint16_t rx = 0x80, ry = 0x80, lx = 0x80, ly = 0x80;
    std::uint16_t mapMode[4] = {0, 0, 0, 0};
};

// One entry of the device table the board serves, as it served it in the last period.
struct DeviceReport {
    std::uint16_t type = 0;
    std::uint8_t busAddress = 0;
    bool answering = false;  // a board of this type answers at this address
    // KB-QD510/580: the eight raw channel readings; KB-QD570: the inputs of channels 0-15 and
    // the outputs it drives; KB-QD540: PSC0, DUTY0, PSC1, DUTY1, SEL0, SEL1.
    std::vector<int> values;
};

// What the board is doing, for tests and the control interface.
struct RunningInfo {
    bool present = true;   // answering the link (false while restarting)
    bool playing = false;  // the motion player runs
    std::uint32_t playPointer = 0;
    std::uint32_t motionAddress = 0;  // start of the motion being played, 0 when none
    int poseIndex = -1;               // pose of that motion being played (entry order), -1 none
    int modeSwitch = -1;              // mode switch running stand-alone, -1 none
    int voice = 0;                    // last voice played (0 none)
    std::uint16_t statusWord = 0;
    std::uint16_t errorCode = 0;
    std::uint32_t errorAddress = 0;
    std::uint16_t flashState = 0;
    std::vector<std::uint32_t> motionsStarted;  // start addresses in the order they started
    std::vector<int> voicesPlayed;              // voice numbers in the order they played
    // The supply against the battery thresholds of the basic settings.
    bool batteryAlarm = false;     // below the alarm voltage
    bool batteryShutdown = false;  // below the shutdown voltage: servos off, nothing moves
    // The voice settings the board runs with.
    bool voiceOutput = false;
    bool internalAmplifier = false;
    int amplifierGain = 0;
    std::vector<DeviceReport> devices;
};

class BoardImpl;

class Board {
public:
    explicit Board(BoardConfig config = {});
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // --- link-facing (used by the link server) ---
    // false while the board is absent (restarting, unplugged): it then answers nothing.
    bool Present();
    // Starts a link session; false for wrong open values.
    bool Greet(const std::int32_t values[4]);
    bool SessionOpen();
    // Ends the link session (the host said goodbye).
    void EndSession();
    // Applies a batch whole or not at all.
    Refusal ApplyBatch(std::span<const BatchItem> items);
    // The fresh answer to the registered request with this tag, if any.
    std::optional<Answer> AnswerRequest(std::uint8_t tag);

    // --- control (tests, tools, the daemon's control frames) ---
    // Power cycle: RAM cleared, the registered requests dropped, boot from ROM.
    void Reset();
    // The mode switch a reset starts stand-alone (-1: none); takes effect on the next Reset.
    void SelectModeSwitch(int index);
    void SetController(const ControllerState& state);
    // Plugs or unplugs the board (an unplugged board answers nothing, keeps running).
    void SetPlugged(bool plugged);
    RunningInfo Running();
    // Sets the battery (millivolts); it drains from there.
    void SetBattery(int millivolts);
    // The inputs of the KB-QD570 at `busAddress` (bit n = channel n high).
    void SetDigitalInputs(std::uint8_t busAddress, std::uint16_t bits);
    // The raw reading (0-4095) of channel `channel` of the KB-QD510 or KB-QD580 at
    // `busAddress`; a negative value returns the channel to its simulation.
    void SetAnalogInput(std::uint8_t busAddress, int channel, int raw);
    void SetFaults(const FaultConfig& faults);
    FaultConfig Faults();
    // Takes one fault decision for a frame: what the link server does with it.
    FaultAction NextFaultAction();
    // The frames the fault decisions have dropped or corrupted so far.
    FaultTally InjectedFaults();
    // Moves a manual clock on and runs the periods due: false (and no effect) on a board that
    // runs in real time.
    bool Advance(std::chrono::microseconds time);
    // The board's clock in microseconds (never decreasing).
    std::int64_t NowMicros();
    // The servo output k (0-29) as last computed, in units of 1/15 MHz.
    int ServoPulse(int k);
    // Bytes of the memory map as the board sees them (ROM or RAM).
    std::vector<std::uint8_t> Peek(std::uint32_t address, std::uint32_t length);
    // The whole flash, and loading one (e.g. the daemon's flash file). LoadFlash then resets.
    std::vector<std::uint8_t> Flash();
    void LoadFlash(std::span<const std::uint8_t> flash);
    // Whether the flash changed since the last call (the daemon then saves it).
    bool TakeFlashDirty();
    // The firmware the board runs; SetFirmware is for a daemon restoring a saved board.
    FirmwareInfo Firmware();
    void SetFirmware(const FirmwareInfo& firmware);
    // One line of the text control language (see BEHAVIOUR.md), answered with one line.
    std::string Command(const std::string& line);

private:
    std::unique_ptr<BoardImpl> impl_;
};

}  // namespace vboard
