// The rules of the mode-switch and voice dialog
// ("モードスイッチ/音声マップの設定・CPUへの書き込み"): the live table the dialog edits and the
// committed copy that survives closing, the buttons of both lists, the write into the board ROM
// with its three overwrite modes, and closing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/mode_voice_table.h"
#include "files/rom_write_request.h"
#include "files/row_selection.h"

namespace pelvano {

class FilesContext;

// The overwrite-mode radio buttons.
enum class OverwriteMode {
    ModeSwitchesOnly,  // "モードスイッチ設定のみ上書き"
    VoicesOnly,        // "音声ファイル設定のみ上書き"
    All,               // "すべて上書き"
};

// What the dialog starts elsewhere: the two script editors (given the path to edit, empty
// for a new script; they give back the path they end with, empty for none) and the ROM
// write (true when it completed).
struct ModeSwitchActions {
    std::function<std::u16string(std::u16string_view path)> editAutoDemo;
    std::function<std::u16string(std::u16string_view path)> editOperationMap;
    std::function<bool(const RomWriteRequest&)> runRomWrite;
};

class ModeSwitchEditor {
public:
    // Opening: the committed copy is taken from the program's table, then the voice check
    // runs on the live table (its messages appear now) and the voice total is computed.
    ModeSwitchEditor(FilesContext& program, ModeSwitchActions actions,
                     OverwriteMode overwriteMode = OverwriteMode::All);

    // The live table is the program's; the rest of the program reads it while we edit.
    const ModeVoiceTable& live() const;
    const ModeVoiceTable& committed() const { return committed_; }
    bool modeSwitchesModified() const { return modeSwitchesModified_; }
    bool voicesModified() const { return voicesModified_; }
    OverwriteMode overwriteMode() const { return overwriteMode_; }
    void SetOverwriteMode(OverwriteMode mode) { overwriteMode_ = mode; }
    RowSelection& switchSelection() { return switchSelection_; }
    RowSelection& voiceSelection() { return voiceSelection_; }

    struct SwitchRow {
        std::u16string number;    // 0-9
        std::u16string fileName;  // empty when nothing is assigned, as is the kind
        std::u16string kind;      // "操作マップ" or "オートデモ"
    };
    std::vector<SwitchRow> SwitchRows() const;

    struct VoiceRow {
        std::u16string number;  // 1-256
        std::u16string fileName;
        std::u16string size;  // "%d byte" when a path is set (0 when it cannot be opened)
        bool enabled = true;
    };
    // The rows as last filled by RefillVoices.
    const std::vector<VoiceRow>& VoiceRows() const { return voiceRows_; }
    // Fills the voice rows from the live table and recomputes the total of the enabled files.
    void RefillVoices();
    int64_t voiceTotal() const { return voiceTotal_; }
    // Message 324 for the current total.
    std::u16string SizeLine() const;

    // A voice row's check box changed by the user.
    void SetVoiceEnabled(int row, bool enabled);

    // Mode-switch buttons: "ファイル割り当て", "削除", "編集", "オートデモの新規作成",
    // "操作マップの新規作成", "上へ", "下へ".
    bool AssignScript();
    bool RemoveScripts();
    bool EditScript();
    bool NewAutoDemo();
    bool NewOperationMap();
    bool MoveSwitchesUp();
    bool MoveSwitchesDown();

    // Voice buttons: "ファイル割り当て", "削除", "試聴", "上へ", "下へ".
    bool AssignVoice();
    bool RemoveVoices();
    bool PreviewVoice();
    bool MoveVoicesUp();
    bool MoveVoicesDown();

    // "書き込みを実行": after message 7, the parts the overwrite mode names are committed and
    // the ROM write runs; a failed write gives the voices their committed state back. True
    // when the write completed.
    bool Write();

    // "閉じる" or the close box: messages 318, 319 or 320 ask when something was changed and
    // not written; on closing the live table goes back to the committed copy. True when the
    // dialog may close.
    bool Close();

private:
    ModeVoiceTable& Live();
    bool NewScript(int kind);

    FilesContext& program_;
    ModeSwitchActions actions_;
    OverwriteMode overwriteMode_;
    ModeVoiceTable committed_;
    bool modeSwitchesModified_ = false;
    bool voicesModified_ = false;
    RowSelection switchSelection_{kModeSwitchCount};
    RowSelection voiceSelection_{kVoiceCount};
    std::vector<VoiceRow> voiceRows_;
    int64_t voiceTotal_ = 0;
};

}  // namespace pelvano
