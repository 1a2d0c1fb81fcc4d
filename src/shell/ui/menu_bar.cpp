/*
 * Turns the menu layout into Qt menus and turns a triggered action back into a MenuChoice.
 * PopulateMenu is the shared walk over the layout; its hooks let the menu bar record the actions
 * it must update later, while a popup sets their state once as it is built. Each action carries
 * its command id or reference-pose index as a property, which ChoiceOf reads back. The menu bar
 * lives as long as the window and is brought up to date by Refresh; a popup is built anew for each
 * showing.
 */
#include "shell/ui/menu_bar.h"

#include <QKeySequence>

#include "base/command_names.h"
#include "base/reference_pose_file.h"
#include "base/resources.h"
#include "base/ui/qt_text.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "shell/recent_projects.h"

namespace pelvano {

namespace {

// An action gets one of these two properties, not both, and ChoiceOf tells the kinds apart by
// which one is present.
constexpr const char* kCommandProperty = "pelvanoCommand";
constexpr const char* kReferenceProperty = "pelvanoReferencePose";

// `liveKeys` makes the accelerator work; otherwise it is only shown beside the text.
QAction* CommandAction(Program& program, int menuId, int commandId, QObject* parent,
                       bool liveKeys) {
    auto* a =
        new QAction(ToQString(MenuCommandText(program.resources(), menuId, commandId)), parent);
    a->setObjectName(QString::fromStdString(CommandActionName(commandId)));
    a->setProperty(kCommandProperty, commandId);
    const std::u16string_view key = AcceleratorKey(program.resources(), commandId);
    if (!key.empty()) {
        a->setShortcut(QKeySequence::fromString(ToQString(key), QKeySequence::PortableText));
        // With the widget context the key text still shows in the menu, but the key does not
        // compete with the menu bar's action. Two live actions with the same key in one window
        // would be ambiguous to Qt, and neither would trigger.
        if (!liveKeys) a->setShortcutContext(Qt::WidgetShortcut);
    }
    // Only these three can show a tick; the code that applies states skips setChecked for the
    // rest.
    a->setCheckable(commandId == kCmdOnline || commandId == kCmdServo ||
                    commandId == kCmdStatusWindow);
    return a;
}

// Callbacks PopulateMenu makes as it goes; an empty one is skipped. `command` gets each fixed
// item, `submenu` each submenu, and `dynamic` those submenus whose entries the program supplies.
struct PopulateHooks {
    std::function<void(QAction*, int)> command;
    std::function<void(QMenu*, DynamicMenu)> dynamic;
    std::function<void(QMenu*)> submenu;
};

void PopulateMenu(Program& program, QMenu* menu, const MenuItem& popup, int menuId, bool liveKeys,
                  const PopulateHooks& hooks) {
    for (const MenuItem& item : popup.items) {
        switch (item.kind) {
            case MenuItemKind::Separator:
                menu->addSeparator();
                break;
            case MenuItemKind::Command: {
                QAction* a = CommandAction(program, menuId, item.commandId, menu, liveKeys);
                menu->addAction(a);
                if (hooks.command) hooks.command(a, item.commandId);
                break;
            }
            case MenuItemKind::Submenu: {
                QMenu* sub = menu->addMenu(ToQString(program.resources().UiText(item.titleKey)));
                if (hooks.submenu) hooks.submenu(sub);
                // A program-filled submenu is left empty here and passed to the hook, which fills
                // it or notes it for later. Other submenus are walked recursively with the same
                // hooks, so nested items are recorded too.
                if (item.dynamic != DynamicMenu::None) {
                    if (hooks.dynamic) hooks.dynamic(sub, item.dynamic);
                } else {
                    PopulateMenu(program, sub, item, menuId, liveKeys, hooks);
                }
                break;
            }
        }
    }
}

// Tells Refresh whether a submenu can stay as it is. The order of entries counts, and a new
// visible field in MenuEntry has to be compared here as well, or a change in it alone would not
// reach the screen.
bool SameEntries(const MenuEntries& a, const MenuEntries& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].commandId != b[i].commandId || a[i].text != b[i].text ||
            a[i].greyed != b[i].greyed || a[i].checked != b[i].checked) {
            return false;
        }
    }
    return true;
}

}  // namespace

MenuEntries DynamicMenuEntries(Program& program, DynamicMenu kind) {
    switch (kind) {
        case DynamicMenu::RecentProjects:
            return BuildRecentProjectsMenu(program);
        case DynamicMenu::ReferencePoses:
            return BuildReferencePoseMenu(program);
        case DynamicMenu::None:
            break;
    }
    return {};
}

void FillDynamicMenu(QMenu* menu, DynamicMenu kind, const MenuEntries& entries, bool locked) {
    // Clearing deletes the menu's own actions, so pointers kept from an earlier fill are no longer
    // valid.
    menu->clear();
    for (const MenuEntry& entry : entries) {
        QAction* a = menu->addAction(ToQString(entry.text));
        const CommandState state = DynamicEntryState(entry, locked);
        a->setEnabled(state.enabled);
        // Only ticked entries are checkable, so the others show no empty check mark.
        a->setCheckable(state.checked);
        a->setChecked(state.checked);
        if (kind == DynamicMenu::ReferencePoses) {
            // By place in the list: the id of the fifth pose is also "edit reference poses".
            const int index = entry.commandId - kCmdReferencePoseFirst;
            a->setObjectName(QStringLiteral("referencePose%1Action").arg(index));
            a->setProperty(kReferenceProperty, index);
        } else {
            a->setObjectName(QString::fromStdString(CommandActionName(entry.commandId)));
            a->setProperty(kCommandProperty, entry.commandId);
        }
    }
}

