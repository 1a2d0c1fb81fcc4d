/*
 * Shows a ProgramMap as a tree and, beside it, a drawn graph of the selected motion's pose links.
 * Rebuild fetches a new map and turns it into tree items that carry an index into map_.motions and
 * a pose number in their data roles. Selected and OpenSelected read those roles back to choose
 * what to draw or load. The graph view only borrows a pointer into map_, so it has to let go
 * before the map is replaced.
 */
#include "board/ui/program_map_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "base/paths.h"
#include "base/ui/qt_text.h"
#include "editing/motion.h"
#include "files/motion_file.h"
#include "shell/commands.h"
#include "shell/main_window_rules.h"
#include "shell/program.h"

namespace pelvano {

namespace {

// An item without kMotionRole stands for no motion: switch rows and the problems heading leave it
// unset, and the handlers test for that with isValid(). kPoseRole is read only once kMotionRole is
// known to be there.
constexpr int kMotionRole = Qt::UserRole;
constexpr int kPoseRole = Qt::UserRole + 1;
// A row of 26 less a node's diameter of 20 leaves 6 pixels between neighbouring circles for the
// straight arrow.
constexpr int kRowHeight = 26;
constexpr int kNodeRadius = 10;

QString Ui(Program& program, const char* key) { return ToQString(program.resources().UiText(key)); }

QString Q(std::u16string_view text) { return ToQString(text); }

}  // namespace

MotionGraphView::MotionGraphView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("motionGraphView"));
    setMinimumWidth(220);
}

// Keeps the pointer, not a copy, so the motion must live until the next call; null empties the
// view. The resize is needed because the scroll area does not size the graph itself.
void MotionGraphView::SetMotion(const MapMotion* motion) {
    motion_ = motion;
    updateGeometry();
    resize(sizeHint());
    update();
}

// The last circle ends at 14 + 26 * poses, so the height leaves 16 pixels below it. Three poses
// would need 108 and get the minimum of 120; four get 134.
QSize MotionGraphView::sizeHint() const {
    const int poses = motion_ ? static_cast<int>(motion_->poses.size()) : 0;
    return {260, std::max(120, 30 + poses * kRowHeight)};
}

void MotionGraphView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    if (!motion_ || motion_->poses.empty()) return;
    const int cx = width() / 2;
    // Pose 0 is centred at y = 30 and pose 2 at y = 82, on the middle line of the view.
    auto centre = [&](int i) { return QPointF(cx, 20 + i * kRowHeight + kNodeRadius); };
    const int n = static_cast<int>(motion_->poses.size());
    // Turns the list of unreachable poses into one flag per pose, so the node loop can look each
    // one up directly. The entries must be valid pose numbers.
    std::vector<char> unreachable(static_cast<size_t>(n), 0);
    for (int u : motion_->unreachable) unreachable[static_cast<size_t>(u)] = 1;

    auto arrow = [&](int from, int to, bool isBreak) {
        const QColor colour = isBreak ? QColor(0xD0, 0x70, 0x20) : QColor(0x30, 0x70, 0xC0);
        QPen pen(colour, 1.6, isBreak ? Qt::DashLine : Qt::SolidLine);
        p.setPen(pen);
        const QPointF a = centre(from), b = to >= 0 && to < n ? centre(to) : centre(from);
        if (to == from + 1 && !isBreak) {
            p.drawLine(a + QPointF(0, kNodeRadius), b - QPointF(0, kNodeRadius));
            return;
        }
        // Others bow out to the right (next) or the left (break), further the longer they are.
        const double side = isBreak ? -1 : 1;
        // Longer links bow further out so that they can be told apart: a link from pose 5 back to
        // pose 2 gets 20 + 8 * 3 = 44 pixels. The distance counts up to 8, which caps the bow at
        // 84.
        const double bow = side * (kNodeRadius * 2.0 + 8.0 * std::min(8, std::abs(to - from)));
        QPainterPath path(a + QPointF(side * kNodeRadius, 0));
        // A curve to a pose past the last one has no node to end on, so it stops 30 pixels outside
        // its own node and gets the target number as text. With the largest bow its control point
        // is 10 + 30 + 84 = 124 pixels from the middle, inside the 130 that a 260 pixel wide view
        // has on each side.
        const QPointF end = to >= 0 && to < n ? b + QPointF(side * kNodeRadius, 0)
                                              : a + QPointF(side * (kNodeRadius + 30), 0);
        path.cubicTo(a + QPointF(bow, 0), end + QPointF(bow, 0), end);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setBrush(colour);
        // A filled dot marks the target end of the curve, in place of an arrowhead.
        const QPointF tip = end;
        p.drawEllipse(tip, 2.5, 2.5);
        if (to >= n) {
            p.drawText(end + QPointF(side > 0 ? 4 : -40, 4), QStringLiteral("→%1").arg(to));
        }
    };
    // A negative link means there is none. Links are drawn before the nodes, so the circles and
    // their numbers stay on top of the curves.
    for (int i = 0; i < n; ++i) {
        const PoseLinks& l = motion_->poses[static_cast<size_t>(i)].links;
        if (l.nextPose >= 0) arrow(i, l.nextPose, false);
        if (l.breakPose >= 0) arrow(i, l.breakPose, true);
    }
    for (int i = 0; i < n; ++i) {
        const QPointF c = centre(i);
        p.setPen(QPen(palette().text().color(), 1));
        // Grey marks a pose that the map lists as unreachable.
        p.setBrush(unreachable[static_cast<size_t>(i)] ? QColor(0xE0, 0xE0, 0xE0)
                                                       : QColor(0xFF, 0xF4, 0xD0));
        p.drawEllipse(c, kNodeRadius, kNodeRadius);
        p.drawText(
            QRectF(c.x() - kNodeRadius, c.y() - kNodeRadius, 2 * kNodeRadius, 2 * kNodeRadius),
            Qt::AlignCenter, QString::number(i));
        // Only the next link decides this: a pose with a break link but no next link is still
        // marked as an end.
        if (motion_->poses[static_cast<size_t>(i)].links.nextPose < 0) {
            p.drawText(QPointF(c.x() + kNodeRadius + 4, c.y() + 4), QStringLiteral("end"));
        }
    }
}

