/*
 * Builds the voice area in two passes. The first inspects the enabled files and adds up their
 * sizes; the second appends the files behind the table and enters their addresses. If the sum is
 * too large, the second pass is skipped and the block returns without bytes.
 */
#include "board/rom_voices.h"

#include <optional>
#include <string>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "board/board_context.h"
#include "board/memory_map.h"
#include "board/settings_encoding.h"
#include "fileio/read_file.h"
#include "files/voice_file.h"

namespace pelvano {

namespace {

void Warn(BoardContext& program, MessageId id, std::initializer_list<FormatArg> args) {
    ShowMessage(program, id, MsgIcon::Warning, MsgButtons::Ok, args, MsgOwner::Current);
}

// Appends exactly `size` bytes of the file; false (and nothing appended) when they cannot be
// read, as when the file went or shrank since it was looked at.
bool AppendFile(const std::filesystem::path& file, uint32_t size, std::vector<uint8_t>& out) {
    std::error_code error;
    const fileio::ReadableFile in = fileio::OpenForReading(file, kVoiceBlockLimit, error);
    std::optional<std::string> bytes = in.ReadAt(0, size);
    // A short read is refused because the bytes appended must match the size recorded for the
    // voice.
    if (!bytes || bytes->size() != size) return false;
    out.insert(out.end(), bytes->begin(), bytes->end());
    return true;
}

}  // namespace

VoiceBlock BuildVoiceBlock(BoardContext& program, const ModeVoiceTable& table,
                           const std::filesystem::path& projectFolder) {
    VoiceBlock block;
    // The table comes first, so its bytes count against the limit before any voice does.
    block.size = kVoiceTableBytes;
    std::array<std::filesystem::path, kVoiceCount> files;
    for (int i = 0; i < kVoiceCount; ++i) {
        const VoiceEntry& voice = table.voices[i];
        if (voice.path.empty() || voice.enabled != 1) continue;
        files[i] = ResolveStoredPath(projectFolder, voice.path);
        std::optional<VoiceFileInfo> info = InspectVoiceFile(files[i]);
        if (!info) {
            Warn(program, kMsgRomVoiceMissing, {voice.path});
        } else if (!info->supported) {
            Warn(program, kMsgUnsupportedVoice, {voice.path});
        } else if (block.size + info->size < kVoiceBlockLimit) {
            block.sizes[i] = static_cast<uint32_t>(info->size);
        } else {
            // Too large already: the rest only adds to the size told.
            block.tooLarge = true;
        }
        // Voices past the limit are added too, so the message tells the full size and every later
        // voice also fails the check.
        if (info && info->supported) block.size += info->size;
    }
    if (block.tooLarge) {
        Warn(program, kMsgRomVoicesTooLarge,
             {static_cast<long long>(block.size), static_cast<long long>(kVoiceAreaSize),
              static_cast<long long>(block.size - kVoiceAreaSize)});
        block.sizes = {};
        return block;
    }

    block.bytes.assign(kVoiceTableBytes, 0);
    PutU32(block.bytes, 0, kVoiceCount);
    // Offsets come from the bytes appended so far, so the files lie without gaps even when one
    // drops out here. Its table word then stays zero.
    for (int i = 0; i < kVoiceCount; ++i) {
        if (block.sizes[i] == 0) continue;
        const auto offset = static_cast<uint32_t>(block.bytes.size());
        if (!AppendFile(files[i], block.sizes[i], block.bytes)) {
            Warn(program, kMsgRomVoiceMissing, {table.voices[i].path});
            block.sizes[i] = 0;
            continue;
        }
        block.addresses[i] = board::kRomVoiceArea + offset;
        // The count fills the first word, so the address of voice index 2 goes to byte 12.
        PutU32(block.bytes, 4 + 4 * i, block.addresses[i]);
    }
    // Replaces the first pass's sum, which may include a file that could not be read in the
    // second.
    block.size = static_cast<int64_t>(block.bytes.size());
    return block;
}

}  // namespace pelvano
