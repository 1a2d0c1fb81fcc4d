/*
 * Collects a robot name, model, folder and board option for a new project and leaves the decisions
 * to rules_. Browse and Create each pass the current field contents to it and act on the answer,
 * so the dialog checks nothing itself. It closes as accepted only when rules_.Create succeeds, and
 * RunNewProjectDialog turns that into 1 or 0.
 */
#include "shell/ui/new_project_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "shell/program.h"

namespace pelvano {

namespace {

// In pixels. The dialog cannot be resized, so this decides how much of a long path is visible.
constexpr int kFieldWidth = 300;

}  // namespace

NewProjectDialog::NewProjectDialog(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), rules_(program), owner_(program.host(), this) {
    setObjectName(QStringLiteral("newProjectDialog"));
    setWindowTitle(UiText(program_, "dlg.150.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    name_ = new QLineEdit(ToQString(rules_.initialRobotName()), this);
    name_->setObjectName(QStringLiteral("robotNameEdit"));
    model_ = new QComboBox(this);
    model_->setObjectName(QStringLiteral("robotModelCombo"));
    // The combo's position is what Create sends as the model, so the items must stay in the order
    // rules_ gives them.
    for (const std::u16string& item : rules_.ModelItems()) model_->addItem(ToQString(item));
    if (model_->count() > 0) model_->setCurrentIndex(0);
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("projectFolderEdit"));
    folder_->setMinimumWidth(kFieldWidth);
    QPushButton* browse = DialogButton(program_, "dlg.150.ctl.1189", "browseButton", this);
    initialise_ = new QCheckBox(UiText(program_, "dlg.150.ctl.1162"), this);
    initialise_->setObjectName(QStringLiteral("initialiseBoardCheck"));
    QPushButton* create = DialogButton(program_, "dlg.150.ctl.1190", "createButton", this);
    // Pressing Enter in a text field acts as a click on this button.
    create->setDefault(true);
    QPushButton* cancel = DialogButton(program_, "dlg.150.ctl.2", "cancelButton", this);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(UiText(program_, "dlg.150.label.1613"), name_);
    form->addRow(UiText(program_, "dlg.150.label.1571"), model_);
    form->addRow(UiText(program_, "dlg.150.label.1701"), folderRow);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(create, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(initialise_);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(browse, &QPushButton::clicked, this, &NewProjectDialog::Browse);
    // Goes to Create and not to accept(), so that a refused project does not close the dialog.
    connect(create, &QPushButton::clicked, this, &NewProjectDialog::Create);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void NewProjectDialog::Browse() {
    // An empty result leaves the typed folder unchanged.
    if (std::optional<std::u16string> folder =
            rules_.Browse(FromQString(name_->text()), FromQString(folder_->text()))) {
        folder_->setText(ToQString(*folder));
    }
}

void NewProjectDialog::Create() {
    NewProjectForm form;
    form.robotName = FromQString(name_->text());
    // A position counted from 0, so the second model sends 1; with an empty list it is -1.
    form.model = model_->currentIndex();
    form.folder = FromQString(folder_->text());
    form.initialiseBoard = initialise_->isChecked();
    // On failure the dialog stays open with its entries intact, so the user can correct them and
    // try again.
    if (rules_.Create(form, runner_)) accept();
}

int RunNewProjectDialog(Program& program, QWidget* owner) {
    NewProjectDialog dialog(program, owner);
    // Cancel, Esc and the close box all count as rejected and give 0.
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace pelvano
