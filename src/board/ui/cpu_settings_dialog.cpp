/*
 * Builds and runs the tabbed dialog that edits the CPU settings: a basic page, a page for one
 * servo output at a time, and a device list. The widgets hold only what is on screen, while
 * editor_ holds the settings being edited and checks them. Data goes from the editor to the
 * widgets through the Fill methods, and back through the two FormShown methods when another servo
 * is chosen or Apply is pressed. The flag filling_ marks changes the code makes itself, so that
 * the interpolation handlers do not take them for user edits. The pages must be built before the
 * first fill, and the servo combo filled before the servo page.
 */
#include "board/ui/cpu_settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "base/message_ids.h"
#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "board/servo_correction.h"
#include "board/ui/device_list_page.h"
#include "board/ui/settings_controls.h"
#include "shell/commands.h"
#include "shell/program.h"

namespace pelvano {

namespace {

constexpr int kNumberWidth = 90;
constexpr int kWarningWidth = 440;

QString Text(Program& program, std::string_view key) { return UiText(program, key); }

}  // namespace

CpuSettingsDialog::CpuSettingsDialog(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), editor_(program), owner_(program.host(), this) {
    setObjectName(QStringLiteral("cpuSettingsDialog"));
    setWindowTitle(Text(program_, "dlg.139.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("settingsTabs"));
    tabs_->setAccessibleName(Text(program_, "dlg.139.title"));
    tabs_->addTab(BuildBasicPage(), ToQString(program_.ResString(kMsgTabBasic)));
    tabs_->addTab(BuildServoPage(), ToQString(program_.ResString(kMsgTabServos)));
    // The page is handed the editor's working settings here, which is why Apply passes forms for
    // the other two pages but none for the devices.
    devicePage_ = new DeviceListPage(program_, editor_.working(), tabs_);
    tabs_->addTab(devicePage_, ToQString(program_.ResString(kMsgTabDevices)));

    QPushButton* servoPower = DialogButton(program_, "dlg.139.ctl.1298", "servoPowerButton", this);
    QPushButton* apply = DialogButton(program_, "dlg.139.ctl.1", "applyButton", this);
    QPushButton* close = DialogButton(program_, "dlg.139.ctl.2", "closeButton", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(servoPower);
    buttons->addStretch(1);
    buttons->addWidget(apply);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    // The layout keeps the dialog at its size hint: the user cannot resize it, but it follows when
    // the firmware warning changes height.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(apply, &QPushButton::clicked, this, &CpuSettingsDialog::Apply);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The posted call captures the program rather than this dialog and has the application as its
    // context, so it still runs if the dialog has gone by then.
    connect(servoPower, &QPushButton::clicked, this, [this] {
        // Posted to the main window, as its own servo button would send it.
        QTimer::singleShot(0, qApp, [&program = program_] {
            HandleCommand(program, kCmdServo);
            program.host().RefreshMenuState();
        });
    });
    // Connected only after the tabs are added, because adding the first tab already signals a
    // change to page 0 and would overwrite the remembered page before it is restored below.
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int page) { program_.settingsDialog.page = page; });

    FillBasicPage();
    FillServoCombo();
    FillServoPage();
    // The clamp turns a remembered number outside the pages into the nearest valid one, for
    // example -1 into 0.
    tabs_->setCurrentIndex(std::clamp(program_.settingsDialog.page, 0, kSettingsPages - 1));
    // Without a remembered position the dialog is left where Qt places it.
    if (program_.settingsDialog.position) {
        move(program_.settingsDialog.position->x, program_.settingsDialog.position->y);
    }
}

CpuSettingsDialog::~CpuSettingsDialog() = default;

QWidget* CpuSettingsDialog::BuildBasicPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("basicSettingsPage"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    // Adds one row of label, edit and unit, and stores the new edit in the member passed by
    // reference. It advances row itself, so the order of the calls is the order on the page.
    auto addEdit = [&](QLineEdit*& edit, const char* name, const char* label, const char* unit) {
        const QString text = Text(program_, label);
        edit = SettingsEdit(page, name, text);
        edit->setFixedWidth(kNumberWidth);
        grid->addWidget(BuddyLabel(page, text, edit), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(Text(program_, unit), page), row, 2);
        ++row;
    };
    addEdit(masterClock_, "masterClockEdit", "dlg.140.label.1646", "dlg.140.unit.1646");
    addEdit(batteryAlarm_, "batteryAlarmEdit", "dlg.140.label.1644", "dlg.140.unit.1644");
    addEdit(batteryShutdown_, "batteryShutdownEdit", "dlg.140.label.1641", "dlg.140.unit.1641");

    const QString bootText = Text(program_, "dlg.140.label.1645");
    bootTimer_ = SettingsSpin(page, "bootTimerSpin", kBootTimerMin, kBootTimerMax, bootText);
    bootTimer_->setFixedWidth(kNumberWidth);
    grid->addWidget(BuddyLabel(page, bootText, bootTimer_), row, 0);
    grid->addWidget(bootTimer_, row++, 1);

    const QString axisText = Text(program_, "dlg.140.label.1642");
    axis_ = SettingsSpin(page, "interpolationAxisSpin", 0, kInterpolationAxes - 1, axisText);
    axis_->setFixedWidth(kNumberWidth);
    grid->addWidget(BuddyLabel(page, axisText, axis_), row, 0);
    grid->addWidget(axis_, row++, 1);
    const QString interpolationText = Text(program_, "dlg.140.label.1649");
    interpolation_ = SettingsCombo(page, "interpolationCombo", interpolationText);
    // The items go in before the change signal is connected further down. The first item added
    // moves the current index from -1 to 0, which would otherwise reach SetInterpolation as if the
    // user had chosen it.
    for (const std::u16string& item : editor_.InterpolationItems()) {
        interpolation_->addItem(ToQString(item));
    }
    grid->addWidget(BuddyLabel(page, interpolationText, interpolation_), row, 0);
    grid->addWidget(interpolation_, row++, 1, 1, 2);

    voiceOutput_ = SettingsCheck(page, "voiceOutputCheck", Text(program_, "dlg.140.ctl.1162"));
    grid->addWidget(voiceOutput_, row++, 0, 1, 3);
    const QString voiceText = Text(program_, "dlg.140.label.1650");
    voiceVariable_ = SettingsSpin(page, "voiceVariableSpin", 0, kVoiceVariableMax, voiceText);
    voiceVariable_->setFixedWidth(kNumberWidth);
    grid->addWidget(BuddyLabel(page, voiceText, voiceVariable_), row, 0);
    grid->addWidget(voiceVariable_, row++, 1);
    amplifier_ = SettingsCheck(page, "internalAmplifierCheck", Text(program_, "dlg.140.ctl.1163"));
    grid->addWidget(amplifier_, row++, 0, 1, 3);
    const QString gainText = Text(program_, "dlg.140.label.1648");
    amplifierGain_ = SettingsSpin(page, "amplifierGainSpin", 0, kAmplifierGainMax, gainText);
    amplifierGain_->setFixedWidth(kNumberWidth);
    grid->addWidget(BuddyLabel(page, gainText, amplifierGain_), row, 0);
    grid->addWidget(amplifierGain_, row++, 1);

    const QString nameText = Text(program_, "dlg.140.label.1703");
    robotName_ = ValueText(page, "robotNameText", nameText);
    grid->addWidget(new QLabel(nameText, page), row, 0);
    grid->addWidget(robotName_, row++, 1, 1, 2);
    const QString firmwareText = Text(program_, "dlg.140.label.1710");
    firmwareVersion_ = ValueText(page, "firmwareVersionText", firmwareText);
    firmwareBuild_ = ValueText(page, "firmwareBuildText", firmwareText);
    auto* firmware = new QHBoxLayout;
    firmware->addWidget(firmwareVersion_);
    firmware->addWidget(firmwareBuild_);
    firmware->addStretch(1);
    grid->addWidget(new QLabel(firmwareText, page), row, 0);
    grid->addLayout(firmware, row++, 1, 1, 2);

    firmwareWarning_ = ValueText(page, "firmwareWarningText", firmwareText);
    // Wrapping at a fixed width lets FillBasicPage work out the height the text needs from that
    // same width.
    firmwareWarning_->setWordWrap(true);
    firmwareWarning_->setFixedWidth(kWarningWidth);
    firmwareWarning_->setStyleSheet(QStringLiteral("color: #a00000;"));
    firmwareWarning_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The label does not open a clicked link by itself; it only emits its linkActivated signal.
    firmwareWarning_->setOpenExternalLinks(false);
    grid->addWidget(firmwareWarning_, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);

    // One combo serves all the axes, so a new axis number first selects that axis in the editor
    // and then shows its type. The flag is raised around setCurrentIndex so that showing the type
    // is not taken for an edit.
    connect(axis_, &QSpinBox::valueChanged, this, [this](int axis) {
        if (filling_) return;
        editor_.SelectAxis(axis);
        filling_ = true;
        interpolation_->setCurrentIndex(editor_.SelectedInterpolation());
        filling_ = false;
    });
    // A chosen type goes to the editor at once, not at Apply, so it is not lost when the user
    // moves on to another axis. BasicPageForm therefore carries neither axis nor type.
    connect(interpolation_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_) editor_.SetInterpolation(index);
    });
    return page;
}

