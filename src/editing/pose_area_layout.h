// Where the pose area draws the parts of each slider, where the pointer hits them, and which
// sliders a paint has to draw again.
#pragma once

#include <array>
#include <cstdint>

#include "base/slider_defs.h"

namespace pelvano {

class EditingContext;
class SkinDCs;

// Sizes of the four pose-area skins the layout rests on (W x H of each bitmap).
struct PoseSkinSizes {
    int sliderWidth = 0, sliderHeight = 0;
    int knobWidth = 0, knobHeight = 0;
    int spinWidth = 0, spinHeight = 0;
    int markWidth = 0, markHeight = 0;

    friend bool operator==(const PoseSkinSizes&, const PoseSkinSizes&) = default;
};

// What the pose area uses for a skin slot that holds no bitmap: it draws a plain part of
// this size instead, so the sliders stay usable until the skin is set right.
inline constexpr PoseSkinSizes kFallbackPoseSkins{112, 18, 12, 18, 16, 18, 2, 18};

// The sizes of the skins held for a paint, with the fallback size for each empty slot.
PoseSkinSizes PoseSkinSizesOf(const SkinDCs& skins);

struct AreaPoint {
    int x = 0;
    int y = 0;
};

// A rectangle whose right and bottom edges lie just outside it, like a window rectangle.
struct AreaRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    bool Contains(AreaPoint p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // The hit areas count all four edges.
    bool ContainsWithEdges(AreaPoint p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    // The two share a non-empty area.
    bool Overlaps(const AreaRect& o) const {
        return !empty() && !o.empty() && left < o.right && o.left < right && top < o.bottom &&
               o.top < bottom;
    }
    friend bool operator==(const AreaRect&, const AreaRect&) = default;
};

// One slider as the last layout placed it.
struct SliderGeometry {
    bool shown = false;  // enabled at the last layout; hidden sliders are neither drawn nor hit
    int barX = 0, barY = 0;
    int spinX = 0, spinY = 0;
    int knobX = 0, knobY = 0;
    bool live = false;  // the board's value is shown (only while online)
    int liveKnobX = 0, liveKnobY = 0;
    int markX = -1, markY = 0;  // markX -1: no valid reference pose, no mark
    bool needsRepaint = false;  // its value, live value or flags A changed since the last paint
};

enum class SliderPart { None, SpinUp, SpinDown, Knob, Row };

struct SliderHit {
    int axis = -1;
    SliderPart part = SliderPart::None;
};

class PoseAreaLayout {
public:
    // One layout pass at a paint. Sliders stand where their definitions put them whatever
    // the window's size: a window smaller than the layout scrolls, and only the user moves a
    // slider. Returns whether this paint draws every slider: `full` (a layout request), the
    // first paint, or a changed display direction.
    bool Update(EditingContext& program, const PoseSkinSizes& skins, bool full);
    // The next paint draws everything (the back buffer was rebuilt).
    void Forget() { cacheValid_ = false; }

    const SliderGeometry& slider(int axis) const { return sliders_[static_cast<size_t>(axis)]; }
    const PoseSkinSizes& skins() const { return skins_; }
    // Half the knob width; the usable bar length.
    int halfKnob() const { return skins_.knobWidth / 2; }
    int barLength() const { return skins_.sliderWidth - 2 * halfKnob(); }

    // The left edge of the knob for `value` on a bar starting at `barX`: the upper limit lies
    // at the right end of a normal bar and at the left end of a display-inverted one.
    int KnobX(const SliderDef& def, int barX, int value) const;

    // The row a slider covers: (x, bar y) to (x + PW + SW, bar y + SH).
    AreaRect RowRect(const SliderDef& def) const;
    // Sliders in number order, and for each its spin's upper half, lower half, knob, row; the
    // first match wins, edges included.
    SliderHit HitTest(const EditingContext& program, AreaPoint p) const;
    // The first shown slider whose row holds `p` (edges included), or -1.
    int RowAt(const EditingContext& program, AreaPoint p) const;
    // The first shown slider whose row rectangle holds `p` (the tooltip's test), or -1.
    int TooltipSliderAt(const EditingContext& program, AreaPoint p) const;

private:
    struct Drawn {
        int16_t value = 0;
        int16_t live = 0;
        int32_t flagsA = 0;
    };

    PoseSkinSizes skins_;
    std::array<SliderGeometry, AXIS_COUNT> sliders_{};
    std::array<Drawn, AXIS_COUNT> drawn_{};
    bool cacheValid_ = false;
};

}  // namespace pelvano
