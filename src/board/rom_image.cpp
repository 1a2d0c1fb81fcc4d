/*
 * Builds the settings-and-motion area in memory, each part placed right after the one before it.
 * `RomImage::end` is the shared cursor: PutName sets it, the motion collector starts from it,
 * PutMotions moves it past the motions, and AreaWriter appends scripts and maps from there. The
 * order is fixed, because a part's address depends on the sizes before it and the scripts and maps
 * hold motion addresses. Running out of room sets `overflow` in the image and ends the building
 * early instead of throwing.
 */
#include "board/rom_image.h"

#include <algorithm>
#include <span>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/text.h"
#include "board/board_context.h"
#include "board/rom_motions.h"
#include "board/settings_encoding.h"

namespace pelvano {

using namespace board;

namespace {

// Appends data at the image's end, never at or past 0x10000.
class AreaWriter {
public:
    explicit AreaWriter(RomImage& image) : image_(image) {}

    // The address the next Put writes to; PutSwitches takes it before a switch's data goes in, as
    // that data's start.
    uint32_t end() const { return image_.end; }
    // Whether `n` more bytes leave the data short of 0x10000.
    bool Headroom(uint32_t n) const { return image_.end + n < kRomSettingsAreaEnd; }

    bool Put(std::initializer_list<uint8_t> bytes) {
        return Put(std::span<const uint8_t>(bytes.begin(), bytes.size()));
    }
    // Takes the bytes whole or not at all: when they do not fit, nothing is copied and `end` stays
    // where it was. Data may end exactly at 0x10000, so with `end` at 0xFFFE two bytes fit and
    // three do not.
    bool Put(std::span<const uint8_t> bytes) {
        if (image_.end + bytes.size() > kRomSettingsAreaEnd) return Overflow();
        std::copy(bytes.begin(), bytes.end(), image_.bytes.begin() + image_.end);
        image_.end += static_cast<uint32_t>(bytes.size());
        return true;
    }
    bool Overflow() {
        image_.overflow = true;
        return false;
    }

private:
    RomImage& image_;
};

// Low byte first: 0x012345 is stored as 45 23 01. `at` must hold at least three bytes.
void PutU24(std::span<uint8_t> at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
}

void PutSettings(RomImage& image, BoardContext& program, const RomSettings& settings) {
    std::span<uint8_t> m(image.bytes);
    PutU32(m, kRomHeaderWord0, kRomHeaderValue0);
    PutU32(m, kRomHeaderWord1, kRomHeaderValue1);
    PutU32(m, kRomVoiceTablePointer, kRomVoiceArea);
    EncodeBasicBlock(settings, m.subspan<kRomBasicSettings, kBasicSettingsSize>());
    PutU32(m, kRomDeviceTablePointer, kRomDeviceTable);
    EncodeInterpolation(settings, m.subspan<kRomInterpolation, kInterpolationSize>());
    for (int k = 0; k < kServoOutputCount; ++k) {
        EncodeServoRecord(settings.servoOutputs[k],
                          m.subspan(RomServoRecordAddress(k)).first<kServoRecordSize>());
    }
    // The device table is the one part here whose length varies, so its size is handed on in
    // `deviceRecordBytes` for PutName. A table that was cut short is reported, yet the image is
    // still built with the records that fit.
    DeviceTableImage table = EncodeDeviceTableRom(settings);
    if (table.truncated) {
        ShowMessage(program, kMsgTooManyDevices, MsgIcon::Error, MsgButtons::Ok, {},
                    MsgOwner::Current);
    }
    std::copy(table.bytes.begin(), table.bytes.end(), m.begin() + kRomDeviceTable);
    image.devices = table.devices;
    image.devicesLeftOut = table.truncated;
    // The subtraction takes off the closing size word, so the table must hold at least those two
    // bytes. A table of 42 bytes gives 40, which puts the name at 0x504 + 40 = 0x52C.
    image.deviceRecordBytes = static_cast<uint32_t>(table.bytes.size() - 2);
}

void PutName(RomImage& image, std::u16string_view robotName) {
    image.nameAddress = kRomNameOffset + image.deviceRecordBytes;
    PutU32(image.bytes, kRomNamePointer, image.nameAddress);
    const std::vector<uint8_t> name = RobotNameBytes(robotName);
    // At most 16 bytes land in a field of 18 that is still zero, so the name is followed by at
    // least two zero bytes.
    std::copy(name.begin(), name.end(), image.bytes.begin() + image.nameAddress);
    // The whole field counts, however short the name: a name at 0x52C puts `end` at 0x53E, where
    // the first motion goes.
    image.end = image.nameAddress + kRomNameField;
}

// The motions from the byte after the name; what would lie at or past 0x10000 is dropped.
void PutMotions(RomImage& image, const MotionCollector& collector) {
    for (const CollectedMotion& motion : collector.motions()) {
        const auto size = static_cast<uint32_t>(motion.data.size());
        image.motions.push_back({motion.path, motion.address, size});
        // A motion of 0x300 bytes at 0xFE00 has room for 0x200: that much is copied and `overflow`
        // is set. One starting at or past 0x10000 has room 0, and the second std::min keeps its
        // destination inside the buffer.
        const uint32_t room =
            motion.address < kRomSettingsAreaEnd ? kRomSettingsAreaEnd - motion.address : 0;
        std::copy_n(motion.data.begin(), std::min(size, room),
                    image.bytes.begin() + std::min(motion.address, kRomSettingsAreaEnd));
        if (size > room) image.overflow = true;
    }
    // This may lie past 0x10000 when the motions did not fit; WriteLength caps it.
    image.end = collector.end();
    // The collector also counts motions it refused to read because the area was full, which leave
    // no entry in the loop above.
    if (collector.overflow()) image.overflow = true;
}

// Address 0x1234 with 3 loops becomes FB 03 34 12 00, five bytes.
bool PutMotionItem(AreaWriter& out, uint8_t loops, uint32_t address) {
    return out.Put({kScriptMotionItem, loops, static_cast<uint8_t>(address),
                    static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address >> 16)});
}

// Start-up entries need room for themselves and the list marker, list entries for
// themselves and the end marks. `slots` are the collector's for each motion named, in order.
bool PutScript(AreaWriter& out, const AutoDemoScript& script, std::span<const int> slots,
               const MotionCollector& collector) {
    // Walks `slots` in step with the start-up lines and then the entries. It must advance for a
    // motion that was left out too, or each later item would get its neighbour's address.
    size_t next = 0;
    for (size_t k = 0; k < script.startupLines.size(); ++k) {
        std::optional<uint32_t> address = collector.AddressAt(slots[next++]);
        if (!address) continue;
        // Five bytes for the item and one for the list marker. Having checked this, the result of
        // PutMotionItem can be ignored.
        if (!out.Headroom(6)) return out.Overflow();
        PutMotionItem(out, 0, *address);
    }
    if (!out.Put({kScriptListItem})) return false;
    for (const AutoDemoEntry& entry : script.entries) {
        std::optional<uint32_t> address = collector.AddressAt(slots[next++]);
        if (!address) continue;
        // Five bytes for the item and two for the end marks, so a list that stops here never lacks
        // room for its ending.
        if (!out.Headroom(7)) return out.Overflow();
        PutMotionItem(out, static_cast<uint8_t>(entry.loops), *address);
    }
    return out.Put({kScriptEndItem, 0xFF});
}

bool PutMaps(AreaWriter& out, const OperationMapView& maps, std::span<const int> slots,
             const MotionCollector& collector) {
    if (!out.Headroom(kMapCount * kRomMapBytes)) return out.Overflow();
    // Starts as zeros, so rows without a motion and unused conditions stay zero without being
    // written.
    std::array<uint8_t, kMapCount * kRomMapBytes> bytes{};
    for (int k = 0; k < kMapCount; ++k) {
        const auto& map = maps.maps[k];
        std::span<uint8_t> m = std::span(bytes).subspan(k * kRomMapBytes, kRomMapBytes);
        m[0] = map.enabled;
        for (int r = 0; r < kMapRowCount; ++r) {
            const auto& row = map.rows[r];
            // The slots lie map by map and row by row, as LoadModeSwitches collected them. A row
            // whose motion was left out loses its flags as well.
            std::optional<uint32_t> address = collector.AddressAt(slots[k * kMapRowCount + r]);
            if (!address) continue;
            // Each map has 4 leading bytes, then 4 for each row, then 4 for each condition: row 2
            // starts at byte 12.
            std::span<uint8_t> e = m.subspan(4 + 4 * r, 4);
            e[0] = static_cast<uint8_t>((row.accept ? kMapRowAccept : 0) |
                                        (row.interrupt ? kMapRowInterrupt : 0));
            PutU24(e.subspan(1), *address);
        }
        for (int c = 0; c < kAnalogConditionCount; ++c) {
            const AnalogCondition& condition = map.conditions[c];
            if (condition.type == kConditionUnused) continue;
            std::span<uint8_t> e = m.subspan(4 + 4 * kMapRowCount + 4 * c, 4);
            e[0] = condition.type;
            e[1] = condition.variable;
            PutU16(e, 2, static_cast<uint16_t>(condition.threshold));
        }
    }
    return out.Put(bytes);
}

// Appends the content of each switch and enters it in the table only once all of it is in place,
// so no table entry points at a half-written script.
void PutSwitches(RomImage& image, const std::array<SwitchContent, kModeSwitchCount>& contents,
                 const MotionCollector& collector) {
    AreaWriter out(image);
    for (int k = 0; k < kModeSwitchCount && !image.overflow; ++k) {
        const SwitchContent& content = contents[k];
        // The entry stays zero, which reads as kSwitchNothing.
        if (!content.script && !content.map) continue;
        const uint32_t address = out.end();
        const bool put = content.script ? PutScript(out, *content.script, content.slots, collector)
                                        : PutMaps(out, *content.map, content.slots, collector);
        // A script that ran out of room may leave some bytes behind, but no entry refers to them.
        if (!put) break;
        RomSwitchPlace& place = image.switches[k];
        place.kind = content.script ? kSwitchAutoDemo : kSwitchOperationMap;
        place.address = address;
        place.size = out.end() - address;
        place.path = content.path;
        // The entry of switch index 3 lies at 0x140 + 12 = 0x14C.
        std::span<uint8_t> entry = std::span(image.bytes).subspan(kRomModeSwitches + 4 * k, 4);
        entry[0] = place.kind;
        PutU24(entry.subspan(1), address);
    }
}

}  // namespace