ProgramMapWindow::ProgramMapWindow(Program& program, QWidget* parent)
    : QDialog(parent), program_(program) {
    setObjectName(QStringLiteral("programMapWindow"));
    setWindowTitle(Ui(program, "programmap.title"));
    setAccessibleName(windowTitle());
    resize(780, 520);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("programMapTree"));
    tree_->setAccessibleName(Ui(program, "programmap.tree"));
    tree_->setColumnCount(2);
    tree_->setHeaderLabels({Ui(program, "programmap.item"), Ui(program, "programmap.detail")});
    tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    graph_ = new MotionGraphView(this);
    graph_->setAccessibleName(Ui(program, "programmap.graph"));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("motionGraphScroll"));
    scroll->setWidget(graph_);
    // The graph keeps the size SetMotion gives it, and the area scrolls when that is larger than
    // its viewport.
    scroll->setWidgetResizable(false);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tree_);
    splitter->addWidget(scroll);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    flash_ = new QLabel(this);
    flash_->setObjectName(QStringLiteral("programMapFlashLabel"));
    open_ = new QPushButton(Ui(program, "programmap.open"), this);
    open_->setObjectName(QStringLiteral("programMapOpenButton"));
    open_->setAccessibleName(open_->text());
    open_->setEnabled(false);
    auto* refresh = new QPushButton(Ui(program, "programmap.refresh"), this);
    refresh->setObjectName(QStringLiteral("programMapRefreshButton"));
    refresh->setAccessibleName(refresh->text());
    auto* close = new QPushButton(Ui(program, "programmap.close"), this);
    close->setObjectName(QStringLiteral("programMapCloseButton"));
    close->setAccessibleName(close->text());

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(flash_, 1);
    buttons->addWidget(open_);
    buttons->addWidget(refresh);
    buttons->addWidget(close);
    auto* column = new QVBoxLayout(this);
    column->addWidget(splitter, 1);
    column->addLayout(buttons);

    // Activating an item bypasses the open button and its enabled state, which is why OpenSelected
    // repeats the checks itself.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { Selected(); });
    connect(tree_, &QTreeWidget::itemActivated, this, [this] { OpenSelected(); });
    connect(open_, &QPushButton::clicked, this, &ProgramMapWindow::OpenSelected);
    connect(refresh, &QPushButton::clicked, this, &ProgramMapWindow::Rebuild);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Has to come last, since Rebuild uses the tree, the graph, the flash label and the open
    // button.
    Rebuild();
}

