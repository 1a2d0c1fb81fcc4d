// The motion area's rules without a screen: row layout, repaint flags, hit tests, the spins,
// the knob, the band, number clicks, the wheel, scrolling and the tooltip, with the skin
// sizes of the shipped skins.
#include "editing/motion_area_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"
#include "editing/motion_edit.h"
#include "editing_fixture.h"

namespace pelvano::test {
namespace {

using M = MotionAreaModel;

// The shipped skins: bar 100 x 18, knob 10 x 18, spin 12 x 18, digits 110 x 18 (10 wide),
// lamp 36 x 18. Rows are 24 pixels apart, the first at y 6; the parts of a row start at
// lamp 9, number 36, bar 71, time 176, time spin 206, next 228 (spin 258), break 280 (310).
MotionSkinSizes ShippedSizes() {
    MotionSkinSizes s;
    s.backgroundWidth = 386, s.backgroundHeight = 480;
    s.sliderWidth = 100, s.sliderHeight = 18;
    s.knobWidth = 10, s.knobHeight = 18;
    s.spinWidth = 12, s.spinHeight = 18;
    s.digitsWidth = 110, s.digitsHeight = 18;
    s.signalWidth = 36, s.signalHeight = 18;
    return s;
}

constexpr int kLeft = kKeyLeftButton;
constexpr int kRowTop0 = 6;
constexpr int kRowPitch = 24;
int RowTop(int i) { return kRowTop0 + kRowPitch * i; }

class MotionAreaModelTest : public EditingTest {
protected:
    MotionAreaModelTest() : model(program) {
        model.SetSkinSizes(ShippedSizes());
        model.SetClientSize(340, 200);
    }
    // The motion, then the paints of a new motion (the count change asks for a second
    // full one), so that the rows are laid out and nothing is pending.
    void Make(int count, int current = 0) {
        BuildPlain(count, current);
        model.BeginPaint();
        model.BeginPaint();
    }
    void Press(int x, int y, unsigned keys = kLeft) {
        if (model.LeftButtonDown(x, y, keys)) model.RepeatStep();
        model.BeginPaint();
    }
    void Click(int x, int y, unsigned keys = kLeft) {
        Press(x, y, keys);
        model.LeftButtonUp();
        model.BeginPaint();
    }
    int Time(int i) { return motion().pose(i).time; }
    const Pose& P(int i) { return motion().pose(i); }

