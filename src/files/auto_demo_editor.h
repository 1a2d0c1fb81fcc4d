// The rules of the auto-demo dialog ("オートデモの設定"): the motion list with its loop counts,
// the start-up motion, and the open, save and close sequences. The Qt dialog shows what
// this class holds and forwards its controls here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/auto_demo_script.h"
#include "files/row_selection.h"

namespace pelvano {

class Program;

class AutoDemoEditor {
public:
    // With a path the editor starts by reading that script.
    AutoDemoEditor(Program& program, std::u16string_view initialPath);

    const AutoDemoScript& script() const { return script_; }
    const std::u16string& fileName() const { return fileName_; }
    bool modified() const { return modified_; }
    // The list's selection and focus; the dialog keeps it up to date.
    RowSelection& selection() { return selection_; }
    const RowSelection& selection() const { return selection_; }

    // What the dialog hands back: its file name when it was started with a path or has
    // written a file; otherwise nothing (empty).
    std::u16string ResultPath() const;

    struct ListRow {
        std::u16string fileName;  // the part after the last backslash
        std::u16string loops;     // "無限" for forever, else the decimal count
        std::u16string path;
    };
    std::vector<ListRow> Rows() const;
    // The start-up motion's file name part (empty when none).
    std::u16string StartupLabel() const;
    // The loop count as the list shows it.
    std::u16string LoopText(int loops) const;

    // The memo and name boxes: an edit sets the modified flag.
    void SetMemo(std::u16string_view memo);
    void SetFileName(std::u16string_view name);

    // "リストにモーションを追加": the files chosen in a multi-selection dialog are inserted, one
    // after the other, at the focused row (row 0 without one), so they end up in reverse
    // order, each with loop count 1.
    bool AddMotions();
    // "リストからモーションを削除".
    bool RemoveSelected();
    // "上へ" / "下へ": the selected rows move by one; nothing moves when the first selected
    // row is the first row (up) or the last row is selected (down).
    bool MoveUp();
    bool MoveDown();
    // "増やす": forever becomes 0, a count rises up to 127. "減らす": a count falls, and below
    // 0 it becomes forever; forever stays.
    bool MoreLoops();
    bool FewerLoops();
    // "参照" next to "起動モーション".
    bool ChooseStartupMotion();

    // "参照" next to "保存ファイル名": the save dialog names the file, then Save runs.
    bool BrowseAndSave();
    // "オートデモをファイルに保存": messages 203, 298 and 202 ask; an empty name asks for a
    // file first. True when the script was written.
    bool Save();
    // "ファイルからオートデモを開く": message 204 asks when modified, the open dialog names
    // the file and it is read. True when a script was read.
    bool Open();
    // "閉じる" or the close box: true when the dialog may close.
    bool Close();

    // Reads the file named by the name box; nothing changes when it cannot be opened.
    bool Read();
    // Writes the script to the file named by the name box; message 901 on failure.
    bool Write();

private:
    bool ChangeSelectedLoops(int step);
    bool ConfirmStartupMotion();
    bool ConfirmOverwrite();

    Program& program_;
    AutoDemoScript script_;
    std::u16string fileName_;
    RowSelection selection_;
    bool modified_ = false;
    bool hasFile_ = false;
};

}  // namespace pelvano
