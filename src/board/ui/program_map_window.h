// The program map window: what each mode switch runs, as a tree of switches, scripts or maps
// and the motions they play, with the problems found before writing and the flash use; the
// selected motion's next/break graph beside it. A problem's motion opens at its pose.
#pragma once

#include <QDialog>
#include <QWidget>

#include "board/program_map.h"

class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class QPushButton;

namespace pelvano {

class Program;

// Poses as numbered nodes down a column, next links as arrows on the right, break links as
// dashed arrows on the left, so loops show as arrows going back up.
class MotionGraphView : public QWidget {
    Q_OBJECT
public:
    explicit MotionGraphView(QWidget* parent);
    void SetMotion(const MapMotion* motion);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const MapMotion* motion_ = nullptr;
};

class ProgramMapWindow : public QDialog {
    Q_OBJECT
public:
    ProgramMapWindow(Program& program, QWidget* parent);
    // Builds the map again from the program's records and the files.
    void Rebuild();
    const ProgramMap& map() const { return map_; }
    QTreeWidget* tree() const { return tree_; }
    MotionGraphView* graph() const { return graph_; }

private:
    void Selected();
    void OpenSelected();

    Program& program_;
    ProgramMap map_;
    QTreeWidget* tree_;
    MotionGraphView* graph_;
    QLabel* flash_;
    QPushButton* open_;
};

}  // namespace pelvano
