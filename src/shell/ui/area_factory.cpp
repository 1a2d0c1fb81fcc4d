/*
 * Builds an editing area and returns it with a callback that redraws it. One template serves both
 * kinds, which must offer the same constructor, signals and Redraw.
 */
#include "shell/ui/area_factory.h"

#include "editing/ui/motion_area.h"
#include "editing/ui/pose_area.h"

namespace pelvano {

namespace {

template <typename Area>
EditingArea Create(Program& program, QWidget* parent, const AreaHooks& hooks) {
    auto* area = new Area(program, parent);
    // The hook is copied into the lambda, so the caller's AreaHooks need not outlive this call; an
    // empty hook is skipped.
    QObject::connect(area, &Area::contextMenuRequested, area,
                     [contextMenu = hooks.contextMenu](int menuId, QPoint globalPos) {
                         if (contextMenu) contextMenu(menuId, globalPos);
                     });
    QObject::connect(area, &Area::doubleClickForMainWindow, area,
                     [doubleClick = hooks.doubleClick] {
                         if (doubleClick) doubleClick();
                     });
    // The callback holds a plain pointer, so it must not be called once the area is deleted.
    return {area, [area](bool layout) { area->Redraw(layout); }};
}

}  // namespace

EditingArea CreatePoseArea(Program& program, QWidget* parent, const AreaHooks& hooks) {
    return Create<PoseArea>(program, parent, hooks);
}

EditingArea CreateMotionArea(Program& program, QWidget* parent, const AreaHooks& hooks) {
    return Create<MotionArea>(program, parent, hooks);
}

}  // namespace pelvano
