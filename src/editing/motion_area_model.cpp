/*
 * Turns the scrolled list of poses into row geometry, and mouse input on that list into edits of
 * the motion. A paint starts at BeginPaint, which runs Layout to settle the scroll position, store
 * the column positions in the nodes in view and mark the rows that differ from what was drawn.
 * HitTest and the drag code read those stored positions back, so they depend on a layout having
 * run first. A button press fixes the state, the held row and the spin step; the moves and repeat
 * steps that follow act on them until the button goes up. Changes to times and links pass through
 * an undo recorder.
 */
#include "editing/motion_area_model.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "base/text.h"
#include "editing/editing_context.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"
#include "editing/motion_row_text.h"
#include "editing/skin_store.h"

namespace pelvano {

namespace {

// The time bar covers the times 0..239; a loaded file may hold larger times, whose knob is
// drawn at the bar's end instead of over the counters beside it.
constexpr int kKnobTimeSpan = 239;

// Takes a long long so that a time plus a large step is still exact when it is clamped. Callers
// narrow the result to uint16_t, so both limits have to fit that type.
int ClampTime(long long time) {
    return static_cast<int>(std::clamp<long long>(time, kPoseTimeMin, kPoseTimeMax));
}

// Whether the key state is exactly the given buttons and keys.
bool Exactly(unsigned keys, unsigned wanted) { return keys == wanted; }

// Both ends count as inside, so a zone tested from x to x + width is one pixel wider than its
// image.
bool InRange(int v, int low, int high) { return v >= low && v <= high; }

// The first of rows 0..count-1 for which `holds` is true (count when none is), for a test
// that stays true once it holds.
template <typename Test>
int FirstRowWhere(int count, Test holds) {
    // Rows below `low` are known to fail and rows from `high` on are known to hold. The search
    // ends when the two meet, and `high` starts at `count`, which is therefore the answer when no
    // row holds.
    int low = 0;
    int high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (holds(mid)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

}  // namespace

// A skin image that is not there counts as 0 by 0, so the geometry code has to cope with zero
// sizes: VisibleRows tests the stride and MouseMove the knob's travel before dividing by them.
MotionSkinSizes MotionSkinSizes::From(const SkinDCs& skins) {
    auto size = [&](int kind, int& w, int& h) {
        const SkinImage* image = skins[kind];
        w = image ? image->width : 0;
        h = image ? image->height : 0;
    };
    MotionSkinSizes s;
    size(kSkinMotionBackground, s.backgroundWidth, s.backgroundHeight);
    size(kSkinMotionSlider, s.sliderWidth, s.sliderHeight);
    size(kSkinMotionKnob, s.knobWidth, s.knobHeight);
    size(kSkinMotionSpin, s.spinWidth, s.spinHeight);
    size(kSkinMotionDigits, s.digitsWidth, s.digitsHeight);
    size(kSkinMotionSignal, s.signalWidth, s.signalHeight);
    return s;
}

// Gives the last three decimal digits, hundreds first: 1234 becomes 2, 3, 4 and 7 becomes 0, 0, 7.
// Glyph 10, the one after the ten digits, stands in all three places for a negative value when
// `negativeIsNone`; otherwise the sign is dropped.
CounterGlyphs CounterGlyphsFor(int value, bool negativeIsNone) {
    if (negativeIsNone && value < 0) return {{10, 10, 10}};
    const int v = std::abs(value);
    return {{(v / 100) % 10, (v / 10) % 10, v % 10}};
}

MotionAreaModel::MotionAreaModel(EditingContext& program) : program_(program) {}

// Returns whether the size really changed; the same size again costs no new layout.
bool MotionAreaModel::SetClientSize(int width, int height) {
    if (width == clientWidth_ && height == clientHeight_) return false;
    clientWidth_ = width;
    clientHeight_ = height;
    RequestMotionAreaLayout(program_);
    return true;
}

// Works out the columns from left to right, each from the one before, so a change to one moves all
// that follow it. With a signal half of 20 the signal sits at 10 and the number starts at 40,
// which leaves the same margin on both sides of the signal.
void MotionAreaModel::LayoutRow(PoseNode& node, int row) const {
    const MotionSkinSizes& s = skins_;
    const int sh = s.sliderHeight;
    const int d = s.digitWidth();
    const int halfKnob = s.knobWidth / 2;
    RowLayoutCache& c = node.layout;
    // Has to agree with RowTop, which scrolling, visibility and band selection use instead of the
    // stored value.
    c.top = (sh / 3) * (row + 1) + sh * row;
    c.signalX = s.signalHalf() / 2;
    c.numberX = 2 * c.signalX + s.signalHalf();
    c.barX = c.numberX + 3 * d + halfKnob;
    c.timeX = c.barX + s.sliderWidth + halfKnob;
    c.timeSpinX = c.timeX + 3 * d;
    c.nextX = c.timeX + 3 * d + s.spinWidth + d;
    c.nextSpinX = c.nextX + 3 * d;
    c.breakX = c.nextX + 3 * d + s.spinWidth + d;
    c.breakSpinX = c.breakX + 3 * d;
    const int shownTime = std::min<int>(node.pose().time, kKnobTimeSpan);
    // The knob travels the bar's width less one knob. With a bar of 250 and a half knob of 5 that
    // is 240 pixels, so time 120 lies 240 * 120 / 239 = 120 pixels along, and time 1000 is shown
    // at 239, the full 240.
    c.knobX = c.barX + (s.sliderWidth - 2 * halfKnob) * shownTime / kKnobTimeSpan;
}

// One gap of a third of the row height comes before each row. With a height of 24 the gap is 8 and
// the rows start at 8, 40 and 72, a stride of 32.
int MotionAreaModel::RowTop(int row) const {
    const int sh = skins_.sliderHeight;
    return (sh / 3) * (row + 1) + sh * row;
}

// The same sum as `barX` in LayoutRow, and the two must stay equal. It is worked out afresh here
// because a band needs the bar's position without relying on any row's stored layout.
int MotionAreaModel::BarX() const {
    const int signalX = skins_.signalHalf() / 2;
    const int numberX = 2 * signalX + skins_.signalHalf();
    return numberX + 3 * skins_.digitWidth() + skins_.knobWidth / 2;
}

// Returns a half-open run of rows. When the slider image has no height the stride is 0, so the
// estimate is left out and the exact tests trim the whole motion from both ends.
MotionAreaModel::RowRange MotionAreaModel::VisibleRows() const {
    const int count = program_.editing.motion.count();
    const int sh = skins_.sliderHeight;
    const int stride = sh + sh / 3;
    RowRange range{0, count};
    if (stride > 0) {
        // Rows are evenly spaced: the rows in view follow from the position alone. One row
        // more on each side, then the exact test, so rounding can never drop a row.
        range.first = std::clamp((pos_ - sh - sh / 3) / stride - 1, 0, count);
        // The lower bound is `range.first`, so the run can come out empty but not reversed.
        range.end = std::clamp((pos_ + page() - sh / 3) / stride + 2, range.first, count);
    }
    while (range.first < range.end && !RowVisible(range.first)) ++range.first;
    while (range.end > range.first && !RowVisible(range.end - 1)) --range.end;
    return range;
}

// Returns whether the scroll position moved, by clamping or by following the current pose. The
// drawn values are overwritten as the rows are compared, so a second call before the marked rows
// are painted would find no difference and lose their marks.
bool MotionAreaModel::Layout() {
    Motion& motion = program_.editing.motion;
    const int count = motion.count();
    const int current = motion.currentIndex;
    if (count != seenCount_) {
        RequestMotionAreaLayout(program_);
        seenCount_ = count;
    }

    const int sh = skins_.sliderHeight;
    scrollMax_ = clientHeight_;
    // The content ends one gap below the last row. Ten rows of height 24 give 296 + 24 + 8 = 328;
    // in a client height of 200 that leaves a scroll limit of 128.
    if (count > 0) scrollMax_ = std::max(scrollMax_, RowTop(count - 1) + sh + sh / 3);
    const int before = pos_;
    // Rows may have been removed or the area enlarged since the last layout, so the old position
    // can lie beyond the new limit.
    pos_ = ClampPos(pos_);

    // A pose made current elsewhere (a command, playback following the board) brings its
    // row into view; scrolling by hand leaves the current pose where it is.
    const int seen = seenCurrent_;
    if (current != seenCurrent_ && current >= 0 && current < count && clientHeight_ > 0) {
        // A row above the view is brought to its top and a row below it to its bottom, one gap
        // from the edge in both cases. A row already wholly in view causes no scrolling.
        const int top = RowTop(current);
        if (top < pos_) {
            pos_ = ClampPos(top - sh / 3);
        } else if (top + sh > pos_ + clientHeight_) {
            pos_ = ClampPos(top + sh + sh / 3 - clientHeight_);
        }
    }
    seenCurrent_ = current;

    // Only the rows in view are laid out and compared with what was drawn: a row comes into
    // view only by scrolling or a new size, which draw everything.
    const RowRange rows = VisibleRows();
    for (int i = rows.first; i < rows.end; ++i) {
        PoseNode& node = *motion.node(i);
        LayoutRow(node, i);
        RowLayoutCache& c = node.layout;
        const LinkTriple& links = motion.links()[static_cast<size_t>(i)];
        // The stored values do not say which row was current, so the row that was current at the
        // last layout and the one that is now are marked whatever their values.
        c.needsRepaint = node.selectionWord() != c.drawnSelected || links.time != c.drawnTime ||
                         links.nextPose != c.drawnNext || links.breakPose != c.drawnBreak ||
                         i == seen || i == current;
        c.drawnSelected = node.selectionWord();
        c.drawnTime = links.time;
        c.drawnNext = links.nextPose;
        c.drawnBreak = links.breakPose;
    }
    return pos_ != before;
}

int MotionAreaModel::scrollLimit() const { return std::max(0, scrollMax_ - clientHeight_); }

// The limit rests on the content height from the last Layout, so a position clamped between two
// layouts is clamped again by the next one.
int MotionAreaModel::ClampPos(int pos) const { return std::clamp(pos, 0, scrollLimit()); }

// The request is taken, and so cleared, once per paint. Layout has to come before the rows are
// gathered, since it sets the repaint marks and may scroll; once it has scrolled, every row in
// view has moved and must be drawn.
MotionPaintPlan MotionAreaModel::BeginPaint() {
    MotionPaintPlan plan;
    plan.full = TakeMotionAreaLayoutRequest(program_);
    if (Layout()) plan.full = true;
    Motion& motion = program_.editing.motion;
    const RowRange rows = VisibleRows();
    for (int i = rows.first; i < rows.end; ++i) {
        if (plan.full || motion.node(i)->layout.needsRepaint) {
            plan.rows.push_back(i);
        }
    }
    return plan;
}

// A row that only touches the edge of the view still counts as visible.
bool MotionAreaModel::RowVisible(int row) const {
    if (row < 0 || row >= program_.editing.motion.count()) return false;
    const int top = RowTop(row);
    return top + skins_.sliderHeight >= pos_ && top <= pos_ + page();
}

// Gives 0 for a row outside the motion, which is also the answer for a row exactly at the top of
// the view, so callers cannot tell the two apart.
int MotionAreaModel::RowClientTop(int row) const {
    return program_.editing.motion.node(row) ? RowTop(row) - pos_ : 0;
}

void MotionAreaModel::Scroll(ScrollAction action, int trackPos) {
    switch (action) {
        case ScrollAction::LineUp:
            pos_ -= kLineStep;
            break;
        case ScrollAction::LineDown:
            pos_ += kLineStep;
            break;
        case ScrollAction::PageUp:
            pos_ -= page();
            break;
        case ScrollAction::PageDown:
            pos_ += page();
            break;
        case ScrollAction::Track:
            pos_ = trackPos;
            break;
        case ScrollAction::EndTrack:
            // The Track actions have already placed the list, so the end of tracking neither moves
            // it nor asks for a layout.
            return;
    }
    pos_ = ClampPos(pos_);
    RequestMotionAreaLayout(program_);
}

MotionHit MotionAreaModel::HitTest(int x, int y) const {
    const Motion& motion = program_.editing.motion;
    const MotionSkinSizes& s = skins_;
    // Stored row tops are in list coordinates, so the scroll position is added to the pointer's y.
    // The x positions do not scroll.
    const int yy = y + pos_;
    const RowRange rows = VisibleRows();
    for (int i = rows.first; i < rows.end; ++i) {
        const RowLayoutCache& c = motion.node(i)->layout;
        // The upper half excludes the middle line and the lower half includes it: with a spin
        // height of 24, offsets 0 to 11 step up and 12 to 24 step down.
        const bool upper = yy >= c.top && yy < c.top + s.spinHeight / 2;
        const bool lower = yy >= c.top + s.spinHeight / 2 && yy <= c.top + s.spinHeight;
        if (upper || lower) {
            if (InRange(x, c.timeSpinX, c.timeSpinX + s.spinWidth)) {
                return {MotionHitPart::TimeSpin, i, upper};
            }
            // A lone pose has no other pose to link to, so its link spins do not react.
            if (motion.count() > 1) {
                if (InRange(x, c.nextSpinX, c.nextSpinX + s.spinWidth)) {
                    return {MotionHitPart::NextSpin, i, upper};
                }
                if (InRange(x, c.breakSpinX, c.breakSpinX + s.spinWidth)) {
                    return {MotionHitPart::BreakSpin, i, upper};
                }
            }
        }
        if (InRange(x, c.signalX, c.numberX + 3 * s.digitsWidth / 10) &&
            InRange(yy, c.top, c.top + s.signalHeight)) {
            return {MotionHitPart::Number, i, false};
        }
        if (InRange(x, c.knobX, c.knobX + s.knobWidth) &&
            InRange(yy, c.top, c.top + s.knobHeight)) {
            return {MotionHitPart::Knob, i, false};
        }
    }
    return {};
}

// Returns true just for a press on a spin. The press itself changes no value: it sets the step and
// the first interval, and RepeatStep makes the change. Whatever an earlier press left held is
// dropped first.
bool MotionAreaModel::LeftButtonDown(int x, int y, unsigned keys) {
    state_ = MotionAreaState::Idle;
    heldNode_ = nullptr;
    doubleClickForFrame_ = false;
    const MotionHit hit = HitTest(x, y);
    PoseNode* node = program_.editing.motion.node(hit.row);
    switch (hit.part) {
        case MotionHitPart::TimeSpin:
        case MotionHitPart::NextSpin:
        case MotionHitPart::BreakSpin: {
            int step = hit.upper ? 1 : -1;
            if (hit.part == MotionHitPart::TimeSpin) {
                state_ = MotionAreaState::TimeSpin;
                // The keys must match exactly, so the combined case cannot be taken for Ctrl or
                // Shift alone, and any further button or key held leaves the step at 1.
                if (Exactly(keys, kKeyLeftButton | kKeyCtrl | kKeyShift)) {
                    step *= 1000;
                } else if (Exactly(keys, kKeyLeftButton | kKeyCtrl)) {
                    step *= 5;
                } else if (Exactly(keys, kKeyLeftButton | kKeyShift)) {
                    step *= 10;
                }
            } else {
                state_ = hit.part == MotionHitPart::NextSpin ? MotionAreaState::NextSpin
                                                             : MotionAreaState::BreakSpin;
            }
            spinStep_ = step;
            repeatInterval_ = kSpinFirstRepeatMs;
            heldRow_ = hit.row;
            heldNode_ = node;
            return true;
        }
        case MotionHitPart::Knob:
            // The drag that follows changes this pose's time only.
            UndoRecorder::LinkChange(program_, {hit.row}, HistoryMode::Record).Commit();
            state_ = MotionAreaState::KnobDrag;
            // Remembers how far from the knob's middle it was gripped, so that the knob does not
            // jump under the pointer at the first move.
            grabOffset_ = x - skins_.knobWidth / 2 - node->layout.knobX;
            heldRow_ = hit.row;
            heldNode_ = node;
            return false;
        case MotionHitPart::Number:
            if (Exactly(keys, kKeyLeftButton | kKeyCtrl) ||
                Exactly(keys, kKeyLeftButton | kKeyShift)) {
                // Returns with the state idle, so this click starts no band and the clearing below
                // does not wipe the selection it has just changed.
                NumberClick(hit.row, keys);
                return false;
            }
            SelectPose(program_, hit.row, SelectHow::Number, SendMode::OwnTime);
            break;
        case MotionHitPart::None:
            doubleClickForFrame_ = true;
            break;
    }
    // Reached by a plain click on a number as well as by a press on nothing. The anchor is kept in
    // client coordinates, and SelectBand adds the scroll position to both corners.
    state_ = MotionAreaState::BandSelect;
    anchorX_ = pointerX_ = x;
    anchorY_ = pointerY_ = y;
    ClearPoseSelection(program_);
    return false;
}

// Ctrl+click on a number adds the pose to the selection or takes it out; Shift+click selects
// every pose from the current one to the clicked one. Neither changes the current pose, so
// building a selection does not move the robot.
void MotionAreaModel::NumberClick(int row, unsigned keys) {
    Motion& motion = program_.editing.motion;
    if (keys & kKeyCtrl) {
        motion.ToggleSelected(row);
        return;
    }
    // The clicked row may lie on either side of the current pose: with pose 5 current, a click on
    // 2 selects 2 to 5.
    motion.SelectOnly(std::min(row, motion.currentIndex), std::max(row, motion.currentIndex));
}

// Poses can come and go during a hold, so the row number must still lead to the very node that was
// pressed; otherwise the hold ends. `heldNode_` may point to a node already freed, so it is only
// compared and must not be read through.
PoseNode* MotionAreaModel::HeldNode() {
    PoseNode* node = program_.editing.motion.node(heldRow_);
    if (node && node == heldNode_) return node;
    state_ = MotionAreaState::Idle;
    heldNode_ = nullptr;
    return nullptr;
}

void MotionAreaModel::MouseMove(int x, int y, unsigned /*keys*/) {
    if (state_ == MotionAreaState::KnobDrag) {
        PoseNode* node = HeldNode();
        if (!node) return;
        const int halfKnob = skins_.knobWidth / 2;
        const int span = skins_.sliderWidth - 2 * halfKnob;
        // Without a slider image, or with one no wider than the knob, there is no travel to divide
        // by.
        if (span <= 0) return;
        // With the grip offset taken off, this is the distance of the knob's left edge from the
        // start of its travel. The time is LayoutRow's scaling reversed: 60 pixels of a 240 pixel
        // travel give 60 / 240 * 239 = 59.75, stored as 59.
        int p = x - halfKnob - node->layout.barX - grabOffset_;
        p = std::min(p, skins_.sliderWidth - halfKnob);
        p = std::max(p, 0);
        // Recorded when the drag began.
        const UndoRecorder unrecorded =
            UndoRecorder::LinkChange(program_, {heldRow_}, HistoryMode::None);
        program_.editing.motion.SetTime(
            heldRow_,
            static_cast<uint16_t>(ClampTime(static_cast<long long>(p / double(span) * 239.0))));
    } else if (state_ == MotionAreaState::BandSelect) {
        pointerX_ = x;
        pointerY_ = y;
        SelectBand(x, y);
    }
}

void MotionAreaModel::SelectBand(int x, int y) {
    Motion& motion = program_.editing.motion;
    if (motion.empty()) return;
    const int barX = BarX();
    const int left = std::max(std::min(anchorX_, x), barX);
    const int right = std::min(std::max(anchorX_, x), barX + skins_.sliderWidth);
    // The band counts only where it crosses the bars' column. A band without width there, such as
    // a press with no movement, selects nothing.
    const bool overBars = left < right;
    const int top = std::min(anchorY_, y) + pos_;
    const int bottom = std::max(anchorY_, y) + pos_;
    if (!overBars) {
        motion.ClearSelection();
        return;
    }
    // Row tops grow with the number, so the rows the band reaches are one run: from the
    // first row whose bottom reaches the band's top to the last row starting above its
    // bottom.
    const int sh = skins_.sliderHeight;
    // With row tops 8, 40 and 72 and a height of 24, a band from 35 to 70 gives first 1 and end 2,
    // so row 1 alone. A band from 33 to 38 lies in a gap and gives 1 and 1, an empty run that
    // clears the selection.
    const int first = FirstRowWhere(motion.count(), [&](int i) { return RowTop(i) + sh >= top; });
    const int end = FirstRowWhere(motion.count(), [&](int i) { return RowTop(i) >= bottom; });
    motion.SelectOnly(first, end - 1);
}

void MotionAreaModel::LeftButtonUp() {
    state_ = MotionAreaState::Idle;
    heldNode_ = nullptr;
}

// Steps the held pose's link round the values -1 to count - 1, leaving out the pose's own number.
// With four poses and pose 2 held, stepping up from 1 gives 3, then -1.
void MotionAreaModel::StepLink(bool breakLink) {
    Motion& motion = program_.editing.motion;
    const int own = heldRow_;
    const int count = motion.count();
    const Pose& pose = motion.pose(own);
    int v = (breakLink ? pose.breakPose : pose.nextPose) + spinStep_;
    if (v == own) v += spinStep_;
    if (v < -1) v = count - 1;
    if (v >= count) v = -1;
    // Wrapping downwards can land on the pose itself when it is the last one: with pose 3 of four
    // held, -1 steps to -2, wraps to 3 and moves on to 2.
    if (v == own) v += spinStep_;
    if (breakLink) {
        motion.SetBreakPose(own, static_cast<int16_t>(v));
    } else {
        motion.SetNextPose(own, static_cast<int16_t>(v));
    }
}

// Makes one step and returns the time to wait before the next, or 0 when no spin is held any more.
// The first call returns the interval set by the press, later ones the regular repeat interval.
int MotionAreaModel::RepeatStep() {
    if (state_ != MotionAreaState::TimeSpin && state_ != MotionAreaState::NextSpin &&
        state_ != MotionAreaState::BreakSpin) {
        return 0;
    }
    // Checked before the recorder is opened, so a pose that is gone leaves no undo entry.
    if (!HeldNode()) return 0;
    // Each step is an entry of its own, also at the limit.
    UndoRecorder undo = UndoRecorder::LinkChange(program_, {heldRow_}, HistoryMode::Record);
    if (state_ == MotionAreaState::TimeSpin) {
        Motion& motion = program_.editing.motion;
        motion.SetTime(heldRow_,
                       static_cast<uint16_t>(ClampTime(motion.pose(heldRow_).time + spinStep_)));
    } else {
        StepLink(state_ == MotionAreaState::BreakSpin);
    }
    undo.Commit();
    const int interval = repeatInterval_;
    repeatInterval_ = kSpinRepeatMs;
    return interval;
}

// Each selected pose is moved and clamped by itself, so a pose that reaches a limit stays there
// while the others go on, and the differences between their times are not kept.
void MotionAreaModel::Wheel(int notches, unsigned keys) {
    long long d = notches;
    if (Exactly(keys, kKeyCtrl)) {
        d *= 5;
    } else if (Exactly(keys, kKeyShift)) {
        d *= 10;
    }
    Motion& motion = program_.editing.motion;
    const std::vector<int> selected = motion.selection();
    // One entry for the notch, holding the selected poses' links; none without a selection.
    if (selected.empty()) return;
    UndoRecorder undo = UndoRecorder::LinkChange(program_, selected, HistoryMode::Record);
    for (int i : selected) {
        motion.SetTime(i, static_cast<uint16_t>(ClampTime(motion.pose(i).time + d)));
    }
    undo.Commit();
}

// The corners are the press and the latest pointer position as they came, so the second may lie
// left of or above the first.
std::optional<BandRect> MotionAreaModel::band() const {
    if (state_ != MotionAreaState::BandSelect) return std::nullopt;
    return BandRect{anchorX_, anchorY_, pointerX_, pointerY_};
}

// The text belongs to the whole row, from the signal to the right edge of the break spin. The gaps
// between rows and the space beside them give an empty string.
std::u16string MotionAreaModel::TooltipText(int x, int y) const {
    const Motion& motion = program_.editing.motion;
    const int yy = y + pos_;
    const RowRange rows = VisibleRows();
    for (int i = rows.first; i < rows.end; ++i) {
        const PoseNode& node = *motion.node(i);
        const RowLayoutCache& c = node.layout;
        if (!InRange(yy, c.top, c.top + skins_.sliderHeight) ||
            !InRange(x, c.signalX, c.breakSpinX + skins_.spinWidth)) {
            continue;
        }
        return MotionRowText(program_, i);
    }
    return {};
}

}  // namespace pelvano
