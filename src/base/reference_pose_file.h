// The reference-pose file "tavo_defpos.ini" and the data of the reference-pose menus.
#pragma once

#include <filesystem>

#include "base/command_ids.h"
#include "base/menu_entry.h"
#include "base/reference_poses.h"
#include "base/text_format.h"

namespace pelvano {

class BaseContext;

// Command id of reference pose i is kCmdReferencePoseFirst + i.

// Reads the project's reference-pose file (its DEFPOSINI: name, resolved against the
// project folder). The list is cleared first, so a failure leaves it empty.
bool ReadReferencePoses(BaseContext& program);
bool ReadReferencePoses(const std::filesystem::path& path, ReferencePoseList& list);
void ReadReferencePoseRecords(TextFile& file, ReferencePoseList& list);

// Writes "tavo_defpos.ini" into the project folder, whatever name the project file gives.
bool WriteReferencePoses(BaseContext& program);
bool WriteReferencePoses(const std::filesystem::path& path, const ReferencePoseList& list);
void WriteReferencePoseRecords(TextFile& file, const ReferencePoseList& list);

// The items of a "基準ポーズの選択" menu: one per pose with the current one checked, or one
// greyed item when none is registered.
MenuEntries BuildReferencePoseMenu(BaseContext& program);

}  // namespace pelvano
