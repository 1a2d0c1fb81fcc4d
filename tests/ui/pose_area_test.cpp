// The pose area on the shipped humanoid project, driven with synthetic mouse and wheel events
// on the offscreen platform: the knob drag, the spins and their repeat, the band, moving
// sliders, display- and sign-inverted sliders, the context menu, the raster operations of
// the highlight and the live knob, the skin store's block, the slider font.
#include "editing/ui/pose_area.h"

#include <QApplication>
#include <QFontInfo>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "area_test_driver.h"
#include "base/ui/qt_text.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"
#include "editing/pose_area_text.h"
#include "editing/skin_store.h"
#include "shell/program.h"
#include "support/connection_steps.h"

namespace pelvano {
namespace {

// Humanoid sliders used below: 0 "頭" (198, 34), -9000..9000, step 100; 2 (21, 100) and 3
// (21, 156) on the left; 5 (376, 100), -13500..9000, on the right (display-inverted).
constexpr int kHead = 0;
constexpr int kInverted = 5;

// The humanoid project loaded, its new motion of one pose, and the pose area shown at the
// size the main window gives it by default.
struct Editor : test::AreaTestDriver<PoseArea> {
    Editor() { Show(528, 610); }

    const SliderDef& def(int axis) { return program.sliders.defs[static_cast<size_t>(axis)]; }
    const SliderGeometry& geo(int axis) { return area->model().layout().slider(axis); }
    int value(int axis) {
        return program.editing.motion.currentNode()->pose().values[static_cast<size_t>(axis)];
    }
    QPoint At(int x, int y) { return area->ToWidget({x, y}); }
    QPoint Knob(int axis) { return At(geo(axis).knobX + 6, geo(axis).knobY + 9); }
    QPoint SpinUp(int axis) { return At(geo(axis).spinX + 8, geo(axis).spinY + 3); }
    QPoint SpinDown(int axis) { return At(geo(axis).spinX + 8, geo(axis).spinY + 15); }
    // A point on the bar clear of the knob.
    QPoint Bar(int axis) {
        const int x =
            geo(axis).knobX > geo(axis).barX + 30 ? geo(axis).barX + 5 : geo(axis).barX + 100;
        return At(x, def(axis).y);
    }
    std::vector<int> Selected() {
        std::vector<int> out;
        for (int i = 0; i < AXIS_COUNT; ++i) {
            if (def(i).selected()) out.push_back(i);
        }
        return out;
    }
    // A back-buffer pixel at area position (x, y), as 0xRRGGBB.
    unsigned Pixel(int x, int y) {
        return area->backBuffer().pixel(At(x, y) - QPoint(1, 1)) & 0xFFFFFFu;
    }
};

}  // namespace

class PoseAreaTest : public QObject {
    Q_OBJECT

private slots:
    // An area larger than the background picture continues the picture's edges: no band of
    // another colour right of it, below it or in the corner.
    void backgroundEdgesContinueBeyondThePicture() {
        Editor e;
        e.area->resize(1000, 800);
        e.Paint();
        const QImage picture = QImage(PathToQString(e.kShipped / "skins/pose_background.bmp"))
                                   .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), QSize(640, 640));
        const QImage& shown = e.area->backBuffer();
        const auto rgb = [](const QImage& image, int x, int y) {
            return image.pixel(x, y) & 0xFFFFFFu;
        };
        QCOMPARE(rgb(shown, 900, 50), rgb(picture, 639, 50));
        QCOMPARE(rgb(shown, 900, 400), rgb(picture, 639, 400));
        QCOMPARE(rgb(shown, 300, 760), rgb(picture, 300, 639));
        QCOMPARE(rgb(shown, 900, 760), rgb(picture, 639, 639));
    }

    void initTestCase() {
        Editor e;
        QVERIFY2(e.loaded, "the humanoid project loads");
        QVERIFY(e.exposed);
        QCOMPARE(e.program.skins.LoadedCount(), kSkinCount);
        QCOMPARE(e.area->objectName(), QStringLiteral("poswin"));
        QVERIFY(e.program.referencePoses.currentValid());
    }

    // Texts are shaped once and kept until they change: after names, side texts, values
    // and a font have changed, the repainted area shows exactly what a new area shows.
    void textsRepaintedAfterChangesMatchANewArea() {
        Editor e;
        for (int axis : {kHead, 2, 3, kInverted}) {
            SliderDef& def = e.program.sliders.defs[static_cast<size_t>(axis)];
            def.flagsB |= kSliderShowName;
            def.name = u"肩ピッチ";
            def.upperText = u"上";
            def.lowerText = u"下げる";
        }
        e.Paint();
        SliderDef& head = e.program.sliders.defs[kHead];
        head.name = u"首";
        head.lowerText = u"左へ";
        e.program.sliders.defs[2].font.weight = 700;
        e.program.sliders.defs[3].flagsB &= ~kSliderShowName;
        Pose pose = GetCurrentPose(e.program);
        pose.values[kHead] = 4500;
        pose.values[kInverted] = -7000;
        ApplyPoseEdit(e.program, pose, 18, false);
        RequestPoseAreaLayout(e.program);
        e.Paint();

        PoseArea fresh(e.program, nullptr);
        fresh.resize(e.area->size());
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        fresh.repaint();
        QCOMPARE(e.area->backBuffer(), fresh.backBuffer());
    }

    // The area keeps what it drew and redraws only the sliders whose picture changed (and
    // those overlapping them). After each kind of change, one after the other, the kept
    // picture is exactly what a new area paints.
    void keptPictureMatchesANewAreaAfterEachChange() {
        Editor e;
        // Slider 3 laid half over slider 2, so redrawing one has to redraw the other.
        e.program.sliders.defs[3].y = e.def(2).y + 9;
        e.program.sliders.defs[3].x = e.def(2).x + 30;
        RequestPoseAreaLayout(e.program);
        e.Paint();
        const auto setValue = [&e](int axis, int16_t value) {
            Pose pose = GetCurrentPose(e.program);
            pose.values[static_cast<size_t>(axis)] = value;
            ApplyPoseEdit(e.program, pose, 18, false);
        };
        const auto skin = [&e](int kind, const char* file) {
            e.program.skins.WaitAndBlock();
            QVERIFY(e.program.skins.ReplaceSkin(kind, e.kShipped / "skins" / file));
            e.program.skins.Unblock();
            e.area->Redraw(true);
        };
        const struct {
            const char* change;
            std::function<void()> apply;
        } kChanges[] = {
            {"nothing, with a layout request", [&] { e.area->Redraw(true); }},
            {"a value", [&] { setValue(kHead, 4500); }},
            {"the lower of two overlapping sliders", [&] { setValue(2, -6000); }},
            {"the upper of two overlapping sliders", [&] { setValue(3, 7000); }},
            {"going online",
             [&] {
                 e.program.board.liveValues[kHead].store(-3000);
                 QVERIFY(test::StepOnline(e.program.board.connection));
                 e.area->Redraw(true);
             }},
            {"a live value", [&] { e.program.board.liveValues[kHead].store(2500); }},
            {"the selection", [&] { e.Click(e.Bar(kInverted)); }},
            {"a name made longer",
             [&] {
                 e.program.sliders.defs[2].flagsB |= kSliderShowName;
                 e.program.sliders.defs[2].name = u"右肩ピッチの長い名前";
                 RequestPoseAreaLayout(e.program);
             }},
            {"a slider moved",
             [&] {
                 e.program.sliders.defs[kInverted].x += 17;
                 RequestPoseAreaLayout(e.program);
             }},
            {"the knob skin", [&] { skin(kSkinPoseKnob, "motion_knob.bmp"); }},
            {"the background shown",
             [&] {
                 e.program.edit.flags.fetch_xor(kStatePoseBackground);
                 e.area->Redraw(true);
             }},
            {"the size", [&] { e.area->resize(600, 720); }},
        };
        for (const auto& step : kChanges) {
            step.apply();
            e.Paint();
            PoseArea fresh(e.program, nullptr);
            fresh.resize(e.area->size());
            fresh.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fresh));
            fresh.repaint();
            QVERIFY2(e.area->backBuffer() == fresh.backBuffer(), step.change);
        }
        QVERIFY(test::StepOffline(e.program.board.connection));
    }

    void knobDragLeavesOneHistoryEntryAndQueuesTime18() {
        Editor e;
        QCOMPARE(e.value(kHead), 0);
        const Pose before = GetCurrentPose(e.program);
        const QPoint grab = e.Knob(kHead);
        e.Press(grab);
        e.DragTo(grab + QPoint(10, 0));
        e.DragTo(grab + QPoint(25, 3));
        QCOMPARE(e.value(kHead), 4500);  // three quarters of -9000..9000
        QVERIFY(!CanUndo(e.program));
        QCOMPARE(e.geo(kHead).knobX, e.geo(kHead).barX + 75);  // the knob followed
        e.Release(grab + QPoint(25, 3));
        QCOMPARE(e.area->model().state(), PoseAreaState::Idle);
        QCOMPARE(e.program.editing.history.undoCount, 1);
        const Pose sent = e.program.editing.outbox.Peek();
        QCOMPARE(sent.values[kHead], int16_t{4500});
        QCOMPARE(int(sent.time), 18);
        QCOMPARE(ToQString(SliderValueText(e.program, kHead, 4500)).trimmed(),
                 QStringLiteral("+45.0deg"));

        Undo(e.program);
        QVERIFY(GetCurrentPose(e.program) == before);
    }

    void spinSteps_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<int>("expected");
        QTest::newRow("upper half: one step") << 0 << true << 100;
        QTest::newRow("lower half") << 0 << false << -100;
        QTest::newRow("ctrl: a sixteenth") << int(Qt::ControlModifier) << true << 6;
        QTest::newRow("shift: sixteen steps") << int(Qt::ShiftModifier) << true << 1600;
    }
    void spinSteps() {
        QFETCH(int, modifiers);
        QFETCH(bool, upper);
        QFETCH(int, expected);
        Editor e;
        const QPoint at = upper ? e.SpinUp(kHead) : e.SpinDown(kHead);
        e.Press(at, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(e.value(kHead), expected);
        e.Release(at);
        QCOMPARE(e.program.editing.history.undoCount, 1);
        QCOMPARE(int(e.program.editing.outbox.Peek().time), 18);
    }

    void heldSpinRepeatsThroughTheTimer() {
        Editor e;
        const QPoint at = e.SpinUp(kHead);
        e.Press(at);
        QCOMPARE(e.value(kHead), 100);
        QVERIFY(e.area->repeatTimer().isActive());
        QCOMPARE(e.area->repeatTimer().interval(), 500);
        e.area->RepeatTimerFired();
        QCOMPARE(e.value(kHead), 200);
        QCOMPARE(e.area->repeatTimer().interval(), 50);
        e.area->RepeatTimerFired();
        QCOMPARE(e.value(kHead), 300);
        QCOMPARE(e.area->repeatTimer().interval(), 50);
        e.Release(at);
        QVERIFY(!e.area->repeatTimer().isActive());
        QCOMPARE(e.program.editing.history.undoCount, 3);
    }

    // A message box that takes the mouse while the spin is held keeps the release from the
    // pane; the repeat stops with the button instead of running to the limit.
    void repeatEndsWhenTheReleaseWentElsewhere() {
        Editor e;
        const QPoint at = e.SpinUp(kHead);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(e.area->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(e.area.get(), &press);  // the button is not down for the app
        QCOMPARE(e.value(kHead), 100);
        QVERIFY(e.area->repeatTimer().isActive());
        e.area->RepeatTimerFired();
        QCOMPARE(e.value(kHead), 100);
        QVERIFY(!e.area->repeatTimer().isActive());
        QCOMPARE(e.area->model().state(), PoseAreaState::Idle);
    }

    void bandSelectsAndDrawsAnXorOutline() {
        Editor e;
        const QImage before = e.area->backBuffer().copy();
        const unsigned edge = e.Pixel(5, 70);  // plain background under the band's left edge
        e.Press(e.At(5, 5));
        e.DragTo(e.At(60, 160));
        QCOMPARE(e.Selected(), (std::vector<int>{2, 3}));
        QCOMPARE(e.Pixel(5, 70), edge ^ 0xFFFFFFu);
        e.Release(e.At(60, 160));
        QCOMPARE(e.Pixel(5, 70), edge);  // erased by drawing it again
        QCOMPARE(e.Selected(), (std::vector<int>{2, 3}));

        // The selection inverts the row: bar and spin XOR white.
        const QPoint bar = e.Bar(2) - QPoint(1, 1);
        QCOMPARE(e.area->backBuffer().pixel(bar) & 0xFFFFFFu,
                 (before.pixel(bar) & 0xFFFFFFu) ^ 0xFFFFFFu);
        // Ctrl+click on a row adds; a plain click on empty space clears.
        e.Click(e.Bar(kHead), Qt::ControlModifier);
        QCOMPARE(e.Selected(), (std::vector<int>{0, 2, 3}));
        e.Click(e.At(5, 5));
        QVERIFY(e.Selected().empty());
        QCOMPARE(e.area->backBuffer().pixel(bar), before.pixel(bar));
    }

    void shiftDragMovesSliders() {
        Editor e;
        const SliderDef start2 = e.def(2), start3 = e.def(3);
        // An unselected slider moves alone.
        e.Press(e.Bar(2), Qt::ShiftModifier);
        QCOMPARE(e.area->model().state(), PoseAreaState::MoveSliders);
        e.DragTo(e.Bar(2) + QPoint(10, 5), Qt::ShiftModifier);
        e.Release(e.Bar(2) + QPoint(10, 5), Qt::ShiftModifier);
        QCOMPARE(e.def(2).x, start2.x + 10);
        QCOMPARE(e.def(2).y, start2.y + 5);
        QCOMPARE(e.def(3).x, start3.x);
        QCOMPARE(e.geo(2).barX, start2.x + 10);  // drawn at the new place

        // A selected one takes the selection along.
        e.Click(e.Bar(3), Qt::ControlModifier);
        QCOMPARE(e.Selected(), (std::vector<int>{2, 3}));
        e.Press(e.Bar(3), Qt::ShiftModifier);
        e.DragTo(e.Bar(3) + QPoint(-4, 2), Qt::ShiftModifier);
        e.Release(e.Bar(3), Qt::ShiftModifier);
        QCOMPARE(e.def(2).x, start2.x + 6);
        QCOMPARE(e.def(3).x, start3.x - 4);
        QCOMPARE(e.def(3).y, start3.y + 2);
        QVERIFY(!CanUndo(e.program));
    }

    void invertedSliders() {
        Editor e;
        SliderDef& def = e.program.sliders.defs[kInverted];
        def.flagsA |= kSliderDisplayInverted;
        def.flagsB |= kSliderSignInverted | kSliderAbsolute;
        e.area->Redraw(true);
        e.Paint();
        // The spin sits on the left, the bar after it.
        QCOMPARE(e.geo(kInverted).spinX, def.x);
        QCOMPARE(e.geo(kInverted).barX, def.x + 16);

        // The upper half raises the shown value: the stored one goes down.
        e.Click(e.SpinUp(kInverted));
        QCOMPARE(e.value(kInverted), -100);
        QCOMPARE(ToQString(SliderValueText(e.program, kInverted, -100)).trimmed(),
                 QStringLiteral("+1.0deg"));

        // The wheel turned up on the selected slider lowers the stored value.
        e.Click(e.Bar(kInverted));
        QCOMPARE(e.Selected(), std::vector<int>{kInverted});
        e.WheelAt(e.Bar(kInverted), 1);
        QCOMPARE(e.value(kInverted), -200);

        // Dragging the knob to the left raises the stored value.
        const QPoint grab = e.Knob(kInverted);
        e.Press(grab);
        e.DragTo(grab - QPoint(20, 0));
        e.Release(grab - QPoint(20, 0));
        QVERIFY(e.value(kInverted) > -200);
        QCOMPARE(e.program.editing.history.undoCount, 3);
    }

    void rightClickAsksForMenu107() {
        Editor e;
        QSignalSpy spy(e.area.get(), &PoseArea::contextMenuRequested);
        e.Click(e.Bar(2));
        QTest::mousePress(e.area.get(), Qt::RightButton, {}, e.Bar(kHead));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 107);
        QCOMPARE(spy.at(0).at(1).toPoint(), e.area->mapToGlobal(e.Bar(kHead)));
        QCOMPARE(e.Selected(), std::vector<int>{kHead});
        QTest::mouseRelease(e.area.get(), Qt::RightButton, {}, e.Bar(kHead));
    }

    void doubleClick_data() {
        QTest::addColumn<bool>("onSlider");
        QTest::addColumn<int>("posted");
        QTest::newRow("empty space toggles the split") << false << 1;
        QTest::newRow("a slider does not") << true << 0;
    }
    void doubleClick() {
        QFETCH(bool, onSlider);
        QFETCH(int, posted);
        Editor e;
        QSignalSpy spy(e.area.get(), &PoseArea::doubleClickForMainWindow);
        const QPoint at = onSlider ? e.SpinUp(kHead) : e.At(5, 5);
        QTest::mouseClick(e.area.get(), Qt::LeftButton, {}, at);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), QPointF(e.area->mapToGlobal(at)),
                        Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(e.area.get(), &dbl);
        QTest::mouseRelease(e.area.get(), Qt::LeftButton, {}, at);
        QCOMPARE(spy.count(), posted);
        QCOMPARE(e.value(kHead), onSlider ? 200 : 0);  // each click of a quick pair steps
    }

    void liveKnobIsAndedIntoTheBar() {
        Editor e;
        const SkinImage& knob = *e.program.skins.slot(kSkinPoseKnob).image;
        const SkinImage& bar = *e.program.skins.slot(kSkinPoseSlider).image;
        e.program.board.liveValues[kHead].store(-9000);  // the lower end, clear of the knob
        QVERIFY(test::StepOnline(e.program.board.connection));
        e.area->Redraw(true);
        e.Paint();
        const SliderGeometry& g = e.geo(kHead);
        QVERIFY(g.live);
        QCOMPARE(g.liveKnobX, g.barX);
        const int kx = 6, ky = 6;  // a pixel inside the live knob, over the bar
        const unsigned expected =
            (knob.At(kx, ky) & bar.At(kx, ky + (g.liveKnobY - g.barY))) & 0xFFFFFFu;
        QCOMPARE(e.Pixel(g.liveKnobX + kx, g.liveKnobY + ky), expected);
        QVERIFY(expected != (knob.At(kx, ky) & 0xFFFFFFu));  // darker than the knob itself

        QVERIFY(test::StepOffline(e.program.board.connection));
        e.area->Redraw(true);
        e.Paint();
        QCOMPARE(e.Pixel(g.barX + kx, g.liveKnobY + ky),
                 bar.At(kx, ky + (g.liveKnobY - g.barY)) & 0xFFFFFFu);
    }

    void onlyChangedSlidersAreRedrawn() {
        Editor e;
        QCOMPARE(e.program.skins.userCount(), 0);  // every paint gives the skins back
        Pose pose = GetCurrentPose(e.program);
        pose.values[kHead] = 4500;
        pose.values[2] = 4500;
        ApplyPoseEdit(e.program, pose, 18, false);
        e.area->Redraw(false);
        // Draw from the model's view: only the two changed sliders need a repaint.
        e.area->RenderBackBuffer();
        for (int axis = 0; axis < AXIS_COUNT; ++axis) {
            QCOMPARE(e.geo(axis).needsRepaint, axis == kHead || axis == 2);
        }
        QCOMPARE(e.geo(kHead).knobX, e.geo(kHead).barX + 75);
    }

    void skinsBeingReplacedKeepThePicture() {
        Editor e;
        const QImage before = e.area->backBuffer().copy();
        e.program.skins.WaitAndBlock();
        Pose pose = GetCurrentPose(e.program);
        pose.values[kHead] = 4500;
        ApplyPoseEdit(e.program, pose, 18, false);
        e.area->Redraw(true);
        e.Paint();
        QVERIFY(e.area->backBuffer() == before);
        e.program.skins.Unblock();
        e.Paint();
        QVERIFY(e.area->backBuffer() != before);
        QCOMPARE(e.program.skins.userCount(), 0);
    }

    void sliderFontFallsBackToAJapaneseFace() {
        SliderFont desc;
        desc.height = -12;
        desc.faceName = u"No Such Face 4711";
        desc.pitchAndFamily = 49;  // fixed pitch, modern
        QCOMPARE(QFontInfo(SliderQFont(desc)).family(), QStringLiteral("Noto Sans Mono CJK JP"));
        desc.pitchAndFamily = 0;
        const QFont font = SliderQFont(desc);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK JP"));
        QVERIFY(QFontMetrics(font).inFont(QChar(0x80A9)));  // 肩
        QCOMPARE(QFontInfo(font).pixelSize(), 12);
        desc.faceName.clear();
        desc.weight = 700;
        QVERIFY(QFontInfo(SliderQFont(desc)).bold());
    }

    // A pane shorter than the sliders reach scrolls; the wheel scrolls it while no slider is
    // selected, and clicks land on the slider drawn under the pointer.
    void shortPaneScrolls() {
        Editor e;
        QWidget window;
        window.resize(528, 610);
        e.area->setParent(&window);
        e.area->setGeometry(0, 0, 528, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        e.Paint();
        e.Paint();
        auto* bar = e.area->findChild<QScrollBar*>();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(e.def(19).y, 562);  // the window is tall enough: nothing was clamped

        e.WheelAt(e.At(5, 5), -20);
        QVERIFY(bar->value() > 0);
        e.Paint();
        const QPoint spin = e.SpinUp(13);  // 右足首ロール, near the bottom
        QVERIFY(e.area->rect().contains(spin));
        e.Click(spin);
        QCOMPARE(e.value(13), 100);
        e.area->setParent(nullptr);
    }

    void tooltipNamesTheSliderUnderThePointer() {
        Editor e;
        const QPoint over = e.At(e.geo(kHead).barX + 5, e.def(kHead).y);
        QHelpEvent help(QEvent::ToolTip, over, e.area->mapToGlobal(over));
        QApplication::sendEvent(e.area.get(), &help);
        QCOMPARE(QToolTip::text(), QString::fromUtf8("00:頭 0.00deg (0x0000)"));
        QVERIFY(e.area->model().TooltipAt(e.area->ToArea(e.At(2, 2))).empty());
    }

    // Renders the humanoid project with a selection and the board's values, for review;
    // written where PELVANO_SCREENSHOT_DIR points.
    void screenshot() {
        Editor e;
        e.Click(e.Bar(3));
        for (int axis = 0; axis < AXIS_COUNT; ++axis) {
            e.program.board.liveValues[static_cast<size_t>(axis)].store(
                static_cast<int16_t>(e.value(axis) + 1500));
        }
        QVERIFY(test::StepOnline(e.program.board.connection));
        e.area->Redraw(true);
        e.Paint();
        const QImage shot = e.area->grab().toImage();
        QVERIFY(!shot.isNull());
        if (const char* dir = std::getenv("PELVANO_SCREENSHOT_DIR")) {
            QVERIFY(shot.save(QString::fromUtf8(dir) + QStringLiteral("/pose_area.png")));
        }
        QVERIFY(test::StepOffline(e.program.board.connection));
    }
};

}  // namespace pelvano

QTEST_MAIN(pelvano::PoseAreaTest)
#include "pose_area_test.moc"
