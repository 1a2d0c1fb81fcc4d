#include "files/voice_file.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/mode_voice_table.h"
#include "base/paths.h"
#include "fileio/read_file.h"
#include "files/files_context.h"

namespace pelvano {

namespace {

constexpr int kFormatPcm = 1;
constexpr int kFormatMsAdpcm = 2;

// Reads little-endian values from the examined bytes; every read is checked against their
// end, because chunk lengths come from the file.
class HeaderBytes {
public:
    explicit HeaderBytes(std::string_view bytes) : bytes_(bytes) {}

    bool Has(uint64_t at, uint64_t count) const {
        return at <= bytes_.size() && bytes_.size() - at >= count;
    }
    std::string_view Tag(uint64_t at) const { return bytes_.substr(at, 4); }
    uint32_t Value(uint64_t at, int width) const {
        uint32_t value = 0;
        for (int i = width - 1; i >= 0; --i) {
            value = (value << 8) | static_cast<unsigned char>(bytes_[at + i]);
        }
        return value;
    }

private:
    std::string_view bytes_;
};

// The fields of a "fmt " chunk, read in order while the chunk has room for them: format
// tag, channels, sample rate, byte rate, block alignment, bits per sample, extra size.
constexpr std::array<int, 7> kFormatFieldWidths = {2, 2, 4, 4, 2, 2, 2};
constexpr size_t kExtraSizeField = 6;

// Walks a "fmt " chunk whose length field stands at `pos`. Gives the position after the
// chunk, or nothing when the examined bytes end inside the fields.
std::optional<uint64_t> WalkFormatChunk(const HeaderBytes& in, uint64_t pos, int& format) {
    if (!in.Has(pos, 4)) return std::nullopt;
    uint64_t left = in.Value(pos, 4);
    pos += 4;
    for (size_t field = 0; field < kFormatFieldWidths.size(); ++field) {
        const int width = kFormatFieldWidths[field];
        if (left < static_cast<uint64_t>(width)) break;
        if (!in.Has(pos, width)) return std::nullopt;
        const uint32_t value = in.Value(pos, width);
        pos += width;
        left -= width;
        if (field == 0) format = static_cast<int>(value);
        // A non-zero extra size says how many bytes of the chunk are left.
        if (field == kExtraSizeField && value != 0) left = value;
    }
    return pos + left;
}

}  // namespace

bool CheckVoiceHeader(std::string_view bytes) {
    const HeaderBytes in(bytes.substr(0, std::min(bytes.size(), kVoiceHeaderLimit)));
    int format = kFormatPcm;
    uint64_t pos = 0;
    // Every step moves on by at least four bytes, so the walk ends within the bytes given.
    while (in.Has(pos, 4)) {
        const std::string_view tag = in.Tag(pos);
        pos += 4;
        if (tag == "RIFF") {
            pos += 4;
        } else if (tag == "WAVE") {
            continue;
        } else if (tag == "fmt ") {
            std::optional<uint64_t> next = WalkFormatChunk(in, pos, format);
            if (!next) return false;
            pos = *next;
        } else if (tag == "fact") {
            pos += 8;
        } else if (tag == "data") {
            if (!in.Has(pos, 4)) return false;
            return format == kFormatPcm || format == kFormatMsAdpcm;
        } else {
            return false;
        }
    }
    return false;
}

std::optional<VoiceFileInfo> InspectVoiceFile(const std::filesystem::path& file) {
    // Any size is looked at: a file too large for the ROM is told apart by its size.
    std::error_code error;
    const fileio::ReadableFile in =
        fileio::OpenForReading(file, std::numeric_limits<int64_t>::max(), error);
    std::optional<std::string> head = in.ReadAt(0, kVoiceHeaderLimit);
    if (!head) return std::nullopt;
    return VoiceFileInfo{static_cast<int64_t>(in.size()), CheckVoiceHeader(*head)};
}

bool CheckVoiceFile(const std::filesystem::path& file) {
    std::optional<VoiceFileInfo> info = InspectVoiceFile(file);
    return info && info->supported;
}

std::optional<int64_t> VoiceFileSize(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    return static_cast<int64_t>(size);
}

VoiceTableCheck CheckVoiceTable(FilesContext& program, ModeVoiceTable& table, MsgOwner owner) {
    VoiceTableCheck check;
    bool removed = false;
    for (VoiceEntry& entry : table.voices) {
        if (entry.path.empty()) continue;
        std::optional<VoiceFileInfo> info =
            InspectVoiceFile(ResolveStoredPath(program.ProjectFolder(), entry.path));
        MessageId message = kMsgNone;
        if (!info) {
            message = kMsgVoiceNotOpened;
        } else if (!info->supported) {
            message = kMsgUnsupportedVoice;
        }
        if (message != kMsgNone) {
            ShowMessage(program, message, MsgIcon::Warning, MsgButtons::Ok,
                        {std::u16string_view(entry.path)}, owner);
            entry.path.clear();
            removed = true;
            continue;
        }
        if (entry.enabled != 0) check.total += info->size;
    }
    if (check.total >= kVoiceAreaSize) {
        check.result = VoiceTableResult::TooLarge;
    } else if (removed) {
        check.result = VoiceTableResult::EntryRemoved;
    }
    return check;
}

int64_t EnabledVoiceTotal(const std::filesystem::path& projectFolder, const ModeVoiceTable& table) {
    int64_t total = 0;
    for (const VoiceEntry& entry : table.voices) {
        if (entry.path.empty() || entry.enabled == 0) continue;
        total += VoiceFileSize(ResolveStoredPath(projectFolder, entry.path)).value_or(0);
    }
    return total;
}

std::u16string VoiceSizeLine(FilesContext& program, int64_t total) {
    const bool remains = total < kVoiceAreaSize;
    const long long distance = remains ? kVoiceAreaSize - total : total - kVoiceAreaSize;
    return MessageText(program, kMsgSizeLine,
                       {static_cast<long long>(total), distance,
                        std::u16string_view(remains ? u"remain." : u"over.")});
}

}  // namespace pelvano
