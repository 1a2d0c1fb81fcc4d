// Expansion devices on the QDBUS: the known types, their parameter layouts and defaults, and
// the rules of the device table kept in RomSettings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "base/message_ids.h"
#include "base/rom_settings.h"

namespace pelvano {

enum DeviceType : uint16_t {
    kDeviceGyro = 0x0100,       // KB-QD510 gyro / acceleration sensor
    kDeviceLedDriver = 0x0400,  // KB-QD540 LED driver
    kDeviceDigitalIo = 0x0700,  // KB-QD570 digital input/output
    kDeviceAnalogIn = 0x0800,   // KB-QD580 analog input
};

// What the program knows about one device type.
struct DeviceTypeInfo {
    uint16_t type;
    MessageId textMessage;                  // the list and combo text
    int detailDialog;                       // the detail dialog's id
    int parameterCount;                     // without the LED formula for the LED driver
    std::span<const uint8_t> busAddresses;  // offered in the detail dialog
    uint8_t defaultBus;
    uint8_t defaultStatusVariable;
};

// The four known types in combo order; the fifth combo entry is "undefined device".
std::span<const DeviceTypeInfo> KnownDeviceTypes();
// The type's description, or nullopt for a type the program has no dialog for.
std::optional<DeviceTypeInfo> FindDeviceType(uint16_t type);
// The list text of a type: its message, or message 336 for an unknown type.
MessageId DeviceTypeMessage(uint16_t type);

// Status variables the detail dialogs offer.
inline constexpr int kStatusVariableMin = 128;
inline constexpr int kStatusVariableMax = 191;

// A new device of a known type with every default; an unknown type gives a present entry with
// that type and a bare header.
DeviceEntry DefaultDevice(uint16_t type);

// --- KB-QD510 and KB-QD580: eight channels of variable, offset, gain ---
inline constexpr int kAnalogChannels = 8;
struct AnalogChannel {
    uint8_t variable = 0;  // receives the channel; 0 = channel not used
    int16_t offset = 0;
    int16_t gain = 256;
    bool operator==(const AnalogChannel&) const = default;
};
AnalogChannel GetAnalogChannel(const DeviceEntry& device, int channel);
void SetAnalogChannel(DeviceEntry& device, int channel, const AnalogChannel& value);
// The KB-QD510 shows channels 0-2 (acceleration X, Y, Z) and 4-5 (gyro X, Y) only.
inline constexpr std::array<int, 5> kGyroChannels = {0, 1, 2, 4, 5};

// --- KB-QD540: six variables and, optionally, the LED formula ---
inline constexpr int kLedVariables = 6;  // PSC0, DUTY0, PSC1, DUTY1, SEL0, SEL1
inline constexpr int kLedFormulaLines = 2;
inline constexpr int kLedPlainSize = 12;
inline constexpr int kLedFormulaSize = 24;
struct LedFormulaLine {
    int16_t base = 0;
    int16_t k = 4096;
    uint8_t lowerLimit = 0;
    uint8_t upperLimit = 255;
    bool operator==(const LedFormulaLine&) const = default;
};
struct LedDriverParameters {
    std::array<uint8_t, kLedVariables> variables{0, 33, 0, 34, 0, 0};
    bool formula = false;                                  // "LED設定式を有効にする"
    std::array<LedFormulaLine, kLedFormulaLines> lines{};  // PSC0, PSC1
    bool operator==(const LedDriverParameters&) const = default;
};
LedDriverParameters GetLedDriver(const DeviceEntry& device);
// Stores the parameters and the size that goes with them (12 or 24).
void SetLedDriver(DeviceEntry& device, const LedDriverParameters& value);

// --- KB-QD570: two banks of eight channels ---
struct DigitalBank {
    uint8_t inputVariable = 0;   // receives the bank's inputs
    uint8_t outputVariable = 0;  // drives the bank's outputs
    uint8_t invertMask = 0;      // bit n = channel n inverted
    uint8_t inputMask = 0xFF;    // bit set = channel used as input
    bool operator==(const DigitalBank&) const = default;
};
DigitalBank GetDigitalBank(const DeviceEntry& device, int bank);
void SetDigitalBank(DeviceEntry& device, int bank, const DigitalBank& value);

// --- the device table ---

// The space check of the add/change dialog: the sum of (size + 6) over the present entries
// must not exceed 512 bytes.
inline constexpr int kDeviceDialogRamLimit = 512;
bool DeviceTableFitsRam(const RomSettings& settings);

// "追加": clears the first absent entry and gives its index; nullopt when all 32 are present.
std::optional<int> AddDevice(RomSettings& settings);
// "削除": the entries after `row` move up by one and the last entry becomes absent.
void DeleteDevice(RomSettings& settings, int row);
// "上へ" / "下へ": swaps the row with its neighbour within the present rows; gives the row
// that is selected afterwards.
int MoveDeviceUp(RomSettings& settings, int row);
int MoveDeviceDown(RomSettings& settings, int row);

}  // namespace pelvano
