// The shared open dialog of the auxiliary editors: a script, voice or motion file chosen in
// the project folder and stored relative to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/host.h"

namespace pelvano {

class FilesContext;

enum class ProjectFileKind { Script, Voice, Motion };

// The open dialog for a kind: its filter, default extension and title, opening in the
// project folder; the file must exist.
FileDialogRequest ProjectFileDialog(FilesContext& program, ProjectFileKind kind);

// Runs the dialog; the chosen file as a project-relative path, nothing when cancelled.
std::optional<std::u16string> ChooseProjectFile(FilesContext& program, ProjectFileKind kind);

// A chosen file as it is stored: relative to the project folder where possible.
std::u16string StoredProjectPath(FilesContext& program, const std::filesystem::path& chosen);

// The save dialog of a script or map file (filter "rsc"), opening in the project folder and
// asking nothing about an existing file (the editors ask message 202 themselves).
std::optional<std::u16string> ChooseScriptSaveFile(FilesContext& program);
// The open dialog of a script or map file; `inProjectFolder` makes it open there.
std::optional<std::u16string> ChooseScriptOpenFile(FilesContext& program, bool inProjectFolder);

// Whether a stored path names an existing file.
bool ProjectFileExists(FilesContext& program, std::u16string_view storedPath);

// Message 901: a script or map could not be saved under `storedPath`.
void ReportSaveFailure(FilesContext& program, std::u16string_view storedPath);

// The file name part of a stored path (after its last separator), as the lists show it.
std::u16string FileNamePart(std::u16string_view storedPath);

}  // namespace pelvano
