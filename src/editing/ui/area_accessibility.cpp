/*
 * Presents the two custom-drawn areas to Qt's accessibility as a tree. AreaFactory wraps a
 * PoseArea or MotionArea in a widget interface, whose child() makes leaf interfaces on demand and
 * keeps them in a ChildCache keyed by axis or row. The leaves store no values: they read the
 * program's slider definitions, current pose or motion at each query, so an edit needs no refresh
 * here. Changes asked for by a client go through ApplyPoseEdit or SelectPose, followed by a redraw
 * of the area. A client can keep a leaf after its slider or row has gone, which is why isValid()
 * guards text() and state().
 */
#include "editing/ui/area_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QString>
#include <map>
#include <vector>

#include "base/text.h"
#include "editing/editing_state.h"
#include "editing/motion.h"
#include "editing/motion_row_text.h"
#include "editing/pose_area_model.h"
#include "editing/ui/motion_area.h"
#include "editing/ui/pose_area.h"
#include "shell/program.h"

namespace pelvano {

namespace {

// The length is passed along because a view need not end in a zero; the QString gets its own copy.
QString Q(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Child interfaces are made when a client first asks for them and registered with Qt's
// cache, which deletes them when they are unregistered; the parent unregisters its own.
class ChildCache {
public:
    // Runs while the parent interface is being destroyed, so no child is left holding a dangling
    // parent pointer.
    ~ChildCache() {
        for (const auto& [index, id] : ids_) QAccessible::deleteAccessibleInterface(id);
    }
    template <typename Make>
    QAccessibleInterface* Get(int index, Make make) {
        // Ids are kept rather than pointers: if Qt has already dropped an interface, the lookup by
        // id gives null instead of a dangling pointer. While it is registered, the same index
        // keeps giving the same interface.
        if (auto it = ids_.find(index); it != ids_.end()) {
            return QAccessible::accessibleInterface(it->second);
        }
        QAccessibleInterface* child = make();
        // Registration hands ownership to Qt's cache, so the child must not be deleted directly,
        // only through its id.
        ids_[index] = QAccessible::registerAccessibleInterface(child);
        return child;
    }
    // Searches by identity, since there is no map from interface to index; -1 means this cache
    // never made it or no longer has it.
    int IndexOf(const QAccessibleInterface* child) const {
        for (const auto& [index, id] : ids_) {
            if (QAccessible::accessibleInterface(id) == child) return index;
        }
        return -1;
    }

private:
    std::map<int, QAccessible::Id> ids_;
};

// What the slider and row interfaces share: a leaf without an object of its own, living in
// an area and reporting to the area's interface.
template <typename Area>
class AreaChild : public QAccessibleInterface {
public:
    // The parent is held as a raw pointer because it outlives its children: its ChildCache deletes
    // them in its destructor.
    AreaChild(Area* area, QAccessibleInterface* parent) : area_(area), parent_(parent) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return area_ ? area_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // Turns null when the widget is destroyed, which a client still holding the interface can then
    // notice through isValid().
    QPointer<Area> area_;

private:
    QAccessibleInterface* parent_;
};

// ---- Pose area ----

class SliderAccessible : public AreaChild<PoseArea>, public QAccessibleValueInterface {
public:
    SliderAccessible(PoseArea* area, QAccessibleInterface* parent, int axis)
        : AreaChild(area, parent), axis_(axis) {}

    // The null test has to come first, as Def() goes through area_.
    bool isValid() const override { return !area_.isNull() && Def().enabled(); }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        switch (t) {
            // An axis without a name is announced by its number, so axis 3 reads "3".
            case QAccessible::Name:
                return Def().name.empty() ? QString::number(axis_) : Q(Def().name);
            case QAccessible::Value:
                return QString::number(Value());
            case QAccessible::Description:
                return QStringLiteral("%1 … %2").arg(Def().lowerLimit).arg(Def().upperLimit);
            default:
                return {};
        }
    }
    // Accessibility rectangles are in screen coordinates, so the layout's corners go from the
    // area's own coordinates to the widget's and then to the screen. Without a valid layout the
    // result is empty, and childAt() passes over this slider.
    QRect rect() const override {
        if (!isValid() || !Def().layout.valid) return {};
        const SliderLayout& l = Def().layout;
        const QPoint topLeft = area_->ToWidget({l.left, l.top});
        const QPoint bottomRight = area_->ToWidget({l.right, l.bottom});
        return QRect(area_->mapToGlobal(topLeft), area_->mapToGlobal(bottomRight));
    }
    QAccessible::Role role() const override { return QAccessible::Slider; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.selectable = true;
        s.selected = isValid() && Def().selected();
        s.disabled = !isValid() || !area_->isEnabled();
        return s;
    }
    // The cast matters because the result travels as void*: with two base classes, the value
    // interface lies at a different address from the object's first base, and the caller converts
    // straight back to the value interface.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : nullptr;
    }

