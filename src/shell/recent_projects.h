// The recent-project log "rpjlog.dat": at most one entry per robot name, newest first.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "base/command_ids.h"
#include "base/menu_entry.h"
#include "base/project_info.h"
#include "base/text_format.h"

namespace pelvano {

class Program;

inline constexpr char kRecentLogName[] = "rpjlog.dat";
// Command id of recent entry i is kCmdRecentProjectFirst + i.

// Reads the log into program.recentProjects, skipping entries whose project file no longer
// exists. `newest` (when given) gets the first entry's project path, resolved, or empty.
// False when there is no log.
bool ReadRecentProjects(Program& program, std::filesystem::path* newest = nullptr);
// The line handling of ReadRecentProjects: every ROBOT_LOG line whose path `exists` says
// is there, up to 32. Stored paths are kept as written.
void ReadRecentProjectRecords(TextFile& file, RecentProjectList& list,
                              const std::function<bool(std::u16string_view)>& exists);

// Puts the open project's robot name with `path` first (dropping the older entry of the
// same robot, or the 32nd) and rewrites the log. The list changes only when the log was
// written.
bool AddRecentProject(Program& program, std::u16string_view path);
void WriteRecentProjectRecords(TextFile& file, const RecentProjectList& list);

// A stored path as a path of this machine: relative paths count from the program folder.
std::filesystem::path ResolveRecentPath(const Program& program, std::u16string_view stored);

// The items of the "最近開いたロボットプロジェクト" submenu.
MenuEntries BuildRecentProjectsMenu(Program& program);

}  // namespace pelvano
