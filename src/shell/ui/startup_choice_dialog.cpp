/*
 * Lets the user choose between creating a project and opening an existing one, and returns that
 * choice as the dialog's result. Every choice goes first into rules_, and ShowRules() then copies
 * the state of rules_ back to the widgets, so the widgets hold no decisions of their own. The
 * board checkbox is the exception: it is read when OK is pressed. The constructor builds and
 * connects the controls and then calls ShowRules() for the first display.
 */
#include "shell/ui/startup_choice_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "shell/program.h"

namespace pelvano {

namespace {

constexpr int kIndent = 22;
constexpr int kPathWidth = 320;
constexpr int kListRows = 6;

}  // namespace

StartupChoiceDialog::StartupChoiceDialog(Program& program, QWidget* parent)
    : QDialog(parent), rules_(program), owner_(program.host(), this) {
    setObjectName(QStringLiteral("startupChoiceDialog"));
    setWindowTitle(UiText(program, "dlg.155.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    create_ = new QRadioButton(UiText(program, "dlg.155.ctl.1296"), this);
    create_->setObjectName(QStringLiteral("createProjectRadio"));
    open_ = new QRadioButton(UiText(program, "dlg.155.ctl.1295"), this);
    open_->setObjectName(QStringLiteral("openProjectRadio"));
    auto* pathLabel = new QLabel(UiText(program, "dlg.155.label.1613"), this);
    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("projectFileEdit"));
    path_->setReadOnly(true);
    path_->setMinimumWidth(kPathWidth);
    browse_ = DialogButton(program, "dlg.155.ctl.1189", "browseButton", this);
    auto* recentLabel = new QLabel(UiText(program, "dlg.155.label.1571"), this);
    recent_ = new QListWidget(this);
    recent_->setObjectName(QStringLiteral("recentProjectList"));
    for (const std::u16string& item : rules_.RecentItems()) recent_->addItem(ToQString(item));
    // Room for kListRows text lines plus both frame edges and 4 spare pixels: with a font height
    // of 15 and a frame of 1 that is 90 + 2 + 4 = 96.
    recent_->setFixedHeight(recent_->fontMetrics().height() * kListRows +
                            2 * recent_->frameWidth() + 4);
    initialise_ = new QCheckBox(UiText(program, "dlg.155.ctl.1162"), this);
    initialise_->setObjectName(QStringLiteral("initialiseBoardCheck"));
    pathLabel->setBuddy(path_);
    recentLabel->setBuddy(recent_);
    QPushButton* ok = DialogButton(program, "dlg.155.ctl.1", "okButton", this);
    ok->setDefault(true);
    QPushButton* cancel = DialogButton(program, "dlg.155.ctl.2", "cancelButton", this);

    auto* existing = new QGridLayout;
    existing->setContentsMargins(kIndent, 0, 0, 0);
    existing->addWidget(pathLabel, 0, 0, 1, 2);
    existing->addWidget(path_, 1, 0);
    existing->addWidget(browse_, 1, 1);
    existing->addWidget(recentLabel, 2, 0, 1, 2);
    existing->addWidget(recent_, 3, 0, 1, 2);
    existing->addWidget(initialise_, 4, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(create_);
    layout->addWidget(open_);
    layout->addLayout(existing);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The labels follow the controls they name.
    connect(open_, &QRadioButton::toggled, pathLabel, &QWidget::setEnabled);
    connect(open_, &QRadioButton::toggled, recentLabel, &QWidget::setEnabled);
    // Choosing the other radio button also arrives here, with `on` false, because the two exclude
    // each other under the same parent.
    connect(open_, &QRadioButton::toggled, this, [this](bool on) {
        rules_.SetOpenExisting(on);
        ShowRules();
    });
    connect(recent_, &QListWidget::currentRowChanged, this, [this](int row) {
        rules_.SelectRecent(row);
        ShowRules();
    });
    connect(browse_, &QPushButton::clicked, this, [this] {
        rules_.Browse();
        ShowRules();
    });
    connect(ok, &QPushButton::clicked, this, &StartupChoiceDialog::Ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    ShowRules();
    // ShowRules() silences open_, so the toggled connections have not reached the labels yet;
    // their first state is set by hand.
    pathLabel->setEnabled(rules_.existingControlsEnabled());
    recentLabel->setEnabled(rules_.existingControlsEnabled());
}

void StartupChoiceDialog::ShowRules() {
    // Setting the radio button or the row below would otherwise run the connected handlers, which
    // write to rules_ and call ShowRules() again while it is still copying the state out.
    const QSignalBlocker blockOpen(open_);
    const QSignalBlocker blockList(recent_);
    (rules_.openExisting() ? open_ : create_)->setChecked(true);
    const bool enabled = rules_.existingControlsEnabled();
    path_->setEnabled(enabled);
    browse_->setEnabled(enabled);
    recent_->setEnabled(enabled);
    initialise_->setEnabled(enabled);
    path_->setText(ToQString(rules_.path()));
    recent_->setCurrentRow(rules_.selected());
}

void StartupChoiceDialog::Ok() {
    // The tick has no handler of its own, so it has to reach rules_ before rules_.Ok() runs. An
    // empty result leaves the dialog open with its state kept; a value closes it and becomes what
    // exec() returns.
    rules_.initialiseBoard = initialise_->isChecked();
    if (std::optional<int> result = rules_.Ok(runner_)) done(*result);
}

int RunStartupChoiceDialog(Program& program, QWidget* owner) {
    StartupChoiceDialog dialog(program, owner);
    return dialog.exec();
}

}  // namespace pelvano
