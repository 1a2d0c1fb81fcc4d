/*
 * Describes the program's menus as trees of items and looks up the texts and keys that go with
 * their commands. The trees are built from a few small helpers on the first request and then
 * handed out by reference, while texts come from the resource module at each call. Commands are
 * held as ids and submenus as title keys, so no wording is stored here. The order of the items
 * matters, since a submenu's key contains its position.
 */
#include "shell/menu_layout.h"

#include <string>

#include "base/resources.h"
#include "shell/commands.h"

namespace pelvano {

namespace {

MenuItem Cmd(int id) { return MenuItem{MenuItemKind::Command, id, {}, DynamicMenu::None, {}}; }
MenuItem Sep() { return MenuItem{MenuItemKind::Separator, 0, {}, DynamicMenu::None, {}}; }
// The key is not derived from the position, so it has to be kept in step by hand when items are
// inserted, removed or moved.
MenuItem Popup(std::string key, std::vector<MenuItem> items) {
    return MenuItem{MenuItemKind::Submenu, 0, std::move(key), DynamicMenu::None, std::move(items)};
}
// The item list stays empty; `kind` tells which run-time list belongs in the submenu.
MenuItem Dynamic(std::string key, DynamicMenu kind) {
    return MenuItem{MenuItemKind::Submenu, 0, std::move(key), kind, {}};
}

// Shared by the menu bar and the motion area popup, so a change here shows in both. Each of them
// wraps the items in a submenu with its own title key.
std::vector<MenuItem> PasteItems() {
    return {Cmd(kCmdPasteAtHead), Cmd(kCmdPasteBelow), Cmd(kCmdPasteAtTail)};
}

// Numbering starts at 0 and includes separators. In the first popup the recent projects follow
// four commands, a separator and two more commands, which puts them at place 7 and gives the key
// "menu.101.popup.0.7".
std::vector<MenuItem> MenuBarPopups() {
    return {
        Popup("menu.101.popup.0",
              {Cmd(kCmdNewMotion), Cmd(kCmdOpenMotion), Cmd(kCmdSave), Cmd(kCmdSaveAs), Sep(),
               Cmd(kCmdNewProject), Cmd(kCmdOpenProject),
               Dynamic("menu.101.popup.0.7", DynamicMenu::RecentProjects), Sep(),
               Cmd(kCmdImportOldMotion), Sep(), Cmd(kCmdExit)}),
        Popup("menu.101.popup.1", {Cmd(kCmdUndo), Cmd(kCmdRedo)}),
        Popup("menu.101.popup.2",
              {Cmd(kCmdSplitPose), Cmd(kCmdDuplicatePose), Cmd(kCmdDeletePose), Sep(),
               Cmd(kCmdCutSelectedPoses), Cmd(kCmdCopySelectedPoses),
               Popup("menu.101.popup.2.6", PasteItems()), Cmd(kCmdDeleteSelectedPoses), Sep(),
               Cmd(kCmdMakeSequential), Cmd(kCmdMakeLoop), Sep(), Cmd(kCmdApplyOverride)}),
        Popup("menu.101.popup.3",
              {Cmd(kCmdCopyJointValues), Cmd(kCmdPasteJointValues), Cmd(kCmdCopyLeftToRight),
               Cmd(kCmdCopyRightToLeft), Cmd(kCmdMirrorPose),
               Dynamic("menu.101.popup.3.5", DynamicMenu::ReferencePoses),
               Cmd(kCmdEditReferencePoses), Sep(), Cmd(kCmdSliderProperties)}),
        Popup("menu.101.popup.4",
              {Cmd(kCmdPlay), Cmd(kCmdStop), Sep(), Cmd(kCmdNextPose), Cmd(kCmdBreakPose)}),
        Popup("menu.101.popup.5", {Cmd(kCmdOnline), Cmd(kCmdServo), Cmd(kCmdStatusWindow), Sep(),
                                   Cmd(kCmdVirtualController)}),
        Popup("menu.101.popup.6", {Cmd(kCmdDisplaySettings), Sep(), Cmd(kCmdCpuSettings),
                                   Cmd(kCmdCorrectServos), Sep(), Cmd(kCmdModeSwitches)}),
        Popup("menu.101.popup.7", {Cmd(kCmdVersion), Cmd(kCmdFirmwareUpdate)}),
    };
}

// The single outer popup is place 0. The reference poses come after ten commands and two
// separators, hence the 12 at the end of their key.
std::vector<MenuItem> PoseAreaPopups() {
    return {Popup(
        "menu.107.popup.0",
        {Cmd(kCmdUndo), Cmd(kCmdRedo), Sep(), Cmd(kCmdSplitPose), Cmd(kCmdDuplicatePose),
         Cmd(kCmdDeletePose), Sep(), Cmd(kCmdCopyJointValues), Cmd(kCmdPasteJointValues),
         Cmd(kCmdCopyLeftToRight), Cmd(kCmdCopyRightToLeft), Cmd(kCmdMirrorPose),
         Dynamic("menu.107.popup.0.12", DynamicMenu::ReferencePoses), Cmd(kCmdEditReferencePoses),
         Sep(), Cmd(kCmdInvertSliderDisplay), Cmd(kCmdSliderProperties)})};
}

std::vector<MenuItem> MotionAreaPopups() {
    return {Popup("menu.112.popup.0",
                  {Cmd(kCmdSplitPose), Cmd(kCmdDuplicatePose), Cmd(kCmdDeletePose), Sep(),
                   Cmd(kCmdCutSelectedPoses), Cmd(kCmdCopySelectedPoses),
                   Popup("menu.112.popup.0.6", PasteItems()), Cmd(kCmdDeleteSelectedPoses), Sep(),
                   Cmd(kCmdMakeSequential), Cmd(kCmdMakeLoop)})};
}

// Here the dynamic submenu is itself the top-level popup, so its key has one position only.
std::vector<MenuItem> ReferenceDropDownPopups() {
    return {Dynamic("menu.134.popup.0", DynamicMenu::ReferencePoses)};
}

}  // namespace

const std::vector<MenuItem>& MenuPopups(int menuId) {
    // All the tables are built once, on the first call for whichever menu. Being static, they
    // outlive the call, so callers may keep the returned reference; the empty one gives unknown
    // ids something valid to refer to.
    static const std::vector<MenuItem> bar = MenuBarPopups();
    static const std::vector<MenuItem> pose = PoseAreaPopups();
    static const std::vector<MenuItem> motion = MotionAreaPopups();
    static const std::vector<MenuItem> dropDown = ReferenceDropDownPopups();
    static const std::vector<MenuItem> none;
    switch (menuId) {
        case kMenuBar:
            return bar;
        case kPoseAreaMenu:
            return pose;
        case kMotionAreaMenu:
            return motion;
        case kReferencePoseDropDown:
            return dropDown;
        default:
            return none;
    }
}

std::u16string MenuCommandText(const ResourceModule& resources, int menuId, int commandId) {
    const std::string id = std::to_string(commandId);
    // An empty text means that the menu has no wording of its own. For command 5 in menu 107 the
    // keys tried are "menu.107.cmd.5" and then "cmd.5".
    std::u16string_view own = resources.UiText("menu." + std::to_string(menuId) + ".cmd." + id);
    if (!own.empty()) return std::u16string(own);
    return std::u16string(resources.UiText("cmd." + id));
}

std::u16string_view AcceleratorKey(const ResourceModule& resources, int commandId) {
    // The view from the resource module is passed on uncopied, unlike the string MenuCommandText
    // returns.
    return resources.UiText("accel." + std::to_string(commandId));
}

const std::vector<int>& AcceleratorOnlyCommands() {
    // None of these ids occurs in the menu tables above; one that is given a menu item no longer
    // belongs in this list.
    static const std::vector<int> commands = {kCmdDeletePoseAbove, kCmdSelectAllSliders,
                                              kCmdSelectFirstPose};
    return commands;
}

}  // namespace pelvano