uint32_t RomImage::WriteLength() const {
    // An `end` of 0x2000 gives 0x2500; 0xFC00 would give 0x10100 and is cut to 0x10000.
    return std::min(end + kRomWriteMargin, kRomSettingsAreaEnd);
}

std::vector<uint8_t> RobotNameBytes(std::u16string_view name) {
    // Each character converts on its own, so a name that fits converts whole, with one
    // converter instead of one for each character.
    const std::string whole = ToAnsi(name);
    if (whole.size() <= kRomNameBytes) return std::vector<uint8_t>(whole.begin(), whole.end());
    std::vector<uint8_t> bytes;
    for (size_t k = 0; k < name.size();) {
        // A surrogate pair is one character (which CP932 cannot hold).
        const size_t units = (name[k] >= 0xD800 && name[k] < 0xDC00 && k + 1 < name.size()) ? 2 : 1;
        const std::string encoded = ToAnsi(name.substr(k, units));
        // Stops at the first character that does not fit, even if a later, shorter one would:
        // after 15 bytes a two-byte character ends the name at 15.
        if (bytes.size() + encoded.size() > kRomNameBytes) break;
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
        k += units;
    }
    return bytes;
}

RomImage BuildRomImage(BoardContext& program, RomImageSource& source) {
    RomImage image;
    image.bytes.assign(kRomImageBuffer, 0);
    PutSettings(image, program, source.settings);
    PutName(image, source.robotName);
    // The mode-switch table is still all zero here, so no switch starts anything.
    if (!source.withMotions) return image;

    // Must come after PutName, as the motions are encoded for addresses counted from `image.end`.
    MotionCollector collector(program, source.projectFolder, source.axisCount, image.end,
                              kRomSettingsAreaEnd);
    // Collects the motions of all switches before any script is written, and clears unusable
    // switches in the caller's `source`.
    const std::array<SwitchContent, kModeSwitchCount> contents =
        LoadModeSwitches(program, source.projectFolder, source.switches, collector);
    PutMotions(image, collector);
    if (!image.overflow) PutSwitches(image, contents, collector);
    return image;
}

}  // namespace pelvano
