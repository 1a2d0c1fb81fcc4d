// The daemon's flash file: the 2 MiB flash as it is, then a 16-byte trailer with the firmware
// the board runs ("PVTQINFO", u16 version x 256, u16 0, u32 build). A file of exactly 2 MiB
// (no trailer) is accepted too, with the default firmware.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vboard/firmware_image.h"

namespace vboard {

struct FlashFile {
    std::vector<std::uint8_t> flash;
    std::optional<FirmwareInfo> firmware;
};

// nullopt with an error text when the file exists but is not a flash file; an absent file
// gives an empty result (a fresh board).
std::optional<FlashFile> ReadFlashFile(const std::string& path, std::string& error);
// Replaces the file atomically; false with an error text on failure.
bool WriteFlashFile(const std::string& path, const std::vector<std::uint8_t>& flash,
                    const FirmwareInfo& firmware, std::string& error);

}  // namespace vboard
