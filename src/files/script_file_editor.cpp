/*
 * Runs the save, open and close sequences of a script editor around the check, read and write
 * hooks that a derived class supplies. Save, BrowseAndSave and Close lead to Write, and Open leads
 * to Read. The sequences ask their questions before the write, so a refusal there leaves the file
 * on disk untouched. Edits raise the modified flag; a successful Read or Write clears it.
 */
#include "files/script_file_editor.h"

#include <optional>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "files/choose_project_file.h"
#include "files/files_context.h"

namespace pelvano {

MsgAnswer AskInEditor(FilesContext& program, MessageId id, MsgIcon icon, MsgButtons buttons,
                      std::initializer_list<FormatArg> args) {
    return ShowMessage(program, id, icon, buttons, args, MsgOwner::Current);
}

ScriptFileEditor::ScriptFileEditor(FilesContext& program, std::u16string_view initialPath,
                                   bool openInProjectFolder, CheckOrder checkOrder)
    : program_(program),
      fileName_(initialPath),
      nameFromProject_(!initialPath.empty()),
      openInProjectFolder_(openInProjectFolder),
      checkOrder_(checkOrder),
      hasFile_(!initialPath.empty()) {}

void ScriptFileEditor::SetFileName(std::u16string_view name) {
    // Setting the same name again must not clear nameFromProject_, or the question about writing
    // outside the project folder would be skipped for a name the user did not change.
    if (name == fileName_) return;
    SetModified(true);
    fileName_ = name;
    nameFromProject_ = false;
}

bool ScriptFileEditor::MayWriteProjectName() {
    if (!nameFromProject_) return true;
    // A shared project may name a script anywhere: one outside its folder is read, but
    // written only when the user says so.
    const std::filesystem::path target = ResolveStoredPath(program_.ProjectFolder(), fileName_);
    return IsInsideFolder(program_.ProjectFolder(), target) ||
           AskInEditor(program_, kMsgWriteOutsideProject, MsgIcon::Warning, MsgButtons::YesNo,
                       {PathToText(target)}) == MsgAnswer::Yes;
}

bool ScriptFileEditor::ConfirmOverwrite() {
    return !ProjectFileExists(program_, fileName_) ||
           AskInEditor(program_, kMsgReplaceFile, MsgIcon::Warning, MsgButtons::YesNo,
                       {std::u16string_view(fileName_)}) == MsgAnswer::Yes;
}

bool ScriptFileEditor::BrowseAndSave() {
    std::optional<std::u16string> chosen = ChooseScriptSaveFile(program_);
    if (!chosen) return false;
    fileName_ = *chosen;
    nameFromProject_ = false;
    // The chosen name stays in the box even if Save returns false. Save finds the name filled in
    // and does not open the file dialog a second time.
    return Save();
}

bool ScriptFileEditor::Save() {
    if (checkOrder_ == CheckOrder::BeforeSaveQuestion && !CheckBeforeWrite()) return false;
    if (AskInEditor(program_, kMsgSaveQuestion, MsgIcon::Question, MsgButtons::YesNo) !=
        MsgAnswer::Yes) {
        return false;
    }
    if (checkOrder_ == CheckOrder::AfterSaveQuestion && !CheckBeforeWrite()) return false;
    if (fileName_.empty()) {
        std::optional<std::u16string> chosen = ChooseScriptSaveFile(program_);
        if (!chosen) return false;
        fileName_ = *chosen;
        nameFromProject_ = false;
    }
    // A file chosen in the save dialog is confirmed too: that dialog asks nothing itself.
    if (!ConfirmOverwrite()) return false;
    return Write();
}

bool ScriptFileEditor::Open() {
    if (modified_ && AskInEditor(program_, kMsgDiscardAndOpen, MsgIcon::Warning,
                                 MsgButtons::YesNo) != MsgAnswer::Yes) {
        return false;
    }
    std::optional<std::u16string> chosen = ChooseScriptOpenFile(program_, openInProjectFolder_);
    if (!chosen) return false;
    fileName_ = *chosen;
    nameFromProject_ = false;
    return Read();
}

bool ScriptFileEditor::Close() {
    if (!modified_) return true;
    const MsgAnswer answer =
        AskInEditor(program_, kMsgSaveQuestion, MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Cancel) return false;
    if (answer == MsgAnswer::No) return true;
    std::optional<std::u16string> chosen = ChooseScriptSaveFile(program_);
    if (!chosen) return true;
    fileName_ = *chosen;
    nameFromProject_ = false;
    // checkOrder_ matters to Save alone; here the check runs after the file is chosen, in both
    // orders. It precedes the overwrite question, so nobody is asked about replacing a file with a
    // record that fails the check.
    if (!CheckBeforeWrite() || !ConfirmOverwrite()) return false;
    // A failed write keeps the dialog open, so the edits are not lost.
    return Write();
}

bool ScriptFileEditor::Read() {
    // After a failed read the modified flag keeps its value, so earlier unsaved edits are still
    // asked about on closing.
    if (!ReadRecord()) return false;
    modified_ = false;
    return true;
}

bool ScriptFileEditor::Write() {
    // Save and Close both pass through here. A Yes does not clear nameFromProject_, so the next
    // write under the same outside name asks again.
    if (!MayWriteProjectName()) return false;
    if (!WriteRecord()) {
        ReportSaveFailure(program_, fileName_);
        return false;
    }
    // From now on ResultPath returns the name, even if the editor was started without a path.
    hasFile_ = true;
    modified_ = false;
    return true;
}

}  // namespace pelvano
