// The rules of the auto-demo dialog ("オートデモの設定"): the motion list with its loop counts,
// the start-up motion, and the open, save and close sequences ("ファイルからオートデモを開く",
// "オートデモをファイルに保存"). The Qt dialog shows what this class holds and forwards its
// controls here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/auto_demo_script.h"
#include "files/row_selection.h"
#include "files/script_file_editor.h"

namespace pelvano {

// Saving asks message 203 first, then message 298 when there is no start-up motion; the
// open dialog is not pointed at the project folder.
class AutoDemoEditor : public ScriptFileEditor {
public:
    // With a path the editor starts by reading that script.
    AutoDemoEditor(FilesContext& program, std::u16string_view initialPath);

    const AutoDemoScript& script() const { return script_; }
    // The list's selection and focus; the dialog keeps it up to date.
    RowSelection& selection() { return selection_; }
    const RowSelection& selection() const { return selection_; }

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

    // The memo box: an edit sets the modified flag.
    void SetMemo(std::u16string_view memo);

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

private:
    bool ChangeSelectedLoops(int step);
    // Message 298 asks whether to go on without a start-up motion.
    bool CheckBeforeWrite() override;
    bool ReadRecord() override;
    bool WriteRecord() override;

    AutoDemoScript script_;
    RowSelection selection_;
};

}  // namespace pelvano
