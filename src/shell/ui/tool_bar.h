// The toolbar under the menu bar: the command buttons the display settings show, in their
// groups, the loop-count spin and the play-time override spin with "%" and "反映". Buttons
// are named after their command ("toolbarNewMotionButton"); the spins' parts are
// "loopCountText", "loopCountSpin", "overrideText", "overridePercent", "overrideSpin" and
// "applyOverrideButton".
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "shell/menu_state.h"
#include "shell/toolbar_model.h"

class QMenu;

namespace pelvano {

class Program;
class UpDownControl;

// Tooltips are at most this wide; longer texts are broken into lines.
inline constexpr int kTooltipWidth = 280;
// `text` broken into lines no wider than `width`: at blanks where there are any, anywhere in
// Japanese text; the text's own line breaks are kept.
QString WrapTooltip(const QString& text, const QFontMetrics& metrics, int width);

class ToolBar : public QWidget {
    Q_OBJECT
public:
    // Builds the toolbar from the display settings; the spins start again at 3 and 100.
    ToolBar(Program& program, QWidget* parent);
    ~ToolBar() override;

    const ToolbarModel& model() const { return model_; }
    // The button of a command, null when the display settings hide it.
    QToolButton* button(int commandId) const { return buttons_.value(commandId); }
    // The menu the drop-down arrow of the reference-pose button opens.
    void SetDropDownMenu(QMenu* menu);

    // Enables and ticks every button by `state`; the spins and "反映" follow `controlsEnabled`.
    void ApplyState(const std::function<CommandState(int)>& state, bool controlsEnabled);
    // Shows the spins' values as the play settings hold them.
    void ShowSpinValues();

signals:
    void commandTriggered(int commandId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString Tooltip(MessageId message) const;
    void BuildLoopControls(const LoopControls& loop);
    void BuildOverrideControls(const OverrideControls& override);

    Program& program_;
    ToolbarModel model_;
    QMap<int, QToolButton*> buttons_;
    QLabel* loopText_ = nullptr;
    UpDownControl* loopSpin_ = nullptr;
    QLabel* overrideText_ = nullptr;
    UpDownControl* overrideSpin_ = nullptr;
    QPushButton* apply_ = nullptr;
};

}  // namespace pelvano
