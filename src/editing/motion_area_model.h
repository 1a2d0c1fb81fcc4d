// The rules of the motion area (the right pane): where each row's parts lie, which rows must
// be repainted, hit testing, the spins, the knob drag, the rubber band, the wheel, scrolling
// and the tooltip text. The Qt widget only draws what this says and forwards its events.
//
// Coordinates: "document" coordinates are those of the whole list (row i starts at
// y = (SH/3)(i + 1) + SH i); "client" coordinates are the widget's drawing area, document y
// minus the scroll position. Nothing scrolls horizontally.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editing/area_mouse.h"

namespace pelvano {

class EditingContext;
struct PoseNode;
class SkinDCs;

// Sizes of the six motion-area skins; a skin without a bitmap counts as 0 x 0.
struct MotionSkinSizes {
    int backgroundWidth = 0, backgroundHeight = 0;  // BG
    int sliderWidth = 0, sliderHeight = 0;          // S: the time bar
    int knobWidth = 0, knobHeight = 0;              // K
    int spinWidth = 0, spinHeight = 0;              // P: upper half up, lower half down
    int digitsWidth = 0, digitsHeight = 0;          // N: 11 glyphs, glyph 10 for "none"
    int signalWidth = 0, signalHeight = 0;          // G: unlit half, lit half

    int digitWidth() const { return digitsWidth / 11; }
    int signalHalf() const { return signalWidth / 2; }

    static MotionSkinSizes From(const SkinDCs& skins);
};

enum class MotionAreaState { Idle, KnobDrag, BandSelect, TimeSpin, NextSpin, BreakSpin };

enum class MotionHitPart { None, TimeSpin, NextSpin, BreakSpin, Number, Knob };

struct MotionHit {
    MotionHitPart part = MotionHitPart::None;
    int row = -1;
    bool upper = false;  // spins: the upper half (step up)
};

// The glyph index to draw for each of the three digits of a counter.
struct CounterGlyphs {
    int glyph[3];
};
// A number's last three digits; a negative link shows glyph 10 three times.
CounterGlyphs CounterGlyphsFor(int value, bool negativeIsNone);

// A rectangle in client coordinates, corners included as given (left may exceed right).
struct BandRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const BandRect&, const BandRect&) = default;
};

enum class ScrollAction { LineUp, LineDown, PageUp, PageDown, Track, EndTrack };

// What one paint draws: everything (after a layout request) or the changed rows only.
struct MotionPaintPlan {
    bool full = false;
    std::vector<int> rows;  // visible rows to draw, in order
};

class MotionAreaModel {
public:
    static constexpr int kLineStep = 4;

    explicit MotionAreaModel(EditingContext& program);

    // --- layout and painting ---
    void SetSkinSizes(const MotionSkinSizes& sizes) { skins_ = sizes; }
    const MotionSkinSizes& skinSizes() const { return skins_; }
    // The client size; a different one asks for a full relayout. True when it changed.
    bool SetClientSize(int width, int height);
    int clientWidth() const { return clientWidth_; }
    int clientHeight() const { return clientHeight_; }

    // The start of a paint: takes the layout request, lays the rows in view out and says
    // what to draw. A change of the current pose scrolls its row into view (and draws
    // everything).
    MotionPaintPlan BeginPaint();
    // The scroll range, the current index seen, the row layout and repaint flags of the rows
    // in view; true when the scroll position had to move (the paint must then be full).
    bool Layout();
    bool RowVisible(int row) const;
    // The row's top in client coordinates.
    int RowClientTop(int row) const;

    // --- scrolling ---
    int scrollPos() const { return pos_; }
    int scrollMaximum() const { return scrollMax_; }
    int page() const { return clientHeight_ - 1; }
    // The largest position the scroll bar offers (maximum - client height, at least 0).
    int scrollLimit() const;
    void Scroll(ScrollAction action, int trackPos = 0);

    // --- mouse (client coordinates; `keys` is the key state of the message) ---
    MotionHit HitTest(int x, int y) const;
    // Returns true when a spin was hit: the caller runs a first RepeatStep at once.
    bool LeftButtonDown(int x, int y, unsigned keys);
    void MouseMove(int x, int y, unsigned keys);
    void LeftButtonUp();
    // True when the double click is the main window's (it toggles the pane split).
    bool LeftDoubleClick() const { return doubleClickForFrame_; }
    // One repeat step of the spin held; the interval to re-arm the repeat timer with
    // (500 ms after the first step, then 50 ms), or 0 when no spin is held.
    int RepeatStep();
    // n wheel notches over the selected poses.
    void Wheel(int notches, unsigned keys);

    MotionAreaState state() const { return state_; }
    std::optional<BandRect> band() const;
    // The rectangle drawn at the last paint, to be erased at the next one.
    std::optional<BandRect>& drawnBand() { return drawnBand_; }

    // The tooltip for the row under the pointer; empty when there is none.
    std::u16string TooltipText(int x, int y) const;

private:
    // Rows [first, end).
    struct RowRange {
        int first = 0;
        int end = 0;
    };

    void LayoutRow(PoseNode& node, int row) const;
    // Every row has the same height, so where a row lies needs no pass over the motion.
    int RowTop(int row) const;
    int BarX() const;
    RowRange VisibleRows() const;
    // The node being dragged or spun, when it is still the pose at that number (an edit
    // from the keyboard during a hold may have removed it); otherwise the hold ends.
    PoseNode* HeldNode();
    void StepLink(bool breakLink);
    void SelectBand(int x, int y);
    void NumberClick(int row, unsigned keys);
    int ClampPos(int pos) const;

    EditingContext& program_;
    MotionSkinSizes skins_;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int pos_ = 0;
    int scrollMax_ = 0;
    int seenCount_ = -1;
    int seenCurrent_ = -1;

    MotionAreaState state_ = MotionAreaState::Idle;
    int heldRow_ = -1;
    const PoseNode* heldNode_ = nullptr;
    int grabOffset_ = 0;
    int anchorX_ = 0, anchorY_ = 0;
    int pointerX_ = 0, pointerY_ = 0;
    int spinStep_ = 0;
    int repeatInterval_ = 0;
    bool doubleClickForFrame_ = false;
    std::optional<BandRect> drawnBand_;
};

}  // namespace pelvano
