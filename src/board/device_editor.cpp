/*
 * Runs the dialogs that list, add and edit expansion devices, on a working copy of the settings
 * held by reference. DeviceEntryEditor picks the type of one entry; DeviceDetailEditor turns that
 * entry's parameter bytes into form values, checks the edited form and writes it back. Commit
 * changes the working copy, and ApplyToBoard, called after a successful Commit, carries the device
 * table on to the live settings and board RAM. Both editors write the same working entry, so a
 * detail dialog's OK can still be undone by DeviceEntryEditor::Cancel until Committed moves the
 * restore point.
 */
#include "board/device_editor.h"

#include <algorithm>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/numeric_text.h"
#include "base/text.h"
#include "base/text_format.h"
#include "board/board_context.h"
#include "board/cpu_settings_editor.h"
#include "board/servo_correction.h"

namespace pelvano {

namespace {

constexpr std::u16string_view kNoValue = u"--------";
constexpr std::u16string_view kNoStatus = u"--";

bool Numeric(const std::u16string& text) { return IsNumericText(ToUtf8(text)); }

// Range test to run before a cast to int16_t: 32768 would otherwise be stored as -32768.
bool InWord(int32_t value) { return value >= -32768 && value <= 32767; }

std::u16string Decimal(long long value) { return FormatText(u"%d", {value}); }

// Clamps instead of reporting an error, so a combo value of -1 becomes 0, which means "no
// variable".
uint8_t Byte(int value, int high) { return static_cast<uint8_t>(std::clamp(value, 0, high)); }

}  // namespace

std::vector<DeviceListRow> DeviceListRows(BoardContext& program, const RomSettings& settings) {
    std::vector<DeviceListRow> rows;
    const int present = PresentDeviceCount(settings);
    for (int j = 0; j < present; ++j) {
        const DeviceEntry& d = settings.devices[j];
        rows.push_back({std::u16string(program.ResString(DeviceTypeMessage(d.type))),
                        FormatText(u"0x%02x", {static_cast<long long>(d.busAddress)}),
                        Decimal(d.statusVariable)});
    }
    return rows;
}

// The order must match KnownDeviceTypes, because typeIndex_ indexes both; the undefined device
// comes last, at index 4.
std::vector<std::u16string> DeviceTypeItems(BoardContext& program) {
    std::vector<std::u16string> items;
    for (const DeviceTypeInfo& info : KnownDeviceTypes()) {
        items.emplace_back(program.ResString(info.textMessage));
    }
    items.emplace_back(program.ResString(kMsgUndefinedDevice));
    return items;
}

// --- dialog 147 ---

DeviceEntryEditor::DeviceEntryEditor(BoardContext& program, RomSettings& working, int index)
    : program_(program),
      working_(working),
      index_(std::clamp(index, 0, kDeviceCount - 1)),
      restore_(working.devices[index_]) {
    // A new entry (from "追加") offers the first type rather than the undefined device.
    const auto types = KnownDeviceTypes();
    // An index equal to types.size() stands for the undefined device. The loop below replaces this
    // start value when the entry's type is a known one.
    typeIndex_ = restore_.present ? static_cast<int>(types.size()) : 0;
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i].type == restore_.type) typeIndex_ = static_cast<int>(i);
    }
}

void DeviceEntryEditor::SetTypeIndex(int item) {
    // An index outside the combo, such as -1 for no selection, leaves the earlier choice in place.
    if (item >= 0 && item < kDeviceTypeItems) typeIndex_ = item;
}

// With the undefined device chosen there is no table row to read, so the entry keeps the type
// number it already has and an unknown device passes through the dialog unchanged.
uint16_t DeviceEntryEditor::ChosenType() const {
    const auto types = KnownDeviceTypes();
    if (typeIndex_ < static_cast<int>(types.size())) return types[typeIndex_].type;
    return working_.devices[index_].type;
}

std::optional<uint16_t> DeviceEntryEditor::DetailType() {
    if (typeIndex_ >= static_cast<int>(KnownDeviceTypes().size())) {
        ShowMessage(program_, kMsgDeviceNotSupported, MsgIcon::Warning, MsgButtons::Ok, {},
                    MsgOwner::Current);
        return std::nullopt;
    }
    return ChosenType();
}

void DeviceEntryEditor::DetailEnded(bool ok) {
    // A cancelled detail dialog does not take back the permission an earlier OK gave.
    if (ok) okEnabled_ = true;
}

bool DeviceEntryEditor::Ok() {
    DeviceEntry& entry = working_.devices[index_];
    // Written before the space check because the sum covers present entries, so a new entry has to
    // count itself. When the check fails the entry stays written while the dialog is open, and
    // Cancel puts restore_ back.
    entry.present = 1;
    entry.type = ChosenType();
    if (!DeviceTableFitsRam(working_)) {
        ShowMessage(program_, kMsgDeviceRamFull, MsgIcon::Warning, MsgButtons::Ok, {},
                    MsgOwner::Current);
        return false;
    }
    return true;
}

