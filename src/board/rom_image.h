// The settings-and-motion area of the board ROM (0x0000-0xFFFF) as a write programs it: the
// header words, the CPU settings at the places of their RAM records, the device table, the
// robot name, the motions of the mode switches, then the switches' auto-demo scripts and
// operation maps. Built without a board, so tools and tests can look at it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/message_ids.h"
#include "base/mode_voice_table.h"
#include "base/rom_settings.h"

namespace pelvano {

class BoardContext;

namespace board {
inline constexpr uint32_t kRomImageBuffer = 0x20000;  // the image is built in 128 KB
inline constexpr uint32_t kRomSettingsAreaEnd = 0x10000;
inline constexpr uint32_t kRomHeaderWord0 = 0x000;  // u32 0x100
inline constexpr uint32_t kRomHeaderWord1 = 0x004;  // u32 0x400
inline constexpr uint32_t kRomHeaderValue0 = 0x100;
inline constexpr uint32_t kRomHeaderValue1 = 0x400;
inline constexpr uint32_t kRomNamePointer = 0x120;
inline constexpr uint32_t kRomVoiceTablePointer = 0x124;
inline constexpr uint32_t kRomDeviceTablePointer = 0x138;
inline constexpr uint32_t kRomModeSwitches = 0x140;  // 10 x (kind byte, 24-bit address)
inline constexpr uint32_t kRomNameOffset = 0x504;    // the name follows the device records
inline constexpr uint32_t kRomNameField = 18;        // 16 name bytes, then 2 zero bytes
inline constexpr uint32_t kRomNameBytes = 16;
// A write erases and programs this much past the end of the data.
inline constexpr uint32_t kRomWriteMargin = 1280;

// Kind bytes of the mode-switch entries.
inline constexpr uint8_t kSwitchNothing = 0;
inline constexpr uint8_t kSwitchOperationMap = 1;
inline constexpr uint8_t kSwitchAutoDemo = 2;

// The auto-demo encoding: motion entries (0xFB, loop byte, 24-bit address), 0xFD between the
// start-up motions and the list, 0xFC 0xFF at the end.
inline constexpr uint8_t kScriptMotionItem = 0xFB;
inline constexpr uint8_t kScriptEndItem = 0xFC;
inline constexpr uint8_t kScriptListItem = 0xFD;
// The operation-map encoding: 4 maps of 128 bytes.
inline constexpr uint32_t kRomMapBytes = 128;
inline constexpr uint8_t kMapRowAccept = 0x80;
inline constexpr uint8_t kMapRowInterrupt = 0x40;
}  // namespace board


struct RomMotionPlace {
    std::u16string path;
    uint32_t address = 0;
    uint32_t size = 0;
};

struct RomSwitchPlace {
    uint8_t kind = board::kSwitchNothing;
    uint32_t address = 0;
    uint32_t size = 0;
    std::u16string path;  // the script or map written; empty when the switch starts nothing
};

struct RomImage {
    // kRomImageBuffer bytes, zero wherever nothing was put; nothing lies at or past 0x10000.
    std::vector<uint8_t> bytes;
    // The byte after the last data; past 0x10000 only when the data overflowed.
    uint32_t end = 0;
    uint32_t nameAddress = 0;
    uint32_t deviceRecordBytes = 0;  // without the closing size word
    int devices = 0;
    bool devicesLeftOut = false;
    std::vector<RomMotionPlace> motions;  // in the order of first use
    std::array<RomSwitchPlace, kModeSwitchCount> switches{};
    bool overflow = false;

    // The length a write erases and programs from 0: end + 1280, at most the whole area.
    uint32_t WriteLength() const;
};

struct RomImageSource {
    RomSettings settings;
    std::u16string robotName;
    // Without motions the area gets the settings and empty mode switches.
    bool withMotions = false;
    // The mode switches to write; a switch whose script cannot be used is cleared here.
    std::array<ModeSwitchEntry, kModeSwitchCount> switches{};
    // Script, map and motion paths resolve against it.
    std::filesystem::path projectFolder;
    // Values each pose carries (see PlayedAxisCount).
    int axisCount = 0;
};

// Builds the image. Messages: 228 when the device records pass 1023 bytes (the rest are left
// out); 270 and 224 for scripts and maps, 69, 134 and 223 for motions (see rom_motions.h).
// On overflow the image holds what fits and `overflow` is set; message 348 is the writer's
// to show.
RomImage BuildRomImage(BoardContext& program, RomImageSource& source);

// The robot name as the board holds it: CP932, cut to whole characters within 16 bytes.
std::vector<uint8_t> RobotNameBytes(std::u16string_view name);

}  // namespace pelvano