QWidget* CpuSettingsDialog::BuildServoPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("servoOutputPage"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    const QString servoText = Text(program_, "dlg.130.label.1571");
    servo_ = SettingsCombo(page, "servoOutputCombo", servoText);
    // The combo is still empty here, so this reserves a width of about 20 characters before
    // FillServoCombo adds the items.
    servo_->setMinimumContentsLength(20);
    grid->addWidget(BuddyLabel(page, servoText, servo_), row, 0);
    grid->addWidget(servo_, row++, 1, 1, 3);
    const QString nameText = Text(program_, "dlg.130.label.1640");
    servoName_ = SettingsEdit(page, "servoNameEdit", nameText);
    // The edit cuts longer text itself, also when FillServoPage sets it, so ServoFormShown cannot
    // return a name above the limit.
    servoName_->setMaxLength(static_cast<int>(kServoNameLimit));
    grid->addWidget(BuddyLabel(page, nameText, servoName_), row, 0);
    grid->addWidget(servoName_, row++, 1, 1, 3);

    // Unlike addEdit on the basic page, this leaves row alone, so two fields can share a row: one
    // takes columns 0 and 1, the other 2 and 3. The caller advances row once both are placed.
    auto addSpin = [&](QSpinBox*& spin, const char* name, const char* label, int column) {
        const QString text = Text(program_, label);
        spin = SettingsSpin(page, name, 0, kServoVariableMax, text);
        spin->setFixedWidth(kNumberWidth);
        grid->addWidget(BuddyLabel(page, text, spin), row, column);
        grid->addWidget(spin, row, column + 1);
    };
    addSpin(v0_, "servoV0Spin", "dlg.130.label.1650", 0);
    addSpin(powerOnDelay_, "powerOnDelaySpin", "dlg.130.label.1638", 2);
    ++row;
    addSpin(v1_, "servoV1Spin", "dlg.130.label.1613", 0);
    ++row;
    addSpin(v2_, "servoV2Spin", "dlg.130.label.1614", 0);
    ++row;

    auto addEdit = [&](QLineEdit*& edit, const char* name, const char* label, int column) {
        const QString text = Text(program_, label);
        edit = SettingsEdit(page, name, text);
        edit->setFixedWidth(kNumberWidth);
        grid->addWidget(BuddyLabel(page, text, edit), row, column);
        grid->addWidget(edit, row, column + 1);
        // textEdited fires only for typing, not for setText, so filling the page does not trigger
        // it and FillServoPage has to refresh the formulas itself.
        connect(edit, &QLineEdit::textEdited, this, &CpuSettingsDialog::ShowFormulas);
    };
    addEdit(base_, "servoBaseEdit", "dlg.130.label.1600", 0);
    ++row;
    addEdit(pwmCoefficient_, "pwmCoefficientEdit", "dlg.130.label.1611", 0);
    addEdit(xCoefficient_, "xCoefficientEdit", "dlg.130.label.1602", 2);
    ++row;
    addEdit(lowerLimit_, "lowerLimitEdit", "dlg.130.label.1607", 0);
    addEdit(upperLimit_, "upperLimitEdit", "dlg.130.label.1608", 2);
    ++row;

    pwmFormula_ = ValueText(page, "pwmFormulaText", QStringLiteral("PWM"));
    xFormula_ = ValueText(page, "xFormulaText", QStringLiteral("x"));
    QFont mono = pwmFormula_->font();
    // The hint makes Qt fall back to another fixed-pitch font where no family called monospace
    // exists.
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFamily(QStringLiteral("monospace"));
    pwmFormula_->setFont(mono);
    xFormula_->setFont(mono);
    grid->addWidget(pwmFormula_, row++, 0, 1, 4);
    grid->addWidget(xFormula_, row++, 0, 1, 4);
    grid->setRowStretch(row, 1);

    // ShowFormulas reads the whole servo page and writes both formula labels, so these signals are
    // connected once all of those widgets exist.
    for (QSpinBox* spin : {v0_, v1_, v2_}) {
        connect(spin, &QSpinBox::valueChanged, this, &CpuSettingsDialog::ShowFormulas);
    }
    // activated reports only choices by the user, so setting the index from code does not call
    // ServoChosen. It also fires when the current item is picked again, which ServoChosen filters
    // out.
    connect(servo_, &QComboBox::activated, this, &CpuSettingsDialog::ServoChosen);
    return page;
}

