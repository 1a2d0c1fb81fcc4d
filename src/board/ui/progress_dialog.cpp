/*
 * Shows the progress of a run and collects the user's wish to stop it. The dialog does not stop
 * anything itself: Cancel only sets cancelled_, which the owner reads through cancelled(). Finish
 * sets ended_, and that flag decides whether Escape and the close box ask for a stop or let the
 * dialog go.
 */
#include "board/ui/progress_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "shell/program.h"

namespace pelvano {

namespace {

// Room for the longest status (two lines, message 334) without the dialog growing.
constexpr int kStatusLines = 2;
constexpr int kDialogWidth = 420;

}  // namespace

ProgressDialog::ProgressDialog(Program& program, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("progressDialog"));
    setWindowTitle(UiText(program, "dlg.148.title"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("progressStatusText"));
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * kStatusLines);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);

    close_ = new QPushButton(UiText(program, "dlg.148.ctl.1"), this);
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setEnabled(false);
    // Neither button is an auto-default one, so Enter pressed elsewhere in the dialog does not set
    // off a stop or a close.
    close_->setAutoDefault(false);
    cancel_ = new QPushButton(UiText(program, "dlg.148.ctl.2"), this);
    cancel_->setObjectName(QStringLiteral("stopButton"));
    cancel_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &ProgressDialog::reject);
    connect(cancel_, &QPushButton::clicked, this, &ProgressDialog::Cancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(bar_);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    setFixedWidth(kDialogWidth);
    // The size hint is right only once the layout is filled and the status label has its two-line
    // minimum height.
    setFixedHeight(sizeHint().height());
}

void ProgressDialog::SetStatusText(std::u16string_view text) {
    // Status texts break their lines with CR LF; a label wants LF alone.
    status_->setText(ToQString(text).remove(QLatin1Char('\r')));
}

// QProgressBar ignores a value outside its range, so without the clamp 130 would leave the bar
// where it was instead of filling it.
void ProgressDialog::SetPercent(int percent) { bar_->setValue(std::clamp(percent, 0, 100)); }

// Once the run has ended, a late call cannot enable the button again.
void ProgressDialog::SetCancelEnabled(bool enabled) { cancel_->setEnabled(enabled && !ended_); }

void ProgressDialog::Finish() {
    // Set before done(), so that reject and closeEvent already treat the run as over.
    ended_ = true;
    close_->setEnabled(true);
    cancel_->setEnabled(false);
    done(QDialog::Accepted);
}

// The check is needed because reject and closeEvent call this directly, even while the button is
// disabled. Nothing resets the flag, so a request stays on record.
void ProgressDialog::Cancel() {
    if (cancel_->isEnabled()) cancelled_ = true;
}

void ProgressDialog::reject() {
    if (ended_) {
        QDialog::reject();
    } else {
        Cancel();
    }
}

// Does not call QDialog::closeEvent, which would go through reject(). Ignoring the event keeps the
// window open during the run.
void ProgressDialog::closeEvent(QCloseEvent* event) {
    if (ended_) {
        event->accept();
        return;
    }
    Cancel();
    event->ignore();
}

}  // namespace pelvano
