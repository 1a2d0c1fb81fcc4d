// The rules of the expansion-device dialogs: the list of page 137, the add/change dialog
// (147) and the four detail dialogs (145 KB-QD510, 146 KB-QD540, 158 KB-QD580, 159 KB-QD570)
// with their checks and live texts. All of them work on the CPU settings dialog's working copy.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/message_ids.h"
#include "base/rom_settings.h"
#include "board/devices.h"

namespace pelvano {

class BoardContext;

// One row of the device list: type text, "0x%02x", "%d".
struct DeviceListRow {
    std::u16string type;
    std::u16string busAddress;
    std::u16string statusVariable;
};
std::vector<DeviceListRow> DeviceListRows(BoardContext& program, const RomSettings& settings);

// The five entries of the type combo: the four known types, then "未定義のデバイス".
inline constexpr int kDeviceTypeItems = 5;
std::vector<std::u16string> DeviceTypeItems(BoardContext& program);

// Dialog 147 for entry `index` of the working copy.
class DeviceEntryEditor {
public:
    DeviceEntryEditor(BoardContext& program, RomSettings& working, int index);

    int index() const { return index_; }
    // The combo's entry: the entry's known type, else the undefined device.
    int typeIndex() const { return typeIndex_; }
    void SetTypeIndex(int item);
    // "デバイスの詳細設定": the type whose detail dialog opens, or none with message 208.
    std::optional<uint16_t> DetailType();
    // A detail dialog ended; its OK enables "OK" here.
    void DetailEnded(bool ok);
    bool okEnabled() const { return okEnabled_; }
    // "OK": the entry becomes present with the chosen type; false with message 346 when the
    // devices would not fit the board's RAM (the dialog stays open).
    bool Ok();
    // "キャンセル": the entry as it was at opening or as a detail dialog's "適用" last left it.
    void Cancel();
    // A detail dialog's "適用" committed the entry: Cancel now returns to this state.
    void Committed();

private:
    uint16_t ChosenType() const;

    BoardContext& program_;
    RomSettings& working_;
    int index_;
    DeviceEntry restore_;
    int typeIndex_ = 0;
    bool okEnabled_ = false;
};

// A field of a detail dialog the checks send the user back to.
struct DeviceField {
    enum Kind { Bus, Offset, Gain, Base, K, LowerLimit, UpperLimit } kind = Bus;
    int index = 0;  // channel (0-7) or formula line (0-1)
    bool operator==(const DeviceField&) const = default;
};
struct DeviceFieldError {
    MessageId message;
    DeviceField field;
};

struct DeviceCommonForm {
    int statusVariable = 0;
    int busIndex = -1;  // into BusItems(); -1 none chosen
};
struct AnalogForm {  // KB-QD510 and KB-QD580
    DeviceCommonForm common;
    std::array<int, kAnalogChannels> variables{};
    std::array<std::u16string, kAnalogChannels> offsets, gains;
};
struct LedLineForm {
    std::u16string base, k, lowerLimit, upperLimit;
};
struct LedForm {  // KB-QD540
    DeviceCommonForm common;
    std::array<int, kLedVariables> variables{};
    bool formula = false;
    std::array<LedLineForm, kLedFormulaLines> lines;
};
struct DigitalForm {  // KB-QD570
    DeviceCommonForm common;
    std::array<DigitalBank, 2> banks{};
};

// What the live texts of a detail dialog need from the board.
struct LiveReading {
    bool answered = false;       // false: the board could not be read (offline, refused)
    std::vector<int> variables;  // as LiveVariables gave them
    std::vector<int16_t> values;
};

// A detail dialog for the entry of `index`, of device type `type`.
class DeviceDetailEditor {
public:
    // Fills from the entry when it has this type, else from the type's defaults. `entry` is
    // the add/change dialog the details belong to (its cancel point moves on "適用").
    DeviceDetailEditor(BoardContext& program, RomSettings& working, int index, uint16_t type,
                       DeviceEntryEditor* entry);

    uint16_t type() const { return type_; }
    std::vector<std::u16string> BusItems() const;  // "0x%02x"

    AnalogForm Analog() const;
    LedForm Led() const;
    DigitalForm Digital() const;

    // OK: checks the form (the first failing field's message shown) and stores it into the
    // entry: parameters, bus address, status variable and size.
    std::optional<DeviceFieldError> Commit(const AnalogForm& form);
    std::optional<DeviceFieldError> Commit(const LedForm& form);
    std::optional<DeviceFieldError> Commit(const DigitalForm& form);
    // "適用" after a successful Commit: the entry becomes present with its type, the live
    // settings take the working copy's device table and it goes to board RAM (message 344,
    // or 259 when that failed).
    bool ApplyToBoard();

    // The variables the live texts read: the status variable first, then the channels' (KB-QD510
    // and KB-QD580) or the two input variables (KB-QD570); 0 where none is set.
    std::vector<int> LiveVariables() const;
    // "OK" / "NG" / "--" (and our message 940 when the board did not answer).
    std::u16string ConnectionText(const LiveReading& reading) const;
    // Channel c of an analog device, bank b of the digital one; "--------" when unused.
    std::u16string ChannelText(const LiveReading& reading, int channel) const;
    std::u16string BankText(const LiveReading& reading, int bank) const;

    const DeviceEntry& candidate() const { return candidate_; }

private:
    std::optional<DeviceFieldError> Fail(MessageId message, DeviceField field);
    std::optional<DeviceFieldError> CommitCommon(const DeviceCommonForm& form);
    std::optional<int16_t> Value(const LiveReading& reading, int variable) const;
    void Store();

    BoardContext& program_;
    RomSettings& working_;
    int index_;
    uint16_t type_;
    DeviceEntryEditor* entry_;
    DeviceEntry candidate_;  // the entry as the dialog edits it
    DeviceEntry shown_;      // as opened or last applied: what the live texts read
};

}  // namespace pelvano