// Replaces whatever the page shows with the editor's values. The flag stays up throughout, because
// setting the axis and the interpolation type emits the same signals as a user's change.
void CpuSettingsDialog::FillBasicPage() {
    filling_ = true;
    const BasicPageForm f = editor_.BasicForm();
    masterClock_->setText(ToQString(f.masterClock));
    batteryAlarm_->setText(ToQString(f.batteryAlarm));
    batteryShutdown_->setText(ToQString(f.batteryShutdown));
    bootTimer_->setValue(f.bootTimer);
    axis_->setValue(editor_.selectedAxis());
    interpolation_->setCurrentIndex(editor_.SelectedInterpolation());
    voiceOutput_->setChecked(f.voiceOutput);
    voiceVariable_->setValue(f.voiceVariable);
    amplifier_->setChecked(f.internalAmplifier);
    amplifierGain_->setValue(f.amplifierGain);
    robotName_->setText(ToQString(editor_.RobotName()));
    firmwareVersion_->setText(ToQString(editor_.FirmwareVersionText()));
    firmwareBuild_->setText(ToQString(editor_.FirmwareBuildText()));
    QString warning = ToQString(editor_.FirmwareWarning());
    // A CR LF pair becomes a single line feed, so no carriage return from it is left in the text
    // that is measured below.
    warning.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    firmwareWarning_->setText(warning);
    // A wrapped label in a fixed-size dialog gets the height its width needs only when told.
    firmwareWarning_->setMinimumHeight(
        warning.isEmpty() ? 0 : firmwareWarning_->heightForWidth(kWarningWidth));
    filling_ = false;
}