    QVariant currentValue() const override { return Value(); }
    void setCurrentValue(const QVariant& value) override {
        if (!isValid() || !area_->isEnabled()) return;
        Program& program = area_->program();
        // Works on a copy of the whole pose, so the other axes go into the edit unchanged.
        Pose pose = GetCurrentPose(program);
        // Clamped before it is narrowed to 16 bits: with limits 0 and 100, a request for 70000
        // becomes 100, whereas narrowing first would turn it into 4464. Text that is no number
        // converts to 0 and is then clamped too.
        pose.values[axis_] = static_cast<int16_t>(
            std::clamp<int>(value.toInt(), Def().lowerLimit, Def().upperLimit));
        // The same edit a click on the slider makes: one undo entry, the pose sent.
        ApplyPoseEdit(program, pose, kPoseAreaSendTime, true);
        area_->Redraw(false);
        // Sent after the edit with the value read back, so listeners hear the clamped result and
        // not the request. The event names the area, because a slider has no object of its own.
        QAccessibleValueChangeEvent event(area_, Value());
        QAccessible::updateAccessibility(&event);
    }
    // An invalid slider reports 0 for both limits, as its definition may no longer be reachable.
    QVariant maximumValue() const override { return isValid() ? Def().upperLimit : 0; }
    QVariant minimumValue() const override { return isValid() ? Def().lowerLimit : 0; }
    // A step of 0 is reported as 1, so that a client stepping by this amount moves.
    QVariant minimumStepSize() const override { return std::max<int>(1, Def().step); }

private:
    const SliderDef& Def() const { return area_->program().sliders.defs[axis_]; }
    int Value() const { return GetCurrentPose(area_->program()).values[axis_]; }

    int axis_;
};

// A child's index is its place among the enabled sliders, not its axis. With axes 0, 2 and 5
// enabled, child(1) is axis 2 and indexOfChild() turns that back into 1. The cache is keyed by
// axis, so enabling another slider shifts the indices but leaves each interface with its own
// slider.
class PoseAreaAccessible : public QAccessibleWidget {
public:
    explicit PoseAreaAccessible(PoseArea* area)
        : QAccessibleWidget(area, QAccessible::Pane,
                            Q(area->program().resources().UiText("a11y.poseArea"))),
          area_(area) {}

    int childCount() const override { return static_cast<int>(Axes().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<int> axes = Axes();
        if (index < 0 || index >= static_cast<int>(axes.size())) return nullptr;
        const int axis = axes[static_cast<size_t>(index)];
        // Qt declares child() const, yet the first request for an axis has to add to the cache.
        auto* self = const_cast<PoseAreaAccessible*>(this);
        return self->children_.Get(axis, [&] { return new SliderAccessible(area_, self, axis); });
    }
    // An interface of a slider disabled since it was made is still cached, but its axis is missing
    // from Axes(), so it gives -1 like an unknown one.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int axis = children_.IndexOf(child);
        const std::vector<int> axes = Axes();
        const auto it = std::find(axes.begin(), axes.end(), axis);
        return it == axes.end() ? -1 : static_cast<int>(it - axes.begin());
    }
    // Takes the first slider whose screen rectangle holds the point; asking may create interfaces
    // for the sliders before it.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* c = child(i);
            if (c && c->rect().contains(x, y)) return c;
        }
        return nullptr;
    }

