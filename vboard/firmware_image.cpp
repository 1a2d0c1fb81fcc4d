/*
 * Builds and checks firmware images made of a fixed header and the code. Both functions rely on
 * the same field offsets, so a change to one layout must be made in the other.
 */
#include "vboard/firmware_image.h"

#include <cstring>

#include "tqlib/link_frame.h"

namespace vboard {

namespace {
constexpr char kMagic[8] = {'P', 'V', 'T', 'Q', 'F', 'W', '0', '1'};
}

std::vector<std::uint8_t> MakeFirmwareImage(std::uint16_t version, std::uint32_t build,
                                            std::span<const std::uint8_t> code) {
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof(kMagic));
    tq::PutU16(out, version);
    tq::PutU16(out, 0);
    tq::PutU32(out, build);
    tq::PutU32(out, static_cast<std::uint32_t>(code.size()));
    tq::PutU32(out, tq::Crc32(code));
    tq::PutBytes(out, code);
    return out;
}

std::optional<FirmwareInfo> CheckFirmwareImage(std::span<const std::uint8_t> image) {
    if (image.size() < kFirmwareHeaderSize) return std::nullopt;
    if (std::memcmp(image.data(), kMagic, sizeof(kMagic)) != 0) return std::nullopt;
    const std::uint32_t length = tq::LoadU32(image.data() + 16);
    // The size test above keeps this subtraction from wrapping. Bytes beyond the stated length are
    // tolerated and stay outside the checksum.
    if (length > image.size() - kFirmwareHeaderSize) return std::nullopt;
    if (tq::Crc32(image.subspan(kFirmwareHeaderSize, length)) != tq::LoadU32(image.data() + 20)) {
        return std::nullopt;
    }
    return FirmwareInfo{tq::LoadU16(image.data() + 8), tq::LoadU32(image.data() + 12)};
}

}  // namespace vboard