    MotionAreaModel model;
};

TEST_F(MotionAreaModelTest, RowLayoutFollowsTheSkins) {
    Make(3);
    motion().SetTime(0, 0);
    motion().SetTime(1, 120);
    motion().SetTime(2, 239);
    model.BeginPaint();
    const RowLayoutCache& c = motion().node(1)->layout;
    EXPECT_EQ(c.top, 30);
    EXPECT_EQ(c.signalX, 9);
    EXPECT_EQ(c.numberX, 36);
    EXPECT_EQ(c.barX, 71);
    EXPECT_EQ(c.timeX, 176);
    EXPECT_EQ(c.timeSpinX, 206);
    EXPECT_EQ(c.nextX, 228);
    EXPECT_EQ(c.nextSpinX, 258);
    EXPECT_EQ(c.breakX, 280);
    EXPECT_EQ(c.breakSpinX, 310);
    // The knob covers 0..90 pixels of the bar for the times 0..239.
    EXPECT_EQ(motion().node(0)->layout.knobX, 71);
    EXPECT_EQ(c.knobX, 71 + 90 * 120 / 239);
    EXPECT_EQ(motion().node(2)->layout.knobX, 161);
    // A loaded time beyond the bar keeps its knob at the bar's end.
    motion().SetTime(2, 1000);
    model.BeginPaint();
    EXPECT_EQ(motion().node(2)->layout.knobX, 161);
}

TEST(CounterGlyphs, LastThreeDigitsAndNone) {
    struct Case {
        int value;
        bool negativeIsNone;
        int g0, g1, g2;
    } cases[] = {
        {0, false, 0, 0, 0},    {7, false, 0, 0, 7},    {42, true, 0, 4, 2},
        {239, false, 2, 3, 9},  {1000, false, 0, 0, 0}, {1234, false, 2, 3, 4},
        {-1, true, 10, 10, 10}, {-7, true, 10, 10, 10},
    };
    for (const Case& c : cases) {
        const CounterGlyphs g = CounterGlyphsFor(c.value, c.negativeIsNone);
        EXPECT_EQ(g.glyph[0], c.g0) << c.value;
        EXPECT_EQ(g.glyph[1], c.g1) << c.value;
        EXPECT_EQ(g.glyph[2], c.g2) << c.value;
    }
}

TEST_F(MotionAreaModelTest, RepaintsOnlyChangedRows) {
    Make(6, 1);
    MotionPaintPlan plan = model.BeginPaint();
    EXPECT_FALSE(plan.full);
    EXPECT_EQ(plan.rows, std::vector<int>{1});  // the current row is always redrawn

    motion().SetTime(4, 77);
    EXPECT_EQ(model.BeginPaint().rows, (std::vector<int>{1, 4}));
    motion().SetNextPose(3, 5);
    motion().SetBreakPose(5, 0);
    EXPECT_EQ(model.BeginPaint().rows, (std::vector<int>{1, 3, 5}));
    motion().node(2)->SetRepaintBits(2);  // other bits force a repaint too
    EXPECT_EQ(model.BeginPaint().rows, (std::vector<int>{1, 2}));
    // The old and the new current row.
    motion().currentIndex = 4;
    EXPECT_EQ(model.BeginPaint().rows, (std::vector<int>{1, 4}));
    EXPECT_EQ(model.BeginPaint().rows, std::vector<int>{4});

    // A layout request (here a count change) draws every visible row.
    RemovePoses(program, 5, 5, HistoryMode::Record);
    plan = model.BeginPaint();
    EXPECT_TRUE(plan.full);
    EXPECT_EQ(plan.rows, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(MotionAreaModelTest, HitTests) {
    Make(3);
    motion().SetTime(1, 0);  // knob at 71..81
    model.BeginPaint();
    const int y = RowTop(1);
    struct Case {
        int x, y;
        MotionHitPart part;
        int row;
        bool upper;
    } cases[] = {
        {206, y, MotionHitPart::TimeSpin, 1, true},
        {218, y + 8, MotionHitPart::TimeSpin, 1, true},
        {212, y + 9, MotionHitPart::TimeSpin, 1, false},
        {212, y + 18, MotionHitPart::TimeSpin, 1, false},
        {258, y + 3, MotionHitPart::NextSpin, 1, true},
        {315, y + 15, MotionHitPart::BreakSpin, 1, false},
        {9, y, MotionHitPart::Number, 1, false},
        {69, y + 18, MotionHitPart::Number, 1, false},
        {70, y + 5, MotionHitPart::None, -1, false},  // between number and knob
        {71, y + 5, MotionHitPart::Knob, 1, false},
        {81, y + 5, MotionHitPart::Knob, 1, false},
        {82, y + 5, MotionHitPart::None, -1, false},  // the bar itself is no hit
        {219, y + 5, MotionHitPart::None, -1, false},
        {212, y - 6, MotionHitPart::TimeSpin, 0, false},  // the row above ends at its y + 18
        {212, y - 5, MotionHitPart::None, -1, false},
    };
    for (const Case& c : cases) {
        const MotionHit hit = model.HitTest(c.x, c.y);
        EXPECT_EQ(hit.part, c.part) << c.x << "," << c.y;
        EXPECT_EQ(hit.row, c.row) << c.x << "," << c.y;
        if (c.part != MotionHitPart::None) {
            EXPECT_EQ(hit.upper, c.upper) << c.x << "," << c.y;
        }
    }
}

TEST_F(MotionAreaModelTest, LinkSpinsNeedTwoPoses) {
    Make(1);
    EXPECT_EQ(model.HitTest(260, RowTop(0) + 2).part, MotionHitPart::None);
    EXPECT_EQ(model.HitTest(312, RowTop(0) + 2).part, MotionHitPart::None);
    EXPECT_EQ(model.HitTest(208, RowTop(0) + 2).part, MotionHitPart::TimeSpin);
}

TEST_F(MotionAreaModelTest, TimeSpinSteps) {
    struct Case {
        bool upper;
        unsigned keys;
        int expected;
    } cases[] = {
        {true, kLeft, 101},
        {false, kLeft, 99},
        {true, kLeft | kKeyCtrl, 105},
        {true, kLeft | kKeyShift, 110},
        {true, kLeft | kKeyCtrl | kKeyShift, 239},
        {false, kLeft | kKeyCtrl | kKeyShift, 1},
        // Only exactly these key states multiply.
        {true, kLeft | kKeyCtrl | kKeyRightButton, 101},
        {false, kLeft | kKeyShift | kKeyMiddleButton, 99},
    };
    for (const Case& c : cases) {
        Make(2);
        motion().SetTime(1, 100);
        model.BeginPaint();
        Click(210, RowTop(1) + (c.upper ? 3 : 15), c.keys);
        EXPECT_EQ(Time(1), c.expected) << c.upper << " keys " << c.keys;
    }
}

TEST_F(MotionAreaModelTest, LinkSpinsCycleAndSkipTheOwnNumber) {
    struct Case {
        int count, own, start;
        bool breakSpin, upper;
        std::vector<int> steps;
    } cases[] = {
        {5, 3, 2, false, true, {4, -1, 0, 1, 2, 4}},
        {5, 3, 4, true, false, {2, 1, 0, -1, 4, 2}},
        {5, 0, -1, false, true, {1, 2, 3, 4, -1, 1}},
        {5, 4, 3, false, true, {-1, 0}},
        {2, 1, 0, true, false, {-1, 0, -1}},
        // A loaded link beyond the motion or below -1 comes back into the cycle.
        {5, 2, 40, false, true, {-1}},
        {5, 2, -9, false, true, {4}},
    };
    for (const Case& c : cases) {
        Make(c.count);
        if (c.breakSpin) {
            motion().SetBreakPose(c.own, static_cast<int16_t>(c.start));
        } else {
            motion().SetNextPose(c.own, static_cast<int16_t>(c.start));
        }
        model.BeginPaint();
        const int x = c.breakSpin ? 312 : 260;
        std::vector<int> seen;
        for (size_t k = 0; k < c.steps.size(); ++k) {
            Click(x, RowTop(c.own) + (c.upper ? 3 : 15));
            seen.push_back(c.breakSpin ? P(c.own).breakPose : P(c.own).nextPose);
        }
        EXPECT_EQ(seen, c.steps) << "own " << c.own << " from " << c.start;
    }
}

TEST_F(MotionAreaModelTest, RepeatIntervalsAndOneEntryPerStep) {
    Make(2);
    ASSERT_TRUE(model.LeftButtonDown(210, RowTop(0) + 3, kLeft));
    EXPECT_EQ(model.RepeatStep(), 500);
    EXPECT_EQ(model.RepeatStep(), 50);
    EXPECT_EQ(model.RepeatStep(), 50);
    EXPECT_EQ(Time(0), 13);
    EXPECT_EQ(program.editing.history.undoCount, 3);
    model.LeftButtonUp();
    EXPECT_EQ(model.RepeatStep(), 0);
    EXPECT_EQ(Time(0), 13);
    // A hold on a pose that an edit removed meanwhile ends instead of writing into it.
    ASSERT_TRUE(model.LeftButtonDown(210, RowTop(1) + 3, kLeft));
    EXPECT_EQ(model.RepeatStep(), 500);
    RemovePoses(program, 1, 1, HistoryMode::Record);
    EXPECT_EQ(model.RepeatStep(), 0);
    EXPECT_EQ(model.state(), MotionAreaState::Idle);
}

TEST_F(MotionAreaModelTest, KnobDragToTheEndsLeavesOneEntry) {
    Make(2);
    motion().SetTime(1, 120);
    model.BeginPaint();
    const int knobX = motion().node(1)->layout.knobX;
    model.LeftButtonDown(knobX + 5, RowTop(1) + 5, kLeft);
    ASSERT_EQ(model.state(), MotionAreaState::KnobDrag);
    struct Move {
        int x;
        int time;
    } moves[] = {
        // The knob drawn at 116 stands for 45 of 90 pixels: 119 (the drawn place truncates).
        {knobX + 5, 119}, {-300, 1}, {71 + 5, 1}, {71 + 5 + 90, 239}, {900, 239}, {121, 119},
    };
    for (const Move& m : moves) {
        model.MouseMove(m.x, 500, kLeft);  // far off the row: only x counts
        EXPECT_EQ(Time(1), m.time) << m.x;
    }
    model.LeftButtonUp();
    EXPECT_EQ(program.editing.history.undoCount, 1);
    Undo(program);
    EXPECT_EQ(Time(1), 120);
}

TEST_F(MotionAreaModelTest, BandSelectsRowsOverTheBars) {
    struct Case {
        int x0, y0, x1, y1;
        std::vector<int> selected;
    } cases[] = {
        {100, RowTop(1) + 5, 120, RowTop(3) + 5, {1, 2, 3}},
        {120, RowTop(3) + 5, 100, RowTop(1) + 5, {1, 2, 3}},  // dragged upward
        {100, RowTop(1) + 18, 300, RowTop(2), {1}},           // from row 1's last pixel line
        {30, RowTop(0), 72, RowTop(4), {0, 1, 2, 3}},         // reaching one pixel into the bars
        {30, RowTop(0), 71, RowTop(4), {}},                   // the number column only
        {250, RowTop(0), 330, RowTop(4), {}},                 // right of the bars
    };
    for (const Case& c : cases) {
        Make(6);
        Select({5});
        model.LeftButtonDown(c.x0, c.y0, kLeft);
        ASSERT_EQ(model.state(), MotionAreaState::BandSelect) << c.x0 << "," << c.y0;
        model.MouseMove(c.x1, c.y1, kLeft);
        EXPECT_EQ(SelectedNumbers(), c.selected) << c.x0 << "," << c.y0 << " " << c.x1;
        model.LeftButtonUp();
        EXPECT_FALSE(model.band());
    }
}

TEST_F(MotionAreaModelTest, NumberClicks) {
    struct Case {
        unsigned keys;
        int current;
        std::vector<int> selected;
        bool band;
    } cases[] = {
        {kLeft, 4, {}, true},
        {kLeft | kKeyCtrl, 1, {4, 5}, false},
        {kLeft | kKeyShift, 1, {1, 2, 3, 4}, false},
        {kLeft | kKeyCtrl | kKeyShift, 4, {}, true},
    };
    for (const Case& c : cases) {
        Make(8, 1);
        Select({5});
        Pose drained;
        program.editing.outbox.Take(drained);
        model.LeftButtonDown(40, RowTop(4) + 4, c.keys);
        EXPECT_EQ(motion().currentIndex, c.current) << c.keys;
        EXPECT_EQ(SelectedNumbers(), c.selected) << c.keys;
        EXPECT_EQ(model.state() == MotionAreaState::BandSelect, c.band) << c.keys;
        EXPECT_FALSE(model.LeftDoubleClick());
        Pose sent;
        EXPECT_EQ(program.editing.outbox.Take(sent), c.current == 4) << c.keys;
        if (c.current == 4) {
            EXPECT_EQ(sent.time, 14);  // queued with its own time
        }
        model.LeftButtonUp();
    }
    // Ctrl+click again takes the pose out of the selection.
    Make(3);
    Click(40, RowTop(2) + 4, kLeft | kKeyCtrl);
    Click(40, RowTop(2) + 4, kLeft | kKeyCtrl);
    EXPECT_TRUE(SelectedNumbers().empty());
    EXPECT_FALSE(CanUndo(program));
}

// The motion's record of its selected poses against a scan of the bits, through number
// clicks, bands at any scroll position, edits that insert and remove poses (pasted poses come
// in selected), undo and redo, and new motions. A band's rows are also checked against each
// row's own test: reaching the band over the bars (71..171).
TEST_F(MotionAreaModelTest, SelectionRecordMatchesTheBitsThroughEveryChange) {
    std::mt19937 random(11);
    const auto any = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto bandRows = [&](int x0, int y0, int x1, int y1) {
        std::vector<int> rows;
        const bool overBars = std::max(std::min(x0, x1), 71) < std::min(std::max(x0, x1), 171);
        const int top = std::min(y0, y1) + model.scrollPos();
        const int bottom = std::max(y0, y1) + model.scrollPos();
        for (int i = 0; i < motion().count(); ++i) {
            if (overBars && RowTop(i) + 18 >= top && RowTop(i) < bottom) rows.push_back(i);
        }
        return rows;
    };
    Make(40, 5);
    for (int step = 0; step < 3000; ++step) {
        const int count = motion().count();
        const int row = any(count);
        const char* what = "";
        switch (random() % 13) {
            case 0:
                what = "toggle";
                motion().ToggleSelected(row);
                break;
            case 1:
                what = "range";
                motion().SelectOnly(row, row + any(12) - 3);
                break;
            case 2: {
                what = "number click";
                model.Scroll(ScrollAction::Track, RowTop(row) - 60);
                model.BeginPaint();
                const unsigned keys = kLeft | (random() % 2 ? kKeyCtrl : kKeyShift);
                Click(40, RowTop(row) - model.scrollPos() + 4, keys);
                break;
            }
            case 3:
            case 4: {
                what = "band";
                model.Scroll(ScrollAction::Track, any(model.scrollLimit() + 1));
                model.BeginPaint();
                const int x0 = any(340);
                const int y0 = any(200);
                model.LeftButtonDown(x0, y0, kLeft);
                if (model.state() != MotionAreaState::BandSelect) {
                    model.LeftButtonUp();
                    break;
                }
                for (int move = 0; move < 4; ++move) {
                    const int x1 = any(400) - 30;
                    const int y1 = any(300) - 50;
                    model.MouseMove(x1, y1, kLeft);
                    ASSERT_EQ(SelectedNumbers(), bandRows(x0, y0, x1, y1))
                        << "band from " << x0 << "," << y0 << " to " << x1 << "," << y1;
                }
                model.LeftButtonUp();
                break;
            }
            case 5:
                what = "split or duplicate";
                SelectPose(program, row, SelectHow::Number, SendMode::NoSend);
                random() % 2 ? SplitPose(program) : DuplicatePose(program);
                break;
            case 6:
                what = "delete";
                SelectPose(program, row, SelectHow::Number, SendMode::NoSend);
                random() % 2 ? DeletePose(program) : DeletePoseAbove(program);
                break;
            case 7:
                what = "paste";
                if (count > 80) break;
                CopySelectedPoses(program);
                PasteCopiedPoses(program, static_cast<PastePlace>(any(3)));
                break;
            case 8:
                what = "cut";
                CutSelectedPoses(program);
                break;
            case 9:
                // Poses come back and go again around a selection that stays.
                what = "undo";
                Undo(program);
                break;
            case 10:
                what = "redo";
                Redo(program);
                break;
            case 11:
                what = "insert or remove";
                if (random() % 2 && count < 80) {
                    PoseChain chain;
                    for (int i = any(4); i >= 0; --i) {
                        chain.push_back(motion().pose(any(count)));
                    }
                    InsertPoses(program, std::move(chain), any(count + 1), HistoryMode::Record);
                } else if (count > 5) {
                    RemovePoses(program, row, row + any(4), HistoryMode::Record);
                }
                break;
            default: {
                what = "new motion";
                if (random() % 8) break;
                PoseChain chain;
                for (const auto& node : motion().nodes()) chain.push_back(node->pose());
                // An empty chain starts a one-pose motion.
                if (random() % 2) chain.clear();
                ReplaceMotion(program, std::move(chain));
                break;
            }
        }
        ASSERT_EQ(motion().selection(), SelectedNumbers()) << what << " at step " << step;
        ASSERT_TRUE(LinksAgree()) << what << " at step " << step;
    }
}

TEST_F(MotionAreaModelTest, DoubleClickBelongsToTheFrameOnlyOffTheRows) {
    Make(2);
    model.LeftButtonDown(200, RowTop(1) + 40, kLeft);
    EXPECT_TRUE(model.LeftDoubleClick());
    model.LeftButtonDown(210, RowTop(1) + 3, kLeft);  // a spin
    EXPECT_FALSE(model.LeftDoubleClick());
    model.LeftButtonDown(200, RowTop(1) + 40, kLeft);
    model.LeftButtonDown(40, RowTop(1) + 3, kLeft);  // a number
    EXPECT_FALSE(model.LeftDoubleClick());
}

TEST_F(MotionAreaModelTest, WheelChangesSelectedTimes) {
    struct Case {
        int notches;
        unsigned keys;
        int t1, t3;
    } cases[] = {
        {1, kKeyCtrl, 15, 239},
        {1, 0, 11, 238},
        {-1, kKeyShift, 1, 227},
        {3, kKeyCtrl | kKeyShift, 13, 239},
        {-2, kKeyCtrl | kKeyLeftButton, 8, 235},
    };
    for (const Case& c : cases) {
        Make(4);
        motion().SetTime(1, 10);
        motion().SetTime(3, 237);
        Select({1, 3});
        model.Wheel(c.notches, c.keys);
        EXPECT_EQ(Time(1), c.t1) << c.notches << " keys " << c.keys;
        EXPECT_EQ(Time(3), c.t3) << c.notches << " keys " << c.keys;
        EXPECT_EQ(Time(2), 12);
        Undo(program);
        EXPECT_EQ(Time(1), 10);
        EXPECT_EQ(Time(3), 237);
        EXPECT_FALSE(CanUndo(program));
    }
    Make(3);
    model.Wheel(1, 0);
    EXPECT_FALSE(CanUndo(program));  // nothing selected, nothing recorded
}

TEST_F(MotionAreaModelTest, Scrolling) {
    Make(20);  // rows end at 6 + 19 x 24 + 18 + 6 = 486; client 200 high
    EXPECT_EQ(model.scrollMaximum(), 486);
    EXPECT_EQ(model.scrollLimit(), 286);
    model.Scroll(ScrollAction::LineDown);
    EXPECT_EQ(model.scrollPos(), 4);
    model.Scroll(ScrollAction::PageDown);
    EXPECT_EQ(model.scrollPos(), 203);
    model.Scroll(ScrollAction::PageDown);
    EXPECT_EQ(model.scrollPos(), 286);
    model.Scroll(ScrollAction::Track, 100);
    model.Scroll(ScrollAction::EndTrack, 7);
    EXPECT_EQ(model.scrollPos(), 100);
    EXPECT_TRUE(model.BeginPaint().full);
    // Row 3 ends at 96, above the view (100..299); rows 4 (102) to 12 (294) are in it.
    EXPECT_FALSE(model.RowVisible(3));
    EXPECT_TRUE(model.RowVisible(4));
    EXPECT_TRUE(model.RowVisible(12));
    EXPECT_FALSE(model.RowVisible(13));
    EXPECT_EQ(model.RowClientTop(4), 2);
    // A click goes to the row at document y = pointer y + pos.
    EXPECT_EQ(model.HitTest(40, RowTop(6) - 100 + 2).row, 6);
    model.Scroll(ScrollAction::PageUp);
    model.Scroll(ScrollAction::LineUp);
    EXPECT_EQ(model.scrollPos(), 0);
}

TEST_F(MotionAreaModelTest, CurrentRowComesIntoView) {
    Make(20);
    SelectPose(program, 15, SelectHow::Number, SendMode::NoSend);
    EXPECT_TRUE(model.BeginPaint().full);
    // Row 15 spans 366..384: its bottom and the gap below it at the view's bottom.
    EXPECT_EQ(model.scrollPos(), 384 + 6 - 200);
    SelectPose(program, 2, SelectHow::Number, SendMode::NoSend);
    model.BeginPaint();
    EXPECT_EQ(model.scrollPos(), RowTop(2) - 6);
    // Scrolling away by hand does not jump back while the current pose stays.
    model.Scroll(ScrollAction::Track, 250);
    EXPECT_EQ(model.BeginPaint().full, true);
    EXPECT_EQ(model.scrollPos(), 250);
    EXPECT_FALSE(model.BeginPaint().full);
}

TEST_F(MotionAreaModelTest, ResizeAndCountChangesAskForAFullPaint) {
    Make(3);
    EXPECT_FALSE(model.SetClientSize(340, 200));
    EXPECT_FALSE(model.BeginPaint().full);
    EXPECT_TRUE(model.SetClientSize(340, 100));
    EXPECT_TRUE(model.BeginPaint().full);
    PoseChain chain;
    chain.push_back(Pose{});
    InsertPoses(program, std::move(chain), 1, HistoryMode::Record);
    EXPECT_TRUE(model.BeginPaint().full);
    model.BeginPaint();
    EXPECT_EQ(model.BeginPaint().rows, std::vector<int>{0});
}

TEST_F(MotionAreaModelTest, TooltipShowsTheWholeRow) {
    Make(1002);
    motion().SetNextPose(1001, 3);
    Pose voiced = P(1001);
    voiced.voiceName = u"hello.wav";
    motion().SetPose(1001, voiced);
    model.Scroll(ScrollAction::Track, 1 << 30);  // to the end
    model.BeginPaint();
    const int y = RowTop(1001) - model.scrollPos();
    EXPECT_EQ(model.TooltipText(100, y + 5),
              u"ポーズ 1001　時間 1011　next 3　break なし\n音声: hello.wav");
    EXPECT_EQ(model.TooltipText(100, y - 3), u"");  // between rows
    EXPECT_EQ(model.TooltipText(330, y + 5), u"");  // right of the break spin
}

}  // namespace
}  // namespace pelvano::test
