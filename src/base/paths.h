// Stored paths use backslashes (projects move between Windows and Linux); these helpers
// turn them into paths of this machine and back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pelvano {

namespace fs = std::filesystem;

// A path as the user or a file gives it, with either separator, as a platform path.
fs::path PathFromText(std::u16string_view text);
// A platform path as text, with the platform's separator.
std::u16string PathToText(const fs::path& path);

// Resolves a stored name against a folder: backslashes become separators, an absolute
// name stands as it is, and on a case-sensitive file system a relative name that does not
// exist as written is looked up case-insensitively, component by component.
fs::path ResolveStoredPath(const fs::path& folder, std::u16string_view stored);

// The form in which a chosen file is stored: relative to the project folder ".\motion\a.txt",
// "..\shared\b.txt"), or the absolute path where no relative form exists.
std::u16string MakeProjectRelativePath(const fs::path& projectFolder, const fs::path& chosen);

// Whether `file` lies inside `folder`, after ".." and the links of the parts that exist are
// followed: a project may read a file it names outside its folder, but never writes one.
bool IsInsideFolder(const fs::path& folder, const fs::path& file);

// The folder of a file path (up to its last separator) made absolute against the working
// directory; a name with no folder part gives the current folder.
fs::path FolderOf(const fs::path& file);

// The program folder (string-table settings, robot models, skins, the temporary project) for
// binaries in `binaryFolder`: that folder itself when it holds "tavo_resource.ini" (a build
// folder), else ../share/pelvano beside it (an installed copy), else the folder itself.
fs::path ProgramFolderBeside(const fs::path& binaryFolder);
// The program folder of the running program file.
fs::path RunningProgramFolder();
// The folder of the running program file itself (where the other programs are).
fs::path RunningBinaryFolder();

// Per-user data folder ($XDG_DATA_HOME/pelvano, else ~/.local/share/pelvano), for files the
// program would write into a program folder it may not write to.
fs::path UserDataFolder();

// Whether a folder accepts new files.
bool FolderWritable(const fs::path& folder);

}  // namespace pelvano
