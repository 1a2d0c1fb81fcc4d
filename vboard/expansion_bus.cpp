/*
 * Simulates one control period of a device bus. Serve finds a table of variable-length records
 * through a pointer in the board's RAM and answers each record as the matching device would.
 * Sensor readings are scaled into board variables, while outputs are worked out from board
 * variables, so a later record sees what an earlier one wrote. Each record taken from the table
 * also leaves a report, and the list is rebuilt on every call. The lean is remembered from one
 * period to the next, because the gyro rates come from its change.
 */
#include "vboard/expansion_bus.h"

#include <algorithm>
#include <cmath>

#include "tqlib/link_frame.h"
#include "vboard/memory_map.h"

namespace vboard {

namespace {

constexpr std::uint16_t kGyro = 0x0100;
constexpr std::uint16_t kLedDriver = 0x0400;
constexpr std::uint16_t kDigitalIo = 0x0700;
constexpr std::uint16_t kAnalogIn = 0x0800;

constexpr std::uint32_t kTableSpan = 512;
// A record starts with its size (u16), type (u16), bus address and status variable (one byte
// each); the parameters follow.
constexpr int kHeader = 6;
constexpr double kPi = 3.14159265358979323846;

// Raw readings of the sensors at rest: the middle of the acceleration range, the gyro's
// zero-rate output, and 1 g on the vertical axis.
constexpr int kAccelRest = 2048;
constexpr int kGyroRest = 1655;
constexpr int kOneG = 410;
// Counts of lean per unit of the mean axis value, and gyro counts per count-per-second.
constexpr double kLeanPerAxisUnit = 1.0 / 16.0;
// A rate of 100 counts per second adds 25, so the gyro reads 1680 instead of 1655.
constexpr double kGyroPerRate = 0.25;

// Clamps instead of letting the cast wrap: 40000 becomes 32767, where wrapping would turn it
// negative.
std::int16_t Saturate(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

std::int16_t Variable(std::span<const std::uint8_t> ram, int n) {
    return static_cast<std::int16_t>(tq::LoadU16(ram.data() + (kVariables - kRamBase) + 2 * n));
}

void SetVariable(std::span<std::uint8_t> ram, int n, std::int16_t value) {
    // Variables 0-63 follow the axes; a device never writes over them.
    if (n < kAxisCount || n >= kVariableCount) return;
    tq::StoreU16(ram.data() + (kVariables - kRamBase) + 2 * n, static_cast<std::uint16_t>(value));
}

}  // namespace

std::vector<AttachedDevice> DefaultAttachedDevices() {
    return {{kGyro, 0x90}, {kLedDriver, 0xC0}, {kDigitalIo, 0x40}, {kAnalogIn, 0x92}};
}

// A negative raw value removes the override, so the channel returns to its simulated wave; values
// above 4095 are capped to the top of the range.
void ExpansionBus::SetAnalogInput(std::uint8_t bus, int channel, int raw) {
    if (channel < 0 || channel > 7) return;
    if (raw < 0) {
        analogOverrides_.erase({bus, channel});
    } else {
        analogOverrides_[{bus, channel}] = std::min(raw, 4095);
    }
}

// Attached devices, digital inputs and analog overrides survive a reset. Clearing haveTilt_ keeps
// the next period from measuring a rate against the posture before it.
void ExpansionBus::Reset() {
    haveTilt_ = false;
    rateX_ = rateY_ = 0.0;
    reports_.clear();
}

// Type and address must both match: a device of another type at the same address does not count as
// an answer.
bool ExpansionBus::Attached(std::uint16_t type, std::uint8_t bus) const {
    return std::any_of(attached_.begin(), attached_.end(), [&](const AttachedDevice& d) {
        return d.type == type && d.busAddress == bus;
    });
}

std::array<int, 8> ExpansionBus::GyroReadings(const std::array<std::int16_t, 64>& axes,
                                              double periodSeconds) {
    // The robot leans with its posture: the mean of the even axes tilts it about X, of the
    // odd axes about Y. The gyro sees how fast that lean changes.
    double even = 0.0, odd = 0.0;
    for (int a = 0; a < kAxisCount; a += 2) {
        even += axes[a];
        odd += axes[a + 1];
    }
    const double tiltX = even / (kAxisCount / 2) * kLeanPerAxisUnit;
    const double tiltY = odd / (kAxisCount / 2) * kLeanPerAxisUnit;
    // The first call after a reset has no earlier lean, so the rates stay 0. A period of 0 keeps
    // the last rates and avoids dividing by zero. Example: a lean going from 0 to 1 count in 0.01
    // s is a rate of 100.
    if (haveTilt_ && periodSeconds > 0.0) {
        rateX_ = (tiltX - tiltX_) / periodSeconds;
        rateY_ = (tiltY - tiltY_) / periodSeconds;
    }
    tiltX_ = tiltX;
    tiltY_ = tiltY;
    haveTilt_ = true;

    // The clamp comes after the jitter, so a reading stays within 0 to 4095. The braced list below
    // evaluates left to right, which fixes the order of the random draws for a given seed.
    std::uniform_int_distribution<int> jitter(-1, 1);
    auto reading = [&](double value) {
        return std::clamp(static_cast<int>(std::lround(value)) + jitter(noise_), 0, 4095);
    };
    // Leaning takes away from the vertical axis: a lean of 400 gives 2048 + 410 - 50 = 2408 before
    // jitter.
    const double lean = std::hypot(tiltX, tiltY);
    return {reading(kAccelRest + tiltX),
            reading(kAccelRest + tiltY),
            reading(kAccelRest + kOneG - lean / 8.0),
            0,
            reading(kGyroRest + rateX_ * kGyroPerRate),
            reading(kGyroRest + rateY_ * kGyroPerRate),
            0,
            0};
}

std::array<int, 8> ExpansionBus::AnalogReadings(std::uint8_t bus, double seconds) const {
    // Eight slow waves of different periods around the middle of the range.
    std::array<int, 8> raw{};
    // Channel c repeats every 3 + c seconds and swings between 848 and 3248; an override replaces
    // the wave.
    for (int c = 0; c < 8; ++c) {
        auto set = analogOverrides_.find({bus, c});
        raw[c] = set != analogOverrides_.end()
                     ? set->second
                     : static_cast<int>(
                           std::lround(2048 + 1200 * std::sin(2 * kPi * seconds / (3.0 + c))));
    }
    return raw;
}

void ExpansionBus::Serve(std::span<std::uint8_t> ram, const std::array<std::int16_t, 64>& axes,
                         double seconds, double periodSeconds) {
    reports_.clear();
    const std::uint32_t table = tq::LoadU32(ram.data() + (kDeviceTablePointer - kRamBase));
    // The whole 512-byte span must lie inside RAM, so the walk below needs no further RAM check.
    // Otherwise the period ends with no reports and no variables written.
    if (table < kRamBase || table >= kRamBase + kRamSize - kTableSpan) return;
    const std::uint8_t* at = ram.data() + (table - kRamBase);
    std::uint32_t used = 0;
    bool gyroServed = false;
    std::array<int, 8> gyro{};
    while (used + 2 <= kTableSpan) {
        const std::uint16_t size = tq::LoadU16(at + used);
        // A size below the header, such as 0, ends the table; it would also keep the walk from
        // moving on properly. A record reaching past the span ends it too.
        if (size < kHeader || used + size > kTableSpan) break;
        const std::uint8_t* record = at + used;
        used += size;
        DeviceReport report;
        report.type = tq::LoadU16(record + 2);
        report.busAddress = record[4];
        const std::uint8_t statusVariable = record[5];
        const std::uint8_t* p = record + kHeader;
        const int parameters = size - kHeader;
        report.answering = Attached(report.type, report.busAddress);
        // The status is 0 for a device that answers and 1 for one that does not; variable number 0
        // means no status is wanted.
        if (statusVariable != 0) SetVariable(ram, statusVariable, report.answering ? 0 : 1);

        // The 40 parameter bytes are eight variable numbers, eight 16-bit offsets and eight 16-bit
        // gains.
        if (report.answering && (report.type == kGyro || report.type == kAnalogIn) &&
            parameters >= 40) {
            std::array<int, 8> raw;
            if (report.type == kGyro) {
                // One robot, one posture: several gyro boards read the same body.
                if (!gyroServed) gyro = GyroReadings(axes, periodSeconds);
                // GyroReadings may run only once per period: a second call would compare the lean
                // with itself and find no motion.
                gyroServed = true;
                raw = gyro;
            } else {
                raw = AnalogReadings(report.busAddress, seconds);
            }
            for (std::size_t c = 0; c < 8; ++c) {
                report.values.push_back(raw[c]);
                const int variable = p[c];
                if (variable == 0) continue;
                const auto offset = static_cast<std::int16_t>(tq::LoadU16(p + 8 + 2 * c));
                const auto gain = static_cast<std::int16_t>(tq::LoadU16(p + 24 + 2 * c));
                // The gain is in 1/256 steps: raw 2148 with offset 2048 and gain 512 gives 100 *
                // 512 / 256 = 200.
                SetVariable(ram, variable, Saturate((std::int64_t{raw[c]} - offset) * gain / 256));
            }
        } else if (report.answering && report.type == kDigitalIo && parameters >= 8) {
            const std::uint16_t pins = digitalInputs_[report.busAddress];
            std::uint16_t outputs = 0;
            // Each bank of 8 pins has its own input variable, output variable, invert mask and
            // input mask, stored in pairs. Pins 0x05 with invert 0x01 and input mask 0x0F read as
            // 0x04; a drive of 0xF3 then puts 0xF0 on the remaining pins.
            for (int bank = 0; bank < 2; ++bank) {
                const std::uint8_t invert = p[4 + bank];
                const std::uint8_t inputMask = p[6 + bank];
                const auto in =
                    static_cast<std::uint8_t>(((pins >> (8 * bank)) ^ invert) & inputMask);
                if (p[bank] != 0) SetVariable(ram, p[bank], in);
                const auto drive = static_cast<std::uint8_t>(Variable(ram, p[2 + bank]));
                outputs |= static_cast<std::uint16_t>(((drive ^ invert) & ~inputMask & 0xFF)
                                                      << (8 * bank));
            }
            report.values = {pins, outputs};
        } else if (report.answering && report.type == kLedDriver && parameters >= 6) {
            for (int i = 0; i < 6; ++i) report.values.push_back(Variable(ram, p[i]));
            // Two 6-byte groups follow the six variable numbers: base, k, lower and upper limit.
            // They adjust values 0 and 2 of the report only, not the board variables.
            if (parameters >= 18) {
                // PSC = limit(v + base) * k / 0x1000 for the two PSC lines.
                for (int line = 0; line < 2; ++line) {
                    const std::uint8_t* f = p + 6 + 6 * line;
                    const auto base = static_cast<std::int16_t>(tq::LoadU16(f));
                    const auto k = static_cast<std::int16_t>(tq::LoadU16(f + 2));
                    const int lower = f[4];
                    const int upper = f[5];
                    // An upper limit of 0 leaves the value unlimited upwards.
                    int v = std::max(report.values[2 * line] + base, lower);
                    // The lower limit wins if the two cross. With value 100, base 20, upper 110
                    // and k 0x0800, v is cut to 110 and the result is 55.
                    if (upper > 0) v = std::min(v, std::max(upper, lower));
                    report.values[2 * line] = v * k / 0x1000;
                }
            }
        }
        // Reported even when the device is absent or its record too short, in which case values
        // stays empty.
        reports_.push_back(std::move(report));
    }
}

}  // namespace vboard
