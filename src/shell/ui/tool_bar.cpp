/*
 * Builds the toolbar from a ToolbarModel computed once in the constructor and keeps it in step
 * with the program. Command buttons and the apply button report clicks through commandTriggered,
 * while the spins change the play settings directly and then have ShowSpinValues() read them back.
 * ApplyState() enables and ticks the controls from outside. Separators are no widgets:
 * paintEvent() draws them from the same model that placed the buttons.
 */
#include "shell/ui/tool_bar.h"

#include <QMenu>
#include <QPainter>
#include <QStringList>
#include <QToolTip>

#include "base/command_names.h"
#include "base/ui/qt_text.h"
#include "editing/edit_state.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "shell/ui/toolbar_icons.h"
#include "shell/ui/up_down_control.h"

namespace pelvano {

namespace {

// Characters a line should not start with; they stay on the line before.
bool ClosesLine(QChar c) { return QStringLiteral("、。，．）」』！？ー").contains(c); }

// Runs of Latin letters, digits and punctuation stay together; every other character (kana,
// kanji) is a place to break at.
QStringList Tokens(const QString& line) {
    // "ab cd、e" gives "ab", " ", "cd", "、" and "e": a blank is a token of its own. No token is
    // empty, which lets WrapTooltip() call front() without a check.
    QStringList tokens;
    QString word;
    for (QChar c : line) {
        if (c.unicode() < 0x80 && !c.isSpace()) {
            word += c;
            continue;
        }
        if (!word.isEmpty()) tokens << word;
        word.clear();
        tokens << QString(c);
    }
    if (!word.isEmpty()) tokens << word;
    return tokens;
}

QRect ToQRect(const ToolbarRect& r) { return QRect(r.x, r.y, r.width, r.height); }

// The first paragraph of a tooltip's message, unwrapped: what screen readers call a control
// that shows only an icon or a number.
QString AccessibleNameOf(Program& program, MessageId tooltipMessage) {
    QString text = ToQString(program.ResString(tooltipMessage));
    // Carriage returns go first so that a CRLF message splits as an LF one does; "Play\r\nStarts
    // it" gives "Play". A text without a line break is returned whole.
    text.remove(QLatin1Char('\r'));
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

}  // namespace

// Fills each line greedily, token by token. With a width of 280, a line of 270 and a token of 20
// make 290, so the line is put out and the token starts the next one. The result can still exceed
// the width in two cases: a single token wider than `width` is not split, and a closing mark stays
// on its line even when it no longer fits.
QString WrapTooltip(const QString& text, const QFontMetrics& metrics, int width) {
    QString plain = text;
    plain.remove('\r');
    QStringList out;
    for (const QString& paragraph : plain.split('\n')) {
        QString line;
        for (const QString& token : Tokens(paragraph)) {
            const QString candidate = line + token;
            if (line.isEmpty() || metrics.horizontalAdvance(candidate) <= width ||
                ClosesLine(token.front())) {
                line = candidate;
                continue;
            }
            out << line.trimmed();
            // A blank at the break is dropped, or the new line would begin with it.
            line = token.front().isSpace() ? QString() : token;
        }
        // Runs for an empty paragraph too, which keeps the blank lines of the text.
        out << line.trimmed();
    }
    return out.join('\n');
}

// The model is taken from the display settings here and not rebuilt later, so other settings need
// a new ToolBar. The optional groups leave their pointers null when the model lacks them, which is
// why later methods test them.
ToolBar::ToolBar(Program& program, QWidget* parent)
    : QWidget(parent), program_(program), model_(BuildToolbarModel(program.display)) {
    setObjectName(QStringLiteral("toolbar"));
    setAutoFillBackground(true);
    // Tips look like balloons: a soft background, a frame and some room around the text.
    setStyleSheet(
        QStringLiteral("QToolTip { background: #fffbe6; color: #1d2433; border: 1px "
                       "solid #8c8468; border-radius: 4px; padding: 4px; }"));
    for (const ToolbarEntry& entry : model_.entries) {
        if (entry.separator()) continue;
        const ToolbarButtonInfo& info = kToolbarButtonTable[static_cast<size_t>(entry.button)];
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromStdString(ToolbarButtonName(info.commandId)));
        b->setAutoRaise(true);
        b->setIcon(ToolbarIcon(entry.button));
        b->setIconSize(QSize(kToolbarImageWidth, kToolbarImageHeight));
        b->setGeometry(ToQRect(entry.rect));
        b->setToolTip(Tooltip(info.tooltipMessage));
        // Icons have no text: screen readers take the tooltip's first line as the name.
        b->setAccessibleName(AccessibleNameOf(program_, info.tooltipMessage));
        b->setFocusPolicy(Qt::NoFocus);
        b->setCheckable(info.kind == ToolbarButtonKind::Check);
        // With this popup mode the arrow opens the menu while the rest of the button still emits
        // clicked and so triggers its command.
        if (info.kind == ToolbarButtonKind::DropDown) {
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
        const int id = info.commandId;
        connect(b, &QToolButton::clicked, this, [this, id] { emit commandTriggered(id); });
        buttons_.insert(id, b);
    }
    if (model_.loop) BuildLoopControls(*model_.loop);
    if (model_.override) BuildOverrideControls(*model_.override);
    // The play settings must be reset before ShowSpinValues(), which reads them; the other way
    // round the labels would show the values from before the reset.
    ResetPlaySettings(program_, model_);
    ShowSpinValues();
    setMinimumHeight(kToolbarHeight);
}

ToolBar::~ToolBar() { ClearPlaySettings(program_); }

QString ToolBar::Tooltip(MessageId message) const {
    // Measured with the font tooltips are drawn in, not the toolbar's own, so that the breaks fit
    // the balloon.
    return WrapTooltip(ToQString(program_.ResString(message)), QFontMetrics(QToolTip::font()),
                       kTooltipWidth);
}

namespace {

QLabel* NumberText(QWidget* parent, const QString& name, const ToolbarRect& rect) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMargin(0);
    label->setIndent(3);
    // The Base role has an effect because the label fills its own background; together with the
    // sunken frame it makes the label look like an input field.
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Base);
    label->setGeometry(ToQRect(rect));
    return label;
}

}  // namespace

