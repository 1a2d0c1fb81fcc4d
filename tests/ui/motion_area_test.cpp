// The motion area on the shipped humanoid project, driven with synthetic mouse and wheel
// events on the offscreen platform: number clicks, the band, the spins, the knob, the wheel,
// the repeat timer, the context menu, scrolling and what a paint changes in the back buffer.
#include "editing/ui/motion_area.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <vector>

#include "area_test_driver.h"
#include "base/ui/qt_text.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"
#include "editing/skin_store.h"
#include "shell/program.h"

namespace pelvano {
namespace {

// A loaded humanoid project with a motion of `count` poses (time 10 + i, no links, tag i on
// axis 0) and the motion area shown at 400 x 640.
struct Editor : test::AreaTestDriver<MotionArea> {
    // Pose i gets time 10 + i, so Editor e(3) holds the times 10, 11 and 12 that the checks count
    // from. ClearHistory comes after the install, so CanUndo starts out false and an entry found
    // later comes from the test itself.
    explicit Editor(int count) {
        PoseChain chain;
        for (int i = 0; i < count; ++i) {
            Pose pose;
            pose.time = static_cast<uint16_t>(10 + i);
            pose.values[0] = static_cast<int16_t>(i);
            chain.push_back(pose);
        }
        InstallMotion(program, std::move(chain));
        ClearHistory(program);
        Show(400, 640);
    }

    Motion& motion() { return program.editing.motion; }
    const Pose& pose(int i) { return motion().pose(i); }
    // Cached positions: tests that change a row's values by hand call Paint before they take a
    // click point from here.
    const RowLayoutCache& row(int i) { return motion().node(i)->layout; }
    const MotionSkinSizes& skins() { return area->model().skinSizes(); }
    // Client coordinates of the model to widget coordinates.
    QPoint At(int x, int documentY) {
        // Scrolling shifts y alone: at scrollPos 100 a documentY of 250 lies 150 below the client
        // top. A point taken before a scroll is stale after it.
        return area->clientRect().topLeft() + QPoint(x, documentY - area->model().scrollPos());
    }
    QPoint Number(int i) { return At(row(i).numberX + 5, row(i).top + 5); }
    QPoint Knob(int i) { return At(row(i).knobX + skins().knobWidth / 2, row(i).top + 5); }
    // A point on the bar away from the knob: no hit there, so a band starts.
    QPoint Bar(int i) {
        // The point is chosen around the knob: if the knob starts more than 30 px into the bar, 5
        // px from the left end is free. Otherwise 80 px is used, which is clear as long as the
        // knob is narrower than 50 px.
        const int x = row(i).knobX > row(i).barX + 30 ? row(i).barX + 5 : row(i).barX + 80;
        return At(x, row(i).top + 5);
    }
    QPoint Spin(int spinX, int i, bool upper) {
        // spinX picks the column: time, next or break. The two halves share its middle x and are
        // hit 2 px inside the upper or the lower edge.
        return At(spinX + skins().spinWidth / 2, row(i).top + (upper ? 2 : skins().spinHeight - 2));
    }
    // Ascending indices of the selected poses. Being current is a separate matter: a plain number
    // click makes pose 4 current and leaves this list empty.
    std::vector<int> Selected() {
        std::vector<int> out;
        for (int i = 0; i < motion().count(); ++i) {
            if (motion().node(i)->isSelected()) out.push_back(i);
        }
        return out;
    }
};

}  // namespace

// Tests act through input and then look at the motion, the history or the pixels. Setters called
// on motion() leave no history entry, so Undo takes back what the input did and not the
// preparation.
class MotionAreaTest : public QObject {
    Q_OBJECT

private slots:
    // A motion area wider than its background picture continues the picture's right edge.
    void backgroundEdgeContinuesRightOfThePicture() {
        Editor e(1);
        e.area->resize(700, 500);
        e.Paint();
        const QImage picture = QImage(PathToQString(e.kShipped / "skins/motion_background.bmp"))
                                   .convertToFormat(QImage::Format_RGB32);
        const QImage& shown = e.area->backBuffer();
        const int last = picture.width() - 1;
        for (const int y : {200, 300, 400}) {
            QCOMPARE(shown.pixel(600, y) & 0xFFFFFFu, picture.pixel(last, y) & 0xFFFFFFu);
        }
    }

