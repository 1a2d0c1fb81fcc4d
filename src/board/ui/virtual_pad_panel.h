// The "仮想コントローラ" panel: the virtual board's simulated controller on screen (its
// buttons and sticks, the controller type) and its mode switch with the reset button, so
// that an operation map or an auto-demo written into the virtual board can be tried without
// a robot. One panel at a time; it stays open beside the main window.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "board/virtual_pad.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace pelvano {

class Program;

class VirtualPadPanel : public QDialog {
    Q_OBJECT
public:
    VirtualPadPanel(Program& program, QWidget* parent);
    ~VirtualPadPanel() override;

    // Shows the panel over `owner`, making one when none is open.
    static VirtualPadPanel* Open(Program& program, QWidget* owner);

    const VirtualPadState& pad() const { return pad_; }
    VirtualPadLink& link() { return *link_; }
    QAbstractButton* button(int input) const;
    QSlider* stick(int index) const { return sticks_[static_cast<size_t>(index)]; }
    QSpinBox* modeSwitch() const { return mode_; }

private:
    QAbstractButton* PadButton(int input, const QString& text, const char* name);
    void SetInput(int input, bool down);
    void SendPad();
    void ShowAnswer();

    Program& program_;
    std::unique_ptr<VirtualPadLink> link_;
    VirtualPadState pad_;
    std::array<QAbstractButton*, 16> buttons_{};
    std::array<QSlider*, 4> sticks_{};  // LX, LY, RX, RY
    QCheckBox* hold_ = nullptr;
    QRadioButton* gamePad_ = nullptr;
    QRadioButton* padrix_ = nullptr;
    QSpinBox* mode_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace pelvano
