// The control period of the virtual board: moves, the motion player, stand-alone running,
// servo outputs and the status words.
#include <algorithm>
#include <cmath>

#include "tqlib/link_frame.h"
#include "vboard/board_impl.h"

namespace vboard {

namespace {

// Share of a move done at u (0..1) for an interpolation type.
double Shape(std::uint8_t type, double u) {
    switch (type) {
        case 0:  // none: straight to the target
        case 3:  // switch at the start
            return 1.0;
        // Starts and ends with zero speed: a quarter of the time gives 0.0625 * 2.5 = 0.156 of the
        // way.
        case 1:  // cubic
            return u * u * (3.0 - 2.0 * u);
        case 4:  // switch at the end
            // StepMove limits u to exactly 1.0 in the last period, so the jump happens there.
            return u >= 1.0 ? 1.0 : 0.0;
        default:  // linear, and every unknown type
            return u;
    }
}

// From the initial 7800 mV the drain reaches its floor after 1500 s idle, or 187.5 s with the
// servos powered.
constexpr double kDrainIdle = 1.0;     // millivolts per second
constexpr double kDrainPowered = 8.0;  // millivolts per second with the servos on
// The battery drains by itself only this far: above the default alarm voltage, so a board
// left running for hours stays usable; `battery MV` takes it lower.
constexpr double kFlatBattery = 6300.0;

}  // namespace

// Starts from where the axes are now, so a move that interrupts another has no jump. Axes beyond
// axisCount hold their place. The time is in control periods, and 0 counts as 1. No axis moves
// until StepMove runs.
void BoardImpl::StartMove(const std::array<std::int16_t, kAxisCount>& target, int axisCount,
                          int time) {
    move.active = true;
    move.from = axes;
    move.to = axes;
    std::copy_n(target.begin(), std::clamp(axisCount, 0, kAxisCount), move.to.begin());
    move.elapsed = 0;
    move.total = std::max(1, time);
    ReportVoice(move.to, axisCount);
}

void BoardImpl::ReportVoice(const std::array<std::int16_t, kAxisCount>& target, int axisCount) {
    const std::uint16_t voiceAxis = RamU16(kBasicSettings + 4);
    // A pose too short to include the voice axis must not report: its target there is just the
    // held value, and the old voice would be recorded again.
    if (voiceAxis >= kAxisCount || voiceAxis >= axisCount) return;
    const int number = target[voiceAxis];
    if (number < 1 || number > 256) return;
    // Voice n is entry n - 1 of the voice table at the start of the voice area.
    const auto rom = flash.Bytes();
    if (tq::LoadU32(rom.data() + kRomVoiceArea) != 256) return;
    const std::uint32_t data = tq::LoadU32(rom.data() + kRomVoiceArea + 4 * number);
    // An empty entry, or one pointing past the ROM, records nothing and leaves the last voice in
    // place.
    if (data == 0 || data >= kRomSize) return;
    lastVoice = number;
    voicesPlayed.push_back(number);
}

void BoardImpl::StepMove() {
    if (!move.active) return;
    // Counting first makes the first period move the axes already: with a total of 4, a linear
    // move from 0 to 100 stands at 25 after it, a cubic one at 16.
    ++move.elapsed;
    const double u = std::min(1.0, static_cast<double>(move.elapsed) / move.total);
    const std::uint8_t* types = Ram(kInterpolation);
    for (int axis = 0; axis < kAxisCount; ++axis) {
        const double from = move.from[axis];
        const double to = move.to[axis];
        axes[axis] =
            static_cast<std::int16_t>(std::lround(from + (to - from) * Shape(types[axis], u)));
    }
    if (move.elapsed >= move.total) {
        // Lands exactly on the target and frees StepPlayer to fetch the next entry.
        axes = move.to;
        move.active = false;
    }
}

// The running move is dropped first because StepPlayer does nothing while one is active. The first
// entry is fetched at once, without waiting for the next period.
void BoardImpl::StartPlayer(std::uint32_t address, std::int16_t loops) {
    move.active = false;
    player.Start(address, loops);
    motionsStarted.push_back(address);
    StepPlayer();
}

// Fetches an entry only when the previous pose is done. RunPeriod calls this after StepMove, so
// the next pose is set up in the period that ends the last one and no period is lost between them.
void BoardImpl::StepPlayer() {
    if (!player.Active() || move.active) return;
    PlayerPose pose;
    switch (player.Next(View(), pose)) {
        case MotionPlayer::Step::kPose:
            StartMove(pose.values, pose.axisCount, pose.time);
            break;
        case MotionPlayer::Step::kFault:
            SetError(kErrorMotion, player.FaultAddress());
            break;
        case MotionPlayer::Step::kFinished:
            break;
    }
    // Published after a fault or the end as well, so the host sees where the player stands.
    SetRamU32(kPlayPointer, player.Pointer());
}

// The axes stay where they are and servo power is not touched; the battery check switches that off
// itself.
void BoardImpl::StopEverything() {
    player.Stop();
    move.active = false;
    SetRamU32(kPlayPointer, 0);
}

void BoardImpl::ComputeServos() {
    const bool powered = poweredSincePeriod >= 0;
    for (int k = 0; k < kServoCount; ++k) {
        const std::uint8_t* r = Ram(kServoRecords + 16 * k);
        const std::int64_t delay = r[0];
        // A delay of 0 keeps the servo off. Otherwise the byte is the number of periods after
        // power-on: with power on at period 10 and a delay of 5, pulses begin at period 15.
        if (!powered || delay == 0 || periodsSinceBoot - poweredSincePeriod < delay) {
            servoPulses[k] = 0;
            continue;
        }
        auto variable = [&](std::uint8_t n) -> std::int64_t {
            return static_cast<std::int16_t>(RamU16(kVariables + 2u * n));
        };
        const std::int64_t base = tq::LoadU16(r + 4);
        const std::int64_t pwm = static_cast<std::int16_t>(tq::LoadU16(r + 6));
        const std::int64_t kx = static_cast<std::int16_t>(tq::LoadU16(r + 8));
        const std::int64_t lower = static_cast<std::int16_t>(tq::LoadU16(r + 10));
        const std::int64_t upper = static_cast<std::int16_t>(tq::LoadU16(r + 12));
        // The second term is a product scaled by 256 twice: kx = 256 with variables 10 and 128
        // adds 10 * 128 / 256 = 5. The last product can pass 32 bits, hence the 64-bit values.
        std::int64_t x = variable(r[1]) + ((kx * variable(r[2])) / 256 * variable(r[3])) / 256;
        // If the limits are crossed the lower one wins; std::clamp would be undefined there.
        x = std::max(lower, std::min(upper, x));
        servoPulses[k] = static_cast<std::uint16_t>(base + (pwm * x) / 32768);
    }
}

// Rewrites the words that belong to the board, so host writes to them do not last. Called after
// boot, each accepted batch and each period.
void BoardImpl::UpdateBoardWords() {
    SetRamU16(kFirmwareVersion, firmware.version);
    SetRamU32(kFirmwareBuild, firmware.build);
    std::uniform_int_distribution<int> jitter(-3, 3);
    // The noise goes into the published word only; the battery check uses the voltage without it.
    SetRamU16(kSupplyVoltage, static_cast<std::uint16_t>(std::lround(voltage) + jitter(noise)));
    std::uint8_t* pad = Ram(kControllerStatus);
    tq::StoreU16(pad + 0, controller.type);
    tq::StoreU16(pad + 2, controller.buttons);
    tq::StoreU16(pad + 4, 0);
    tq::StoreU16(pad + 6, controller.vibration);
    tq::StoreU16(pad + 8, controller.rx);
    tq::StoreU16(pad + 10, controller.ry);
    tq::StoreU16(pad + 12, controller.lx);
    tq::StoreU16(pad + 14, controller.ly);
    for (int i = 0; i < 4; ++i) tq::StoreU16(pad + 16 + 2 * i, controller.mapMode[i]);
    std::uint16_t status = kStatusBooting;
    if (periodsSinceBoot >= bootPeriods) {
        // Tested before the move because a playing motion usually has a move active too.
        if (player.Active()) {
            status = kStatusPlaying;
        } else if (move.active) {
            status = kStatusMoving;
        } else {
            status = poweredSincePeriod >= 0 ? kStatusIdlePowered : kStatusIdle;
        }
    }
    SetRamU16(kMotionStatus, status);
}

void BoardImpl::CheckBattery() {
    // Thresholds of 0 are off. Below the shutdown voltage the board protects the battery: the
    // servos lose power and nothing moves until the supply is back above it.
    const double alarm = RamU16(kBasicSettings);
    const double shutdown = RamU16(kBasicSettings + 2);
    // Both can be set: with the default thresholds, 5400 mV raises alarm and shutdown together.
    // The alarm alone stops nothing.
    batteryAlarm = alarm > 0 && voltage < alarm;
    batteryShutdown = shutdown > 0 && voltage < shutdown;
    if (!batteryShutdown) return;
    StopEverything();
    standalone.Stop();
    // Repeated in each period below the threshold, so power switched on by the host lasts until
    // the next check at most.
    SetRamU16(kServoPower, 0);
    poweredSincePeriod = -1;
}

// Moves come first, then the variables, the bus, the battery and the servos, and the status words
// last, so each step works with the results of this period.
void BoardImpl::RunPeriod() {
    ++periodsSinceBoot;
    const double seconds = static_cast<double>(PeriodMicros()) / 1e6;
    // A voltage set below the floor is left as it is, neither drained nor raised.
    if (voltage > kFlatBattery) {
        voltage =
            std::max(kFlatBattery,
                     voltage - seconds * (poweredSincePeriod >= 0 ? kDrainPowered : kDrainIdle));
    }

    if (periodsSinceBoot >= bootPeriods) {
        if (standalone.Active()) {
            // Stand-alone running switches the servos on itself, and does so again if it finds
            // them off.
            if (poweredSincePeriod < 0) {
                SetRamU16(kServoPower, 1);
                poweredSincePeriod = periodsSinceBoot;
            }
            std::int16_t variables[kVariableCount];
            for (int n = 0; n < kVariableCount; ++n) {
                variables[n] = static_cast<std::int16_t>(RamU16(kVariables + 2 * n));
            }
            // A returned start replaces whatever motion is playing, and StepMove below already
            // makes its first step in this period.
            if (auto start = standalone.Poll(controller, variables, player.Active())) {
                StartPlayer(start->address, start->loops);
            }
        }
        StepMove();
        StepPlayer();
    }
    // The first variables mirror the axes and must be written before ComputeServos, which reads
    // them. Those past kAxisCount are not written here.
    for (int axis = 0; axis < kAxisCount; ++axis) {
        SetRamU16(kVariables + 2 * axis, static_cast<std::uint16_t>(axes[axis]));
    }
    bus.Serve(ram, axes, static_cast<double>(periodsSinceBoot) * seconds, seconds);
    // Ahead of ComputeServos, so a shutdown takes the pulses to 0 in this same period.
    CheckBattery();
    ComputeServos();
    UpdateBoardWords();
}

}  // namespace vboard
