// The file side that the auto-demo and operation-map dialogs share: the name box ("保存ファイル
// 名"), the modified flag, and the open, save and close sequences with their questions, around
// the check, the reader and the writer each editor brings.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/host.h"
#include "base/text.h"

namespace pelvano {

class FilesContext;

// A message box of an editor dialog, over the dialog in front.
MsgAnswer AskInEditor(FilesContext& program, MessageId id, MsgIcon icon, MsgButtons buttons,
                      std::initializer_list<FormatArg> args = {});

class ScriptFileEditor {
public:
    virtual ~ScriptFileEditor() = default;

    const std::u16string& fileName() const { return fileName_; }
    bool modified() const { return modified_; }
    // What the dialog hands back: its file name when it was started with a path or has
    // written a file; otherwise nothing (empty).
    std::u16string ResultPath() const { return hasFile_ ? fileName_ : u""; }

    // The name box: an edit sets the modified flag.
    void SetFileName(std::u16string_view name);

    // "参照" next to "保存ファイル名": the save dialog names the file, then Save runs.
    bool BrowseAndSave();
    // The save button: the editor's check and message 203 (in the editor's order), a file
    // name (the save dialog when the box is empty), message 202 for an existing file, then
    // Write. True when the file was written.
    bool Save();
    // The open button: message 204 asks when modified, the open dialog names the file and it
    // is read. True when a file was read.
    bool Open();
    // "閉じる" or the close box: true when the dialog may close. With changes, message 203
    // asks; "Yes" runs the save dialog, the check, message 202 and Write.
    bool Close();

    // Reads the file named by the name box; nothing changes when it cannot be read.
    bool Read();
    // Writes to the file named by the name box; message 901 on failure. A name the editor was
    // started with (the project's) that leads out of the project folder is written only when
    // message 980 is answered Yes; a name the user typed or chose in a file dialog is theirs.
    bool Write();

protected:
    // Whether Save runs the editor's check before message 203 asks or after the answer.
    enum class CheckOrder { BeforeSaveQuestion, AfterSaveQuestion };

    // `openInProjectFolder`: the open dialog starts in the project folder.
    ScriptFileEditor(FilesContext& program, std::u16string_view initialPath,
                     bool openInProjectFolder, CheckOrder checkOrder);

    // What must hold before the record is written, with the editor's own messages.
    virtual bool CheckBeforeWrite() = 0;
    // The record read from or written to fileName(); false when that failed, with the record
    // unchanged by a failed read.
    virtual bool ReadRecord() = 0;
    virtual bool WriteRecord() = 0;

    void SetModified(bool changed) { modified_ = modified_ || changed; }

    FilesContext& program_;

private:
    bool ConfirmOverwrite();

    // False when the name box still holds the project's name, it leads out of the project
    // folder, and message 980 is not answered Yes.
    bool MayWriteProjectName();

    std::u16string fileName_;
    bool nameFromProject_;  // the name box holds the name the editor was started with
    bool openInProjectFolder_;
    CheckOrder checkOrder_;
    bool modified_ = false;
    bool hasFile_ = false;
};

}  // namespace pelvano
