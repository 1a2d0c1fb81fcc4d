/*
 * Builds the flat, multi-column lists of the editor dialogs and carries rows and selection between
 * them and the editors. A dialog creates a list, sets its row count, then fills the rows by index.
 * Before an action the widget's selection is read into a RowSelection; afterwards the possibly
 * changed RowSelection is put back on the widget.
 */
#include "files/ui/editor_lists.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "base/ui/qt_text.h"
#include "files/row_selection.h"

namespace pelvano {

QTreeWidget* MakeEditorList(QWidget* parent, const QString& objectName,
                            const QString& accessibleName,
                            std::initializer_list<std::pair<QString, int>> columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(objectName);
    list->setAccessibleName(accessibleName);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Grid lines between the cells, as a report list draws them.
    list->setStyleSheet(
        QStringLiteral("QTreeView::item { border-right: 1px solid palette(midlight);"
                       " border-bottom: 1px solid palette(midlight); }"
                       "QTreeView::item:selected { background: palette(highlight);"
                       " color: palette(highlighted-text); }"));
    QStringList titles;
    for (const auto& column : columns) titles << column.first;
    list->setHeaderLabels(titles);
    int c = 0;
    // Widths come after the titles because setHeaderLabels() creates the columns. The last column
    // stretches, so its width here is not final.
    for (const auto& column : columns) list->setColumnWidth(c++, column.second);
    list->header()->setStretchLastSection(true);
    list->header()->setSectionsMovable(false);
    return list;
}

void SetListRowCount(QTreeWidget* list, int rows) {
    while (list->topLevelItemCount() > rows) {
        // takeTopLevelItem() hands the item over to the caller, so it must be deleted here.
        delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
    }
    while (list->topLevelItemCount() < rows) list->addTopLevelItem(new QTreeWidgetItem);
}

void SetListRow(QTreeWidget* list, int row, const std::vector<std::u16string>& texts) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (!item) return;
    for (size_t c = 0; c < texts.size(); ++c) {
        const QString text = ToQString(texts[c]);
        // Skipping equal texts also avoids an itemChanged signal for cells that did not change.
        if (item->text(static_cast<int>(c)) == text) continue;
        item->setText(static_cast<int>(c), text);
        // The columns are narrow: the whole text shows when the pointer rests on a cell.
        item->setToolTip(static_cast<int>(c), text);
    }
}

void ReadListSelection(const QTreeWidget* list, RowSelection& selection) {
    std::vector<int> rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        if (list->topLevelItem(r)->isSelected()) rows.push_back(r);
    }
    selection.Select(rows);
    QTreeWidgetItem* current = list->currentItem();
    selection.SetFocus(current ? std::optional<int>(list->indexOfTopLevelItem(current))
                               : std::nullopt);
}

void ShowListSelection(QTreeWidget* list, const RowSelection& selection) {
    // With signals on, a connected handler could call ReadListSelection() halfway through and
    // overwrite the selection being shown.
    const QSignalBlocker block(list);
    const QSignalBlocker blockModel(list->selectionModel());
    if (std::optional<int> focus = selection.focus()) {
        // NoUpdate moves only the current row; the loop below sets what is selected.
        list->setCurrentItem(list->topLevelItem(*focus), 0, QItemSelectionModel::NoUpdate);
    }
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        list->topLevelItem(r)->setSelected(selection.IsSelected(r));
    }
    // The blocked selection model cannot tell the view to repaint, so it is asked for here.
    list->viewport()->update();
}

void PlaceDialog(QWidget* dialog, const ScreenPoint& place) { dialog->move(place.x, place.y); }

// x() and y() include the window frame, as move() does, so reopening a dialog does not shift it.
void RememberPlace(const QWidget* dialog, ScreenPoint& place) {
    place = {dialog->x(), dialog->y()};
}

}  // namespace pelvano