    // Qt Test runs this first, wherever it is declared, and skips the other tests if it fails;
    // without the project and its full set of skins their coordinates and pixels would mean
    // nothing.
    void initTestCase() {
        Editor editor(1);
        QVERIFY2(editor.loaded, "the humanoid project loads");
        QVERIFY(editor.exposed);
        QCOMPARE(editor.program.skins.LoadedCount(), kSkinCount);
        QCOMPARE(editor.area->objectName(), QStringLiteral("motwin"));
    }

    void numberClick_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("current");
        QTest::addColumn<std::vector<int>>("selected");
        // From pose 1 current with poses 5 and 6 selected, a click on the number of pose 4.
        QTest::newRow("plain: current, selection cleared") << 0 << 4 << std::vector<int>{};
        QTest::newRow("ctrl: toggles, current kept")
            << int(Qt::ControlModifier) << 1 << std::vector<int>{4, 5, 6};
        // The range replaces the earlier selection: 5 and 6 drop out, and both ends, 1 and 4,
        // belong to it.
        QTest::newRow("shift: range from the current pose")
            << int(Qt::ShiftModifier) << 1 << std::vector<int>{1, 2, 3, 4};
    }
    void numberClick() {
        QFETCH(int, modifiers);
        QFETCH(int, current);
        QFETCH(std::vector<int>, selected);
        Editor e(8);
        SelectPose(e.program, 1, SelectHow::Number, SendMode::NoSend);
        Pose drained;
        // Takes out a pose the selection above may have queued, so that the Take after the click
        // returns what the click put there. The result is ignored, as an empty outbox is fine
        // here.
        e.program.editing.outbox.Take(drained);
        e.motion().SetSelected(5, true);
        e.motion().SetSelected(6, true);
        e.Paint();
        e.Click(e.Number(4), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(e.motion().currentIndex, current);
        QCOMPARE(e.Selected(), selected);
        if (current == 4) {
            // Loaded into the pose area and queued for the robot with its own time.
            Pose sent;
            QVERIFY(e.program.editing.outbox.Take(sent));
            QCOMPARE(sent.values[0], int16_t{4});
            QCOMPARE(int(sent.time), 14);
        }
        QVERIFY(!CanUndo(e.program));
    }

    void band() {
        Editor e(8);
        const QPoint across(10, 0);
        e.Press(e.Bar(1));
        e.DragTo(e.Bar(3) + across);
        QCOMPARE(e.Selected(), (std::vector<int>{1, 2, 3}));
        // Drawing the band back to pose 2 drops pose 3 again: the selection is worked out from the
        // present band and does not add up over the drag.
        e.DragTo(e.Bar(2) + across);
        QCOMPARE(e.Selected(), (std::vector<int>{1, 2}));
        e.Release(e.Bar(2) + across);
        QCOMPARE(e.Selected(), (std::vector<int>{1, 2}));
        QCOMPARE(e.area->model().state(), MotionAreaState::Idle);

        // A band over the number column only selects nothing and clears the selection.
        const QPoint left = e.At(e.row(0).signalX, e.row(0).top - 3);
        e.Press(left);
        e.DragTo(e.At(e.row(0).numberX + 10, e.row(5).top + 5));
        // The band passes several rows in height and still selects none, as it ends within the
        // number column. Poses 1 and 2 from the first band are gone too.
        QVERIFY(e.Selected().empty());
        e.Release(left);
    }

    void doubleClick_data() {
        QTest::addColumn<bool>("onNumber");
        QTest::addColumn<int>("posted");
        QTest::newRow("empty space toggles the split") << false << 1;
        QTest::newRow("a pose number does not") << true << 0;
    }
    void doubleClick() {
        QFETCH(bool, onNumber);
        QFETCH(int, posted);
        Editor e(3);
        QSignalSpy spy(e.area.get(), &MotionArea::doubleClickForMainWindow);
        // Pose 2 is the last of three, so 60 px below its top is empty space.
        const QPoint at = onNumber ? e.Number(2) : e.At(20, e.row(2).top + 60);
        // What a double click delivers: press, release, double click, release.
        QTest::mouseClick(e.area.get(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(e.area.get(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(e.area.get(), Qt::LeftButton, {}, at);
        QCOMPARE(spy.count(), posted);
    }

    void rightClickAsksForMenu112() {
        Editor e(4);
        e.motion().SetSelected(2, true);
        QSignalSpy spy(e.area.get(), &MotionArea::contextMenuRequested);
        const QPoint at = e.Number(0);
        QTest::mouseClick(e.area.get(), Qt::RightButton, {}, at);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 112);
        QCOMPARE(spy.at(0).at(1).toPoint(), e.area->mapToGlobal(at));
        QCOMPARE(e.Selected(), std::vector<int>{2});
        QCOMPARE(e.motion().currentIndex, 0);
    }

    void timeSpin_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expected");
        QTest::newRow("up") << 100 << true << 0 << 101;
        QTest::newRow("down") << 100 << false << 0 << 99;
        // A modifier scales the step, 100 + 5 = 105 or 100 - 10 = 90, and both together go
        // straight to a limit, 239 or 1.
        QTest::newRow("ctrl x5") << 100 << true << int(Qt::ControlModifier) << 105;
        QTest::newRow("shift x10") << 100 << false << int(Qt::ShiftModifier) << 90;
        QTest::newRow("ctrl+shift up to 239")
            << 100 << true << int(Qt::ControlModifier | Qt::ShiftModifier) << 239;
        QTest::newRow("ctrl+shift down to 1")
            << 100 << false << int(Qt::ControlModifier | Qt::ShiftModifier) << 1;
        QTest::newRow("alt is no multiplier") << 100 << true << int(Qt::AltModifier) << 101;
    }
    void timeSpin() {
        QFETCH(int, start);
        QFETCH(bool, upper);
        QFETCH(int, modifiers);
        QFETCH(int, expected);
        Editor e(3);
        e.motion().SetTime(1, static_cast<uint16_t>(start));
        e.Paint();
        e.Click(e.Spin(e.row(1).timeSpinX, 1, upper), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(int(e.pose(1).time), expected);
        Undo(e.program);
        QCOMPARE(int(e.pose(1).time), start);
    }

    void linkSpinsSkipTheOwnNumber() {
        Editor e(5);
        e.motion().SetNextPose(3, 2);
        e.motion().SetBreakPose(3, 4);
        e.Paint();
        // From 2 the next number up would be 3, the pose itself, so the spin goes to 4. Past the
        // last pose comes -1, no link, and then 0.
        const std::vector<int> upward{4, -1, 0};
        for (int expected : upward) {
            e.Click(e.Spin(e.row(3).nextSpinX, 3, true));
            QCOMPARE(int(e.pose(3).nextPose), expected);
        }
        e.Click(e.Spin(e.row(3).breakSpinX, 3, false));
        // Down from 4 skips 3 in the same way and lands on 2; the next link keeps the 0 it had.
        QCOMPARE(int(e.pose(3).breakPose), 2);
        QCOMPARE(int(e.pose(3).nextPose), 0);
    }

    void onePoseOnlyTheTimeSpinReacts() {
        Editor e(1);
        e.Click(e.Spin(e.row(0).nextSpinX, 0, true));
        e.Click(e.Spin(e.row(0).breakSpinX, 0, true));
        // A single pose has no other pose to link to, so both spins leave -1 and record nothing.
        QCOMPARE(int(e.pose(0).nextPose), -1);
        QCOMPARE(int(e.pose(0).breakPose), -1);
        QVERIFY(!CanUndo(e.program));
        e.Click(e.Spin(e.row(0).timeSpinX, 0, true));
        QCOMPARE(int(e.pose(0).time), 11);
    }

    void knobDragToTheEnds() {
        Editor e(3);
        e.motion().SetTime(1, 120);
        e.Paint();
        const QPoint knob = e.Knob(1);
        e.Press(knob);
        QCOMPARE(e.area->model().state(), MotionAreaState::KnobDrag);
        // 500 px is more than the 400 px width of the area, so the pointer leaves the bar and the
        // time stops at its limit.
        e.DragTo(knob - QPoint(500, 0));
        QCOMPARE(int(e.pose(1).time), 1);
        e.DragTo(knob + QPoint(500, 0));
        QCOMPARE(int(e.pose(1).time), 239);
        // Off the row vertically the drag still follows x.
        e.DragTo(knob + QPoint(-500, 200));
        QCOMPARE(int(e.pose(1).time), 1);
        e.Release(knob);
        e.DragTo(knob + QPoint(500, 0));
        QCOMPARE(int(e.pose(1).time), 1);
        // The whole drag is one history entry.
        Undo(e.program);
        QCOMPARE(int(e.pose(1).time), 120);
        QVERIFY(!CanUndo(e.program));
    }

    void wheelWithCtrl() {
        Editor e(4);
        e.motion().SetTime(1, 10);
        e.motion().SetTime(3, 237);
        e.motion().SetSelected(1, true);
        e.motion().SetSelected(3, true);
        e.Paint();
        // The pointer is over pose 2, but the selected poses 1 and 3 change: 10 + 5 = 15, and 237
        // + 5 = 242 is held at 239. Pose 2 keeps its 12.
        e.WheelAt(e.Bar(2), 1, Qt::ControlModifier);
        QCOMPARE(int(e.pose(1).time), 15);
        QCOMPARE(int(e.pose(3).time), 239);
        QCOMPARE(int(e.pose(2).time), 12);
        Undo(e.program);
        QCOMPARE(int(e.pose(1).time), 10);
        QCOMPARE(int(e.pose(3).time), 237);
        QVERIFY(!CanUndo(e.program));

        // Shift gives 10 per notch, down as well; the forwarded form behaves the same.
        e.area->Wheel(-2, Qt::ShiftModifier);
        // Two notches of 10 down: 10 - 20 stops at 1, and 237 - 20 gives 217.
        QCOMPARE(int(e.pose(1).time), 1);
        QCOMPARE(int(e.pose(3).time), 217);
    }

    void spinRepeatThroughTheTimer() {
        Editor e(3);
        e.motion().SetTime(0, 50);
        e.Paint();
        const QPoint up = e.Spin(e.row(0).timeSpinX, 0, true);
        e.Press(up);
        // One step at the press, the next after 500 ms, then every 50 ms.
        QCOMPARE(int(e.pose(0).time), 51);
        QVERIFY(e.area->repeatTimerActive());
        QCOMPARE(e.area->repeatTimerInterval(), 500);
        // The handler is called directly, so the repeat advances without waiting for the 500 ms.
        // The first call also shortens the interval to 50.
        e.area->RepeatTimerFired();
        QCOMPARE(int(e.pose(0).time), 52);
        QCOMPARE(e.area->repeatTimerInterval(), 50);
        e.area->RepeatTimerFired();
        QCOMPARE(int(e.pose(0).time), 53);
        QCOMPARE(e.area->repeatTimerInterval(), 50);
        e.Release(up);
        QVERIFY(!e.area->repeatTimerActive());
        // A timeout that comes after the release must not step: the value stays at 53.
        e.area->RepeatTimerFired();
        QCOMPARE(int(e.pose(0).time), 53);
        // Each step is its own history entry.
        for (int expected : {52, 51, 50}) {
            Undo(e.program);
            QCOMPARE(int(e.pose(0).time), expected);
        }
        QVERIFY(!CanUndo(e.program));
    }

    // The release may never arrive: the popup menu or playback takes the mouse away.
    void holdEndsWhenTheMouseIsTakenAway() {
        Editor e(3);
        const QPoint up = e.Spin(e.row(0).timeSpinX, 0, true);
        e.Press(up);
        QTest::mousePress(e.area.get(), Qt::RightButton, {}, up);
        QVERIFY(!e.area->repeatTimerActive());
        QCOMPARE(e.area->model().state(), MotionAreaState::Idle);

        e.Press(up);
        QVERIFY(e.area->repeatTimerActive());
        e.area->setEnabled(false);
        QVERIFY(!e.area->repeatTimerActive());
        // Two presses gave two steps, 10 to 12; neither way of ending the hold added a step or
        // took one back.
        QCOMPARE(int(e.pose(0).time), 12);
    }

    void holdEndsWhenThePoseIsRemoved() {
        Editor e(3);
        e.Press(e.Spin(e.row(2).timeSpinX, 2, true));
        QCOMPARE(int(e.pose(2).time), 13);
        RemovePoses(e.program, 2, 2, HistoryMode::Record);
        // The held pose is gone by now. The handler has to notice that and stop the timer; a step
        // on index 2 would reach past the two remaining poses.
        e.area->RepeatTimerFired();
        QVERIFY(!e.area->repeatTimerActive());
        QCOMPARE(e.motion().count(), 2);
        QCOMPARE(int(e.pose(1).time), 11);
    }

    // The back buffer after a value change differs from before exactly in that row, and a
    // highlight drawn and taken away leaves the pixels as they were.
    void paintsOnlyTheChangedRow() {
        Editor e(12);
        e.area->Redraw(true);
        e.Paint();
        const QImage before = e.area->backBuffer().copy();
        e.motion().SetTime(7, 200);
        e.Paint();
        const QImage after = e.area->backBuffer();
        // Layout tops are document coordinates and buffer pixels are client ones, hence the scroll
        // position taken off. The row ends just above bottom.
        const int top = e.row(7).top - e.area->model().scrollPos();
        const int bottom = top + e.skins().sliderHeight;
        int changed = 0;
        for (int y = 0; y < e.area->model().clientHeight(); ++y) {
            for (int x = 0; x < e.area->model().clientWidth(); ++x) {
                if (before.pixel(x, y) == after.pixel(x, y)) continue;
                ++changed;
                QVERIFY2(y >= top && y < bottom,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
        // Without this a paint that did nothing would pass the loop.
        QVERIFY(changed > 0);

        const QImage plain = e.area->backBuffer().copy();
        e.motion().SetSelected(7, true);
        e.Paint();
        const QPoint onBar(e.row(7).barX + 1, top + 1);
        // The highlight inverts the colour: 0x102030 would become 0xEFDFCF. The mask drops the top
        // byte, which ~ flips as well.
        QCOMPARE(e.area->backBuffer().pixel(onBar) & 0xFFFFFFu, ~plain.pixel(onBar) & 0xFFFFFFu);
        e.motion().SetSelected(7, false);
        e.Paint();
        QCOMPARE(e.area->backBuffer(), plain);
    }

    void bandOutlineIsErased() {
        Editor e(6);
        const QImage plain = e.area->backBuffer().copy();
        // The band runs from 40 to 80 px below the top of the last row, close to the signal
        // column. It selects no pose there, so its outline is what changes the pixels.
        e.Press(e.At(e.row(0).signalX, e.row(5).top + 40));
        e.DragTo(e.At(e.row(0).signalX + 30, e.row(5).top + 80));
        QVERIFY(e.area->backBuffer() != plain);
        e.Release(e.At(0, 0));
        QCOMPARE(e.area->backBuffer(), plain);
    }

    void skinsHeldOnlyWhilePainting() {
        Editor e(5);
        QCOMPARE(e.program.skins.userCount(), 0);
        const QImage plain = e.area->backBuffer().copy();
        // While the skins are being replaced a paint draws nothing new...
        e.program.skins.WaitAndBlock();
        e.motion().SetTime(2, 99);
        e.area->Redraw(true);
        e.Paint();
        QCOMPARE(e.area->backBuffer(), plain);
        e.program.skins.Unblock();
        // ...and the next one draws everything.
        e.Paint();
        // Redraw is not asked for again: the paint refused while the skins were blocked must have
        // left the change pending.
        QVERIFY(e.area->backBuffer() != plain);
        QCOMPARE(e.program.skins.userCount(), 0);
    }

    void currentRowScrolledIntoView() {
        Editor e(100);
        QCOMPARE(e.area->model().scrollPos(), 0);
        QVERIFY(e.area->scrollBar()->isEnabled());
        SelectPose(e.program, 90, SelectHow::Number, SendMode::Override);
        e.Paint();
        const MotionAreaModel& m = e.area->model();
        QVERIFY(m.RowVisible(90));
        QVERIFY(e.row(90).top + e.skins().sliderHeight <= m.scrollPos() + m.clientHeight());
        QCOMPARE(e.area->scrollBar()->value(), m.scrollPos());

        // Scrolling by hand moves the rows and leaves the current pose alone.
        e.area->scrollBar()->setValue(0);
        e.Paint();
        // The paint must not scroll back to pose 90: being current does not by itself pull a row
        // into view again.
        QCOMPARE(e.area->model().scrollPos(), 0);
        QCOMPARE(e.motion().currentIndex, 90);
        e.Click(e.Number(3));
        QCOMPARE(e.motion().currentIndex, 3);
        QCOMPARE(e.area->model().scrollPos(), 0);
    }

    // A 30-pose motion as the user sees it: links, a selection, the current pose lit. With
    // PELVANO_SCREENSHOT_DIR set the picture is written there for review.
    void rendersThirtyPoses() {
        Editor e(30);
        for (int i = 0; i < 30; ++i) {
            // i * 37 % 239 gives 0 to 238, so adding 1 keeps the time within 1 to 239: pose 7 gets
            // 259 % 239 + 1 = 21.
            e.motion().SetTime(i, static_cast<uint16_t>(1 + (i * 37) % 239));
            e.motion().SetNextPose(i, static_cast<int16_t>(i + 1 < 30 ? i + 1 : -1));
        }
        // Replaces the -1 the loop gave the last pose and closes the chain, 0 to 29 and back to 0.
        e.motion().SetNextPose(29, 0);
        e.motion().SetBreakPose(12, 20);
        for (int i : {5, 6, 7}) e.motion().SetSelected(i, true);
        SelectPose(e.program, 3, SelectHow::Number, SendMode::NoSend);
        e.area->Redraw(true);
        const QImage shot = e.area->grab().toImage();
        const QByteArray dir = qgetenv("PELVANO_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QVERIFY(shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/motion_area.png")));
        }
        // The lamp is lit (its right half drawn) on the current row only.
        const MotionSkinSizes& s = e.skins();
        const QImage& buffer = e.area->backBuffer();
        const QPoint inLamp(s.signalHalf() / 2, s.signalHeight / 2);
        // RowClientTop already has the scroll position taken off. Row 3 is the current one; its
        // neighbours 4 and 2 must show the same unlit pixel.
        const QRgb lit =
            buffer.pixel(QPoint(e.row(3).signalX, e.area->model().RowClientTop(3)) + inLamp);
        const QRgb unlit =
            buffer.pixel(QPoint(e.row(4).signalX, e.area->model().RowClientTop(4)) + inLamp);
        QVERIFY(lit != unlit);
        QCOMPARE(buffer.pixel(QPoint(e.row(2).signalX, e.area->model().RowClientTop(2)) + inLamp),
                 unlit);
    }

    void tooltipNamesTheRow() {
        Editor e(3);
        e.motion().SetNextPose(1, 2);
        const std::u16string text = e.area->model().TooltipText(e.row(1).timeX, e.row(1).top + 4);
        // Pose 1 has time 10 + 1 = 11 and next link 2; its break link is still -1, which is shown
        // as なし.
        QCOMPARE(QString::fromStdU16String(text),
                 QString::fromUtf8("ポーズ 1　時間 11　next 2　break なし"));
    }
};

}  // namespace pelvano

// The moc file is included below because the Q_OBJECT class is defined in this source; without it
// the test slots could not be found and run.
QTEST_MAIN(pelvano::MotionAreaTest)
#include "motion_area_test.moc"
