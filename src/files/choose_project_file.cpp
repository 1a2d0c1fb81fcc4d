/*
 * Builds the requests for the open and save dialogs, runs them through the program's host and
 * turns the chosen file into the form the project stores. The choosers that run a dialog share one
 * path: request, host dialog, then StoredProjectPath; a cancelled dialog ends it early with no
 * value. The remaining functions work on such stored paths, to test, report or shorten them.
 */
#include "files/choose_project_file.h"

#include <algorithm>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "files/files_context.h"

namespace pelvano {

namespace {

// The common part of the script open and save dialogs. Unlike ProjectFileDialog it sets no title
// and leaves mustExist at its default, so each caller sets what it needs.
FileDialogRequest ScriptFileDialog(FilesContext& program) {
    FileDialogRequest request;
    request.filterName = u"rsc";
    request.pattern = u"*.rsc";
    request.defaultExtension = u"rsc";
    request.folder = program.ProjectFolder();
    return request;
}

}  // namespace

FileDialogRequest ProjectFileDialog(FilesContext& program, ProjectFileKind kind) {
    FileDialogRequest request;
    // Script files keep this title; the voice and motion cases replace it.
    MessageId title = kMsgTitleScript;
    switch (kind) {
        case ProjectFileKind::Script:
            request.filterName = u"rsc";
            request.pattern = u"*.rsc";
            request.defaultExtension = u"rsc";
            break;
        case ProjectFileKind::Voice:
            request.filterName = u"wav,pcm";
            request.pattern = u"*.wav;*.pcm";
            request.defaultExtension = u"wav";
            title = kMsgTitleVoice;
            break;
        case ProjectFileKind::Motion:
            request.filterName = u"txt";
            request.pattern = u"*.txt";
            request.defaultExtension = u"txt";
            title = kMsgOpenTitle;
            break;
    }
    request.title = std::u16string(program.ResString(title));
    request.folder = program.ProjectFolder();
    request.mustExist = true;
    return request;
}

std::optional<std::u16string> ChooseProjectFile(FilesContext& program, ProjectFileKind kind) {
    std::optional<std::filesystem::path> chosen =
        program.host().ChooseOpenFile(ProjectFileDialog(program, kind));
    if (!chosen) return std::nullopt;
    return StoredProjectPath(program, *chosen);
}

std::u16string StoredProjectPath(FilesContext& program, const std::filesystem::path& chosen) {
    // Without a project (or a name) there is nothing to be relative to; the relative-path
    // rule would throw on an empty folder.
    if (program.ProjectFolder().empty() || chosen.empty()) {
        std::u16string text = PathToText(chosen);
        // Stored paths use backslashes, so "demo/walk.txt" becomes "demo\walk.txt" here too.
        std::replace(text.begin(), text.end(), u'/', u'\\');
        return text;
    }
    return MakeProjectRelativePath(program.ProjectFolder(), chosen);
}

std::optional<std::u16string> ChooseScriptSaveFile(FilesContext& program) {
    FileDialogRequest request = ScriptFileDialog(program);
    // A save may name a file that is still to be created.
    request.mustExist = false;
    request.confirmOverwrite = false;
    std::optional<std::filesystem::path> chosen = program.host().ChooseSaveFile(request);
    if (!chosen) return std::nullopt;
    return StoredProjectPath(program, *chosen);
}

std::optional<std::u16string> ChooseScriptOpenFile(FilesContext& program, bool inProjectFolder) {
    FileDialogRequest request = ScriptFileDialog(program);
    // Clearing the folder only stops the dialog from being pointed at the project; the chosen file
    // is still stored relative to the project folder.
    if (!inProjectFolder) request.folder.clear();
    std::optional<std::filesystem::path> chosen = program.host().ChooseOpenFile(request);
    if (!chosen) return std::nullopt;
    return StoredProjectPath(program, *chosen);
}

bool ProjectFileExists(FilesContext& program, std::u16string_view storedPath) {
    if (storedPath.empty()) return false;
    std::error_code ec;
    // With the error code, a file system error in this check counts as "not there" instead of
    // throwing.
    return std::filesystem::exists(ResolveStoredPath(program.ProjectFolder(), storedPath), ec);
}

void ReportSaveFailure(FilesContext& program, std::u16string_view storedPath) {
    ShowMessage(program, kMsgSaveFailed, MsgIcon::Error, MsgButtons::Ok, {storedPath},
                MsgOwner::Current);
}

std::u16string FileNamePart(std::u16string_view storedPath) {
    // Both separators count: "demo\walk.txt" and "demo/walk.txt" give "walk.txt". A path without
    // one is returned whole, and one that ends in a separator gives an empty name.
    const size_t slash = storedPath.find_last_of(u"\\/");
    return std::u16string(slash == std::u16string_view::npos ? storedPath
                                                             : storedPath.substr(slash + 1));
}

}  // namespace pelvano
