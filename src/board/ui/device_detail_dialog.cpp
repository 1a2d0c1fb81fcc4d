/*
 * Builds and runs the modal detail dialogs of four expansion device types on one shared base. The
 * factory picks a subclass by type; its constructor lays out the type's own controls, calls
 * BuildCommon for the shared rows and buttons, and then Fill to load the editor's form. OK and
 * Apply both pass through the subclass's Commit, which reads the controls into a form, hands it to
 * the editor and selects the field that failed; only Apply goes on to the board. Independently, a
 * timer copies the reader's latest values into the live labels and asks for new ones.
 */
#include "board/ui/device_detail_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/text.h"
#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "board/ui/settings_controls.h"
#include "shell/program.h"

namespace pelvano {

namespace {

// Each tick both shows and requests, so this is also the polling rate: about five requests a
// second while a dialog is open.
constexpr int kLiveInterval = 200;  // ms
constexpr int kNumberWidth = 70;
// A minimum, not a fixed width: the dialog is locked to its layout's size, so short live texts
// must not make it shrink and grow.
constexpr int kLiveWidth = 110;

// Builds a text key for one dialog, so types that share a class can share key endings:
// DialogKey(158, "title") gives "dlg.158.title".
std::string DialogKey(int dialog, const char* rest) {
    return "dlg." + std::to_string(dialog) + "." + rest;
}

// Gives 0 for a type the device table does not know, which would lead to keys such as
// "dlg.0.title"; the factory below creates dialogs for its four types only.
int DialogOf(uint16_t type) {
    const auto info = FindDeviceType(type);
    return info ? info->detailDialog : 0;
}

// The monospace font keeps changing digits from shifting sideways; the TypeWriter hint lets Qt
// fall back to another fixed-pitch font where that family is missing. The Latin-1 copy of the name
// lives only until the ValueText call returns.
QLabel* LiveText(QWidget* parent, const QString& name, const QString& label) {
    auto* text = ValueText(parent, name.toLatin1().constData(), label);
    text->setMinimumWidth(kLiveWidth);
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont mono = text->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    text->setFont(mono);
    return text;
}

}  // namespace

// Sets up what needs no controls. The timer is started here although ShowLive is still pure
// virtual and connection_ still null: a timeout is delivered by the event loop, which runs only
// after the subclass constructor has finished.
DeviceDetailDialog::DeviceDetailDialog(Program& program, RomSettings& working, int index,
                                       uint16_t type, DeviceEntryEditor* entry, QWidget* parent)
    : QDialog(parent),
      program_(program),
      editor_(program, working, index, type, entry),
      owner_(program.host(), this),
      reader_(std::make_unique<LiveVariableReader>(program)) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const int dialog = DialogOf(type);
    setWindowTitle(UiText(program_, DialogKey(dialog, "title")));
    // The watch list has to be set before the first request, which is sent now so that the first
    // tick may already have values to show.
    reader_->Watch(editor_.LiveVariables());
    reader_->Request();
    timer_.setInterval(kLiveInterval);
    connect(&timer_, &QTimer::timeout, this, &DeviceDetailDialog::RefreshLive);
    timer_.start();
    // The four dialogs share this one remembered position, which done() writes back.
    move(program_.settingsDialog.detailPosition.x, program_.settingsDialog.detailPosition.y);
}

// The timer stops before the reader goes away, because RefreshLive dereferences reader_.
DeviceDetailDialog::~DeviceDetailDialog() {
    timer_.stop();
    reader_.reset();
}