// Clearing the list loses the current index, so it is taken again from the editor, which keeps the
// selection.
void CpuSettingsDialog::FillServoCombo() {
    filling_ = true;
    servo_->clear();
    for (const std::u16string& item : editor_.ServoItems()) servo_->addItem(ToQString(item));
    servo_->setCurrentIndex(editor_.selectedServo());
    filling_ = false;
}

void CpuSettingsDialog::FillServoPage() {
    filling_ = true;
    const ServoPageForm f = editor_.ServoForm(editor_.selectedServo());
    // This needs the items to be in the combo already, hence FillServoCombo runs first wherever
    // both are called.
    servo_->setCurrentIndex(editor_.selectedServo());
    servoName_->setText(ToQString(f.name));
    v0_->setValue(f.v0);
    v1_->setValue(f.v1);
    v2_->setValue(f.v2);
    powerOnDelay_->setValue(f.powerOnDelay);
    base_->setText(ToQString(f.base));
    pwmCoefficient_->setText(ToQString(f.pwmCoefficient));
    xCoefficient_->setText(ToQString(f.xCoefficient));
    lowerLimit_->setText(ToQString(f.lowerLimit));
    upperLimit_->setText(ToQString(f.upperLimit));
    filling_ = false;
    // ShowFormulas ignores filling_, so a spin box that changed above has already drawn formulas
    // from a half-filled page. This last call draws them from the complete one.
    ShowFormulas();
}

// Works from the fields as shown, not from the stored servo, so the formulas follow edits that
// have not been applied yet.
void CpuSettingsDialog::ShowFormulas() {
    const ServoPageForm f = ServoFormShown();
    pwmFormula_->setText(ToQString(editor_.PwmFormulaText(f)));
    xFormula_->setText(ToQString(editor_.XFormulaText(f)));
}

// Number edits are passed on as plain text; reading and checking them is left to the editor, which
// names the field it refuses. Spin boxes keep their own range and are passed as numbers.
BasicPageForm CpuSettingsDialog::BasicFormShown() const {
    BasicPageForm f;
    f.masterClock = FromQString(masterClock_->text());
    f.batteryAlarm = FromQString(batteryAlarm_->text());
    f.batteryShutdown = FromQString(batteryShutdown_->text());
    f.bootTimer = bootTimer_->value();
    f.voiceOutput = voiceOutput_->isChecked();
    f.voiceVariable = voiceVariable_->value();
    f.internalAmplifier = amplifier_->isChecked();
    f.amplifierGain = amplifierGain_->value();
    return f;
}

