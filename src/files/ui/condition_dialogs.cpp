/*
 * Lets the user edit one analog condition of an operation map, as a threshold or as a bit pattern,
 * beside the variable's live value. Each dialog pairs a rules object, which holds the edited
 * values, with a LiveVariable that supplies readings from the board; the widgets pass input to the
 * rules and show what both return. A timer polls the reader, which the constructor creates before
 * the first refresh. Closing runs done(), which saves the position, shared by both dialogs, and
 * drops the reader.
 */
#include "files/ui/condition_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "files/ui/editor_lists.h"
#include "shell/program.h"

namespace pelvano {

namespace {

// The screen follows the reader at its own pace; the reader never waits for the screen.
constexpr int kScreenPeriodMs = 200;

// The clicks go straight to the dialog's virtual accept() and reject(), so the overrides below run
// and the box's own accepted and rejected signals stay unconnected. The roles only let the box
// order the buttons as the platform does. A key of "dlg.160" takes the captions from
// "dlg.160.ctl.1" and "dlg.160.ctl.2".
QDialogButtonBox* OkCancel(Program& program, QDialog* dialog, const char* dialogKey) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = DialogButton(program, std::string(dialogKey) + ".ctl.1", "okButton", dialog);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    QPushButton* cancel =
        DialogButton(program, std::string(dialogKey) + ".ctl.2", "cancelButton", dialog);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

QString VariableText(int variable) { return QString::number(variable); }

}  // namespace

ThresholdDialog::ThresholdDialog(Program& program, OperationMapEditor& editor, int condition,
                                 QWidget* parent)
    : QDialog(parent),
      program_(program),
      owner_(program.host(), this),
      rules_(program, editor, condition) {
    setObjectName(QStringLiteral("thresholdDialog"));
    setWindowTitle(UiText(program, "dlg.160.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const QString variable = UiText(program, "dlg.160.text.variable");
    threshold_ = new QLineEdit(
        rules_.InitialText().empty() ? QString() : ToQString(rules_.InitialText()), this);
    threshold_->setObjectName(QStringLiteral("thresholdEdit"));
    // The visible sentence is split over several grid cells, so the accessible name joins the
    // variable, its number and the comparison again.
    threshold_->setAccessibleName(variable + VariableText(rules_.variable()) + ' ' +
                                  ToQString(rules_.ComparisonText()));
    live_ = new QLabel(this);
    live_->setObjectName(QStringLiteral("liveValueLabel"));
    // Keeps room for the number, so the fixed-size dialog does not change width whenever a short
    // value appears or goes.
    live_->setMinimumWidth(60);
    live_->setAccessibleName(variable + VariableText(rules_.variable()) +
                             UiText(program, "dlg.160.text.current"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(variable, this), 0, 0);
    grid->addWidget(new QLabel(VariableText(rules_.variable()), this), 0, 1);
    grid->addWidget(new QLabel(UiText(program, "dlg.160.text.subject"), this), 0, 2);
    grid->addWidget(threshold_, 0, 3);
    grid->addWidget(new QLabel(ToQString(rules_.ComparisonText()), this), 0, 4);
    grid->addWidget(new QLabel(variable, this), 1, 0);
    grid->addWidget(new QLabel(VariableText(rules_.variable()), this), 1, 1);
    grid->addWidget(new QLabel(UiText(program, "dlg.160.text.current"), this), 1, 2);
    grid->addWidget(live_, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(OkCancel(program, this, "dlg.160"));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    reader_ = std::make_unique<LiveVariable>(program.board, rules_.variable());
    // The timer first fires after a full period of 200 ms, hence the direct ShowLive() call that
    // follows.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &ThresholdDialog::ShowLive);
    timer->start(kScreenPeriodMs);
    ShowLive();
    PlaceDialog(this, program.editorDialogs.conditionPosition);
}

ThresholdDialog::~ThresholdDialog() = default;

// done() drops the reader but does not stop the timer, so a late tick can find reader_ null. That
// case and a reader without a value both clear the label.
void ThresholdDialog::ShowLive() {
    const std::optional<int16_t> value = reader_ ? reader_->value() : std::nullopt;
    live_->setText(value ? ToQString(ThresholdConditionEditor::ValueText(*value)) : QString());
}

// The rules decide whether the text is taken. On refusal the dialog stays open with the whole text
// selected and focused, so that typing replaces it.
void ThresholdDialog::accept() {
    if (!rules_.Accept(FromQString(threshold_->text()))) {
        threshold_->selectAll();
        threshold_->setFocus();
        return;
    }
    QDialog::accept();
}

// QDialog's accept() and reject() both end here, so the position is kept for OK and Cancel alike;
// it is read before the base class hides the window.
void ThresholdDialog::done(int result) {
    RememberPlace(this, program_.editorDialogs.conditionPosition);
    // The reader stops before the dialog goes, so nothing reads for a closed screen.
    reader_.reset();
    QDialog::done(result);
}

BitPatternDialog::BitPatternDialog(Program& program, OperationMapEditor& editor, int condition,
                                   QWidget* parent)
    : QDialog(parent), program_(program), owner_(program.host(), this), rules_(editor, condition) {
    setObjectName(QStringLiteral("bitPatternDialog"));
    setWindowTitle(UiText(program, "dlg.161.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const QString variable = UiText(program, "dlg.161.text.variable");
    auto* header = new QLabel(variable + ' ' + VariableText(rules_.variable()), this);
    header->setObjectName(QStringLiteral("variableLabel"));

    auto* bits = new QGridLayout;
    const QString setX = UiText(program, "dlg.161.ctl.set_x");
    const QString setO = UiText(program, "dlg.161.ctl.set_o");
    const QString valid = UiText(program, "dlg.161.ctl.valid");
    for (int row = 0; row < 8; ++row) {
        // The highest bit is on top: row 0 is bit 7 and row 7 is bit 0. The widget arrays are
        // indexed by bit, not by row.
        const int bit = 7 - row;
        auto* label = new QLabel(QStringLiteral("bit%1").arg(bit), this);
        // All sixteen radio buttons have the dialog as parent and would exclude one another; a
        // group for each row limits that to the pair of one bit.
        auto* group = new QButtonGroup(this);
        triggerOff_[bit] = new QRadioButton(setX, this);
        triggerOff_[bit]->setObjectName(QStringLiteral("bit%1OffRadio").arg(bit));
        triggerOff_[bit]->setAccessibleName(label->text() + ' ' + setX);
        triggerOn_[bit] = new QRadioButton(setO, this);
        triggerOn_[bit]->setObjectName(QStringLiteral("bit%1OnRadio").arg(bit));
        triggerOn_[bit]->setAccessibleName(label->text() + ' ' + setO);
        group->addButton(triggerOff_[bit]);
        group->addButton(triggerOn_[bit]);
        valid_[bit] = new QCheckBox(valid, this);
        valid_[bit]->setObjectName(QStringLiteral("bit%1ValidCheck").arg(bit));
        valid_[bit]->setAccessibleName(label->text() + ' ' + valid);
        ((rules_.trigger() >> bit) & 1 ? triggerOn_[bit] : triggerOff_[bit])->setChecked(true);
        // A mask of 5, binary 00000101, ticks bits 0 and 2 and leaves the other six clear. The
        // initial states are set before the connections below, because ShowLines() needs labels
        // that are created only after this loop.
        valid_[bit]->setChecked((rules_.mask() >> bit) & 1);
        bits->addWidget(label, row, 0);
        bits->addWidget(triggerOff_[bit], row, 1);
        bits->addWidget(triggerOn_[bit], row, 2);
        bits->addWidget(valid_[bit], row, 3);
        // Connecting one button of the pair is enough: choosing the other unchecks this one, which
        // delivers toggled(false) and clears the trigger bit.
        connect(triggerOn_[bit], &QRadioButton::toggled, this, [this, bit](bool on) {
            rules_.SetTriggerBit(bit, on);
            ShowLines();
        });
        connect(valid_[bit], &QCheckBox::toggled, this, [this, bit](bool on) {
            rules_.SetValidBit(bit, on);
            ShowLines();
        });
    }

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto line = [this, &fixed](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(fixed);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("x")) * 18);
        return label;
    };
    valueLine_ = line("valueLine");
    maskedLine_ = line("maskedValueLine");
    triggerLine_ = line("triggerValueLine");
    valueLine_->setAccessibleName(variable + VariableText(rules_.variable()));
    maskedLine_->setAccessibleName(variable + VariableText(rules_.variable()) + " & " + valid);
    triggerLine_->setAccessibleName(setO);
    auto* lines = new QVBoxLayout;
    lines->addWidget(valueLine_);
    lines->addWidget(maskedLine_);
    lines->addWidget(triggerLine_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(bits);
    layout->addLayout(lines);
    layout->addWidget(OkCancel(program, this, "dlg.161"));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    reader_ = std::make_unique<LiveVariable>(program.board, rules_.variable());
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &BitPatternDialog::ShowLines);
    timer->start(kScreenPeriodMs);
    ShowLines();
    PlaceDialog(this, program.editorDialogs.conditionPosition);
}

BitPatternDialog::~BitPatternDialog() = default;

// Runs on timer ticks and after each toggle. The first two lines need a live value and are blank
// without one; the trigger line depends on the rules alone and is always shown.
void BitPatternDialog::ShowLines() {
    const std::optional<int16_t> value = reader_ ? reader_->value() : std::nullopt;
    valueLine_->setText(value ? ToQString(BitPatternConditionEditor::ValueLine(*value))
                              : QString());
    maskedLine_->setText(value ? ToQString(rules_.MaskedLine(*value)) : QString());
    triggerLine_->setText(ToQString(rules_.TriggerLine()));
}

// There is no refusal path here: the toggles have already put every change into rules_, so
// Accept() needs no input from the widgets.
void BitPatternDialog::accept() {
    rules_.Accept();
    QDialog::accept();
}

void BitPatternDialog::done(int result) {
    RememberPlace(this, program_.editorDialogs.conditionPosition);
    reader_.reset();
    QDialog::done(result);
}

}  // namespace pelvano