void DeviceEntryEditor::Cancel() { working_.devices[index_] = restore_; }

void DeviceEntryEditor::Committed() { restore_ = working_.devices[index_]; }

// --- the detail dialogs ---

DeviceDetailEditor::DeviceDetailEditor(BoardContext& program, RomSettings& working, int index,
                                       uint16_t type, DeviceEntryEditor* entry)
    : program_(program),
      working_(working),
      index_(std::clamp(index, 0, kDeviceCount - 1)),
      type_(type),
      entry_(entry) {
    const DeviceEntry& existing = working_.devices[index_];
    // Parameter bytes have a different layout for each type, so the old ones are reused only when
    // the type is unchanged.
    candidate_ = existing.type == type ? existing : DefaultDevice(type);
    // DefaultDevice marks its result present; the working entry's own flag is kept, since opening
    // the details must not add the device.
    candidate_.present = existing.present;
    shown_ = candidate_;
}

std::vector<std::u16string> DeviceDetailEditor::BusItems() const {
    std::vector<std::u16string> items;
    if (auto info = FindDeviceType(type_)) {
        for (uint8_t bus : info->busAddresses) {
            items.push_back(FormatText(u"0x%02x", {static_cast<long long>(bus)}));
        }
    }
    return items;
}

namespace {

// When the stored address is not one the type offers, busIndex stays -1 and CommitCommon refuses
// the form until an address is chosen.
DeviceCommonForm CommonOf(const DeviceEntry& d) {
    DeviceCommonForm f;
    f.statusVariable = d.statusVariable;
    if (auto info = FindDeviceType(d.type)) {
        const auto& buses = info->busAddresses;
        auto at = std::find(buses.begin(), buses.end(), d.busAddress);
        if (at != buses.end()) f.busIndex = static_cast<int>(at - buses.begin());
    }
    return f;
}

}  // namespace

AnalogForm DeviceDetailEditor::Analog() const {
    AnalogForm f;
    f.common = CommonOf(candidate_);
    for (int c = 0; c < kAnalogChannels; ++c) {
        const AnalogChannel ch = GetAnalogChannel(candidate_, c);
        f.variables[c] = ch.variable;
        f.offsets[c] = Decimal(ch.offset);
        f.gains[c] = Decimal(ch.gain);
    }
    return f;
}

LedForm DeviceDetailEditor::Led() const {
    LedForm f;
    f.common = CommonOf(candidate_);
    // With the formula off, GetLedDriver returns default lines, so the form shows 0, 4096, 0 and
    // 255 rather than blanks.
    const LedDriverParameters p = GetLedDriver(candidate_);
    std::copy(p.variables.begin(), p.variables.end(), f.variables.begin());
    f.formula = p.formula;
    for (int n = 0; n < kLedFormulaLines; ++n) {
        f.lines[n] = {Decimal(p.lines[n].base), Decimal(p.lines[n].k),
                      Decimal(p.lines[n].lowerLimit), Decimal(p.lines[n].upperLimit)};
    }
    return f;
}

DigitalForm DeviceDetailEditor::Digital() const {
    DigitalForm f;
    f.common = CommonOf(candidate_);
    for (int b = 0; b < 2; ++b) f.banks[b] = GetDigitalBank(candidate_, b);
    return f;
}

std::optional<DeviceFieldError> DeviceDetailEditor::Fail(MessageId message, DeviceField field) {
    ShowMessage(program_, message, MsgIcon::Warning, MsgButtons::Ok, {}, MsgOwner::Current);
    return DeviceFieldError{message, field};
}

// Each Commit calls this first. Success proves that type_ is known and busIndex is in range, which
// is what lets the callers dereference FindDeviceType and index busAddresses without a further
// check.
std::optional<DeviceFieldError> DeviceDetailEditor::CommitCommon(const DeviceCommonForm& form) {
    auto info = FindDeviceType(type_);
    if (!info || form.busIndex < 0 ||
        form.busIndex >= static_cast<int>(info->busAddresses.size())) {
        return Fail(kMsgDeviceBusMissing, {DeviceField::Bus, 0});
    }
    return std::nullopt;
}

// Copies the parameters, bus address, status variable and size, but leaves present and type as
// they were. Those two belong to DeviceEntryEditor::Ok and ApplyToBoard, so a newly chosen type
// does not reach the entry here.
void DeviceDetailEditor::Store() {
    DeviceEntry& entry = working_.devices[index_];
    const int32_t present = entry.present;
    const uint16_t type = entry.type;
    entry = candidate_;
    entry.present = present;
    entry.type = type;
}