// Appends the shared rows and the buttons below whatever the subclass has already put into its
// layout. It must run before Fill, since FillCommon and CommonShown use the controls created here.
void DeviceDetailDialog::BuildCommon(QVBoxLayout* layout) {
    auto* grid = new QGridLayout;
    const QString statusText = UiText(program_, "dlg.device.label.1677");
    statusVariable_ = SettingsSpin(this, "statusVariableSpin", kStatusVariableMin,
                                   kStatusVariableMax, statusText);
    statusVariable_->setFixedWidth(kNumberWidth);
    grid->addWidget(BuddyLabel(this, statusText, statusVariable_), 0, 0);
    grid->addWidget(statusVariable_, 0, 1);
    const QString busText = UiText(program_, "dlg.device.label.1706");
    bus_ = SettingsCombo(this, "busAddressCombo", busText);
    // The position in this list is what the form carries as busIndex, so the items must stay in
    // the editor's order.
    for (const std::u16string& item : editor_.BusItems()) bus_->addItem(ToQString(item));
    grid->addWidget(BuddyLabel(this, busText, bus_), 1, 0);
    grid->addWidget(bus_, 1, 1);
    const QString connectionText = UiText(program_, "dlg.device.label.connection");
    connection_ = LiveText(this, QStringLiteral("connectionStateText"), connectionText);
    // Stands until the first RefreshLive, one timer interval after the dialog starts.
    connection_->setText(QStringLiteral("--"));
    grid->addWidget(new QLabel(connectionText, this), 2, 0);
    grid->addWidget(connection_, 2, 1);
    // The empty third column takes up spare width, so the controls stay next to their labels on
    // the left.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    QPushButton* ok = DialogButton(program_, "dlg.device.ctl.1", "okButton", this);
    ok->setDefault(true);
    QPushButton* cancel = DialogButton(program_, "dlg.device.ctl.2", "cancelButton", this);
    QPushButton* apply = DialogButton(program_, "dlg.device.ctl.1189", "applyButton", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    // Ties the dialog's size to the layout's size hint; it works because the subclasses pass their
    // top-level layout.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // OK stores the form but does not send it to the board as Apply does. When Commit fails the
    // dialog stays open with the field selected.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (Commit()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &DeviceDetailDialog::Apply);
}

// The bus is returned as a list position, which is -1 when the combo box has no current item; the
// subclasses pass it on to the editor's Commit for checking.
DeviceCommonForm DeviceDetailDialog::CommonShown() const {
    return {statusVariable_->value(), bus_->currentIndex()};
}

void DeviceDetailDialog::FillCommon(const DeviceCommonForm& form) {
    statusVariable_->setValue(form.statusVariable);
    bus_->setCurrentIndex(form.busIndex);
}

// Returns true when the error was the bus address and has been dealt with here. On false the
// caller looks for the field among its own controls, so a new shared field that can fail needs a
// branch here.
bool DeviceDetailDialog::SelectCommonError(const DeviceFieldError& error) {
    if (error.field.kind != DeviceField::Bus) return false;
    bus_->setFocus(Qt::OtherFocusReason);
    return true;
}

// The order matters: the controls are committed first, so ApplyToBoard works on checked values,
// and a failed check leaves both the board and the caller's list alone.
void DeviceDetailDialog::Apply() {
    if (!Commit()) return;
    editor_.ApplyToBoard();
    Applied();
}

// The commit may have changed which variables the controls refer to, so the watch list is taken
// from the editor again before the next request. The callback may be empty and is tested first.
void DeviceDetailDialog::Applied() {
    reader_->Watch(editor_.LiveVariables());
    reader_->Request();
    if (onApplied) onApplied();
}

// Shows what the reader already holds and only then asks for more, so the texts on screen come
// from an earlier request and the user interface does not wait for the answer.
void DeviceDetailDialog::RefreshLive() {
    const LiveReading reading = reader_->Latest();
    connection_->setText(ToQString(editor_.ConnectionText(reading)));
    ShowLive(reading);
    reader_->Request();
}

// OK, Cancel, Escape and the window's close button all end here, so the position is kept however
// the dialog closes, and no tick comes after it.
void DeviceDetailDialog::done(int result) {
    timer_.stop();
    program_.settingsDialog.detailPosition = {pos().x(), pos().y()};
    QDialog::done(result);
}

// --- 145 KB-QD510 and 158 KB-QD580 ---

namespace {

// Serves both the gyro and the analog input type. The control arrays are indexed by channel
// number, not by row: a gyro creates controls only for the channels in kGyroChannels and leaves
// the other pointers null, so shown_ must be tested before they are used.
class AnalogDeviceDialog : public DeviceDetailDialog {
public:
    AnalogDeviceDialog(Program& program, RomSettings& working, int index, uint16_t type,
                       DeviceEntryEditor* entry, QWidget* parent)
        : DeviceDetailDialog(program, working, index, type, entry, parent) {
        // This flag decides the object name, the channels shown and where the channel names come
        // from; the remaining texts follow from the dialog number.
        const bool gyro = type == kDeviceGyro;
        const int dialog = DialogOf(type);
        setObjectName(gyro ? QStringLiteral("gyroSensorDialog")
                           : QStringLiteral("analogInputDialog"));
        auto* layout = new QVBoxLayout(this);
        auto* grid = new QGridLayout;
        const QString variableText = UiText(program_, DialogKey(dialog, "label.variable"));
        const QString offsetText = UiText(program_, DialogKey(dialog, "label.offset"));
        const QString gainText = UiText(program_, DialogKey(dialog, "label.gain"));
        grid->addWidget(new QLabel(variableText, this), 0, 1);
        grid->addWidget(new QLabel(offsetText, this), 0, 2);
        grid->addWidget(new QLabel(gainText, this), 0, 3);
        // Row 0 holds the headings. The row advances only for a channel that is shown, so skipped
        // ones leave no gap: with channels 0 and 2 shown, channel 2 sits in row 2.
        int row = 1;
        for (int c = 0; c < kAnalogChannels; ++c) {
            if (gyro &&
                std::find(kGyroChannels.begin(), kGyroChannels.end(), c) == kGyroChannels.end()) {
                continue;
            }
            shown_[c] = true;
            // The gyro has a separate text for each channel, such as "dlg.145.label.ch2" for
            // channel 2; the other type has one text whose %d is replaced by the number.
            const QString name = gyro ? UiText(program_, "dlg.145.label.ch" + std::to_string(c))
                                      : UiText(program_, "dlg.158.label.channel")
                                            .replace(QStringLiteral("%d"), QString::number(c));
            const QByteArray n = QByteArray::number(c);
            // The joined byte array is a temporary that lives to the end of this statement, so the
            // name pointer must not be kept for later use.
            variables_[c] = SettingsSpin(this, ("channelVariableSpin" + n).constData(), 0, 191,
                                         name + ' ' + variableText);
            variables_[c]->setFixedWidth(kNumberWidth);
            offsets_[c] =
                SettingsEdit(this, ("channelOffsetEdit" + n).constData(), name + ' ' + offsetText);
            offsets_[c]->setFixedWidth(kNumberWidth);
            gains_[c] =
                SettingsEdit(this, ("channelGainEdit" + n).constData(), name + ' ' + gainText);
            gains_[c]->setFixedWidth(kNumberWidth);
            values_[c] = LiveText(this, QStringLiteral("channelValueText%1").arg(c), name);
            values_[c]->setText(QStringLiteral("--------"));
            grid->addWidget(BuddyLabel(this, name, variables_[c]), row, 0);
            grid->addWidget(variables_[c], row, 1);
            grid->addWidget(offsets_[c], row, 2);
            grid->addWidget(gains_[c], row, 3);
            grid->addWidget(values_[c], row, 4);
            ++row;
        }
        layout->addLayout(grid);
        layout->addWidget(
            new QLabel(UiText(program_, DialogKey(dialog, "text.unused_note")), this));
        BuildCommon(layout);
        // Called from here and not from the base constructor, where the virtual call could not yet
        // reach this class's Fill.
        Fill();
    }

protected:
    void Fill() override {
        const AnalogForm f = editor_.Analog();
        FillCommon(f.common);
        for (int c = 0; c < kAnalogChannels; ++c) {
            if (!shown_[c]) continue;
            variables_[c]->setValue(f.variables[c]);
            offsets_[c]->setText(ToQString(f.offsets[c]));
            gains_[c]->setText(ToQString(f.gains[c]));
        }
    }

    // Starts from the editor's current form and overwrites just the channels on screen. Offsets
    // and gains go over as raw text; parsing and range checks are left to the editor, which
    // reports the first problem as a field kind and index.
    bool Commit() override {
        AnalogForm f = editor_.Analog();  // channels without controls keep their bytes
        f.common = CommonShown();
        for (int c = 0; c < kAnalogChannels; ++c) {
            if (!shown_[c]) continue;
            f.variables[c] = variables_[c]->value();
            f.offsets[c] = FromQString(offsets_[c]->text());
            f.gains[c] = FromQString(gains_[c]->text());
        }
        const std::optional<DeviceFieldError> error = editor_.Commit(f);
        if (!error) return true;
        if (!SelectCommonError(*error)) {
            // The index is the channel number, which matches the control arrays directly. Any kind
            // other than Offset is taken to mean the gain.
            const int c = error->field.index;
            SelectField(error->field.kind == DeviceField::Offset ? offsets_[c] : gains_[c]);
        }
        return false;
    }

    void ShowLive(const LiveReading& reading) override {
        for (int c = 0; c < kAnalogChannels; ++c) {
            if (shown_[c]) values_[c]->setText(ToQString(editor_.ChannelText(reading, c)));
        }
    }

private:
    // True for channels that have controls; set once in the constructor and tested in Fill, Commit
    // and ShowLive.
    std::array<bool, kAnalogChannels> shown_{};
    std::array<QSpinBox*, kAnalogChannels> variables_{};
    std::array<QLineEdit*, kAnalogChannels> offsets_{};
    std::array<QLineEdit*, kAnalogChannels> gains_{};
    std::array<QLabel*, kAnalogChannels> values_{};
};

// --- 146 KB-QD540 ---

class LedDriverDialog : public DeviceDetailDialog {
public:
    // Lays out six variable numbers and a grid of formula fields with one row per line. The
    // formula fields can be edited only while the check box is on.
    LedDriverDialog(Program& program, RomSettings& working, int index, DeviceEntryEditor* entry,
                    QWidget* parent)
        : DeviceDetailDialog(program, working, index, kDeviceLedDriver, entry, parent) {
        setObjectName(QStringLiteral("ledDriverDialog"));
        auto* layout = new QVBoxLayout(this);
        // The order is that of LedForm::variables, because Fill and Commit copy by index. The same
        // word also ends the text key and the object name.
        static const char* const kNames[kLedVariables] = {"psc0",  "duty0", "psc1",
                                                          "duty1", "sel0",  "sel1"};
        auto* variables = new QGridLayout;
        for (int i = 0; i < kLedVariables; ++i) {
            const QString text = UiText(program_, std::string("dlg.146.label.") + kNames[i]);
            variables_[i] = SettingsSpin(
                this, (QByteArray("ledVariableSpin") + kNames[i]).constData(), 0, 255, text);
            variables_[i]->setFixedWidth(kNumberWidth);
            // Two label and spin box pairs per row: for i = 3, "duty1", this gives row 1 with the
            // label in column 2 and the box in column 3.
            variables->addWidget(BuddyLabel(this, text, variables_[i]), i / 2, (i % 2) * 2);
            variables->addWidget(variables_[i], i / 2, (i % 2) * 2 + 1);
        }
        layout->addLayout(variables);

        formula_ = SettingsCheck(this, "ledFormulaCheck", UiText(program_, "dlg.146.ctl.1780"));
        layout->addWidget(formula_);
        layout->addWidget(new QLabel(UiText(program_, "dlg.146.text.formula"), this));
        auto* lines = new QGridLayout;
        // This column order is repeated in Fill's text list, in the initializer in Commit and in
        // the column numbers chosen for an error; a change here has to be made in all of them.
        const char* const kColumns[] = {"base", "k", "lower", "upper"};
        for (int c = 0; c < 4; ++c) {
            lines->addWidget(
                new QLabel(UiText(program_, std::string("dlg.146.label.") + kColumns[c]), this), 0,
                c + 1);
        }
        for (int n = 0; n < kLedFormulaLines; ++n) {
            const QString lineName =
                UiText(program_, n == 0 ? "dlg.146.label.psc0" : "dlg.146.label.psc1");
            lines->addWidget(new QLabel(lineName, this), n + 1, 0);
            for (int c = 0; c < 4; ++c) {
                const QString label =
                    lineName + ' ' + UiText(program_, std::string("dlg.146.label.") + kColumns[c]);
                QLineEdit* edit = SettingsEdit(
                    this,
                    (QByteArray("ledFormula") + kColumns[c] + "Edit" + QByteArray::number(n))
                        .constData(),
                    label);
                edit->setFixedWidth(kNumberWidth);
                fields_[n][c] = edit;
                lines->addWidget(edit, n + 1, c + 1);
            }
        }
        layout->addLayout(lines);
        BuildCommon(layout);
        connect(formula_, &QCheckBox::toggled, this, &LedDriverDialog::EnableFormula);
        Fill();
    }

protected:
    void Fill() override {
        const LedForm f = editor_.Led();
        FillCommon(f.common);
        for (int i = 0; i < kLedVariables; ++i) variables_[i]->setValue(f.variables[i]);
        formula_->setChecked(f.formula);
        for (int n = 0; n < kLedFormulaLines; ++n) {
            const std::u16string* texts[] = {&f.lines[n].base, &f.lines[n].k,
                                             &f.lines[n].lowerLimit, &f.lines[n].upperLimit};
            for (int c = 0; c < 4; ++c) fields_[n][c]->setText(ToQString(*texts[c]));
        }
        // The toggled signal comes only when the state changes. A new check box is already off, so
        // loading a form without a formula sends no signal and the fields must be disabled
        // directly.
        EnableFormula(f.formula);
    }

    bool Commit() override {
        // An empty form is enough here, as every member used gets its value from a control. The
        // formula texts are read even while their fields are disabled.
        LedForm f;
        f.common = CommonShown();
        for (int i = 0; i < kLedVariables; ++i) f.variables[i] = variables_[i]->value();
        f.formula = formula_->isChecked();
        for (int n = 0; n < kLedFormulaLines; ++n) {
            // The initializer relies on the member order base, k, lowerLimit, upperLimit; the
            // fields have the same type, so a swapped pair would still compile.
            f.lines[n] = {FromQString(fields_[n][0]->text()), FromQString(fields_[n][1]->text()),
                          FromQString(fields_[n][2]->text()), FromQString(fields_[n][3]->text())};
        }
        const std::optional<DeviceFieldError> error = editor_.Commit(f);
        if (!error) return true;
        if (!SelectCommonError(*error)) {
            // Column 0 is the base field and covers the kinds without a case below. The error's
            // index is the formula line.
            int column = 0;
            switch (error->field.kind) {
                case DeviceField::K:
                    column = 1;
                    break;
                case DeviceField::LowerLimit:
                    column = 2;
                    break;
                case DeviceField::UpperLimit:
                    column = 3;
                    break;
                default:
                    break;
            }
            SelectField(fields_[error->field.index][column]);
        }
        return false;
    }

    // This type has no live values of its own; RefreshLive still updates the connection text.
    void ShowLive(const LiveReading&) override {}

private:
    // Disabling keeps the text, so switching the formula off and on again loses nothing that was
    // typed.
    void EnableFormula(bool on) {
        for (auto& line : fields_) {
            for (QLineEdit* edit : line) edit->setEnabled(on);
        }
    }

    std::array<QSpinBox*, kLedVariables> variables_{};
    QCheckBox* formula_ = nullptr;
    std::array<std::array<QLineEdit*, 4>, kLedFormulaLines> fields_{};
};

// --- 159 KB-QD570 ---

class DigitalIoDialog : public DeviceDetailDialog {
public:
    // Builds two bank boxes side by side with eight channels each. The channel arrays run over
    // both banks, while the form keeps one pair of bit masks per bank.
    DigitalIoDialog(Program& program, RomSettings& working, int index, DeviceEntryEditor* entry,
                    QWidget* parent)
        : DeviceDetailDialog(program, working, index, kDeviceDigitalIo, entry, parent) {
        setObjectName(QStringLiteral("digitalIoDialog"));
        auto* layout = new QVBoxLayout(this);
        auto* banks = new QHBoxLayout;
        const QString inputText = UiText(program_, "dlg.159.label.input_variable");
        const QString outputText = UiText(program_, "dlg.159.label.output_variable");
        const QString invertText = UiText(program_, "dlg.159.ctl.invert");
        const QString asInputText = UiText(program_, "dlg.159.ctl.as_input");
        const QString asOutputText = UiText(program_, "dlg.159.ctl.as_output");
        for (int b = 0; b < 2; ++b) {
            const QString bankName =
                UiText(program_, b == 0 ? "dlg.159.label.bank0" : "dlg.159.label.bank1");
            auto* box = new QGroupBox(bankName, this);
            box->setObjectName(QStringLiteral("bankGroup%1").arg(b));
            auto* grid = new QGridLayout(box);
            const QByteArray n = QByteArray::number(b);
            // The input variable stops at 191 while the output variable goes up to 255, so the two
            // limits are not interchangeable.
            input_[b] = SettingsSpin(box, ("inputVariableSpin" + n).constData(), 0, 191,
                                     bankName + ' ' + inputText);
            output_[b] = SettingsSpin(box, ("outputVariableSpin" + n).constData(), 0, 255,
                                      bankName + ' ' + outputText);
            live_[b] = LiveText(box, QStringLiteral("bankValueText%1").arg(b), bankName);
            live_[b]->setText(QStringLiteral("--------"));
            grid->addWidget(BuddyLabel(box, inputText, input_[b]), 0, 0, 1, 2);
            grid->addWidget(input_[b], 0, 2, 1, 2);
            grid->addWidget(BuddyLabel(box, outputText, output_[b]), 1, 0, 1, 2);
            grid->addWidget(output_[b], 1, 2, 1, 2);
            grid->addWidget(live_[b], 2, 0, 1, 4);
            for (int ch = 0; ch < 8; ++ch) {
                // Bank 1 with ch = 3 gives channel 11, shown as "CH11". Fill and Commit use the
                // same formula to find the controls again.
                const int channel = b * 8 + ch;
                const QString chName = QStringLiteral("CH%1").arg(channel);
                const QByteArray cn = QByteArray::number(channel);
                invert_[channel] = SettingsCheck(box, ("invertCheck" + cn).constData(), invertText);
                // The visible caption is the same in each row, so the accessible name puts the
                // channel in front to tell the controls apart.
                invert_[channel]->setAccessibleName(chName + ' ' + invertText);
                asInput_[channel] = new QRadioButton(asInputText, box);
                asInput_[channel]->setObjectName(QString::fromLatin1("asInputRadio" + cn));
                asInput_[channel]->setAccessibleName(chName + ' ' + asInputText);
                asOutput_[channel] = new QRadioButton(asOutputText, box);
                asOutput_[channel]->setObjectName(QString::fromLatin1("asOutputRadio" + cn));
                asOutput_[channel]->setAccessibleName(chName + ' ' + asOutputText);
                // All sixteen radio buttons of a bank have the box as parent, and without a group
                // Qt would allow only one of them to be checked. One group per channel makes just
                // its own pair exclusive; the box owns the group.
                auto* group = new QButtonGroup(box);
                group->addButton(asInput_[channel]);
                group->addButton(asOutput_[channel]);
                // The first three rows of the box hold the two variables and the live text, so the
                // channels start at row 3.
                grid->addWidget(new QLabel(chName, box), 3 + ch, 0);
                grid->addWidget(invert_[channel], 3 + ch, 1);
                grid->addWidget(asInput_[channel], 3 + ch, 2);
                grid->addWidget(asOutput_[channel], 3 + ch, 3);
            }
            banks->addWidget(box);
        }
        layout->addLayout(banks);
        BuildCommon(layout);
        Fill();
    }

protected:
    void Fill() override {
        const DigitalForm f = editor_.Digital();
        FillCommon(f.common);
        for (int b = 0; b < 2; ++b) {
            input_[b]->setValue(f.banks[b].inputVariable);
            output_[b]->setValue(f.banks[b].outputVariable);
            for (int ch = 0; ch < 8; ++ch) {
                const int channel = b * 8 + ch;
                // Bit ch of a bank's mask belongs to its channel ch: an invertMask of 0x05 checks
                // the first and third boxes of that bank.
                invert_[channel]->setChecked((f.banks[b].invertMask >> ch) & 1);
                // A set bit means input, a clear bit output. Only the chosen button is switched
                // on; its group switches the other one off, as an exclusive group does not let its
                // checked button be cleared directly.
                const bool input = (f.banks[b].inputMask >> ch) & 1;
                (input ? asInput_ : asOutput_)[channel]->setChecked(true);
            }
        }
    }

    bool Commit() override {
        DigitalForm f;
        f.common = CommonShown();
        for (int b = 0; b < 2; ++b) {
            DigitalBank& bank = f.banks[b];
            // The spin box limits keep both values within 0 to 255, so the narrowing loses
            // nothing.
            bank.inputVariable = static_cast<uint8_t>(input_[b]->value());
            bank.outputVariable = static_cast<uint8_t>(output_[b]->value());
            bank.invertMask = 0;
            bank.inputMask = 0;
            for (int ch = 0; ch < 8; ++ch) {
                const int channel = b * 8 + ch;
                // Masks start at 0 and gain one bit per checked control: with CH8 and CH11
                // checked, bank 1 gets 1 | 8 = 0x09.
                if (invert_[channel]->isChecked()) bank.invertMask |= static_cast<uint8_t>(1 << ch);
                if (asInput_[channel]->isChecked()) bank.inputMask |= static_cast<uint8_t>(1 << ch);
            }
        }
        const std::optional<DeviceFieldError> error = editor_.Commit(f);
        // This dialog has no text fields of its own to select, so the result is not needed; any
        // error still keeps the dialog open.
        if (error) SelectCommonError(*error);
        return !error;
    }

    void ShowLive(const LiveReading& reading) override {
        for (int b = 0; b < 2; ++b) live_[b]->setText(ToQString(editor_.BankText(reading, b)));
    }

private:
    std::array<QSpinBox*, 2> input_{};
    std::array<QSpinBox*, 2> output_{};
    std::array<QLabel*, 2> live_{};
    // Sixteen entries for two banks of eight, indexed by bank * 8 + channel within the bank.
    std::array<QCheckBox*, 16> invert_{};
    std::array<QRadioButton*, 16> asInput_{};
    std::array<QRadioButton*, 16> asOutput_{};
};

}  // namespace

// Only the analog class needs the type passed on, since it serves two of them. A new device type
// needs a case here, or no dialog opens for it.
std::unique_ptr<DeviceDetailDialog> MakeDeviceDetailDialog(Program& program, RomSettings& working,
                                                           int index, uint16_t type,
                                                           DeviceEntryEditor* entry,
                                                           QWidget* parent) {
    switch (type) {
        case kDeviceGyro:
        case kDeviceAnalogIn:
            return std::make_unique<AnalogDeviceDialog>(program, working, index, type, entry,
                                                        parent);
        case kDeviceLedDriver:
            return std::make_unique<LedDriverDialog>(program, working, index, entry, parent);
        case kDeviceDigitalIo:
            return std::make_unique<DigitalIoDialog>(program, working, index, entry, parent);
        default:
            return nullptr;
    }
}

// Blocks until the dialog closes. False means either that the type has no dialog or that it was
// not ended with OK; after Apply and then Cancel it is false too, although onApplied has already
// run.
bool RunDeviceDetailDialog(Program& program, RomSettings& working, int index, uint16_t type,
                           DeviceEntryEditor* entry, QWidget* parent,
                           std::function<void()> onApplied) {
    std::unique_ptr<DeviceDetailDialog> dialog =
        MakeDeviceDetailDialog(program, working, index, type, entry, parent);
    if (!dialog) return false;
    // Set before exec, because the Apply button can run it as soon as the event loop starts.
    dialog->onApplied = std::move(onApplied);
    return dialog->exec() == QDialog::Accepted;
}

}  // namespace pelvano
