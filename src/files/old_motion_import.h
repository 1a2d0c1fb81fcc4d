// Import of motions made for the older KB-QL16/R2 board: one pose per line with 8-bit
// channel values ("T" + four hex digits, neutral 0x7F), a time "@" + four hex digits in
// the old unit, and "_N[n]" / "_B[n]" links. The conversion table decides which channel
// feeds which axis.
#pragma once

#include <string>
#include <string_view>

#include "base/host.h"
#include "editing/motion.h"
#include "files/old_motion_table.h"

namespace pelvano {

class FilesContext;
class TextFile;

// Lines of an older-board motion are read up to this many characters.
inline constexpr size_t kOldMotionLineLimit = 2048;

// One line of an older-board motion as a pose (every line makes one, pose line or not).
Pose ConvertOldPoseLine(std::u16string_view line, const OldMotionConversion& table);

// Every line of an opened older-board motion, converted with `table`.
PoseChain ReadOldMotionPoses(TextFile* file, const OldMotionConversion& table);
PoseChain ReadOldMotionBytes(std::string bytes, const OldMotionConversion& table);

// The whole "KB-QL16/R2のモーションを読み込む" command: reads the conversion settings of the
// project, shows the table, asks for the file and replaces the edited motion by the
// converted one. True when a motion was loaded.
bool ImportOldMotion(FilesContext& program, MsgOwner owner);

}  // namespace pelvano
