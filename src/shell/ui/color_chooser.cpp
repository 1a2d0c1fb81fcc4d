#include "shell/ui/color_chooser.h"

#include <QColorDialog>

#include "shell/program.h"

namespace pelvano {

std::optional<ColorRef> ChooseColor(Program& program, QWidget* owner,
                                    std::optional<ColorRef> start) {
    // Qt keeps one set of custom colours per process; the program's set is the one that
    // lasts, so it is handed in and read back around every run of the dialog.
    auto& custom = program.dialogs.customColors;
    for (int i = 0; i < kCustomColorCount; ++i)
        QColorDialog::setCustomColor(i, ToQColor(custom[i]));
    QColorDialog dialog(start ? ToQColor(*start) : QColor(Qt::white), owner);
    dialog.setObjectName(QStringLiteral("colorChooser"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    for (int i = 0; i < kCustomColorCount; ++i)
        custom[i] = FromQColor(QColorDialog::customColor(i));
    if (!chosen) return std::nullopt;
    return FromQColor(dialog.selectedColor());
}

}  // namespace pelvano
