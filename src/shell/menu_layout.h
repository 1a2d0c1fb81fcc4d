// The menus of the resource module as data: menu 101 (the menu bar), 107 (pose area popup),
// 112 (motion area popup) and 134 (the reference-pose drop-down). Positions count separators,
// so a submenu's place matches its title key "menu.<menu>.popup.<path>".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelvano {

class ResourceModule;

inline constexpr int kMenuBar = 101;
inline constexpr int kPoseAreaMenu = 107;
inline constexpr int kMotionAreaMenu = 112;
inline constexpr int kReferencePoseDropDown = 134;

enum class MenuItemKind { Command, Separator, Submenu };
// Submenus the program fills at run time (the resource holds a placeholder).
enum class DynamicMenu { None, RecentProjects, ReferencePoses };

struct MenuItem {
    MenuItemKind kind = MenuItemKind::Command;
    int commandId = 0;                        // Command
    std::string titleKey;                     // Submenu: the key of its title
    DynamicMenu dynamic = DynamicMenu::None;  // Submenu
    std::vector<MenuItem> items;              // Submenu, unless dynamic
};

// The top-level popups of `menuId`: eight for the menu bar, one for each popup menu; empty
// for an unknown id.
const std::vector<MenuItem>& MenuPopups(int menuId);

// A command's text in menu `menuId`: "menu.<menu>.cmd.<id>" where the menu has its own
// wording, else "cmd.<id>".
std::u16string MenuCommandText(const ResourceModule& resources, int menuId, int commandId);
// The key of accelerator table 115 for a command ("Ctrl+N", "Shift+Ins"); empty when none.
std::u16string_view AcceleratorKey(const ResourceModule& resources, int commandId);
// Commands reached only through an accelerator (no menu item, no button).
const std::vector<int>& AcceleratorOnlyCommands();

}  // namespace pelvano
