/*
 * Builds a fixed-size dialog from the texts that VersionDialogLines returns, with the program icon
 * beside them and one button below. The constructor does nearly all the work: it splits a line at
 * its first tab into a caption and a value, or puts it in a single label when it has no tab. The
 * run function shows the dialog modally, and its result does not depend on how the dialog was
 * closed.
 */
#include "shell/ui/version_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "shell/program.h"
#include "shell/ui/toolbar_icons.h"

namespace pelvano {

namespace {

constexpr int kIconSide = 48;

// In the order of kVersionFields.
constexpr const char* kLineNames[kVersionLineCount] = {
    "productVersionText", "productNameText", "companyNameText", "copyrightText", "commentsText"};

}  // namespace

VersionDialog::VersionDialog(Program& program, const VersionBlock* block, QWidget* parent)
    : QDialog(parent), owner_(program.host(), this) {
    setObjectName(QStringLiteral("versionDialog"));
    setWindowTitle(UiText(program, "dlg.157.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("programIcon"));
    icon->setPixmap(ProgramIcon().pixmap(kIconSide, kIconSide));
    icon->setAccessibleName(QStringLiteral("Pelvano"));

    // A line's tabs align its value in a second column, as tab stops would.
    auto* lines = new QGridLayout;
    lines->setHorizontalSpacing(16);
    const auto texts = VersionDialogLines(program, block);
    for (int i = 0; i < kVersionLineCount; ++i) {
        const QString line = ToQString(texts[static_cast<size_t>(i)]);
        const QString name = QString::fromLatin1(kLineNames[i]);
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        auto* value = new QLabel(this);
        value->setObjectName(name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The property keeps the line unsplit, tabs included, whichever way the labels show it.
        value->setProperty("line", line);
        if (tab < 0) {
            value->setText(line);
            value->setAccessibleName(line);
            // Without a tab the label spans both columns and starts at the captions' left edge.
            lines->addWidget(value, i, 0, 1, 2);
        } else {
            // For "Version", two tabs and "1.0", the caption is "Version" and the value "1.0": the
            // whole run of tabs is dropped, while tabs further on stay in the value.
            const QString caption = line.left(tab);
            QString rest = line.mid(tab);
            while (rest.startsWith(QLatin1Char('\t'))) rest.remove(0, 1);
            auto* captionLabel = new QLabel(caption, this);
            captionLabel->setObjectName(name + QStringLiteral("Caption"));
            value->setText(rest);
            value->setAccessibleName(caption + QLatin1Char(' ') + rest);
            captionLabel->setBuddy(value);
            lines->addWidget(captionLabel, i, 0);
            lines->addWidget(value, i, 1);
        }
        // Row 1 is the product name, by the order of kLineNames.
        if (i == 1) {
            QFont bold = value->font();
            bold.setBold(true);
            value->setFont(bold);
        }
    }
    lines->setColumnStretch(1, 1);

    QPushButton* ok = DialogButton(program, "dlg.157.ctl.1", "okButton", this);
    ok->setAccessibleName(ok->text());
    ok->setDefault(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    // Nothing here listens to the button box's own accepted signal, so this connection is what
    // lets the button close the dialog.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* body = new QHBoxLayout;
    body->addWidget(icon, 0, Qt::AlignTop);
    body->addSpacing(12);
    body->addLayout(lines, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // The layout holds the dialog at its size hint, so it fits the texts and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok->setFocus();
}

int RunVersionDialog(Program& program, const VersionBlock* block, QWidget* owner) {
    // The dialog can live on the stack because exec returns only after it has closed.
    VersionDialog dialog(program, block, owner);
    dialog.exec();
    return 1;
}

}  // namespace pelvano
