// Motion files (.txt): a header line, the value count, then one "_POSE:" line per pose in
// motion order. A pose's number is its position in the file; next and break links refer to
// these positions. Values of sliders disabled at save time carry the prefix "0X".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/host.h"
#include "base/text_format.h"
#include "editing/motion.h"

namespace pelvano {

class FilesContext;

inline constexpr const char16_t* kMotionFormatName = u"POSEDEF_WORD_N";

enum class MotionHeader { Valid, Missing, Unsupported };

// What loading does with a value stored for a slider that was disabled when the file was
// saved and is enabled now.
enum class DisabledSliderPolicy { Replace, Keep, Ask };

// The policy held in the StateFlags bits 0x8000 (ask) and 0x10000 (keep); both bits, or
// neither, mean replace.
DisabledSliderPolicy GetDisabledSliderPolicy(int32_t stateFlags);

// Reads the first line of an opened motion file; the file is left at line 2.
MotionHeader CheckMotionHeader(TextFile* file);

// Reads the pose lines of a file that passed CheckMotionHeader. Values are clamped to the
// sliders' current ranges; links are kept as read. Warnings name `shownPath` and are owned
// by `owner`. The question of message 351 comes at most once per call.
//
// A link beyond what a pose number can hold (32767) is clipped to it: message 983 says so
// once per file, and `clipped` (when given) lists every such link with the value read.
struct ClippedLink {
    int pose = 0;
    bool breakLink = false;  // else the next link
    int32_t value = 0;       // as the file gave it
};
PoseChain ReadMotionPoses(FilesContext& program, TextFile* file, MsgOwner owner,
                          const std::filesystem::path& shownPath,
                          std::vector<ClippedLink>* clipped = nullptr);

// The header test and the pose lines over a file's bytes (tests, fuzzing, the CLI).
// Nothing when the header does not pass; `header` receives the result of the test.
std::optional<PoseChain> ReadMotionBytes(FilesContext& program, std::string bytes,
                                         const std::filesystem::path& shownPath,
                                         MotionHeader* header = nullptr);

// Writes the poses in motion-file form into an open writer.
void WriteMotionPoses(FilesContext& program, TextFile* file, PoseView poses);
// The bytes WriteMotionFile writes.
std::string MotionFileBytes(FilesContext& program, PoseView poses);
// Writes the file atomically. False when it cannot be created or written; `reason` then
// tells why.
bool WriteMotionFile(FilesContext& program, const std::filesystem::path& path, PoseView poses,
                     std::u16string* reason = nullptr);

// "開く" (no path: the open dialog asks) or a dropped file: replaces the edited motion by
// the file's poses. True when a motion was loaded.
bool LoadMotionFile(FilesContext& program, MsgOwner owner,
                    std::optional<std::filesystem::path> path = std::nullopt);
// "上書き保存" (overwrite) or "名前を付けて保存". True when the file was written.
bool SaveMotionFile(FilesContext& program, MsgOwner owner, bool overwrite);

// The file dialog settings shared by motion files and the older-board import.
FileDialogRequest MotionFileDialog(FilesContext& program, MessageId titleMessage);

}  // namespace pelvano