MenuChoice ChoiceOf(const QAction* action) {
    MenuChoice choice;
    if (!action) return choice;
    // A property that was not set comes back as an invalid QVariant, which keeps "no reference
    // pose" apart from index 0. A null or foreign action gives the default choice, which Choose
    // ignores.
    const QVariant command = action->property(kCommandProperty);
    const QVariant reference = action->property(kReferenceProperty);
    if (command.isValid()) choice.commandId = command.toInt();
    if (reference.isValid()) choice.referencePose = reference.toInt();
    return choice;
}

MenuBar::MenuBar(Program& program, QWidget* parent) : QMenuBar(parent), program_(program) {
    setObjectName(QStringLiteral("menuBar"));
    PopulateHooks hooks;
    hooks.command = [this](QAction* a, int id) {
        // The map keeps one action per id, so a command placed twice in the bar would have only
        // its last item updated by Refresh.
        actions_.insert(id, a);
        connect(a, &QAction::triggered, this, [this, a] { emit chosen(ChoiceOf(a)); });
    };
    hooks.dynamic = [this](QMenu* sub, DynamicMenu kind) {
        dynamicMenus_.insert(sub, kind);
        // Connected to the submenu and not to its actions, because each refill replaces the
        // actions while the submenu stays.
        connect(sub, &QMenu::triggered, this, [this](QAction* a) { emit chosen(ChoiceOf(a)); });
    };
    hooks.submenu = [this](QMenu* sub) { popups_ << sub; };
    for (const MenuItem& popup : MenuPopups(kMenuBar)) {
        QMenu* menu = addMenu(ToQString(program_.resources().UiText(popup.titleKey)));
        PopulateMenu(program_, menu, popup, kMenuBar, true, hooks);
    }
    // These actions sit in no menu and are kept out of actions_, so action() does not return them.
    // They report through the same signal as the visible items.
    for (int id : AcceleratorOnlyCommands()) {
        QAction* a = CommandAction(program_, kMenuBar, id, this, true);
        connect(a, &QAction::triggered, this, [this, a] { emit chosen(ChoiceOf(a)); });
        acceleratorActions_ << a;
    }
    // The first fill of the recent-project and reference-pose submenus, which are still empty at
    // this point.
    Refresh(false);
}

void MenuBar::Refresh(bool locked) {
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        const CommandState state = MenuCommandState(program_, it.key(), locked);
        it.value()->setEnabled(state.enabled);
        if (it.value()->isCheckable()) it.value()->setChecked(state.checked);
    }
    for (QAction* a : acceleratorActions_) {
        a->setEnabled(MenuCommandState(program_, ChoiceOf(a).commandId, locked).enabled);
    }
    // Greying the submenu's own entry closes off everything beneath it while locked.
    for (QMenu* sub : popups_) sub->menuAction()->setEnabled(ControlsEnabled(locked));
    for (auto it = dynamicMenus_.begin(); it != dynamicMenus_.end(); ++it) {
        MenuEntries entries = DynamicMenuEntries(program_, it.value());
        // The lock is part of the comparison because it changes the greying even when the entries
        // are the same: a list filled unlocked has to be filled again when playback starts. If
        // neither changed, the submenu and its actions are left untouched.
        if (shownEntries_.contains(it.key()) && shownLocked_.value(it.key()) == locked &&
            SameEntries(shownEntries_.value(it.key()), entries)) {
            continue;
        }
        FillDynamicMenu(it.key(), it.value(), entries, locked);
        // The entries are moved into the cache only after FillDynamicMenu has read them.
        shownEntries_.insert(it.key(), std::move(entries));
        shownLocked_.insert(it.key(), locked);
    }
}

std::unique_ptr<QMenu> BuildPopupMenu(Program& program, int menuId, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    menu->setObjectName(menuId == kPoseAreaMenu     ? QStringLiteral("poseAreaMenu")
                        : menuId == kMotionAreaMenu ? QStringLiteral("motionAreaMenu")
                                                    : QStringLiteral("popupMenu"));
    const std::vector<MenuItem>& popups = MenuPopups(menuId);
    // An id without a layout gives an empty menu, not null, so callers can show the result without
    // a test.
    if (popups.empty()) return menu;
    PopulateHooks hooks;
    hooks.command = [&program](QAction* a, int id) {
        // The state is worked out once, while building, and is not updated afterwards. Nothing is
        // connected to the actions here either; ShowContextMenu takes the action that exec returns
        // and passes it to ChoiceOf.
        const CommandState state = PopupCommandState(program, id);
        a->setEnabled(state.enabled);
        if (a->isCheckable()) a->setChecked(state.checked);
    };
    hooks.dynamic = [&program](QMenu* sub, DynamicMenu kind) {
        // Filled as unlocked; the main window disables both editing areas during playback, so they
        // open no popup then.
        FillDynamicMenu(sub, kind, DynamicMenuEntries(program, kind), false);
    };
    const MenuItem& top = popups.front();
    // When the popup as a whole is program-filled, the entries go straight into it and not into a
    // submenu.
    if (top.dynamic != DynamicMenu::None) {
        FillDynamicMenu(menu.get(), top.dynamic, DynamicMenuEntries(program, top.dynamic), false);
    } else {
        PopulateMenu(program, menu.get(), top, menuId, false, hooks);
    }
    return menu;
}

}  // namespace pelvano
