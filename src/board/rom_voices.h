// The voice area of the board ROM (from 0x10000): u32 256, the 256 absolute ROM addresses of
// the voices' data (0 for none), then the files' bytes packed in entry order.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/message_ids.h"
#include "base/mode_voice_table.h"

namespace pelvano {

class BoardContext;


// The table at the start of the area: the count and one address per voice.
inline constexpr uint32_t kVoiceTableBytes = 4 + 4 * kVoiceCount;
// A block of this many bytes or more is not written (0x58000).
inline constexpr int64_t kVoiceBlockLimit = 0x58000;

struct VoiceBlock {
    std::vector<uint8_t> bytes;  // empty when the block is too large
    std::array<uint32_t, kVoiceCount> addresses{};
    std::array<uint32_t, kVoiceCount> sizes{};
    int64_t size = 0;  // what the block takes (also when too large)
    bool tooLarge = false;
};

// Builds the block of the enabled voices with a path. A file that cannot be opened gives
// message 225, one the board cannot play message 321; their entries stay 0. A block of
// 0x58000 bytes or more gives message 265 and is not built (its files are not read).
VoiceBlock BuildVoiceBlock(BoardContext& program, const ModeVoiceTable& table,
                           const std::filesystem::path& projectFolder);

}  // namespace pelvano
