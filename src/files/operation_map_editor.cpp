/*
 * Holds the editing state behind the operation map dialog and its two condition dialogs. The
 * editor changes a record in memory, mostly the map chosen as current, and reports changes through
 * SetModified; ReadRecord and WriteRecord carry the whole record from and to the file. List
 * commands act on the rows in selection_. The two condition editors work on copies of the stored
 * values and hand back a result only in Accept, through SetConditionThreshold, so dropping one
 * without Accept changes nothing.
 */
#include "files/operation_map_editor.h"

#include <algorithm>
#include <array>

#include "base/message_ids.h"
#include "base/text_format.h"
#include "files/choose_project_file.h"
#include "files/files_context.h"

namespace pelvano {

namespace {

// Rows 0-22 by controller type; rows 23-26 are the analog conditions.
constexpr std::array<MessageId, kFirstAnalogRow> kGamePadRows = {
    kMsgIdleRow,     kMsgDisabled,  kMsgBack,          kMsgDisabled,    kMsgLeft,
    kMsgRight,       kMsgDisabled,  kMsgFront,         kMsgDisabled,    kMsgPadCross,
    kMsgPadSquare,   kMsgPadCircle, kMsgPadTriangle,   kMsgPadL1,       kMsgPadR1,
    kMsgPadL2,       kMsgPadR2,     kMsgToMapTriangle, kMsgToMapCircle, kMsgToMapCross,
    kMsgToMapSquare, kMsgDisabled,  kMsgDisabled};
// Both row tables are indexed by row number, so an entry must keep its position. Entries 17-20 are
// the moves to maps 0-3; this controller has three map keys, so entry 20 is a disabled text,
// matching the last entry of kPadrixKeys.
constexpr std::array<MessageId, kFirstAnalogRow> kPadrixRows = {
    kMsgIdleRow,  kMsgDisabled, kMsgBack,          kMsgDisabled, kMsgLeft,     kMsgRight,
    kMsgDisabled, kMsgFront,    kMsgDisabled,      kMsgButton1,  kMsgButton2,  kMsgButton3,
    kMsgButton4,  kMsgDisabled, kMsgButton5,       kMsgDisabled, kMsgDisabled, kMsgToMapA,
    kMsgToMapB,   kMsgToMapC,   kMsgToMapDisabled, kMsgDisabled, kMsgDisabled};
// In map order, the same order as the map move rows 17-20 above.
constexpr std::array<MessageId, kMapCount> kGamePadKeys = {kMsgSelectTriangle, kMsgSelectCircle,
                                                           kMsgSelectCross, kMsgSelectSquare};
constexpr std::array<MessageId, kMapCount> kPadrixKeys = {kMsgSw1A, kMsgSw1B, kMsgSw1C,
                                                          kMsgDisabled};

bool ValidIndex(int value, int count) { return value >= 0 && value < count; }

}  // namespace

// The board's number is one higher than the editor's type, with 0 giving no type. The board's
// answer is used only while online and only when it is one of the two known types; otherwise the
// remembered type stands.
int InitialControllerType(int remembered, bool online, uint32_t boardControllerType) {
    if (online && boardControllerType != 0) {
        const uint32_t type = boardControllerType - 1;
        if (type == kControllerGamePad || type == kControllerPadrix) return static_cast<int>(type);
    }
    return remembered;
}

// Gives the label of a row as seen from `map`. The row that would move to the map itself reads as
// disabled: for map 2 that is row 17 + 2 = 19. Analog rows count on from the first analog message,
// so row 25 takes the third. A row outside 0-26 also reads as disabled, and the range tests keep
// it away from the tables.
std::u16string MapRowLabel(FilesContext& program, int controllerType, int map, int row) {
    MessageId id = kMsgDisabled;
    if (row >= kFirstAnalogRow && row < kMapRowCount) {
        id = NthMessage(kMsgAnalog1, row - kFirstAnalogRow);
    } else if (row >= 0 && row < kFirstAnalogRow && row != kFirstMapMoveRow + map) {
        id = controllerType == kControllerPadrix ? kPadrixRows[row] : kGamePadRows[row];
    }
    return std::u16string(program.ResString(id));
}

std::u16string MapKeyLabel(FilesContext& program, int controllerType, int map) {
    if (!ValidIndex(map, kMapCount)) return {};
    // Anything other than the Padrix type uses the game pad's texts, as in MapRowLabel.
    const auto& keys = controllerType == kControllerPadrix ? kPadrixKeys : kGamePadKeys;
    return std::u16string(program.ResString(keys[map]));
}

OperationMapEditor::OperationMapEditor(FilesContext& program, std::u16string_view initialPath,
                                       int controllerType)
    : ScriptFileEditor(program, initialPath, true, CheckOrder::BeforeSaveQuestion),
      controllerType_(controllerType) {
    // A new record starts with map 0 in use, since SaveCheck refuses a record with no enabled map.
    // ReadRecord replaces the whole record, this setting included.
    record_.maps[0].enabled = 1;
    if (!fileName().empty()) Read();
}

std::vector<OperationMapEditor::ListRow> OperationMapEditor::Rows() const {
    std::vector<ListRow> rows;
    const std::u16string on(program_.ResString(kMsgFlagOn));
    const std::u16string off(program_.ResString(kMsgFlagOff));
    for (int r = 0; r < kMapRowCount; ++r) {
        const MapRow& row = current().rows[r];
        ListRow shown{MapRowLabel(program_, controllerType_, currentMap_, r), {}, {}, {}};
        // A row without a motion shows blank flags, even when its stored flags are set.
        if (!row.motion.empty()) {
            shown.fileName = FileNamePart(row.motion);
            shown.accept = row.accept ? on : off;
            shown.interrupt = row.interrupt ? on : off;
        }
        rows.push_back(std::move(shown));
    }
    return rows;
}

std::vector<std::u16string> OperationMapEditor::MapChoices() const {
    std::vector<std::u16string> choices;
    for (int k = 0; k < kMapCount; ++k) {
        choices.push_back(
            FormatText(u"%s:%s", {std::u16string_view(MapKeyLabel(program_, controllerType_, k)),
                                  std::u16string_view(record_.maps[k].name)}));
    }
    return choices;
}

void OperationMapEditor::ChooseMap(int map) {
    // An index outside 0-3 leaves the current map as it was.
    if (ValidIndex(map, kMapCount)) currentMap_ = map;
}

void OperationMapEditor::SetControllerType(int type) {
    if (type == kControllerGamePad || type == kControllerPadrix) controllerType_ = type;
}

void OperationMapEditor::SetMapName(std::u16string_view name) {
    std::u16string cut = CutText(name, kMapNameLimit);
    // The cut text is compared, so a longer input that differs only after character 127 counts as
    // unchanged. The comparison must stay ahead of the move, which empties or alters `cut`.
    SetModified(cut != Current().name);
    Current().name = std::move(cut);
}

void OperationMapEditor::SetMapEnabled(bool enabled) {
    const uint8_t flag = enabled ? 1 : 0;
    SetModified(flag != Current().enabled);
    Current().enabled = flag;
}

void OperationMapEditor::SetConditionVariable(int condition, int variable) {
    if (!ValidIndex(condition, kAnalogConditionCount)) return;
    // Out-of-range numbers are brought to the nearest end, so 300 is stored as 255.
    // SetConditionType, by contrast, ignores a type it does not know.
    const auto value = static_cast<uint8_t>(std::clamp(variable, 0, 255));
    AnalogCondition& target = Current().conditions[condition];
    SetModified(value != target.variable);
    target.variable = value;
}

void OperationMapEditor::SetConditionType(int condition, int type) {
    if (!ValidIndex(condition, kAnalogConditionCount) || type < kConditionUnused ||
        type > kConditionBitPattern) {
        return;
    }
    AnalogCondition& target = Current().conditions[condition];
    SetModified(type != target.type);
    // The threshold stays as it is and takes on the new type's meaning: 258 (0x0102) under type 1
    // becomes trigger 0x01 with mask 0x02 under type 3.
    target.type = static_cast<uint8_t>(type);
}

// Puts one chosen motion into every selected row of the current map and leaves the rows' flags
// alone. The selection is tested before the file dialog opens, and a cancelled dialog changes
// nothing.
bool OperationMapEditor::AssignMotion() {
    if (!selection_.Any()) {
        AskInEditor(program_, kMsgNoRowSelected, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    std::optional<std::u16string> motion = ChooseProjectFile(program_, ProjectFileKind::Motion);
    if (!motion) return false;
    for (int row : selection_.Selected()) Current().rows[row].motion = *motion;
    SetModified(true);
    return true;
}

bool OperationMapEditor::RemoveSelected() {
    if (!selection_.Any()) return false;
    // The row is emptied, not taken out: a row's number says which input it belongs to, so the
    // rows below must not shift.
    for (int row : selection_.Selected()) Current().rows[row] = MapRow{};
    SetModified(true);
    return true;
}

// selection_ decides which neighbouring rows change places and calls back for each pair; the
// callback swaps motion and flags together. Labels follow the row number, so a moved motion ends
// up under another input.
bool OperationMapEditor::MoveUp() {
    const bool moved = selection_.MoveUp(
        [this](int upper, int lower) { std::swap(Current().rows[upper], Current().rows[lower]); });
    SetModified(moved);
    return moved;
}

bool OperationMapEditor::MoveDown() {
    const bool moved = selection_.MoveDown(
        [this](int upper, int lower) { std::swap(Current().rows[upper], Current().rows[lower]); });
    SetModified(moved);
    return moved;
}

bool OperationMapEditor::SetAccept(bool on) {
    if (!selection_.Any()) return false;
    // Rows without a motion get the flag too; it shows in the list once a motion is assigned.
    for (int row : selection_.Selected()) Current().rows[row].accept = on ? 1 : 0;
    SetModified(true);
    return true;
}

bool OperationMapEditor::SetInterrupt(bool on) {
    if (!selection_.Any()) return false;
    for (int row : selection_.Selected()) Current().rows[row].interrupt = on ? 1 : 0;
    SetModified(true);
    return true;
}

// Tells which dialog edits the condition's threshold: a number for types 1 and 2, bits for type 3,
// none for an unused condition or a bad index.
OperationMapEditor::ConditionDialog OperationMapEditor::ConditionDetail(int condition) const {
    if (!ValidIndex(condition, kAnalogConditionCount)) return ConditionDialog::None;
    switch (current().conditions[condition].type) {
        case kConditionAtOrAbove:
        case kConditionAtOrBelow:
            return ConditionDialog::Threshold;
        case kConditionBitPattern:
            return ConditionDialog::BitPattern;
        default:
            return ConditionDialog::None;
    }
}

// Stores all 16 bits unchanged, because for type 3 they are a packed trigger and mask and not an
// amount.
void OperationMapEditor::SetConditionThreshold(int condition, int16_t threshold) {
    if (!ValidIndex(condition, kAnalogConditionCount)) return;
    Current().conditions[condition].threshold = threshold;
    SetModified(true);
}

// Checks that some map is enabled and that each enabled map has an idling motion; disabled maps
// may be incomplete. The loop goes on after a fault, so the user gets one message for each map
// concerned.
bool OperationMapEditor::SaveCheck() {
    bool anyEnabled = false;
    bool complete = true;
    for (int k = 0; k < kMapCount; ++k) {
        const ControllerMap& map = record_.maps[k];
        if (!map.enabled) continue;
        anyEnabled = true;
        if (map.rows[kIdleRow].motion.empty()) {
            const std::u16string key = MapKeyLabel(program_, controllerType_, k);
            AskInEditor(program_, kMsgNoIdleMotion, MsgIcon::Error, MsgButtons::Ok,
                        {std::u16string_view(key)});
            complete = false;
        }
    }
    if (!anyEnabled) {
        AskInEditor(program_, kMsgNoMapEnabled, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    return complete;
}

bool OperationMapEditor::ReadRecord() {
    // Read into a local record, so a failed read leaves both the edited record and the chosen map
    // in place.
    OperationMap read;
    if (!ReadOperationMap(program_.ProjectFolder(), fileName(), read)) return false;
    record_ = std::move(read);
    currentMap_ = 0;
    return true;
}

bool OperationMapEditor::WriteRecord() {
    return WriteOperationMap(program_.ProjectFolder(), fileName(), record_);
}

// The index is clamped first, and variable_ and type_ are then looked up with the clamped member.
// Members are initialised in the order of their declaration, so condition_ has to be declared
// ahead of those two.
ThresholdConditionEditor::ThresholdConditionEditor(FilesContext& program,
                                                   OperationMapEditor& editor, int condition)
    : program_(program),
      editor_(editor),
      condition_(std::clamp(condition, 0, kAnalogConditionCount - 1)),
      variable_(editor.current().conditions[condition_].variable),
      type_(editor.current().conditions[condition_].type) {}

std::u16string ThresholdConditionEditor::ComparisonText() const {
    return std::u16string(
        program_.ResString(type_ == kConditionAtOrBelow ? kMsgAtOrBelow : kMsgAtOrAbove));
}

std::u16string ThresholdConditionEditor::InitialText() const {
    return ValueText(editor_.current().conditions[condition_].threshold);
}

std::u16string ThresholdConditionEditor::ValueText(int16_t value) {
    return Ascii(std::to_string(value));
}

bool ThresholdConditionEditor::Accept(std::u16string_view text) {
    // Only the characters are tested, not their order. Letters are refused altogether, which rules
    // out exponent forms such as "1e3".
    const bool numeric = std::all_of(text.begin(), text.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || c == u' ' || c == u'\t' || c == u'+' || c == u'-' ||
               c == u'.';
    });
    if (!numeric) {
        AskInEditor(program_, kMsgNotANumber, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    const double value = ParseReal(text);
    // Written as a negated range test so that a NaN, which fails every comparison, is refused as
    // well. The test must precede the cast below, because converting a double that does not fit is
    // undefined.
    if (!(value >= -32768.0 && value <= 32767.0)) {
        AskInEditor(program_, kMsgOutOfRange, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    // The cast drops the fraction towards zero: 12.7 is stored as 12 and -12.7 as -12.
    editor_.SetConditionThreshold(condition_, static_cast<int16_t>(value));
    return true;
}

BitPatternConditionEditor::BitPatternConditionEditor(OperationMapEditor& editor, int condition)
    : editor_(editor), condition_(std::clamp(condition, 0, kAnalogConditionCount - 1)) {
    const AnalogCondition& stored = editor.current().conditions[condition_];
    variable_ = stored.variable;
    // Taken as unsigned before the split, so the sign plays no part: a stored -32513 is 0x80FF and
    // gives trigger 0x80 and mask 0xFF.
    const auto bits = static_cast<uint16_t>(stored.threshold);
    trigger_ = static_cast<uint8_t>(bits >> 8);
    mask_ = static_cast<uint8_t>(bits & 0xFF);
}

void BitPatternConditionEditor::SetTriggerBit(int bit, bool on) {
    if (bit < 0 || bit > 7) return;
    // Sets or clears one bit and keeps the other seven; bit 3 stands for the value 8.
    trigger_ = static_cast<uint8_t>(on ? trigger_ | (1u << bit) : trigger_ & ~(1u << bit));
}

void BitPatternConditionEditor::SetValidBit(int bit, bool on) {
    if (bit < 0 || bit > 7) return;
    mask_ = static_cast<uint8_t>(on ? mask_ | (1u << bit) : mask_ & ~(1u << bit));
}

// Writes the bits from 7 down to 0 as o (set) or x (clear), with an underscore between the halves:
// 0x05 gives "xxxx_xoxo (0x05)".
std::u16string BitPatternConditionEditor::PatternLine(uint8_t value) {
    std::u16string line;
    for (int bit = 7; bit >= 0; --bit) {
        line += (value >> bit) & 1 ? u'o' : u'x';
        if (bit == 4) line += u'_';
    }
    return line + FormatText(u" (0x%02x)", {static_cast<long long>(value)});
}

void BitPatternConditionEditor::Accept() {
    // The reverse of the constructor's split: trigger 0x12 and mask 0x0F make 0x120F. A trigger of
    // 0x80 or more gives a negative threshold, with the bits intact.
    editor_.SetConditionThreshold(condition_, static_cast<int16_t>((trigger_ << 8) | mask_));
}

}  // namespace pelvano
