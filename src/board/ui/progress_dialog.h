// Dialog 148 "CPUボードへのデータ書き込み", the progress of a ROM write or firmware update: the
// status text (1700), the bar 0-100 (1699), "閉じる" (1), disabled until the run has ended,
// and "中止" (2). The host opens it before the board worker starts and closes it after the
// worker has ended (the user-interface thread keeps serving events meanwhile); what
// "中止" does while starting up or writing is the worker's own rule, which the host's
// ProgressCancelled passes on.
#pragma once

#include <QDialog>
#include <string_view>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pelvano {

class Program;

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    ProgressDialog(Program& program, QWidget* parent);

    void SetStatusText(std::u16string_view text);
    // The bar, held within 0-100.
    void SetPercent(int percent);
    // Whether "中止" was pressed (also by Escape or the close box while it could be).
    bool cancelled() const { return cancelled_; }
    void SetCancelEnabled(bool enabled);
    // The run has ended: "閉じる" is enabled, "中止" disabled, and the dialog goes (finished()
    // is emitted).
    void Finish();
    bool runEnded() const { return ended_; }

    QLabel* statusText() const { return status_; }
    QProgressBar* progressBar() const { return bar_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    // Escape and the close box are "中止" while it is enabled and "閉じる" after the end;
    // otherwise they do nothing, so the dialog never goes while its worker runs.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Cancel();

    QLabel* status_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool cancelled_ = false;
    bool ended_ = false;
};

}  // namespace pelvano
