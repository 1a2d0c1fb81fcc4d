// One item of a menu the core fills (recent projects, reference poses); the main window
// turns the list into real menu items.
#pragma once

#include <string>
#include <vector>

namespace pelvano {

struct MenuEntry {
    int commandId = 0;
    std::u16string text;
    bool greyed = false;
    bool checked = false;
};

using MenuEntries = std::vector<MenuEntry>;

}  // namespace pelvano
