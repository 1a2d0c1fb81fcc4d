// Small builders for the controls of the CPU settings and expansion-device dialogs: every
// control gets a telling object name and the accessible name of the label that names it.
#pragma once

#include <QString>
#include <string_view>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace pelvano {

QSpinBox* SettingsSpin(QWidget* parent, const char* name, int min, int max, const QString& label);
QLineEdit* SettingsEdit(QWidget* parent, const char* name, const QString& label);
QComboBox* SettingsCombo(QWidget* parent, const char* name, const QString& label);
QCheckBox* SettingsCheck(QWidget* parent, const char* name, const QString& text);
// A static text that shows a value (selectable, so it can be copied).
QLabel* ValueText(QWidget* parent, const char* name, const QString& label);
// A label that names `buddy` (Alt plus its mnemonic moves there).
QLabel* BuddyLabel(QWidget* parent, const QString& text, QWidget* buddy);

// Puts the keyboard focus into `edit` with its text selected (a field a check refused).
void SelectField(QLineEdit* edit);

}  // namespace pelvano
