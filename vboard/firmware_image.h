// Firmware images of the virtual board: our own format, so an update can be checked.
//   0  8  magic "PVTQFW01"
//   8  2  version x 256 (u16)
//  10  2  zero
//  12  4  build (u32)
//  16  4  code length N (u32)
//  20  4  CRC-32 of the code bytes (u32)
//  24  N  code
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vboard {

inline constexpr std::size_t kFirmwareHeaderSize = 24;

struct FirmwareInfo {
    std::uint16_t version = 0;
    std::uint32_t build = 0;
};

std::vector<std::uint8_t> MakeFirmwareImage(std::uint16_t version, std::uint32_t build,
                                            std::span<const std::uint8_t> code);

// The version and build of a well-formed image, nullopt for a damaged or foreign one.
std::optional<FirmwareInfo> CheckFirmwareImage(std::span<const std::uint8_t> image);

}  // namespace vboard
