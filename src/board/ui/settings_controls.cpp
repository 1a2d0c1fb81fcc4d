/*
 * Builds the controls for settings dialogs with their object and accessible names already set. The
 * Qt parent owns each returned widget; the caller still has to put it in a layout, give it a value
 * and connect its signals.
 */
#include "board/ui/settings_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace pelvano {

// Both limits are allowed values. A new spin box holds 0, which setRange moves to the nearest
// limit if needed: 1 to 10 starts at 1.
QSpinBox* SettingsSpin(QWidget* parent, const char* name, int min, int max, const QString& label) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(min, max);
    spin->setAccessibleName(label);
    spin->setAccelerated(true);
    return spin;
}

QLineEdit* SettingsEdit(QWidget* parent, const char* name, const QString& label) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(label);
    return edit;
}

QComboBox* SettingsCombo(QWidget* parent, const char* name, const QString& label) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setAccessibleName(label);
    return combo;
}

QCheckBox* SettingsCheck(QWidget* parent, const char* name, const QString& text) {
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(QString::fromLatin1(name));
    check->setAccessibleName(text);
    return check;
}

QLabel* ValueText(QWidget* parent, const char* name, const QString& label) {
    auto* text = new QLabel(parent);
    text->setObjectName(QString::fromLatin1(name));
    text->setAccessibleName(label);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return text;
}

QLabel* BuddyLabel(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// A null pointer is accepted and leaves the focus where it is. With everything selected, the next
// key typed replaces the old text.
void SelectField(QLineEdit* edit) {
    if (!edit) return;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

}  // namespace pelvano
