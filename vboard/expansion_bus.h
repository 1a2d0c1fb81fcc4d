// The expansion bus (QDBUS) of the virtual board: every control period the board serves the
// devices of its device table, and the boards plugged into the bus answer with readings that
// follow the virtual robot (KB-QD510), a slow simulation or a test's values (KB-QD580,
// KB-QD570), or drive their outputs from board variables (KB-QD540, KB-QD570).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <span>
#include <vector>

#include "vboard/board.h"

namespace vboard {

class ExpansionBus {
public:
    explicit ExpansionBus(std::uint32_t seed) : noise_(seed * 48271u + 11u) {}

    void SetAttached(std::vector<AttachedDevice> devices) { attached_ = std::move(devices); }
    void SetDigitalInputs(std::uint8_t bus, std::uint16_t bits) { digitalInputs_[bus] = bits; }
    void SetAnalogInput(std::uint8_t bus, int channel, int raw);
    // A reset forgets the motion history (the robot starts at rest).
    void Reset();

    // One period: `ram` is the board's RAM from 0x200000, `axes` the axis values after this
    // period, `seconds` the board's time since boot. Writes the device variables and the
    // status variables into RAM.
    void Serve(std::span<std::uint8_t> ram, const std::array<std::int16_t, 64>& axes,
               double seconds, double periodSeconds);

    const std::vector<DeviceReport>& reports() const { return reports_; }

private:
    bool Attached(std::uint16_t type, std::uint8_t bus) const;
    std::array<int, 8> GyroReadings(const std::array<std::int16_t, 64>& axes, double periodSeconds);
    std::array<int, 8> AnalogReadings(std::uint8_t bus, double seconds) const;

    std::vector<AttachedDevice> attached_;
    std::map<std::uint8_t, std::uint16_t> digitalInputs_;
    std::map<std::pair<std::uint8_t, int>, int> analogOverrides_;
    std::vector<DeviceReport> reports_;
    std::mt19937 noise_;
    bool haveTilt_ = false;
    double tiltX_ = 0.0, tiltY_ = 0.0;  // the body's lean, in raw sensor counts
    double rateX_ = 0.0, rateY_ = 0.0;  // its change, counts per second
};

}  // namespace vboard
