// The two detail dialogs of an analog condition of the operation map: dialog 160 "閾値以上/
// 以下" (a threshold) and dialog 161 "変数=設定値" (a trigger value and a mask of valid bits).
// While the board is online both show the variable's live value, read every 200 ms on a
// thread of their own.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "base/ui/owner_window.h"
#include "board/live_variable.h"
#include "files/operation_map_editor.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace pelvano {

class Program;

class ThresholdDialog : public QDialog {
    Q_OBJECT
public:
    ThresholdDialog(Program& program, OperationMapEditor& editor, int condition, QWidget* parent);
    ~ThresholdDialog() override;

    QLineEdit* thresholdEdit() const { return threshold_; }
    QLabel* liveValue() const { return live_; }

public slots:
    void accept() override;
    void done(int result) override;

private:
    void ShowLive();

    Program& program_;
    OwnerWindowScope owner_;
    ThresholdConditionEditor rules_;
    QLineEdit* threshold_ = nullptr;
    QLabel* live_ = nullptr;
    std::unique_ptr<LiveVariable> reader_;
};

class BitPatternDialog : public QDialog {
    Q_OBJECT
public:
    BitPatternDialog(Program& program, OperationMapEditor& editor, int condition, QWidget* parent);
    ~BitPatternDialog() override;

    QLabel* valueLine() const { return valueLine_; }
    QLabel* maskedLine() const { return maskedLine_; }
    QLabel* triggerLine() const { return triggerLine_; }

public slots:
    void accept() override;
    void done(int result) override;

private:
    void ShowLines();

    Program& program_;
    OwnerWindowScope owner_;
    BitPatternConditionEditor rules_;
    std::array<QRadioButton*, 8> triggerOn_{};
    std::array<QRadioButton*, 8> triggerOff_{};
    std::array<QCheckBox*, 8> valid_{};
    QLabel* valueLine_ = nullptr;
    QLabel* maskedLine_ = nullptr;
    QLabel* triggerLine_ = nullptr;
    std::unique_ptr<LiveVariable> reader_;
};

}  // namespace pelvano
