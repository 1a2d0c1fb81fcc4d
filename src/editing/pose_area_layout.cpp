/*
 * Turns slider definitions, skin sizes and the current, live and reference values into pixel
 * positions, and tells which slider part lies under a point. Update has to run first, at each
 * paint: it stores the skin sizes the queries measure with and fills sliders_, from which HitTest
 * takes the spin and knob positions. Row rectangles are worked out from the definitions when asked
 * for, so they follow a moved slider even before the next layout. drawn_ holds the values of the
 * previous pass, which decide what is painted again. Update also writes the row and knob position
 * back into each shown definition.
 */
#include "editing/pose_area_layout.h"

#include <cmath>

#include "editing/editing_context.h"
#include "editing/editing_state.h"
#include "editing/skin_store.h"

namespace pelvano {

namespace {

// An empty slot leaves width and height untouched, so the fallback sizes the caller put there stay
// in force.
void SizeOf(const SkinDCs& skins, int kind, int& width, int& height) {
    if (const SkinImage* image = skins[kind]) {
        width = image->width;
        height = image->height;
    }
}

}  // namespace

PoseSkinSizes PoseSkinSizesOf(const SkinDCs& skins) {
    PoseSkinSizes s = kFallbackPoseSkins;
    SizeOf(skins, kSkinPoseSlider, s.sliderWidth, s.sliderHeight);
    SizeOf(skins, kSkinPoseKnob, s.knobWidth, s.knobHeight);
    SizeOf(skins, kSkinPoseSpin, s.spinWidth, s.spinHeight);
    SizeOf(skins, kSkinPoseSliderMark, s.markWidth, s.markHeight);
    return s;
}

// Scales the value's share of the range to the bar length and drops the fraction. With a bar
// length of 100, limits -100 to 100 and barX 20, the value 50 gives t = 150 / 200 * 100 = 75, so
// the knob's left edge is at 95, or at 45 when display-inverted.
int PoseAreaLayout::KnobX(const SliderDef& def, int barX, int value) const {
    const int range = def.upperLimit - def.lowerLimit;
    const int length = barLength();
    // Equal limits (a cleared definition) put the knob at the lower-limit end.
    const int16_t t =
        range == 0 ? int16_t{0}
                   : static_cast<int16_t>(
                         std::trunc(static_cast<double>(value - def.lowerLimit) / range * length));
    return (def.flagsA & kSliderDisplayInverted) ? barX + length - t : barX + t;
}

bool PoseAreaLayout::Update(EditingContext& program, const PoseSkinSizes& skins, bool full) {
    // Compared before skins_ is overwritten, since a new skin size shifts every part.
    if (!cacheValid_ || skins != skins_) full = true;
    skins_ = skins;
    const PoseNode* current = program.editing.motion.currentNode();
    const bool online = program.BoardOnline();
    const ReferencePoseList& references = program.referencePoses;
    const ReferencePose* reference =
        references.currentValid() ? &references.entries[static_cast<size_t>(references.current)]
                                  : nullptr;
    // Read only after skins_ is set, because halfKnob() measures the stored knob.
    const int h = halfKnob();

    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        SliderDef& def = program.sliders.defs[static_cast<size_t>(axis)];
        SliderGeometry& g = sliders_[static_cast<size_t>(axis)];
        g.shown = def.enabled();
        def.layout.valid = g.shown;
        // A hidden slider keeps its old coordinates, so a reader has to check shown first.
        if (!g.shown) continue;

        const bool inverted = (def.flagsA & kSliderDisplayInverted) != 0;
        const int16_t value = current ? current->pose().values[static_cast<size_t>(axis)] : 0;
        const int16_t live = online ? program.LiveValue(axis) : int16_t{0};
        // An inverted slider has its spin at the left and its bar at the right; both arrangements
        // cover the same row width.
        g.barX = inverted ? def.x + skins_.spinWidth : def.x;
        g.barY = def.y - skins_.sliderHeight / 2;
        g.spinX = inverted ? def.x : def.x + skins_.sliderWidth;
        g.spinY = def.y - skins_.spinHeight / 2;
        g.knobX = KnobX(def, g.barX, value);
        g.knobY = def.y - skins_.knobHeight / 2;
        g.live = online;
        g.liveKnobX = KnobX(def, g.barX, live);
        g.liveKnobY = def.y - skins_.knobHeight / 2 + 2;
        // Centres the mark on where the knob's middle would be for the reference value: a knob
        // edge at 95, h = 6 and a mark 2 wide give 95 + 6 - 1 = 100.
        g.markX = reference ? KnobX(def, g.barX, reference->values[static_cast<size_t>(axis)]) + h -
                                  skins_.markWidth / 2
                            : -1;
        g.markY = def.y - skins_.markHeight / 2;

        Drawn& drawn = drawn_[static_cast<size_t>(axis)];
        // The selection bit is part of flags A, so selecting a slider repaints it. A changed
        // position is not compared here and has to arrive through `full`.
        g.needsRepaint = !cacheValid_ || drawn.value != value || drawn.live != live ||
                         drawn.flagsA != def.flagsA;
        // A slider that turned round moves its spin and texts: everything is drawn anew.
        if (cacheValid_ && ((drawn.flagsA ^ def.flagsA) & kSliderDisplayInverted)) full = true;
        drawn = {value, live, def.flagsA};

        const AreaRect row = RowRect(def);
        def.layout = {row.left, row.top, row.right, row.bottom, g.knobX, true};
    }
    cacheValid_ = true;
    return full;
}

