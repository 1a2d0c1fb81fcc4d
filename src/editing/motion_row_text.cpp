/*
 * Formats a pose's number, time and two links through the translated tooltip template, then adds a
 * voice line if the pose has a voice name.
 */
#include "editing/motion_row_text.h"

#include "base/text.h"
#include "editing/editing_context.h"
#include "editing/editing_state.h"
#include "editing/motion.h"

namespace pelvano {

std::u16string MotionRowText(EditingContext& program, int row) {
    const Motion& motion = program.editing.motion;
    // Checked before the node is dereferenced, so a row of -1, meaning no row hit, gives empty
    // text.
    if (row < 0 || row >= motion.count()) return {};
    const PoseNode& node = *motion.node(row);
    const ResourceModule& res = program.resources();
    // Any negative link, not just -1, shows the translated word for none; 0 is a real pose number.
    auto link = [&](int value) {
        return value < 0 ? std::u16string(res.UiText("wnd.motion.tip.none"))
                         : FormatText(u"%d", {static_cast<long long>(value)});
    };
    const std::u16string next = link(node.pose().nextPose);
    const std::u16string brk = link(node.pose().breakPose);
    std::u16string text = FormatText(
        res.UiText("wnd.motion.tip"),
        {static_cast<long long>(row), static_cast<long long>(node.pose().time), next, brk});
    if (!node.pose().voiceName.empty()) {
        text += u"\n";
        text += FormatText(res.UiText("wnd.motion.tip.voice"),
                           {std::u16string_view(node.pose().voiceName)});
    }
    return text;
}

}  // namespace pelvano
