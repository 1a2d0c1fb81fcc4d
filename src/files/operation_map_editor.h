// The rules of the operation-map dialog ("操作マップの設定") and of its two analog-condition
// dialogs ("閾値以上/以下" and "変数=設定値"): row labels per controller type, the list
// operations on the current map, the save check and the open, save and close sequences.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/operation_map.h"
#include "files/row_selection.h"
#include "files/script_file_editor.h"

namespace pelvano {

class FilesContext;

// The controller the labels name ("ゲームパッド" or "Padrix"); not stored in the file.
inline constexpr int kControllerGamePad = 0;
inline constexpr int kControllerPadrix = 1;

// The type the dialog opens with: the one remembered for the run, or, while the board is
// online and reports a controller, the board's type − 1 (a type the editor does not know
// leaves the remembered one).
int InitialControllerType(int remembered, bool online, uint32_t boardControllerType);

// The label of row `row` in the list of map `map`; row 17 + map reads "(disable)" because
// a map does not move to itself.
std::u16string MapRowLabel(FilesContext& program, int controllerType, int map, int row);
// The controller keys that choose map `map`.
std::u16string MapKeyLabel(FilesContext& program, int controllerType, int map);

// Saving runs the save check before message 203 asks ("操作マップをファイルに保存"); the open
// dialog ("ファイルから操作マップを開く") starts in the project folder. Reading a file makes map 0
// current.
class OperationMapEditor : public ScriptFileEditor {
public:
    // A new record has map 0 enabled; with a path the editor starts by reading that file.
    OperationMapEditor(FilesContext& program, std::u16string_view initialPath, int controllerType);

    const OperationMap& record() const { return record_; }
    const ControllerMap& current() const { return record_.maps[currentMap_]; }
    int currentMap() const { return currentMap_; }
    int controllerType() const { return controllerType_; }
    RowSelection& selection() { return selection_; }
    const RowSelection& selection() const { return selection_; }

    struct ListRow {
        std::u16string label;
        std::u16string fileName;  // empty for a row without a motion, as are the flags
        std::u16string accept;    // "○有効" or "×無効"
        std::u16string interrupt;
    };
    std::vector<ListRow> Rows() const;
    // The map chooser's entries: "key:name" for maps 0-3.
    std::vector<std::u16string> MapChoices() const;

    // "マップ選択", "ゲームパッド"/"Padrix": neither changes the modified flag.
    void ChooseMap(int map);
    void SetControllerType(int type);

    // The current map's boxes; each change sets the modified flag.
    void SetMapName(std::u16string_view name);  // cut to 127 characters
    void SetMapEnabled(bool enabled);
    void SetConditionVariable(int condition, int variable);  // 0-255
    void SetConditionType(int condition, int type);          // 0-3

    // "モーションファイル割り当て": message 201 without a selected row; else the chosen motion
    // goes into every selected row.
    bool AssignMotion();
    // "削除": the selected rows lose their motion and both flags.
    bool RemoveSelected();
    // "上へ"/"下へ": a row's motion and flags move; the labels stay.
    bool MoveUp();
    bool MoveDown();
    // "有効"/"無効" under "受入" and under "割込".
    bool SetAccept(bool on);
    bool SetInterrupt(bool on);

    enum class ConditionDialog { None, Threshold, BitPattern };
    // "設定" of a condition: which detail dialog its type opens.
    ConditionDialog ConditionDetail(int condition) const;
    // The OK of a detail dialog: the condition's new threshold; sets the modified flag.
    void SetConditionThreshold(int condition, int16_t threshold);

    // Every enabled map needs an idling motion (message 303 per map that has none, error)
    // and at least one map must be enabled (message 308).
    bool SaveCheck();

private:
    ControllerMap& Current() { return record_.maps[currentMap_]; }
    bool CheckBeforeWrite() override { return SaveCheck(); }
    bool ReadRecord() override;
    bool WriteRecord() override;

    OperationMap record_;
    int currentMap_ = 0;
    int controllerType_ = kControllerGamePad;
    RowSelection selection_{kMapRowCount};
};

// Dialog "アナログ入力 条件詳細設定（閾値以上/以下）", for condition types 1 and 2.
class ThresholdConditionEditor {
public:
    ThresholdConditionEditor(FilesContext& program, OperationMapEditor& editor, int condition);

    int variable() const { return variable_; }
    // "以上" for type 1, "以下" for type 2.
    std::u16string ComparisonText() const;
    // The stored threshold as the edit box starts with it.
    std::u16string InitialText() const;
    // A board variable's live value as shown: signed decimal.
    static std::u16string ValueText(int16_t value);

    // OK: the text may hold only digits, blanks, "+", "-" and "." (else message 175) and
    // its value must lie in -32768..32767 (else message 176); on either message the dialog
    // stays. A valid value becomes the threshold.
    bool Accept(std::u16string_view text);

private:
    FilesContext& program_;
    OperationMapEditor& editor_;
    int condition_;
    int variable_;
    int type_;
};

// Dialog "アナログ入力 条件詳細設定（変数=設定値）", for condition type 3: a trigger value and a
// mask of valid bits, held in the threshold's high and low byte.
class BitPatternConditionEditor {
public:
    BitPatternConditionEditor(OperationMapEditor& editor, int condition);

    int variable() const { return variable_; }
    uint8_t trigger() const { return trigger_; }
    uint8_t mask() const { return mask_; }
    void SetTriggerBit(int bit, bool on);  // "oに設定" / "xに設定"
    void SetValidBit(int bit, bool on);    // "有効に設定"

    // Eight "o"/"x" marks from bit 7 to bit 0 with "_" after bit 4, then " (0x%02x)".
    static std::u16string PatternLine(uint8_t value);
    // The three lines: the variable's value and that value masked (only while online),
    // and the trigger value chosen here.
    static std::u16string ValueLine(int16_t value) { return PatternLine(value & 0xFF); }
    std::u16string MaskedLine(int16_t value) const { return PatternLine(value & mask_); }
    std::u16string TriggerLine() const { return PatternLine(trigger_); }

    // OK: the threshold becomes trigger × 256 + mask.
    void Accept();

private:
    OperationMapEditor& editor_;
    int condition_;
    int variable_;
    uint8_t trigger_;
    uint8_t mask_;
};

}  // namespace pelvano