private:
    // The enabled sliders, in axis order: those the area shows.
    std::vector<int> Axes() const {
        // Built anew at each call, so the child list follows the definitions as they are now.
        std::vector<int> axes;
        for (int a = 0; a < AXIS_COUNT; ++a) {
            if (area_->program().sliders.defs[a].enabled()) axes.push_back(a);
        }
        return axes;
    }

    PoseArea* area_;
    ChildCache children_;
};

// ---- Motion area ----

class RowAccessible : public AreaChild<MotionArea>, public QAccessibleActionInterface {
public:
    // Bound to a row number, not to a pose: when rows move, the same interface describes whatever
    // pose now stands in that row.
    RowAccessible(MotionArea* area, QAccessibleInterface* parent, int row)
        : AreaChild(area, parent), row_(row) {}

    // With five rows, row 4 is valid; once one is removed it is not, and it becomes valid again if
    // the motion grows back. Negative rows do not occur, because child() refuses them.
    bool isValid() const override { return !area_.isNull() && row_ < Motion().count(); }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        const ResourceModule& res = area_->program().resources();
        switch (t) {
            case QAccessible::Name:
                return Q(FormatText(res.UiText("a11y.motionRow"), {static_cast<long long>(row_)}));
            case QAccessible::Description:
                return Q(MotionRowText(area_->program(), row_));
            default:
                return {};
        }
    }
    // Rows give no screen position, so a search by point cannot find one; clients reach them by
    // index.
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.selectable = true;
        s.focusable = true;
        // Selected here means the current row, the one with the lit lamp, and not the rows
        // highlighted by isSelected() in the drawing. Focus follows it.
        s.selected = isValid() && Motion().currentIndex == row_;
        s.focused = s.selected;
        s.disabled = !isValid() || !area_->isEnabled();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString& name) override {
        if (name != QAccessibleActionInterface::pressAction() || !isValid() ||
            !area_->isEnabled()) {
            return;
        }
        // What a click on the row's number does: that pose becomes current and is sent.
        SelectPose(area_->program(), row_, SelectHow::Number, SendMode::OwnTime);
        area_->Redraw(false);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const pelvano::Motion& Motion() const { return area_->program().editing.motion; }

    int row_;
};

// Index, row and cache key are the same number here, so unlike in the pose area nothing has to be
// converted.
class MotionAreaAccessible : public QAccessibleWidget {
public:
    explicit MotionAreaAccessible(MotionArea* area)
        : QAccessibleWidget(area, QAccessible::List,
                            Q(area->program().resources().UiText("a11y.motionArea"))),
          area_(area) {}

    int childCount() const override { return area_->program().editing.motion.count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        auto* self = const_cast<MotionAreaAccessible*>(this);
        return self->children_.Get(index, [&] { return new RowAccessible(area_, self, index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return children_.IndexOf(child);
    }

private:
    MotionArea* area_;
    ChildCache children_;
};

// Goes by the object's real type and ignores the class name Qt passes; null for other objects lets
// Qt go on to its other factories.
QAccessibleInterface* AreaFactory(const QString&, QObject* object) {
    if (auto* pose = qobject_cast<PoseArea*>(object)) return new PoseAreaAccessible(pose);
    if (auto* motion = qobject_cast<MotionArea*>(object)) return new MotionAreaAccessible(motion);
    return nullptr;
}

}  // namespace

// Qt skips a factory it already has, so a repeated call adds nothing.
void InstallAreaAccessibility() { QAccessible::installFactory(AreaFactory); }

}  // namespace pelvano
