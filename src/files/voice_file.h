// Voice files (.wav/.pcm) the board plays when a pose's voice axis selects them: which files
// the board accepts, the check of the whole voice table, and the size line of the voice list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/host.h"

namespace pelvano {

class FilesContext;
struct ModeVoiceTable;

// Bytes of the board's voice area; a table whose enabled files reach it cannot be written.
inline constexpr int64_t kVoiceAreaSize = 359424;
// The header test looks at no more than this many bytes of a file.
inline constexpr size_t kVoiceHeaderLimit = 4096;

// Whether the first bytes of a file are a header the board plays: RIFF/WAVE chunks walked
// up to "data", with linear PCM (1) or Microsoft ADPCM (2) as the format (a file without a
// "fmt " chunk counts as PCM). Any other chunk before "data", a walk that runs past the
// bytes given, or headerless data is refused. Only the first 4096 bytes are looked at.
bool CheckVoiceHeader(std::string_view bytes);

// The size of a voice file (all of it, headers included) and whether its header passes.
struct VoiceFileInfo {
    int64_t size = 0;
    bool supported = false;
};
// Nothing when the file cannot be opened as a regular file.
std::optional<VoiceFileInfo> InspectVoiceFile(const std::filesystem::path& file);
// The header test on a file; false also when it cannot be read.
bool CheckVoiceFile(const std::filesystem::path& file);
// The file's length, nothing when it cannot be opened.
std::optional<int64_t> VoiceFileSize(const std::filesystem::path& file);

// Results of CheckVoiceTable (the numbers are the documented codes).
enum class VoiceTableResult : int { Good = 0, EntryRemoved = 1, TooLarge = 2 };

struct VoiceTableCheck {
    int64_t total = 0;  // sizes of the enabled entries' files
    VoiceTableResult result = VoiceTableResult::Good;
};

// Checks every voice entry with a path, in table order: a file that cannot be opened gives
// message 323, an unsupported one message 321 (warnings owned by `owner`), and the entry's
// path is cleared. The result is VoiceTableResult::TooLarge when the enabled files total 359424
// bytes or more, else VoiceTableResult::EntryRemoved when an entry was cleared. Enabled flags stay.
VoiceTableCheck CheckVoiceTable(FilesContext& program, ModeVoiceTable& table,
                                MsgOwner owner = MsgOwner::Current);

// The sum of the sizes of the enabled entries whose files can be opened (paths resolved
// against the project folder).
int64_t EnabledVoiceTotal(const std::filesystem::path& projectFolder, const ModeVoiceTable& table);

// Message 324: the total, its distance from the voice area size, and "remain." below it or
// "over." from it on.
std::u16string VoiceSizeLine(FilesContext& program, int64_t total);

}  // namespace pelvano