void ToolBar::BuildLoopControls(const LoopControls& loop) {
    const QString tip = Tooltip(kMsgTipLoopCount);
    loopText_ = NumberText(this, QStringLiteral("loopCountText"), loop.text);
    loopText_->setToolTip(tip);
    loopText_->setAccessibleName(AccessibleNameOf(program_, kMsgTipLoopCount));
    loopSpin_ = new UpDownControl(this);
    loopSpin_->setObjectName(QStringLiteral("loopCountSpin"));
    // The arrows stand as tall as the number beside them.
    loopSpin_->setGeometry(
        ToQRect(loop.upDown).adjusted(0, 0, 0, loop.text.height - loop.upDown.height));
    loopSpin_->setToolTip(tip);
    loopSpin_->setAccessibleName(AccessibleNameOf(program_, kMsgTipLoopCount));
    // The label is filled from the stored setting, not by adding `delta` to the shown number, so
    // the two cannot drift apart.
    connect(loopSpin_, &UpDownControl::stepped, this, [this](int delta) {
        StepLoopCount(program_, delta);
        ShowSpinValues();
    });
}

void ToolBar::BuildOverrideControls(const OverrideControls& override) {
    const QString tip = Tooltip(kMsgTipOverride);
    overrideText_ = NumberText(this, QStringLiteral("overrideText"), override.text);
    overrideText_->setToolTip(tip);
    overrideText_->setAccessibleName(AccessibleNameOf(program_, kMsgTipOverride));
    auto* percent = new QLabel(ToQString(program_.resources().UiText("toolbar.percent")), this);
    percent->setObjectName(QStringLiteral("overridePercent"));
    percent->setAlignment(Qt::AlignCenter);
    percent->setGeometry(ToQRect(override.percent));
    overrideSpin_ = new UpDownControl(this);
    overrideSpin_->setObjectName(QStringLiteral("overrideSpin"));
    // adjusted() moves the bottom edge by the difference in height: arrows of 16 beside a number
    // of 20 grow by 4 to 20.
    overrideSpin_->setGeometry(
        ToQRect(override.upDown).adjusted(0, 0, 0, override.text.height - override.upDown.height));
    overrideSpin_->setToolTip(tip);
    overrideSpin_->setAccessibleName(AccessibleNameOf(program_, kMsgTipOverride));
    connect(overrideSpin_, &UpDownControl::stepped, this, [this](int delta) {
        StepOverridePercent(program_, delta);
        ShowSpinValues();
    });
    // This button is not in buttons_, so ApplyState() handles it together with the spins.
    apply_ = new QPushButton(ToQString(program_.ResString(kMsgApplyCaption)), this);
    apply_->setObjectName(QStringLiteral("applyOverrideButton"));
    apply_->setGeometry(ToQRect(override.apply));
    apply_->setToolTip(tip);
    apply_->setFocusPolicy(Qt::NoFocus);
    connect(apply_, &QPushButton::clicked, this,
            [this] { emit commandTriggered(kCmdApplyOverride); });
}

void ToolBar::SetDropDownMenu(QMenu* menu) {
    // Does nothing when the display settings hide the button. setMenu() does not take ownership of
    // the menu.
    if (QToolButton* b = button(kCmdAlignToReference)) b->setMenu(menu);
}

void ToolBar::ApplyState(const std::function<CommandState(int)>& state, bool controlsEnabled) {
    for (auto it = buttons_.begin(); it != buttons_.end(); ++it) {
        const CommandState s = state(it.key());
        it.value()->setEnabled(s.enabled);
        // A click has already flipped a checkable button by itself; this sets it back to the
        // command's real state. setChecked() emits no clicked signal, so no command is triggered
        // from here.
        if (it.value()->isCheckable()) it.value()->setChecked(s.checked);
    }
    for (QWidget* w : {static_cast<QWidget*>(loopSpin_), static_cast<QWidget*>(overrideSpin_),
                       static_cast<QWidget*>(apply_)}) {
        if (w) w->setEnabled(controlsEnabled);
    }
}

void ToolBar::ShowSpinValues() {
    if (loopText_) loopText_->setText(QString::number(GetLoopCount(program_)));
    if (overrideText_) overrideText_->setText(QString::number(GetOverridePercent(program_)));
}

void ToolBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);
    for (const ToolbarEntry& entry : model_.entries) {
        if (!entry.separator()) continue;
        // A dark line with a light one to its right looks like a groove. An entry at x 100 with
        // width 8 gets them at 103 and 104.
        const int x = entry.rect.x + entry.rect.width / 2 - 1;
        const int top = entry.rect.y + 2, bottom = entry.rect.y + entry.rect.height - 3;
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(x, top, x, bottom);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(x + 1, top, x + 1, bottom);
    }
}

}  // namespace pelvano
