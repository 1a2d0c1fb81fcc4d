/*
 * Holds the table of known device types and converts between a device entry's raw parameter bytes
 * and typed channels, LED parameters and digital banks. DefaultDevice builds on the same setters,
 * so defaults and edited values share one layout. The remaining functions work on the device
 * table, where present entries stand together at the front and PresentDeviceCount gives both the
 * row limit and the first free slot.
 */
#include "board/devices.h"

#include <algorithm>
#include <utility>

#include "base/message_ids.h"

namespace pelvano {

namespace {

// The type table keeps spans over these arrays, also in the copies FindDeviceType returns, so they
// must have static storage.
constexpr std::array<uint8_t, 4> kSensorBuses = {0x90, 0x92, 0x94, 0x96};
constexpr std::array<uint8_t, 8> kLedBuses = {0xC0, 0xC2, 0xC4, 0xC6, 0xC8, 0xCA, 0xCC, 0xCE};
constexpr std::array<uint8_t, 8> kDigitalBuses = {0x40, 0x42, 0x44, 0x46, 0x48, 0x4A, 0x4C, 0x4E};

// The row order is the combo order, and DeviceEntryEditor stores positions in it.
constexpr std::array<DeviceTypeInfo, 4> kTypes = {{
    {kDeviceGyro, kMsgDeviceGyro, 145, 40, kSensorBuses, 0x90, 128},
    {kDeviceLedDriver, kMsgDeviceLed, 146, 6, kLedBuses, 0xC0, 134},
    {kDeviceDigitalIo, kMsgDeviceDigital, 159, 8, kDigitalBuses, 0x40, 135},
    {kDeviceAnalogIn, kMsgDeviceAnalog, 158, 40, kSensorBuses, 0x92, 138},
}};

// Words are stored low byte first: 2048 (0x0800) is the bytes 0x00, 0x08. The final cast restores
// the sign of negative values.
int16_t GetI16(const DeviceEntry& d, int offset) {
    return static_cast<int16_t>(d.parameters[offset] | (d.parameters[offset + 1] << 8));
}

void SetI16(DeviceEntry& d, int offset, int16_t value) {
    auto word = static_cast<uint16_t>(value);
    d.parameters[offset] = static_cast<uint8_t>(word & 0xFF);
    d.parameters[offset + 1] = static_cast<uint8_t>(word >> 8);
}

// Analog layout: variables in bytes 0 to 7, offsets in 8 to 23, gains in 24 to 39, which makes the
// 40 parameter bytes of the type table.
constexpr int kAnalogOffsets = 8;
constexpr int kAnalogGains = 24;
constexpr int kLedFormulaStart = 6;
constexpr int kLedLineSize = 6;

bool ValidRow(const RomSettings& settings, int row) {
    return row >= 0 && row < PresentDeviceCount(settings);
}

}  // namespace

std::span<const DeviceTypeInfo> KnownDeviceTypes() { return kTypes; }

std::optional<DeviceTypeInfo> FindDeviceType(uint16_t type) {
    for (const DeviceTypeInfo& info : kTypes) {
        if (info.type == type) return info;
    }
    return std::nullopt;
}

MessageId DeviceTypeMessage(uint16_t type) {
    std::optional<DeviceTypeInfo> info = FindDeviceType(type);
    return info ? info->textMessage : kMsgUndefinedDevice;
}

DeviceEntry DefaultDevice(uint16_t type) {
    DeviceEntry d;
    d.present = 1;
    d.type = type;
    d.size = kDeviceHeaderSize;
    std::optional<DeviceTypeInfo> info = FindDeviceType(type);
    // An unknown type has no known layout, so its size covers the header alone.
    if (!info) return d;
    d.size = static_cast<uint16_t>(kDeviceHeaderSize + info->parameterCount);
    d.busAddress = info->defaultBus;
    d.statusVariable = info->defaultStatusVariable;
    switch (type) {
        case kDeviceGyro:
            // Gives each channel variable 0 and gain 256 first, so channels 3, 6 and 7 stay
            // unused.
            for (int c = 0; c < kAnalogChannels; ++c) SetAnalogChannel(d, c, {});
            for (int c = 0; c < 3; ++c) {
                SetAnalogChannel(d, c, {static_cast<uint8_t>(129 + c), 2048, 256});
            }
            SetAnalogChannel(d, 4, {132, 1655, 256});
            SetAnalogChannel(d, 5, {133, 1655, 256});
            break;
        case kDeviceAnalogIn:
            for (int c = 0; c < kAnalogChannels; ++c) {
                // Channels 0 to 7 get variables 139 to 146, just after the default status variable
                // 138.
                SetAnalogChannel(d, c, {static_cast<uint8_t>(139 + c), 0, 256});
            }
            break;
        case kDeviceLedDriver:
            SetLedDriver(d, {});
            break;
        case kDeviceDigitalIo:
            SetDigitalBank(d, 0, {136, 39, 0, 0xFF});
            SetDigitalBank(d, 1, {137, 40, 0, 0xFF});
            break;
    }
    return d;
}

AnalogChannel GetAnalogChannel(const DeviceEntry& d, int c) {
    return {d.parameters[c], GetI16(d, kAnalogOffsets + 2 * c), GetI16(d, kAnalogGains + 2 * c)};
}

void SetAnalogChannel(DeviceEntry& d, int c, const AnalogChannel& value) {
    d.parameters[c] = value.variable;
    SetI16(d, kAnalogOffsets + 2 * c, value.offset);
    SetI16(d, kAnalogGains + 2 * c, value.gain);
}

LedDriverParameters GetLedDriver(const DeviceEntry& d) {
    LedDriverParameters p;
    std::copy_n(d.parameters.begin(), kLedVariables, p.variables.begin());
    // No flag is stored for the formula; the entry's size alone tells whether the lines exist. A
    // shorter entry returns default lines instead of bytes that are not part of it.
    p.formula = d.size >= kLedFormulaSize;
    if (!p.formula) return p;
    for (int n = 0; n < kLedFormulaLines; ++n) {
        int at = kLedFormulaStart + n * kLedLineSize;
        p.lines[n] = {GetI16(d, at), GetI16(d, at + 2), d.parameters[at + 4], d.parameters[at + 5]};
    }
    return p;
}

void SetLedDriver(DeviceEntry& d, const LedDriverParameters& value) {
    std::copy(value.variables.begin(), value.variables.end(), d.parameters.begin());
    d.size = value.formula ? kLedFormulaSize : kLedPlainSize;
    // The old formula bytes stay in the array, but size 12 excludes them and GetLedDriver will not
    // read them.
    if (!value.formula) return;
    for (int n = 0; n < kLedFormulaLines; ++n) {
        int at = kLedFormulaStart + n * kLedLineSize;
        SetI16(d, at, value.lines[n].base);
        SetI16(d, at + 2, value.lines[n].k);
        d.parameters[at + 4] = value.lines[n].lowerLimit;
        d.parameters[at + 5] = value.lines[n].upperLimit;
    }
}

// Bytes are grouped by field, not by bank: bank 1 uses bytes 1, 3, 5 and 7.
DigitalBank GetDigitalBank(const DeviceEntry& d, int bank) {
    return {d.parameters[bank], d.parameters[2 + bank], d.parameters[4 + bank],
            d.parameters[6 + bank]};
}

void SetDigitalBank(DeviceEntry& d, int bank, const DigitalBank& value) {
    d.parameters[bank] = value.inputVariable;
    d.parameters[2 + bank] = value.outputVariable;
    d.parameters[4 + bank] = value.invertMask;
    d.parameters[6 + bank] = value.inputMask;
}

bool DeviceTableFitsRam(const RomSettings& settings) {
    int total = 0;
    int present = PresentDeviceCount(settings);
    // Each entry costs its size plus one more header. An analog device takes 46 + 6 = 52 bytes, so
    // nine (468) fit and ten (520) do not.
    for (int j = 0; j < present; ++j) total += settings.devices[j].size + kDeviceHeaderSize;
    return total <= kDeviceDialogRamLimit;
}

// The slot is cleared but remains absent until DeviceEntryEditor::Ok or ApplyToBoard marks it
// present, so a cancelled add leaves the count unchanged.
std::optional<int> AddDevice(RomSettings& settings) {
    int first = PresentDeviceCount(settings);
    if (first >= kDeviceCount) return std::nullopt;
    settings.devices[first] = DeviceEntry{};
    return first;
}

void DeleteDevice(RomSettings& settings, int row) {
    if (!ValidRow(settings, row)) return;
    std::move(settings.devices.begin() + row + 1, settings.devices.end(),
              settings.devices.begin() + row);
    // After the shift the last slot still holds its old contents, which would show up as a
    // duplicate in a full table.
    settings.devices.back() = DeviceEntry{};
}

int MoveDeviceUp(RomSettings& settings, int row) {
    if (!ValidRow(settings, row) || row == 0) return row;
    std::swap(settings.devices[row], settings.devices[row - 1]);
    return row - 1;
}

int MoveDeviceDown(RomSettings& settings, int row) {
    // Bounded by the present count, not the array size, so a device cannot be swapped with an
    // absent slot and leave a gap.
    if (!ValidRow(settings, row) || row + 1 >= PresentDeviceCount(settings)) return row;
    std::swap(settings.devices[row], settings.devices[row + 1]);
    return row + 1;
}

}  // namespace pelvano
