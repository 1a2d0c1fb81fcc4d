// The rules of the CPU settings dialog (139): the working copy of the board settings its three
// pages edit, what its controls show, the checks of its fields and its "適用". The Qt dialog
// only shows these texts and forwards what the user typed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/message_ids.h"
#include "base/rom_settings.h"

namespace pelvano {

class BoardContext;

inline constexpr int kInterpolationTypes = 5;

inline constexpr int kSettingsPages = 3;
inline constexpr int kBootTimerMin = -1;
inline constexpr int kBootTimerMax = 32767;
inline constexpr int kAmplifierGainMax = 3;
inline constexpr int kVoiceVariableMax = 255;
inline constexpr int kServoVariableMax = 255;

// The firmware the program is made for: older firmware gets the warning of page 140.
inline constexpr double kWantedFirmwareVersion = 1.0;
inline constexpr int kWantedFirmwareBuild = 2;

// The fields the checks can send the user back to.
enum class SettingsField {
    MasterClock,
    BatteryAlarm,
    BatteryShutdown,
    ServoBase,
    ServoPwmCoefficient,
    ServoXCoefficient,
    ServoLowerLimit,
    ServoUpperLimit,
};

// A check that failed: its message was shown and this field's text is to be selected.
struct SettingsFieldError {
    MessageId message;
    SettingsField field;
};

// Page 140 as the user left it: the texts of its edits and the values of its spins and checks.
struct BasicPageForm {
    std::u16string masterClock;      // "%d" microseconds
    std::u16string batteryAlarm;     // "%.4f" volts
    std::u16string batteryShutdown;  // "%.4f" volts
    int bootTimer = 0;
    bool voiceOutput = false;
    int voiceVariable = 0;
    bool internalAmplifier = false;
    int amplifierGain = 0;
};

// Page 130 for one servo output.
struct ServoPageForm {
    std::u16string name;
    int v0 = 0, v1 = 0, v2 = 0;
    int powerOnDelay = 0;
    std::u16string base, pwmCoefficient, xCoefficient, lowerLimit, upperLimit;
};

// The support-page address of the firmware warning: the build's PELVANO_SUPPORT_PAGE, else
// the firmware page of the documentation in the program folder.
std::u16string SupportPageAddress(const BoardContext& program);

class CpuSettingsEditor {
public:
    // Copies the live settings; the selected axis and servo output are the remembered ones.
    explicit CpuSettingsEditor(BoardContext& program);

    const RomSettings& working() const { return working_; }
    RomSettings& working() { return working_; }

    // --- page 140 ---
    BasicPageForm BasicForm() const;
    int selectedAxis() const { return axis_; }
    // Spin 1642: the axis whose interpolation the combo shows (held to 0-63).
    void SelectAxis(int axis);
    // The combo's index for the selected axis (an unknown stored type shows as 0).
    int SelectedInterpolation() const;
    // Combo 1649: the selected axis takes type `index` (0-4).
    void SetInterpolation(int index);
    std::vector<std::u16string> InterpolationItems() const;
    std::u16string RobotName() const;
    std::u16string FirmwareVersionText() const;  // "ver %.3f"
    std::u16string FirmwareBuildText() const;    // "(%d)"
    // Message 345 for firmware older than 1.0 build 2; empty otherwise.
    std::u16string FirmwareWarning() const;

    // --- page 130 ---
    int selectedServo() const { return servo_; }
    // The 30 combo items "CN<group>-<position>:<name>".
    std::vector<std::u16string> ServoItems() const;
    ServoPageForm ServoForm(int output) const;
    // Messages 177 and 178 for what the page shows now (numbers as far as they parse).
    std::u16string PwmFormulaText(const ServoPageForm& page) const;
    std::u16string XFormulaText(const ServoPageForm& page) const;
    // Combo 1571: checks the page; when it passes it goes into the current output and
    // `output` becomes current. On a failure (message shown) the old output stays current.
    std::optional<SettingsFieldError> SelectServo(int output, const ServoPageForm& page);

    // --- "適用" ---
    enum class ApplyResult { Declined, Invalid, Applied, NotApplied };
    struct ApplyOutcome {
        ApplyResult result = ApplyResult::Declined;
        std::optional<SettingsFieldError> error;  // with Invalid
    };
    // Asks message 109, checks both pages, stores them, copies the working copy into the live
    // settings and applies those to board RAM (message 258, or 259 when the board did not take
    // them; the live settings keep the new values either way). The board transfer runs off the
    // user-interface thread while that thread keeps serving.
    ApplyOutcome Apply(const BasicPageForm& basic, const ServoPageForm& servo);

    // Remembers the page, axis and output for the next opening (the dialog adds its place).
    void Remember(int page);

private:
    std::optional<SettingsFieldError> Fail(MessageId message, SettingsField field);
    std::optional<SettingsFieldError> CheckServoPage(const ServoPageForm& page);
    std::optional<SettingsFieldError> CheckBasicPage(const BasicPageForm& page);
    void StoreServoPage(const ServoPageForm& page);

    BoardContext& program_;
    RomSettings working_;
    int axis_ = 0;
    int servo_ = 0;
};

// Applies `settings` to board RAM on a worker thread while the user-interface thread waits
// serving the host (message boxes the transfer shows, redraws): true when the board took all.
bool ApplySettingsToRamServing(BoardContext& program, const RomSettings& settings);

}  // namespace pelvano
