// What the auxiliary editor dialogs share on screen: their lists (full-row selection, grid
// lines, several rows selectable) kept in step with the editor's RowSelection, and the
// position each dialog keeps for the run.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <string>
#include <vector>

#include "files/editor_dialog_memory.h"

class QTreeWidget;
class QWidget;

namespace pelvano {

class RowSelection;

// A list with these columns (title, width); `name` is its object and accessible name.
QTreeWidget* MakeEditorList(QWidget* parent, const QString& objectName,
                            const QString& accessibleName,
                            std::initializer_list<std::pair<QString, int>> columns);
// Makes the list hold `rows` rows, adding or dropping rows at the end.
void SetListRowCount(QTreeWidget* list, int rows);
// Sets the texts of one row; unchanged texts are left alone, so selection and focus stay.
void SetListRow(QTreeWidget* list, int row, const std::vector<std::u16string>& texts);

// The widget's selection and current row into the editor's selection.
void ReadListSelection(const QTreeWidget* list, RowSelection& selection);
// The editor's selection and focus onto the widget (after rows moved).
void ShowListSelection(QTreeWidget* list, const RowSelection& selection);

// A dialog placed where it was last time (the first time, at `place`), and remembered when
// it closes.
void PlaceDialog(QWidget* dialog, const ScreenPoint& place);
void RememberPlace(const QWidget* dialog, ScreenPoint& place);

}  // namespace pelvano
