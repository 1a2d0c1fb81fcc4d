// The board encodings of the CPU settings: the basic settings block, the interpolation types,
// the servo output records and the expansion device table, as they lie in board RAM and ROM.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/rom_settings.h"
#include "board/memory_map.h"

namespace pelvano {

// Basic settings block (14 bytes): alarm, shutdown, voice variable, boot timer (u16 each),
// master clock (u32), voice output, amplifier (u8 each).
void EncodeBasicBlock(const RomSettings& settings, std::span<uint8_t, 14> out);
void DecodeBasicBlock(std::span<const uint8_t, 14> in, RomSettings& settings);

void EncodeInterpolation(const RomSettings& settings, std::span<uint8_t, 64> out);
void DecodeInterpolation(std::span<const uint8_t, 64> in, RomSettings& settings);

// Servo output record (16 bytes); only bytes 0-13 are written, 14-15 stay as they are. The
// name is not part of the record.
void EncodeServoRecord(const ServoOutput& output, std::span<uint8_t, 16> out);
void DecodeServoRecord(std::span<const uint8_t, 16> in, ServoOutput& output);

// The length a device's board record takes: its size, but never shorter than the header nor
// longer than the record can carry.
int DeviceRecordLength(const DeviceEntry& device);

struct DeviceTableImage {
    std::vector<uint8_t> bytes;  // the records and the closing zero size word
    int devices = 0;             // present devices written
    bool truncated = false;      // a present device was left out for lack of room
};

// The table for a RAM buffer: records of the present devices in order, stopping at the first
// absent one or before a record that would bring the table, its closing size word included,
// to 512 bytes or more (so it always fits its buffer).
DeviceTableImage EncodeDeviceTableRam(const RomSettings& settings);
// The table for ROM 0x500: records up to 1023 bytes in total, then the zero size word.
inline constexpr int kRomDeviceRecordsLimit = 1023;
DeviceTableImage EncodeDeviceTableRom(const RomSettings& settings);

// Parses a device table as the board holds it, `memory` being the image around it starting at
// the table: a zero size ends the table; a record that would reach 1024 bytes, that is shorter
// than its header or longer than an entry holds, or that runs past the end of `memory` ends it
// too. Every entry from the end on is marked absent; parameter bytes past a record's size
// keep what they held.
void DecodeDeviceTable(std::span<const uint8_t> memory, RomSettings& settings);

// Little-endian helpers over the image.
inline uint16_t GetU16(std::span<const uint8_t> m, uint32_t at) {
    return static_cast<uint16_t>(m[at] | (m[at + 1] << 8));
}
inline uint32_t GetU32(std::span<const uint8_t> m, uint32_t at) {
    return static_cast<uint32_t>(m[at]) | (static_cast<uint32_t>(m[at + 1]) << 8) |
           (static_cast<uint32_t>(m[at + 2]) << 16) | (static_cast<uint32_t>(m[at + 3]) << 24);
}
inline void PutU16(std::span<uint8_t> m, uint32_t at, uint16_t v) {
    m[at] = static_cast<uint8_t>(v);
    m[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(std::span<uint8_t> m, uint32_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) m[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

}  // namespace pelvano
