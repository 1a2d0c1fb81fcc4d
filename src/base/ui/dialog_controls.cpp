/*
 * Fetches dialog texts from the program's resources as Qt strings and labels push buttons with
 * them; a non-null parent owns and deletes its button.
 */
#include "base/ui/dialog_controls.h"

#include <QPushButton>

#include "base/ui/qt_text.h"
#include "shell/program.h"

namespace pelvano {

QString UiText(Program& program, std::string_view key) {
    return ToQString(program.resources().UiText(key));
}

QPushButton* DialogButton(Program& program, std::string_view key, const char* name,
                          QWidget* parent) {
    auto* button = new QPushButton(UiText(program, key), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace pelvano