// The bottom edge is outside: with y = 50 and a height of 18 the row runs from 41 to 59, and 58 is
// its last line. The row in HitTest and RowAt counts 59 as well.
AreaRect PoseAreaLayout::RowRect(const SliderDef& def) const {
    const int top = def.y - skins_.sliderHeight / 2;
    return {def.x, top, def.x + skins_.spinWidth + skins_.sliderWidth, top + skins_.sliderHeight};
}

SliderHit PoseAreaLayout::HitTest(const EditingContext& program, AreaPoint p) const {
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        const SliderDef& def = program.sliders.defs[static_cast<size_t>(axis)];
        const SliderGeometry& g = slider(axis);
        // Both tests are needed: the definition may have been disabled or enabled since the layout
        // that set shown.
        if (!g.shown || !def.enabled()) continue;
        const AreaRect spin{g.spinX, g.spinY, g.spinX + skins_.spinWidth,
                            g.spinY + skins_.spinHeight};
        // The spin goes before the knob because they can share a column: at the right end of a
        // normal bar the knob's right edge equals spinX, and that column counts as spin.
        if (spin.ContainsWithEdges(p)) {
            return {axis, p.y <= g.spinY + skins_.spinHeight / 2 ? SliderPart::SpinUp
                                                                 : SliderPart::SpinDown};
        }
        const AreaRect knob{g.knobX, g.knobY, g.knobX + skins_.knobWidth,
                            g.knobY + skins_.knobHeight};
        if (knob.ContainsWithEdges(p)) return {axis, SliderPart::Knob};
        const AreaRect row{def.x, def.y - skins_.sliderHeight / 2,
                           def.x + skins_.spinWidth + skins_.sliderWidth,
                           def.y + skins_.sliderHeight / 2};
        if (row.ContainsWithEdges(p)) return {axis, SliderPart::Row};
    }
    return {};
}

// Leaves out the spin and knob tests, so a point on either of them counts as its row.
int PoseAreaLayout::RowAt(const EditingContext& program, AreaPoint p) const {
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        const SliderDef& def = program.sliders.defs[static_cast<size_t>(axis)];
        if (!slider(axis).shown || !def.enabled()) continue;
        const AreaRect row{def.x, def.y - skins_.sliderHeight / 2,
                           def.x + skins_.spinWidth + skins_.sliderWidth,
                           def.y + skins_.sliderHeight / 2};
        if (row.ContainsWithEdges(p)) return axis;
    }
    return -1;
}

int PoseAreaLayout::TooltipSliderAt(const EditingContext& program, AreaPoint p) const {
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        const SliderDef& def = program.sliders.defs[static_cast<size_t>(axis)];
        if (slider(axis).shown && def.enabled() && RowRect(def).Contains(p)) return axis;
    }
    return -1;
}

}  // namespace pelvano