std::optional<DeviceFieldError> DeviceDetailEditor::Commit(const AnalogForm& form) {
    if (auto error = CommitCommon(form.common)) return error;
    // Edits go to a copy, so a failure at a later channel leaves both candidate_ and the working
    // entry untouched.
    DeviceEntry next = candidate_;
    for (int c = 0; c < kAnalogChannels; ++c) {
        const std::pair<const std::u16string*, DeviceField::Kind> fields[] = {
            {&form.offsets[c], DeviceField::Offset}, {&form.gains[c], DeviceField::Gain}};
        // Offset is checked before gain, channel by channel, so the error names the first bad
        // field in that order.
        for (const auto& [text, kind] : fields) {
            if (!Numeric(*text)) return Fail(kMsgNotANumber, {kind, c});
            if (!InWord(ParseInt(*text))) return Fail(kMsgOutOfRange, {kind, c});
        }
        SetAnalogChannel(
            next, c,
            {Byte(form.variables[c], 191), static_cast<int16_t>(ParseInt(form.offsets[c])),
             static_cast<int16_t>(ParseInt(form.gains[c]))});
    }
    const DeviceTypeInfo info = *FindDeviceType(type_);
    next.busAddress = info.busAddresses[form.common.busIndex];
    next.statusVariable = Byte(form.common.statusVariable, kStatusVariableMax);
    // 40 parameter bytes follow the header for both analog types.
    next.size = static_cast<uint16_t>(kDeviceHeaderSize + info.parameterCount);
    candidate_ = next;
    Store();
    return std::nullopt;
}

std::optional<DeviceFieldError> DeviceDetailEditor::Commit(const LedForm& form) {
    if (auto error = CommitCommon(form.common)) return error;
    // Starting from the stored parameters keeps the present formula lines in p when the form has
    // the formula switched off.
    LedDriverParameters p = GetLedDriver(candidate_);
    for (int i = 0; i < kLedVariables; ++i) p.variables[i] = Byte(form.variables[i], 255);
    p.formula = form.formula;
    // With the formula off the line texts are not checked, so leftover text in them cannot block
    // OK.
    if (form.formula) {
        for (int n = 0; n < kLedFormulaLines; ++n) {
            const LedLineForm& line = form.lines[n];
            const std::pair<const std::u16string*, DeviceField::Kind> words[] = {
                {&line.base, DeviceField::Base}, {&line.k, DeviceField::K}};
            for (const auto& [text, kind] : words) {
                if (!Numeric(*text)) return Fail(kMsgLedNotNumeric, {kind, n});
                if (!InWord(ParseInt(*text))) return Fail(kMsgLedRange, {kind, n});
            }
            const std::pair<const std::u16string*, DeviceField::Kind> limits[] = {
                {&line.lowerLimit, DeviceField::LowerLimit},
                {&line.upperLimit, DeviceField::UpperLimit}};
            for (const auto& [text, kind] : limits) {
                const int32_t v = ParseInt(*text);
                // Text that is not a number gets the same message as a limit outside 0 to 255.
                if (!Numeric(*text) || v < 0 || v > 255) return Fail(kMsgLedLimitRange, {kind, n});
            }
            const int32_t lower = ParseInt(line.lowerLimit);
            const int32_t upper = ParseInt(line.upperLimit);
            // An upper limit of 0 is exempt from the order check: 10 and 0 pass, while 10 and 5
            // are refused.
            if (lower > upper && upper > 0) {
                return Fail(kMsgLedLimitsReversed, {DeviceField::LowerLimit, n});
            }
            p.lines[n] = {static_cast<int16_t>(ParseInt(line.base)),
                          static_cast<int16_t>(ParseInt(line.k)), static_cast<uint8_t>(lower),
                          static_cast<uint8_t>(upper)};
        }
    }
    DeviceEntry next = candidate_;
    // This also sets the size, 12 or 24 by the formula flag, so no size is computed here as in the
    // other two Commits.
    SetLedDriver(next, p);
    const DeviceTypeInfo info = *FindDeviceType(type_);
    next.busAddress = info.busAddresses[form.common.busIndex];
    next.statusVariable = Byte(form.common.statusVariable, kStatusVariableMax);
    candidate_ = next;
    Store();
    return std::nullopt;
}

