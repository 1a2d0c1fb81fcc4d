// What the project dialogs build their controls from: the texts of the dialog resources in
// the chosen language, and push buttons named by their control id.
#pragma once

#include <QString>
#include <string_view>

class QPushButton;
class QWidget;

namespace pelvano {

class Program;

// The dialog text under `key` ("dlg.150.title", "dlg.155.ctl.1189" ...).
QString UiText(Program& program, std::string_view key);

// A push button with the text under `key` and object name `name` ("browseButton"). Enter does not
// press it unless it is made the default button.
QPushButton* DialogButton(Program& program, std::string_view key, const char* name,
                          QWidget* parent);

}  // namespace pelvano
