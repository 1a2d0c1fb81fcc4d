/*
 * Converts the settings to the board's byte layout and back. The basic, interpolation and servo
 * blocks have fixed offsets that each encoder shares with its decoder, so both must change
 * together. Device records vary in length: each starts with its own size, which leads to the next,
 * and a zero word closes the table. The RAM and ROM tables differ only in the byte limit they pass
 * to the common encoder.
 */
#include "board/settings_encoding.h"

#include <algorithm>

namespace pelvano {

namespace {

// The board parses at most this many bytes of device records.
constexpr uint32_t kBoardTableParseLimit = 1024;

// `limit` covers the records alone; the closing word comes on top of it.
DeviceTableImage EncodeDeviceTable(const RomSettings& settings, int limit) {
    DeviceTableImage table;
    int present = PresentDeviceCount(settings);
    for (int j = 0; j < present; ++j) {
        const DeviceEntry& d = settings.devices[j];
        int length = DeviceRecordLength(d);
        // With a limit of 510, an 8-byte record still fits after 502 bytes but not after 504. The
        // first one that does not fit ends the table, even if a later one is shorter.
        if (static_cast<int>(table.bytes.size()) + length > limit) {
            table.truncated = true;
            break;
        }
        size_t at = table.bytes.size();
        table.bytes.resize(at + length);
        // Taken only after the resize, which may move the storage.
        std::span<uint8_t> record(table.bytes.data() + at, length);
        PutU16(record, 0, static_cast<uint16_t>(length));
        PutU16(record, 2, d.type);
        record[4] = d.busAddress;
        record[5] = d.statusVariable;
        std::copy_n(d.parameters.begin(), length - kDeviceHeaderSize, record.begin() + 6);
        ++table.devices;
    }
    // Size 0 is where the decoder stops. It is added after truncation and for an empty table too.
    table.bytes.push_back(0);
    table.bytes.push_back(0);
    return table;
}

}  // namespace

void EncodeBasicBlock(const RomSettings& s, std::span<uint8_t, 14> out) {
    PutU16(out, 0, s.batteryAlarm);
    PutU16(out, 2, s.batteryShutdown);
    PutU16(out, 4, s.voiceVariable);
    // Signed values travel as their 16-bit pattern: -1 is stored as 0xFFFF and the decoder's cast
    // restores it.
    PutU16(out, 6, static_cast<uint16_t>(s.bootTimer));
    PutU32(out, 8, s.masterClock);
    out[12] = s.voiceOutput;
    out[13] = s.amplifier;
}

void DecodeBasicBlock(std::span<const uint8_t, 14> in, RomSettings& s) {
    s.batteryAlarm = GetU16(in, 0);
    s.batteryShutdown = GetU16(in, 2);
    s.voiceVariable = GetU16(in, 4);
    s.bootTimer = static_cast<int16_t>(GetU16(in, 6));
    s.masterClock = GetU32(in, 8);
    s.voiceOutput = in[12];
    s.amplifier = in[13];
}

void EncodeInterpolation(const RomSettings& s, std::span<uint8_t, 64> out) {
    std::copy(s.interpolation.begin(), s.interpolation.end(), out.begin());
}

void DecodeInterpolation(std::span<const uint8_t, 64> in, RomSettings& s) {
    std::copy(in.begin(), in.end(), s.interpolation.begin());
}

// Bytes 14 and 15 are not written, so they keep what the caller's buffer held.
void EncodeServoRecord(const ServoOutput& o, std::span<uint8_t, 16> out) {
    out[0] = o.powerOnDelay;
    out[1] = o.v0;
    out[2] = o.v1;
    out[3] = o.v2;
    PutU16(out, 4, o.base);
    PutU16(out, 6, static_cast<uint16_t>(o.pwmCoefficient));
    PutU16(out, 8, static_cast<uint16_t>(o.xCoefficient));
    PutU16(out, 10, static_cast<uint16_t>(o.lowerLimit));
    PutU16(out, 12, static_cast<uint16_t>(o.upperLimit));
}

void DecodeServoRecord(std::span<const uint8_t, 16> in, ServoOutput& o) {
    o.powerOnDelay = in[0];
    o.v0 = in[1];
    o.v1 = in[2];
    o.v2 = in[3];
    o.base = GetU16(in, 4);
    o.pwmCoefficient = static_cast<int16_t>(GetU16(in, 6));
    o.xCoefficient = static_cast<int16_t>(GetU16(in, 8));
    o.lowerLimit = static_cast<int16_t>(GetU16(in, 10));
    o.upperLimit = static_cast<int16_t>(GetU16(in, 12));
}

int DeviceRecordLength(const DeviceEntry& d) {
    // The lower bound keeps the encoder's parameter count from going negative when the stored size
    // is smaller than the header.
    return std::clamp<int>(d.size, kDeviceHeaderSize, kDeviceRecordMax);
}

DeviceTableImage EncodeDeviceTableRam(const RomSettings& settings) {
    // The records and the closing word fill at most the 512-byte buffer.
    return EncodeDeviceTable(settings, static_cast<int>(board::kDeviceBufferSize) - 2);
}

DeviceTableImage EncodeDeviceTableRom(const RomSettings& settings) {
    return EncodeDeviceTable(settings, kRomDeviceRecordsLimit);
}

void DecodeDeviceTable(std::span<const uint8_t> memory, RomSettings& settings) {
    uint32_t sum = 0;
    int j = 0;
    for (; j < kDeviceCount; ++j) {
        // The size word itself must lie inside `memory` before it is read.
        if (sum + 2 > memory.size()) break;
        uint32_t size = GetU16(memory, sum);
        // A record must end before byte 1024: at offset 1000 a size of 23 passes and 24 ends the
        // table.
        if (size == 0 || size + sum >= kBoardTableParseLimit) break;
        // A size below the header would make the unsigned parameter count below wrap around.
        if (size < static_cast<uint32_t>(kDeviceHeaderSize) ||
            size > static_cast<uint32_t>(kDeviceRecordMax) || sum + size > memory.size()) {
            break;
        }
        DeviceEntry& d = settings.devices[j];
        d.present = 1;
        d.size = static_cast<uint16_t>(size);
        d.type = GetU16(memory, sum + 2);
        d.busAddress = memory[sum + 4];
        d.statusVariable = memory[sum + 5];
        // Parameters beyond the record's length keep their earlier values.
        std::copy_n(memory.begin() + sum + 6, size - kDeviceHeaderSize, d.parameters.begin());
        sum += size;
    }
    // `j` carries on from where parsing stopped. Only the present mark is cleared; the other
    // fields of these entries stay.
    for (; j < kDeviceCount; ++j) settings.devices[j].present = 0;
}

}  // namespace pelvano
