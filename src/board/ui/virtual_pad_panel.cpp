/*
 * Turns button presses and slider moves into one pad state, pad_, and hands the whole of it to the
 * link after a change. Each control's signal edits its own field, then SendPad queues a copy as a
 * text line, which the link's thread sends while the screen goes on. Answers don't arrive by
 * signal: a timer polls the last one and fills or clears the status line. Open reuses a panel
 * already on screen, where the constructor would make a second one. Closing deletes the panel, and
 * its destructor releases the buttons through the link.
 */
#include "board/ui/virtual_pad_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "shell/program.h"

namespace pelvano {

namespace {

// Must equal the stick defaults of VirtualPadState: the sliders are set to it before their signals
// are connected, so pad_ isn't told.
constexpr int kStickRest = 0x80;
// The panel reads the link's last answer at this pace to show a board that is no virtual one.
constexpr int kAnswerCheckMs = 300;

QString Res(Program& program, MessageId id) { return ToQString(program.ResString(id)); }

}  // namespace

VirtualPadPanel::VirtualPadPanel(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), link_(std::make_unique<VirtualPadLink>(program.board)) {
    setObjectName(QStringLiteral("virtualControllerPanel"));
    setWindowTitle(UiText(program, "wnd.vpad.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    // Controller type.
    gamePad_ = new QRadioButton(UiText(program, "wnd.vpad.ctl.gamepad"), this);
    gamePad_->setObjectName(QStringLiteral("gamePadRadio"));
    gamePad_->setChecked(true);
    padrix_ = new QRadioButton(UiText(program, "wnd.vpad.ctl.padrix"), this);
    padrix_->setObjectName(QStringLiteral("padrixRadio"));
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(gamePad_);
    typeRow->addWidget(padrix_);
    typeRow->addStretch();
    // The two radios share a parent and so exclude each other: picking the second one unchecks
    // this one, and this single signal reports both directions.
    connect(gamePad_, &QRadioButton::toggled, this, [this](bool on) {
        pad_.type = on ? 1 : 2;
        SendPad();
    });

    // Buttons, laid out as on the pad: shoulders, the cross on the left, the four symbols on
    // the right, SELECT between them.
    auto* buttons = new QGroupBox(UiText(program, "wnd.vpad.group.buttons"), this);
    auto* grid = new QGridLayout(buttons);
    grid->addWidget(PadButton(kPadL2, Res(program, kMsgPadL2), "l2Button"), 0, 0);
    grid->addWidget(PadButton(kPadL1, Res(program, kMsgPadL1), "l1Button"), 0, 1);
    grid->addWidget(PadButton(kPadR1, Res(program, kMsgPadR1), "r1Button"), 0, 5);
    grid->addWidget(PadButton(kPadR2, Res(program, kMsgPadR2), "r2Button"), 0, 6);
    grid->addWidget(PadButton(kPadFront, Res(program, kMsgFront), "frontButton"), 1, 1);
    grid->addWidget(PadButton(kPadLeft, Res(program, kMsgLeft), "leftButton"), 2, 0);
    grid->addWidget(PadButton(kPadRight, Res(program, kMsgRight), "rightButton"), 2, 2);
    grid->addWidget(PadButton(kPadBack, Res(program, kMsgBack), "backButton"), 3, 1);
    grid->addWidget(PadButton(kPadSelect, QStringLiteral("SELECT"), "selectButton"), 3, 3);
    grid->addWidget(PadButton(kPadTriangle, Res(program, kMsgPadTriangle), "triangleButton"), 1, 5);
    grid->addWidget(PadButton(kPadSquare, Res(program, kMsgPadSquare), "squareButton"), 2, 4);
    grid->addWidget(PadButton(kPadCircle, Res(program, kMsgPadCircle), "circleButton"), 2, 6);
    grid->addWidget(PadButton(kPadCross, Res(program, kMsgPadCross), "crossButton"), 3, 5);
    grid->setColumnMinimumWidth(3, buttons_[kPadSelect]->minimumWidth() + 24);
    hold_ = new QCheckBox(UiText(program, "wnd.vpad.ctl.hold"), buttons);
    hold_->setObjectName(QStringLiteral("holdButtonsCheck"));
    grid->addWidget(hold_, 4, 0, 1, 7);
    connect(hold_, &QCheckBox::toggled, this, [this](bool on) {
        // Inputs 2, 5 and 7 have no button, so their slots are null.
        for (QAbstractButton* b : buttons_) {
            if (!b) continue;
            // Unchecking has to come first, while the button is still checkable: it emits toggled,
            // which clears the input. setCheckable(false) alone drops the checked state without
            // that signal, and the input would stay down.
            if (!on && b->isChecked()) b->setChecked(false);
            b->setCheckable(on);
        }
    });

    // Sticks.
    auto* stickGroup = new QGroupBox(UiText(program, "wnd.vpad.group.sticks"), this);
    auto* stickGrid = new QGridLayout(stickGroup);
    static constexpr const char* kStickKeys[] = {"wnd.vpad.label.lx", "wnd.vpad.label.ly",
                                                 "wnd.vpad.label.rx", "wnd.vpad.label.ry"};
    static constexpr const char* kStickNames[] = {"leftStickXSlider", "leftStickYSlider",
                                                  "rightStickXSlider", "rightStickYSlider"};
    // Row s, sticks_[s] and the axes list below share the order LX, LY, RX, RY; changing one alone
    // would move the wrong axis.
    for (int s = 0; s < 4; ++s) {
        auto* label = new QLabel(UiText(program, kStickKeys[s]), stickGroup);
        auto* slider = new QSlider(Qt::Horizontal, stickGroup);
        slider->setObjectName(QString::fromLatin1(kStickNames[s]));
        slider->setRange(0, 255);
        slider->setValue(kStickRest);
        slider->setPageStep(32);
        slider->setAccessibleName(label->text());
        label->setBuddy(slider);
        auto* value = new QLabel(QString::number(kStickRest), stickGroup);
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
        stickGrid->addWidget(label, s, 0);
        stickGrid->addWidget(slider, s, 1);
        stickGrid->addWidget(value, s, 2);
        sticks_[static_cast<size_t>(s)] = slider;
        connect(slider, &QSlider::valueChanged, this, [this, s, value](int v) {
            value->setNum(v);
            uint8_t* axes[] = {&pad_.lx, &pad_.ly, &pad_.rx, &pad_.ry};
            *axes[s] = static_cast<uint8_t>(v);
            SendPad();
        });
    }
    QPushButton* centre = DialogButton(program, "wnd.vpad.ctl.centre", "centreSticksButton", this);
    stickGrid->addWidget(centre, 4, 1, 1, 2, Qt::AlignRight);
    connect(centre, &QPushButton::clicked, this, [this] {
        // A slider already at rest emits no valueChanged, so only the moved axes queue a pad line,
        // and lines still waiting at the end of the queue merge into one.
        for (QSlider* slider : sticks_) slider->setValue(kStickRest);
    });
    stickGrid->setColumnStretch(1, 1);

    // Mode switch and reset.
    auto* modeGroup = new QGroupBox(UiText(program, "wnd.vpad.group.mode"), this);
    mode_ = new QSpinBox(modeGroup);
    mode_->setObjectName(QStringLiteral("modeSwitchSpin"));
    mode_->setRange(-1, 9);
    mode_->setValue(0);
    mode_->setSpecialValueText(UiText(program, "wnd.vpad.text.no_mode"));
    mode_->setAccessibleName(modeGroup->title());
    QPushButton* reset = DialogButton(program, "wnd.vpad.ctl.reset", "resetBoardButton", this);
    reset->setToolTip(UiText(program, "wnd.vpad.tip.reset"));
    auto* modeRow = new QHBoxLayout(modeGroup);
    modeRow->addWidget(mode_);
    modeRow->addWidget(reset);
    modeRow->addStretch();
    connect(reset, &QPushButton::clicked, this, [this] {
        // Queues the mode line and then the reset; the pad sent below lands behind them, as the
        // link merges a pad line only into another pad line.
        link_->ResetInto(mode_->value());
        // The pad keeps what it showed across the reset.
        SendPad();
    });

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("panelStatusLabel"));
    status_->setWordWrap(true);
    QPushButton* close = DialogButton(program, "wnd.vpad.ctl.close", "closeButton", this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(typeRow);
    layout->addWidget(buttons);
    layout->addWidget(stickGroup);
    layout->addWidget(modeGroup);
    layout->addLayout(bottom);

    auto* answers = new QTimer(this);
    connect(answers, &QTimer::timeout, this, &VirtualPadPanel::ShowAnswer);
    answers->start(kAnswerCheckMs);
    // Gives the board the panel's starting state and brings the first answer, without which
    // ShowAnswer has nothing to judge.
    SendPad();
}

VirtualPadPanel::~VirtualPadPanel() {
    // The pad is let go when the panel goes, so no button stays pressed on the board.
    pad_.buttons = 0;
    // link_ is destroyed after this body, and its destructor works off the queue before it joins
    // the thread, so this last line still gets its turn.
    link_->SetPad(pad_);
}

VirtualPadPanel* VirtualPadPanel::Open(Program& program, QWidget* owner) {
    // A panel found here is reused with its own program, pad state and position; `program` and
    // `owner` then go unused.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<VirtualPadPanel*>(w)) {
            panel->show();
            panel->raise();
            panel->activateWindow();
            return panel;
        }
    }
    auto* panel = new VirtualPadPanel(program, owner);
    // Beside the main window, so the robot's motion stays in view.
    if (QWidget* window = owner ? owner->window() : nullptr) {
        panel->adjustSize();
        QPoint at = window->frameGeometry().topRight() + QPoint(8, 0);
        if (const QScreen* screen = window->screen()) {
            const QRect room = screen->availableGeometry();
            // With a work area from 0 to 1919 and a panel 400 wide, a window ending at 1919 asks
            // for 1927 and gets 1519.
            at.setX(std::min(at.x(), room.right() - panel->frameGeometry().width()));
            at.setY(std::min(at.y(), room.bottom() - panel->frameGeometry().height()));
            // Applied last, so a panel larger than the work area keeps its top left corner in
            // view.
            at = QPoint(std::max(at.x(), room.left()), std::max(at.y(), room.top()));
        }
        panel->move(at);
    }
    panel->show();
    return panel;
}

QAbstractButton* VirtualPadPanel::button(int input) const {
    return input >= 0 && input < 16 ? buttons_[static_cast<size_t>(input)] : nullptr;
}

QAbstractButton* VirtualPadPanel::PadButton(int input, const QString& text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default, so Enter would otherwise press a pad button.
    b->setAutoDefault(false);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("SELECT")) + 16);
    // Held while the mouse or Space holds it; with "hold" ticked, each click toggles it.
    connect(b, &QPushButton::pressed, this, [this, b, input] {
        // In hold mode toggled alone drives the input; acting on press and release as well would
        // clear it at the end of the click that set it.
        if (!b->isCheckable()) SetInput(input, true);
    });
    connect(b, &QPushButton::released, this, [this, b, input] {
        if (!b->isCheckable()) SetInput(input, false);
    });
    connect(b, &QPushButton::toggled, this, [this, input](bool on) { SetInput(input, on); });
    buttons_[static_cast<size_t>(input)] = b;
    return b;
}

// Input 4 gives the bit 0x0010, which is set or masked out without touching the other buttons'
// bits. `input` must be 0-15 to fit the 16-bit word.
void VirtualPadPanel::SetInput(int input, bool down) {
    const auto bit = static_cast<uint16_t>(1u << input);
    const uint16_t buttons = down ? pad_.buttons | bit : pad_.buttons & ~bit;
    if (buttons == pad_.buttons) return;
    pad_.buttons = buttons;
    SendPad();
}

void VirtualPadPanel::SendPad() { link_->SetPad(pad_); }

void VirtualPadPanel::ShowAnswer() {
    // Before the first line has gone out, the empty answer says nothing about the board.
    if (link_->sent() == 0) return;
    const std::string answer = link_->lastAnswer();
    // Tests the prefix only, so "ok ..." clears the line, while an error or an empty answer shows
    // the text.
    status_->setText(answer.rfind("ok", 0) == 0 ? QString()
                                                : UiText(program_, "wnd.vpad.text.not_virtual"));
}

}  // namespace pelvano
