// The menus built from the resource module: the menu bar (menu 101) with the keys of
// accelerator table 115 shown beside the items, the pose-area and motion-area popups (107,
// 112) and the reference-pose drop-down (134). Items are QActions named "id<command>".
#pragma once

#include <QList>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <memory>

#include "base/menu_entry.h"
#include "shell/menu_layout.h"
#include "shell/menu_state.h"

namespace pelvano {

class Program;

// A chosen item: a command id, or a reference pose chosen by index (their ids overlap other
// commands, so they travel separately).
struct MenuChoice {
    int commandId = 0;
    int referencePose = -1;
};

// Fills `menu` with the entries of a submenu the program builds. Reference-pose entries keep
// their index in the action; every entry follows `state`.
void FillDynamicMenu(QMenu* menu, DynamicMenu kind, const MenuEntries& entries, bool locked);
MenuEntries DynamicMenuEntries(Program& program, DynamicMenu kind);
// What a triggered action of our menus stands for.
MenuChoice ChoiceOf(const QAction* action);

class MenuBar : public QMenuBar {
    Q_OBJECT
public:
    MenuBar(Program& program, QWidget* parent);

    // The action of a command in the menu bar; null for commands without a menu item.
    QAction* action(int commandId) const { return actions_.value(commandId); }
    // Hidden actions for the keys without a menu item (Backspace, Ctrl+A, Numpad 0); the main
    // window adds them to itself so that their keys work.
    const QList<QAction*>& acceleratorActions() const { return acceleratorActions_; }

    // Enables and ticks every item, greys everything but Stop and Servo while `locked`, and
    // rebuilds the recent-project and reference-pose submenus when their entries changed.
    void Refresh(bool locked);

signals:
    void chosen(MenuChoice choice);

private:
    void Populate(QMenu* menu, const MenuItem& popup);

    Program& program_;
    QMap<int, QAction*> actions_;
    QList<QMenu*> popups_;
    QList<QAction*> acceleratorActions_;
    QMap<QMenu*, DynamicMenu> dynamicMenus_;
    QMap<QMenu*, MenuEntries> shownEntries_;
    QMap<QMenu*, bool> shownLocked_;
};

// A popup menu (107, 112 or 134) ready to be shown; it follows the popup rules (Undo and Redo
// greyed without history steps) and carries the accelerator keys as text only.
std::unique_ptr<QMenu> BuildPopupMenu(Program& program, int menuId, QWidget* parent);

}  // namespace pelvano
