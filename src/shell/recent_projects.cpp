/*
 * Keeps the list of recently opened projects in step with a text log. Reading fills
 * program.recentProjects and drops entries whose project file is gone. Adding works on a copy,
 * writes that copy out and only then puts it in place of the list. Used entries sit at the front
 * without gaps, and the writer, the search for a robot and the menu builder rely on this by
 * stopping at the first unused one.
 */
#include "shell/recent_projects.h"

#include <system_error>

#include "base/command_ids.h"
#include "base/paths.h"
#include "base/text.h"
#include "shell/program.h"

namespace pelvano {

namespace {

constexpr char16_t kLogKey[] = u"ROBOT_LOG";

// The log is read where the program writes it, else from the program folder it ships in.
std::filesystem::path LogToRead(const Program& program) {
    // With an error code exists() reports trouble as false instead of throwing, so an unreachable
    // data folder falls back to the program folder.
    std::error_code ec;
    std::filesystem::path data = program.ProgramDataFolder() / kRecentLogName;
    if (std::filesystem::exists(data, ec)) return data;
    return program.ProgramFolder() / kRecentLogName;
}

bool ProjectExists(const Program& program, std::u16string_view stored) {
    std::filesystem::path path = ResolveRecentPath(program, stored);
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec) &&
           !std::filesystem::is_directory(path, ec);
}

// A path the log cannot hold: the reader would cut it at a line break or at "]]".
bool StorableInLog(std::u16string_view path) {
    return path.find_first_of(u"\r\n") == std::u16string_view::npos &&
           path.find(u"]]") == std::u16string_view::npos;
}

}  // namespace

std::filesystem::path ResolveRecentPath(const Program& program, std::u16string_view stored) {
    return ResolveStoredPath(program.ProgramFolder(), stored);
}

// Leaves `entry` untouched when the key is missing, so the caller sees inUse still false and skips
// the line. The position returned for the first field is where the search for the second one
// starts.
void ReadRecentProjectLine(std::u16string_view line, RecentProject& entry) {
    size_t at = FindKey(line, kLogKey);
    if (at == std::u16string_view::npos) return;
    std::u16string name, path;
    at = TakeTextField(line, at, name);
    TakeTextField(line, at, path);
    entry.robotName = CutText(name, kRobotNameLimit);
    entry.path = CutText(path, kPathLimit);
    entry.inUse = true;
}

void ReadRecentProjectRecords(TextFile& file, RecentProjectList& list,
                              const std::function<bool(std::u16string_view)>& exists) {
    list = RecentProjectList{};
    size_t count = 0;
    std::u16string line;
    // count moves only for a kept entry, so skipped lines leave no gap. Once the list is full the
    // remaining lines are not read.
    while (count < list.size() && TextReadLine(line, kLineLimitDefault, &file) != 0) {
        RecentProject entry;
        ReadRecentProjectLine(line, entry);
        if (entry.inUse && exists(entry.path)) list[count++] = std::move(entry);
    }
}

// True means that the log could be opened, not that it held a usable entry; `newest` is empty in
// the second case.
bool ReadRecentProjects(Program& program, std::filesystem::path* newest) {
    program.recentProjects = RecentProjectList{};
    if (newest) newest->clear();
    TextFilePtr file = TextOpen(LogToRead(program), "r");
    if (!file) return false;
    ReadRecentProjectRecords(*file, program.recentProjects, [&](std::u16string_view stored) {
        return ProjectExists(program, stored);
    });
    TextClose(std::move(file));
    const RecentProject& first = program.recentProjects[0];
    if (newest && first.inUse) *newest = ResolveRecentPath(program, first.path);
    return true;
}

void WriteRecentProjectRecords(TextFile& file, const RecentProjectList& list) {
    for (const RecentProject& entry : list) {
        if (!entry.inUse) break;
        TextWrite(&file,
                  FormatText(u"ROBOT_LOG[[%s]]-[[%s]]\n", {std::u16string_view(entry.robotName),
                                                           std::u16string_view(entry.path)}));
    }
}

bool AddRecentProject(Program& program, std::u16string_view path) {
    if (!StorableInLog(path)) return false;
    RecentProjectList list = program.recentProjects;
    const std::u16string& robot = program.project.robotName;
    size_t match = list.size() - 1;  // with no entry of this robot the last one drops out
    for (size_t k = 0; k < list.size() && list[k].inUse; ++k) {
        if (list[k].robotName == robot) {
            match = k;
            break;
        }
    }
    // Moves the entries before the match down one place, over the matched one. With robots A, B,
    // C, D and C open, match is 2 and the result is C, A, B, D.
    for (size_t k = match; k > 0; --k) list[k] = std::move(list[k - 1]);
    list[0] = RecentProject{robot, std::u16string(path), true};

    std::filesystem::path folder = program.ProgramDataFolder();
    // The error is not looked at here: if the folder is missing, the open below fails.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    TextFilePtr file = TextOpen(folder / kRecentLogName, "w");
    if (!file) return false;
    WriteRecentProjectRecords(*file, list);
    if (TextClose(std::move(file)) != 0) return false;
    program.recentProjects = std::move(list);
    return true;
}

MenuEntries BuildRecentProjectsMenu(Program& program) {
    MenuEntries items;
    for (size_t i = 0; i < program.recentProjects.size(); ++i) {
        const RecentProject& entry = program.recentProjects[i];
        if (!entry.inUse) break;
        items.push_back({kCmdRecentProjectFirst + static_cast<int>(i), entry.robotName});
    }
    // An empty list still gives one item, under the first id. OpenRecentProject returns false for
    // index 0 while that entry is unused.
    if (items.empty()) {
        items.push_back({kCmdRecentProjectFirst,
                         std::u16string(program.ResString(kMsgNoRecentProjects)), true});
    }
    return items;
}

}  // namespace pelvano
