// The board parameters of the project (CPU/ROM settings): the record, its file
// "tavo_rom.ini" and its JSON summary.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace pelvano {

inline constexpr int kInterpolationAxes = 64;
inline constexpr int kServoOutputCount = 30;
inline constexpr int kDeviceCount = 32;
// A device's board record: a 6-byte header and at most 258 parameter bytes.
inline constexpr int kDeviceHeaderSize = 6;
inline constexpr int kDeviceParameterCapacity = 258;
inline constexpr int kDeviceRecordMax = kDeviceHeaderSize + kDeviceParameterCapacity;
inline constexpr size_t kServoNameLimit = 15;

// Interpolation types per axis.
enum Interpolation : uint8_t {
    kInterpolationNone = 0,
    kInterpolationCubic = 1,
    kInterpolationLinear = 2,
    kInterpolationSwitchAtStart = 3,
    kInterpolationSwitchAtEnd = 4,
};

// One expansion device on the QDBUS.
struct DeviceEntry {
    int32_t present = 0;  // 1 = entry used
    uint16_t size = 0;    // bytes of the board record: 6 + number of parameters
    uint16_t type = 0;
    uint8_t busAddress = 0;
    uint8_t statusVariable = 0;
    std::array<uint8_t, kDeviceParameterCapacity> parameters{};

    // Parameter bytes the record carries (size - 6, within the capacity).
    int ParameterCount() const;
    bool operator==(const DeviceEntry&) const = default;
};

// One servo output. The board computes x = v[v0] + xCoefficient * v[v1] / 0x100 * v[v2] / 0x100,
// limits it to lowerLimit..upperLimit and outputs base + pwmCoefficient * x / 0x8000.
struct ServoOutput {
    std::u16string name;  // at most 15 characters
    uint8_t v0 = 0;
    uint8_t v1 = 0;
    uint8_t v2 = 0;
    uint8_t powerOnDelay = 0;  // cycles after start; 0 = never powered
    uint16_t base = 0;
    int16_t upperLimit = 0;
    int16_t lowerLimit = 0;
    int16_t pwmCoefficient = 0;
    int16_t xCoefficient = 0;

    bool operator==(const ServoOutput&) const = default;
};

struct RomSettings {
    uint32_t masterClock = 0;      // control period in microseconds
    uint16_t batteryAlarm = 0;     // millivolts
    uint16_t batteryShutdown = 0;  // millivolts
    uint16_t voiceVariable = 0;    // the axis whose value selects the voice
    uint8_t voiceOutput = 0;       // 1 = voice output on
    uint8_t amplifier = 0;         // bit 7 internal amplifier, bits 0-1 its gain
    std::array<uint8_t, kInterpolationAxes> interpolation{};
    // In table order; the first absent entry ends the table.
    std::array<DeviceEntry, kDeviceCount> devices{};
    std::array<ServoOutput, kServoOutputCount> servoOutputs{};
    int16_t bootTimer = 0;  // start-up delay in control cycles
    uint32_t firmwareBuild = 0;
    uint16_t firmwareVersion = 0;  // version x 256

    bool operator==(const RomSettings&) const = default;
};

// Volts ("6.0000") to millivolts, truncated and held to 0-65535.
uint16_t Millivolts(std::u16string_view volts);

// The number of present devices before the first absent one.
int PresentDeviceCount(const RomSettings& settings);

// Reads "tavo_rom.ini" (or the project's ROMINI: file) into a cleared record. The record is
// cleared also when the file cannot be opened (then false).
bool ReadRomSettingsFile(const std::filesystem::path& file, RomSettings& settings);
// The same over the file's bytes (tests and fuzzing).
void ReadRomSettingsBytes(std::string bytes, RomSettings& settings);
// Writes the file atomically; false when it could not be created or written.
bool WriteRomSettingsFile(const std::filesystem::path& file, const RomSettings& settings);
// The bytes WriteRomSettingsFile writes.
std::string RomSettingsFileBytes(const RomSettings& settings);

// The record as JSON (pelvano-cli summaries).
nlohmann::json ToJson(const RomSettings& settings);

}  // namespace pelvano
