/*
 * Keeps a working copy of the board settings, turns it into the texts and numbers the dialog
 * shows, and takes the edited pages back once they pass their checks. A servo page enters the copy
 * when another output is selected or on Apply, the basic page only on Apply, and an interpolation
 * choice at once. Apply then copies the working copy into the live settings and sends those to
 * board RAM from a worker thread; until then the live settings stay untouched.
 */
#include "board/cpu_settings_editor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/numeric_text.h"
#include "base/text.h"
#include "base/text_format.h"
#include "board/board_context.h"
#include "board/board_settings.h"
#include "board/servo_correction.h"

#ifndef PELVANO_SUPPORT_PAGE
#define PELVANO_SUPPORT_PAGE ""
#endif

namespace pelvano {

namespace {

constexpr int kServosPerConnector = 6;
constexpr int kMaxVolts = 65535;  // millivolts

// The number in a field that passed its check; a field failing IsNumericText is not one.
bool Numeric(const std::u16string& text) { return IsNumericText(ToUtf8(text)); }

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Narrows to 16 bits without a check of its own; CheckServoPage has already held these texts to
// -32768 to 32767.
int16_t Word(const std::u16string& text) { return static_cast<int16_t>(ParseInt(text)); }

std::u16string Decimal(long long value) { return FormatText(u"%d", {value}); }

}  // namespace

std::u16string SupportPageAddress(const BoardContext& program) {
    const std::string built = PELVANO_SUPPORT_PAGE;
    if (!built.empty()) return FromUtf8(built);
    const std::filesystem::path page = program.ProgramFolder() / "docs" / "firmware.md";
    return FromUtf8("file://" + page.lexically_normal().string());
}

// The remembered axis and output are clamped because both index arrays of the working copy
// directly.
CpuSettingsEditor::CpuSettingsEditor(BoardContext& program)
    : program_(program),
      working_(program.rom),
      axis_(std::clamp(program.settingsDialog.axis, 0, kInterpolationAxes - 1)),
      servo_(std::clamp(program.settingsDialog.servoOutput, 0, kServoOutputCount - 1)) {}

BasicPageForm CpuSettingsEditor::BasicForm() const {
    BasicPageForm f;
    f.masterClock = Decimal(working_.masterClock);
    // Stored in millivolts and shown in volts: 7400 becomes "7.4000". Four decimals show every
    // whole millivolt, so an untouched field reads back as the same value.
    f.batteryAlarm = FormatText(u"%.4f", {working_.batteryAlarm * 0.001});
    f.batteryShutdown = FormatText(u"%.4f", {working_.batteryShutdown * 0.001});
    f.bootTimer = std::clamp<int>(working_.bootTimer, kBootTimerMin, kBootTimerMax);
    f.voiceOutput = working_.voiceOutput != 0;
    f.voiceVariable = std::min<int>(working_.voiceVariable, kVoiceVariableMax);
    // One byte carries both controls: bit 7 switches the internal amplifier and bits 0 and 1 hold
    // the gain, so 0x82 shows as on with gain 2.
    f.internalAmplifier = (working_.amplifier & 0x80) != 0;
    f.amplifierGain = working_.amplifier & 0x03;
    return f;
}

void CpuSettingsEditor::SelectAxis(int axis) {
    axis_ = std::clamp(axis, 0, kInterpolationAxes - 1);
}

int CpuSettingsEditor::SelectedInterpolation() const {
    const int type = working_.interpolation[axis_];
    // Only the display falls back to 0; an unknown stored type stays in the working copy until
    // SetInterpolation replaces it.
    return type < kInterpolationTypes ? type : 0;
}

void CpuSettingsEditor::SetInterpolation(int index) {
    // An index outside the list, such as -1, leaves the axis with the type it had.
    if (index < 0 || index >= kInterpolationTypes) return;
    working_.interpolation[axis_] = static_cast<uint8_t>(index);
}

std::vector<std::u16string> CpuSettingsEditor::InterpolationItems() const {
    std::vector<std::u16string> items;
    for (int i = 0; i < kInterpolationTypes; ++i) {
        // An item's position is the type number that SetInterpolation stores, so the names must
        // stay in the order of the types.
        items.emplace_back(program_.ResString(NthMessage(kMsgInterpolationNone, i)));
    }
    return items;
}

std::u16string CpuSettingsEditor::RobotName() const { return program_.project.robotName; }

std::u16string CpuSettingsEditor::FirmwareVersionText() const {
    // The version has 8 fractional bits: 256 shows as "ver 1.000" and 384 as "ver 1.500".
    return FormatText(u"ver %.3f", {working_.firmwareVersion / 256.0});
}

std::u16string CpuSettingsEditor::FirmwareBuildText() const {
    return FormatText(u"(%d)", {static_cast<long long>(working_.firmwareBuild)});
}

std::u16string CpuSettingsEditor::FirmwareWarning() const {
    // The build counts only at exactly version 256 (1.0): there build 1 is old and build 2 is not,
    // while a higher version passes with any build.
    const bool old = working_.firmwareVersion < 256 ||
                     (working_.firmwareVersion == 256 && working_.firmwareBuild < 2);
    if (!old) return {};
    const std::u16string address = SupportPageAddress(program_);
    // The address is passed as a view, so the string it points into is a named local that outlives
    // the call.
    return MessageText(program_, kMsgFirmwareTooOld,
                       {kWantedFirmwareVersion, static_cast<long long>(kWantedFirmwareBuild),
                        std::u16string_view(address)});
}

std::vector<std::u16string> CpuSettingsEditor::ServoItems() const {
    std::vector<std::u16string> items;
    // Outputs are numbered from 0, connectors and positions from 1: k = 7 gives CN2-2, since 7 / 6
    // is 1 and 7 % 6 is 1.
    for (int k = 0; k < kServoOutputCount; ++k) {
        items.push_back(
            FormatText(u"CN%d-%d:%s", {static_cast<long long>(k / kServosPerConnector + 1),
                                       static_cast<long long>(k % kServosPerConnector + 1),
                                       std::u16string_view(working_.servoOutputs[k].name)}));
    }
    return items;
}

ServoPageForm CpuSettingsEditor::ServoForm(int output) const {
    const ServoOutput& s = working_.servoOutputs[std::clamp(output, 0, kServoOutputCount - 1)];
    ServoPageForm f;
    f.name = s.name;
    f.v0 = s.v0;
    f.v1 = s.v1;
    f.v2 = s.v2;
    f.powerOnDelay = s.powerOnDelay;
    f.base = Decimal(s.base);
    f.pwmCoefficient = Decimal(s.pwmCoefficient);
    f.xCoefficient = Decimal(s.xCoefficient);
    f.lowerLimit = Decimal(s.lowerLimit);
    f.upperLimit = Decimal(s.upperLimit);
    return f;
}

std::u16string CpuSettingsEditor::PwmFormulaText(const ServoPageForm& page) const {
    return MessageText(program_, kMsgPwmFormula,
                       {static_cast<long long>(ParseInt(page.base)),
                        static_cast<long long>(ParseInt(page.pwmCoefficient))});
}

std::u16string CpuSettingsEditor::XFormulaText(const ServoPageForm& page) const {
    return MessageText(
        program_, kMsgXFormula,
        {static_cast<long long>(page.v0), static_cast<long long>(ParseInt(page.xCoefficient)),
         static_cast<long long>(page.v1), static_cast<long long>(page.v2)});
}

// Shows the message and hands back the error in one step, so a check can return at its first
// failure and the user gets one message at a time.
std::optional<SettingsFieldError> CpuSettingsEditor::Fail(MessageId message, SettingsField field) {
    ShowMessage(program_, message, MsgIcon::Warning, MsgButtons::Ok, {}, MsgOwner::Current);
    return SettingsFieldError{message, field};
}

std::optional<SettingsFieldError> CpuSettingsEditor::CheckServoPage(const ServoPageForm& p) {
    // A base that is not a number at all would otherwise be taken as 0.
    if (!Numeric(p.base) || !InRange(ParseInt(p.base), 0, 65535)) {
        return Fail(kMsgServoBaseRange, SettingsField::ServoBase);
    }
    // The rows refer to the page's own strings and are checked in this order, which decides the
    // field reported when several are wrong.
    const struct {
        const std::u16string& text;
        MessageId rangeMessage;
        SettingsField field;
    } words[] = {
        {p.pwmCoefficient, kMsgServoCoefficientRange, SettingsField::ServoPwmCoefficient},
        {p.xCoefficient, kMsgServoCoefficientRange, SettingsField::ServoXCoefficient},
        {p.lowerLimit, kMsgServoLimitRange, SettingsField::ServoLowerLimit},
        {p.upperLimit, kMsgServoLimitRange, SettingsField::ServoUpperLimit},
    };
    for (const auto& w : words) {
        // Tested before the range so that text which is no number gets its own message instead of
        // being judged by what ParseInt makes of it.
        if (!Numeric(w.text)) return Fail(kMsgServoNotNumeric, w.field);
        if (!InRange(ParseInt(w.text), -32768, 32767)) return Fail(w.rangeMessage, w.field);
    }
    return std::nullopt;
}

std::optional<SettingsFieldError> CpuSettingsEditor::CheckBasicPage(const BasicPageForm& p) {
    // Letters would otherwise run the board at a control period of 0.
    if (!Numeric(p.masterClock) || !InRange(ParseInt(p.masterClock), 0, 65535)) {
        return Fail(kMsgMasterClockRange, SettingsField::MasterClock);
    }
    const std::pair<const std::u16string*, SettingsField> volts[] = {
        {&p.batteryAlarm, SettingsField::BatteryAlarm},
        {&p.batteryShutdown, SettingsField::BatteryShutdown},
    };
    // The alarm is checked before the shutdown voltage; the two are not compared with each other.
    for (const auto& [text, field] : volts) {
        if (!Numeric(*text)) return Fail(kMsgRomParameterNotNumeric, field);
        const double v = ParseReal(*text);
        // Compared in millivolts with the reader's allowance: 65.535 passes, 65.536 fails.
        if (v < 0.0 || v * 1000.0 > kMaxVolts + 1e-6) return Fail(kMsgVoltageRange, field);
    }
    return std::nullopt;
}

// Writes to the output servo_ names now. The page must have passed CheckServoPage, because the
// numeric texts are converted here without another check; the name is cut and the spin values are
// clamped instead.
void CpuSettingsEditor::StoreServoPage(const ServoPageForm& p) {
    ServoOutput& s = working_.servoOutputs[servo_];
    s.name = CutText(p.name, kServoNameLimit);
    s.v0 = static_cast<uint8_t>(std::clamp(p.v0, 0, kServoVariableMax));
    s.v1 = static_cast<uint8_t>(std::clamp(p.v1, 0, kServoVariableMax));
    s.v2 = static_cast<uint8_t>(std::clamp(p.v2, 0, kServoVariableMax));
    s.powerOnDelay = static_cast<uint8_t>(std::clamp(p.powerOnDelay, 0, 255));
    s.base = static_cast<uint16_t>(ParseInt(p.base));
    s.pwmCoefficient = Word(p.pwmCoefficient);
    s.xCoefficient = Word(p.xCoefficient);
    s.lowerLimit = Word(p.lowerLimit);
    s.upperLimit = Word(p.upperLimit);
}

std::optional<SettingsFieldError> CpuSettingsEditor::SelectServo(int output,
                                                                 const ServoPageForm& page) {
    // An output outside the list gives the same empty result as success, but nothing is checked or
    // stored.
    if (output < 0 || output >= kServoOutputCount) return std::nullopt;
    if (auto error = CheckServoPage(page)) return error;
    // Must come before servo_ changes: the page holds the old output's values and would otherwise
    // overwrite the newly chosen one.
    StoreServoPage(page);
    servo_ = output;
    return std::nullopt;
}

CpuSettingsEditor::ApplyOutcome CpuSettingsEditor::Apply(const BasicPageForm& basic,
                                                         const ServoPageForm& servo) {
    ApplyOutcome outcome;
    // Any answer but Yes returns the outcome as it was built, which is Declined with no error.
    if (ShowMessage(program_, kMsgApply, MsgIcon::Question, MsgButtons::YesNo, {},
                    MsgOwner::Current) != MsgAnswer::Yes) {
        return outcome;
    }
    outcome.error = CheckBasicPage(basic);
    // Runs only when the basic page passed. Both checks come before the first store, so a failure
    // leaves the working copy as it was.
    if (!outcome.error) outcome.error = CheckServoPage(servo);
    if (outcome.error) {
        outcome.result = ApplyResult::Invalid;
        return outcome;
    }

    // The servo page on show has not been through SelectServo yet, so its edits would be missing
    // without this.
    StoreServoPage(servo);
    working_.voiceOutput = basic.voiceOutput ? 1 : 0;
    // Packs the byte BasicForm takes apart: amplifier on with gain 3 gives 0x83. The clamp keeps
    // the gain from spilling into other bits.
    working_.amplifier =
        static_cast<uint8_t>((basic.internalAmplifier ? 0x80 : 0) +
                             std::clamp(basic.amplifierGain, 0, kAmplifierGainMax));
    working_.voiceVariable =
        static_cast<uint16_t>(std::clamp(basic.voiceVariable, 0, kVoiceVariableMax));
    working_.bootTimer =
        static_cast<int16_t>(std::clamp(basic.bootTimer, kBootTimerMin, kBootTimerMax));
    working_.masterClock = static_cast<uint32_t>(ParseInt(basic.masterClock));
    working_.batteryShutdown = Millivolts(basic.batteryShutdown);
    working_.batteryAlarm = Millivolts(basic.batteryAlarm);

    // Done before the transfer, so the live settings hold the new values even when the board does
    // not take them.
    program_.rom = working_;
    const bool applied = ApplySettingsToRamServing(program_, program_.rom);
    if (applied) {
        ShowMessage(program_, kMsgAppliedToRam, MsgIcon::None, MsgButtons::Ok, {},
                    MsgOwner::Current);
    } else {
        ShowMessage(program_, kMsgNotAppliedToRam, MsgIcon::Warning, MsgButtons::Ok, {},
                    MsgOwner::Current);
    }
    outcome.result = applied ? ApplyResult::Applied : ApplyResult::NotApplied;
    return outcome;
}

// Axis and output are remembered whether or not anything was applied; the constructor reads them
// back at the next opening.
void CpuSettingsEditor::Remember(int page) {
    program_.settingsDialog.page = std::clamp(page, 0, kSettingsPages - 1);
    program_.settingsDialog.axis = axis_;
    program_.settingsDialog.servoOutput = servo_;
}

bool ApplySettingsToRamServing(BoardContext& program, const RomSettings& settings) {
    std::atomic<bool> done{false};
    bool applied = false;
    // The worker reads its own copy, because the caller's record may be the live one and this
    // thread goes on serving the host during the transfer.
    const RomSettings copy = settings;
    std::thread worker([&] {
        applied = ApplySettingsToRam(program, copy);
        // Set last, after the result is written, as it is what ends the wait below.
        done.store(true);
    });
    // Joining at once would stop this thread from serving the message boxes the transfer may show.
    // The wait ends when done is set or after an hour.
    program.host().WaitWhileServing([&] { return done.load(); }, std::chrono::hours(1));
    // Needed on either way out of the wait: the worker uses this function's locals by reference,
    // and applied is read only once the thread has ended.
    worker.join();
    return applied;
}

}  // namespace pelvano