std::optional<DeviceFieldError> DeviceDetailEditor::Commit(const DigitalForm& form) {
    if (auto error = CommitCommon(form.common)) return error;
    DeviceEntry next = candidate_;
    for (int b = 0; b < 2; ++b) {
        DigitalBank bank = form.banks[b];
        // Only the input variable is capped; the output variable and both masks are stored as the
        // form gives them.
        bank.inputVariable = std::min<uint8_t>(bank.inputVariable, 191);
        SetDigitalBank(next, b, bank);
    }
    const DeviceTypeInfo info = *FindDeviceType(type_);
    next.busAddress = info.busAddresses[form.common.busIndex];
    next.statusVariable = Byte(form.common.statusVariable, kStatusVariableMax);
    next.size = static_cast<uint16_t>(kDeviceHeaderSize + info.parameterCount);
    candidate_ = next;
    Store();
    return std::nullopt;
}

// Uses the parameters Commit stored and adds the present flag and type that Store left out. The
// editors, the restore point and the live settings are updated before the RAM write, so they keep
// the new state even when it fails and the warning is shown.
bool DeviceDetailEditor::ApplyToBoard() {
    DeviceEntry& entry = working_.devices[index_];
    entry.present = 1;
    entry.type = type_;
    candidate_ = entry;
    shown_ = entry;
    // Without this, Cancel in the add/change dialog would return to a state older than the one
    // applied.
    if (entry_) entry_->Committed();
    // The whole table is copied, so edits to other entries of the working copy go along; other
    // working settings do not.
    program_.rom.devices = working_.devices;
    const bool applied = ApplySettingsToRamServing(program_, program_.rom);
    ShowMessage(program_, applied ? kMsgDeviceAppliedToRam : kMsgNotAppliedToRam,
                applied ? MsgIcon::None : MsgIcon::Warning, MsgButtons::Ok, {}, MsgOwner::Current);
    return applied;
}

// Reads shown_ rather than candidate_, so after a Commit the live texts keep following the
// variables last applied until ApplyToBoard runs. An LED driver yields just its status variable.
std::vector<int> DeviceDetailEditor::LiveVariables() const {
    std::vector<int> vars = {shown_.statusVariable};
    if (type_ == kDeviceGyro || type_ == kDeviceAnalogIn) {
        for (int c = 0; c < kAnalogChannels; ++c)
            vars.push_back(GetAnalogChannel(shown_, c).variable);
    } else if (type_ == kDeviceDigitalIo) {
        for (int b = 0; b < 2; ++b) vars.push_back(GetDigitalBank(shown_, b).inputVariable);
    }
    return vars;
}

// Finds the value by variable number, not position, so a reading may hold the variables in another
// order. With duplicates the first one counts, and the second bound covers a reading with fewer
// values than variables.
std::optional<int16_t> DeviceDetailEditor::Value(const LiveReading& reading, int variable) const {
    if (!reading.answered || variable == 0) return std::nullopt;
    for (size_t i = 0; i < reading.variables.size() && i < reading.values.size(); ++i) {
        if (reading.variables[i] == variable) return reading.values[i];
    }
    return std::nullopt;
}

std::u16string DeviceDetailEditor::ConnectionText(const LiveReading& reading) const {
    // Tested before answered, so a device without a status variable shows "--" even when the board
    // is offline.
    if (shown_.statusVariable == 0) return std::u16string(kNoStatus);
    if (!reading.answered) return std::u16string(program_.ResString(kMsgLiveReadFailed));
    const std::optional<int16_t> value = Value(reading, shown_.statusVariable);
    if (!value) return std::u16string(kNoStatus);
    // A status of 0 means the connection is good; any other value shows NG.
    return std::u16string(program_.ResString(*value != 0 ? kMsgConnectionNg : kMsgConnectionOk));
}

std::u16string DeviceDetailEditor::ChannelText(const LiveReading& reading, int channel) const {
    if (channel < 0 || channel >= kAnalogChannels) return std::u16string(kNoValue);
    const std::optional<int16_t> value = Value(reading, GetAnalogChannel(shown_, channel).variable);
    return value ? Decimal(*value) : std::u16string(kNoValue);
}

std::u16string DeviceDetailEditor::BankText(const LiveReading& reading, int bank) const {
    if (bank < 0 || bank > 1) return std::u16string(kNoValue);
    const std::optional<int16_t> value = Value(reading, GetDigitalBank(shown_, bank).inputVariable);
    if (!value) return std::u16string(kNoValue);
    // Going through uint16_t and the mask keeps the low eight bits without sign extension: -1
    // becomes 0xff.
    const int bits = static_cast<uint16_t>(*value) & 0xFF;
    std::u16string text = FormatText(u"0x%02x:", {static_cast<long long>(bits)});
    // Highest channel first, with a separator between the halves: 0xa5 gives "0xa5:1010_0101".
    for (int b = 7; b >= 0; --b) {
        text += (bits >> b) & 1 ? u'1' : u'0';
        if (b == 4) text += u'_';
    }
    return text;
}

}  // namespace pelvano