// The order matters: the graph drops its pointer into map_.motions and the tree its stored indexes
// before the assignment replaces the map both refer to.
void ProgramMapWindow::Rebuild() {
    graph_->SetMotion(nullptr);
    tree_->clear();
    map_ = BuildProgramMap(program_);
    // Adds one motion row under a switch, opening at pose 0. An unreadable motion is shown in red
    // and can still be selected, but not opened.
    auto motionItem = [&](QTreeWidgetItem* parent, int index, const QString& how) {
        const MapMotion& m = map_.motions[static_cast<size_t>(index)];
        auto* item = new QTreeWidgetItem(parent, {Q(m.path), how});
        item->setData(0, kMotionRole, index);
        item->setData(0, kPoseRole, 0);
        if (!m.readable) item->setForeground(0, QColor(0xC0, 0x20, 0x20));
    };
    for (int k = 0; k < kModeSwitchCount; ++k) {
        const MapSwitch& s = map_.switches[static_cast<size_t>(k)];
        // A switch without a path gets no row. The others keep their own number k, so if only 0
        // and 3 are in use the rows read 0 and 3.
        if (s.path.empty()) continue;
        const QString kind =
            Ui(program_, s.kind == kScriptAutoDemo ? "programmap.autodemo" : "programmap.opmap");
        auto* sw = new QTreeWidgetItem(tree_, {Ui(program_, "programmap.switch").arg(k),
                                               kind + QStringLiteral(" ") + Q(s.path)});
        for (const MapUse& use : s.uses) {
            QString how;
            // The first case that fits wins: a map row, then startup, then the loop count, where a
            // negative count means forever and 3 is shown as 3 times.
            if (use.map >= 0) {
                how = Ui(program_, "programmap.row").arg(use.map).arg(use.row);
            } else if (use.startup) {
                how = Ui(program_, "programmap.startup");
            } else if (use.loops < 0) {
                how = Ui(program_, "programmap.forever");
            } else {
                how = Ui(program_, "programmap.times").arg(use.loops);
            }
            motionItem(sw, use.motion, how);
        }
        sw->setExpanded(true);
    }
    // The heading is added even when there are no problems, and then shows a count of 0.
    auto* problems = new QTreeWidgetItem(
        tree_, {Ui(program_, "programmap.problems").arg(map_.problems.size()), QString()});
    for (const MapProblem& pr : map_.problems) {
        const bool error = pr.severity == MapSeverity::Error;
        auto* item = new QTreeWidgetItem(
            problems, {Ui(program_, error ? "programmap.error" : "programmap.warning"),
                       QString::fromStdString(pr.text)});
        item->setIcon(0, style()->standardIcon(error ? QStyle::SP_MessageBoxCritical
                                                     : QStyle::SP_MessageBoxWarning));
        // Ties the problem to its motion by path, so that selecting it draws the graph and opening
        // it goes to the pose. An unreadable motion is left out, which leaves the item with
        // nothing to open. A problem with a negative pose opens at pose 0.
        for (size_t i = 0; i < map_.motions.size(); ++i) {
            if (map_.motions[i].path == pr.file && map_.motions[i].readable) {
                item->setData(0, kMotionRole, static_cast<int>(i));
                item->setData(0, kPoseRole, std::max(0, pr.pose));
            }
        }
    }
    problems->setExpanded(true);
    const MapFlash& f = map_.flash;
    // Each used figure is followed by its percentage with one decimal: 512 of 2048 gives 25.0. A
    // capacity of 0 is taken as 1 to avoid dividing by zero.
    flash_->setText(
        Ui(program_, "programmap.flash")
            .arg(f.settingsUsed)
            .arg(100.0 * f.settingsUsed / std::max<uint32_t>(1, f.settingsCapacity), 0, 'f', 1)
            .arg(f.voiceUsed)
            .arg(100.0 * static_cast<double>(f.voiceUsed) /
                     static_cast<double>(std::max<int64_t>(1, f.voiceCapacity)),
                 0, 'f', 1));
    // The old selection went with the old items; Selected enables the button again for a readable
    // motion.
    open_->setEnabled(false);
}

void ProgramMapWindow::Selected() {
    QTreeWidgetItem* item = tree_->currentItem();
    const QVariant motion = item ? item->data(0, kMotionRole) : QVariant();
    if (!motion.isValid()) {
        graph_->SetMotion(nullptr);
        open_->setEnabled(false);
        return;
    }
    const MapMotion& m = map_.motions[static_cast<size_t>(motion.toInt())];
    // The pointer stays good until the next Rebuild, which clears it first.
    graph_->SetMotion(&m);
    open_->setEnabled(m.readable);
}

// Does nothing while a motion is playing or when the item has no readable motion. These checks
// come before the question about unsaved changes, so the user is not asked when nothing could be
// opened; Cancel there leaves everything as it was.
void ProgramMapWindow::OpenSelected() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item || !item->data(0, kMotionRole).isValid() || MotionPlaying(program_)) return;
    const MapMotion& m = map_.motions[static_cast<size_t>(item->data(0, kMotionRole).toInt())];
    if (!m.readable) return;
    if (ConfirmDiscardChanges(program_) == MsgAnswer::Cancel) return;
    const int pose = item->data(0, kPoseRole).toInt();
    // The pose number belongs to the motion being opened, so it is selected only after the load
    // has succeeded.
    if (LoadMotionFile(program_, MsgOwner::Current,
                       ResolveStoredPath(program_.ProjectFolder(), m.path))) {
        SelectPose(program_, pose, SelectHow::Number, SendMode::OwnTime);
    }
}

}  // namespace pelvano