ServoPageForm CpuSettingsDialog::ServoFormShown() const {
    ServoPageForm f;
    f.name = FromQString(servoName_->text());
    f.v0 = v0_->value();
    f.v1 = v1_->value();
    f.v2 = v2_->value();
    f.powerOnDelay = powerOnDelay_->value();
    f.base = FromQString(base_->text());
    f.pwmCoefficient = FromQString(pwmCoefficient_->text());
    f.xCoefficient = FromQString(xCoefficient_->text());
    f.lowerLimit = FromQString(lowerLimit_->text());
    f.upperLimit = FromQString(upperLimit_->text());
    return f;
}

// By now the combo shows the new output, but the fields still belong to the one the editor has
// selected. With output 2 selected and 5 picked, the fields are handed over as output 2's before
// the page is filled for 5.
void CpuSettingsDialog::ServoChosen(int index) {
    if (filling_ || index == editor_.selectedServo()) return;
    if (auto error = editor_.SelectServo(index, ServoFormShown())) {
        // On a refusal the editor's selection has to be shown again, so the combo goes back to the
        // output whose fields are still on the page and the user can correct them.
        filling_ = true;
        servo_->setCurrentIndex(editor_.selectedServo());
        filling_ = false;
        ShowError(*error);
        return;
    }
    // The stored page may have renamed the output it leaves.
    FillServoCombo();
    FillServoPage();
}

void CpuSettingsDialog::ShowError(const SettingsFieldError& error) {
    QLineEdit* field = nullptr;
    // The servo page is the default, and only the three basic fields switch to page 0.
    int page = 1;
    switch (error.field) {
        case SettingsField::MasterClock:
            field = masterClock_, page = 0;
            break;
        case SettingsField::BatteryAlarm:
            field = batteryAlarm_, page = 0;
            break;
        case SettingsField::BatteryShutdown:
            field = batteryShutdown_, page = 0;
            break;
        case SettingsField::ServoBase:
            field = base_;
            break;
        case SettingsField::ServoPwmCoefficient:
            field = pwmCoefficient_;
            break;
        case SettingsField::ServoXCoefficient:
            field = xCoefficient_;
            break;
        case SettingsField::ServoLowerLimit:
            field = lowerLimit_;
            break;
        case SettingsField::ServoUpperLimit:
            field = upperLimit_;
            break;
    }
    // The refused field is shown, on whichever page it is.
    tabs_->setCurrentIndex(page);
    SelectField(field);
}

// Only the servo on screen is passed, since the others were handed to the editor when the user
// left them. The dialog stays open whatever the outcome.
void CpuSettingsDialog::Apply() {
    const CpuSettingsEditor::ApplyOutcome outcome =
        editor_.Apply(BasicFormShown(), ServoFormShown());
    if (outcome.result == CpuSettingsEditor::ApplyResult::Invalid && outcome.error) {
        ShowError(*outcome.error);
        return;
    }
    // After a decline the widgets are left untouched, so the user's entries remain for another
    // try.
    if (outcome.result == CpuSettingsEditor::ApplyResult::Declined) return;
    // Everything is filled again from the editor, so the pages show the values as it now holds
    // them rather than as they were typed. The combo comes first because a servo may have been
    // renamed.
    FillServoCombo();
    FillBasicPage();
    FillServoPage();
    devicePage_->Rebuild();
}

// The close button, Escape and the window's own close control all end here through reject, so the
// position and page are remembered in each case. pos() counts the window frame just as move()
// does, so the dialog reopens where it was.
void CpuSettingsDialog::done(int result) {
    program_.settingsDialog.position = DialogPosition{pos().x(), pos().y()};
    editor_.Remember(tabs_->currentIndex());
    QDialog::done(result);
}

// Blocks until the dialog is closed. The dialog's result is dropped and 1 is returned in every
// case, because settings are applied while it is open and not by closing it.
int RunCpuSettingsDialog(Program& program, QWidget* owner) {
    CpuSettingsDialog dialog(program, owner);
    dialog.exec();
    return 1;
}

}  // namespace pelvano
