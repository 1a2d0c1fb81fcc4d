// The main window on the shipped humanoid project, driven with synthetic events on the
// offscreen platform: the title, the toolbar the display flags build, the playback lock, the
// split bar, wheel forwarding, dropped files, closing, menus with their accelerators, and the
// failed start.
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>
#include <filesystem>
#include <memory>

#include "base/ui/qt_text.h"
#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"
#include "files/motion_file.h"
#include "files/old_motion_table.h"
#include "files/ui/qt_image_decoder.h"
#include "scripted_qt_host.h"
#include "shell/commands.h"
#include "shell/main_window_rules.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/ui/menu_bar.h"
#include "shell/ui/pane_frame.h"
#include "shell/ui/tool_bar.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;

// The shipped files are read in place from the source tree, so a test whose run writes back into
// the project folder must work on a copy, as shrinkingTheWindowKeepsTheSliderLayout does.
const fs::path kShipped = fs::path(PELVANO_SOURCE_DIR) / "resources";
// The full caption for a motion without a file. Titles are compared whole, so a match also proves
// that the " *" mark is absent.
const QString kNewTitle = QStringLiteral("Humanoid20 -Pelvano for KB-TQ220-  [新しいモーション]");

// The humanoid project loaded and its main window shown at the default 880 x 640.
struct Editor {
    // Passing start = false loads the project but opens no window, so a test can change the
    // startup state and then call Start() itself.
    explicit Editor(bool start = true,
                    const fs::path& project = kShipped / "models/humanoid/humanoid.rpj") {
        // The host is constructed before the program that refers to it, so it can only be told
        // about the program here.
        host.SetProgram(&program);
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        // The result is stored because QVERIFY in a constructor could not end the test function.
        // Tests that depend on it check e.loaded themselves.
        loaded = LoadProject(program, project, true);
        if (start) Start();
    }
    ~Editor() {
        // Nothing asks at the end of a test.
        host.script.defaultAnswer = MsgAnswer::No;
        // The window goes while the program and host it was started with still exist, and after
        // the default answer is in place for any question its teardown raises.
        window.reset();
    }

    // Leaves window null when the start gives up, which failedStartOffersTheProjectChoice expects.
    // Tests that go on to use the window need it to be set.
    void Start() {
        window = StartEditorWindow(program, host);
        if (!window) return;
        exposed = QTest::qWaitForWindowExposed(window.get());
        // Waits until the split bar has come to rest, since tests read pane positions and ratios
        // straight after construction. A timeout here records a failure but returns from Start()
        // alone, not from the calling test.
        QTRY_VERIFY(!frame()->animating());
    }

    // Dereferences window, so it must not be called after a start that produced none; poseCount()
    // and messages() still work then.
    PaneFrame* frame() const { return window->paneFrame(); }
    int poseCount() const { return program.editing.motion.count(); }
    std::vector<MessageId> messages() const { return host.script.messageIds(); }

    // Names of the enabled toolbar buttons.
    QSet<QString> enabledButtons() const {
        // Collects QToolButton children only. The two spins and the Apply button are other widget
        // types, so tests must check them separately.
        QSet<QString> names;
        for (QToolButton* b : window->toolBar()->findChildren<QToolButton*>()) {
            if (b->isEnabled()) names << b->objectName();
        }
        return names;
    }
    // Command ids of the enabled menu-bar items.
    QSet<int> enabledItems() const {
        QSet<int> ids;
        for (QAction* a : window->menus()->findChildren<QAction*>()) {
            const int id = ChoiceOf(a).commandId;
            // Actions without a command id and the titles of submenus are skipped. Being a set,
            // the result holds a command once even if several menu items carry it.
            if (id != 0 && a->isEnabled() && !a->menu()) ids << id;
        }
        return ids;
    }

    // Declaration order matters here: program is built from host, and window is started from both.
    // Destruction runs in reverse, so the window would go first even without the explicit reset.
    test::ScriptedQtHost host;
    test::TempDir dir;
    Program program{host, kShipped};
    std::unique_ptr<MainWindow> window;
    bool loaded = false;
    bool exposed = false;
};

// Sends the event straight to w, with no hit testing, and it has been handled when the call
// returns. A move always reports the left button as held, even before a press or after a release,
// so a widget that starts or ends its drag by the held buttons rather than by press and release
// would fail the split tests.
void Mouse(QWidget* w, QEvent::Type type, QPoint pos) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// Plays a drag that enters the window and drops one file at the same spot. The drop is sent even
// if the enter event was refused; the return value tells whether it was accepted. The mime data
// can live on the stack because both events are delivered synchronously.
bool Drop(QWidget* window, const fs::path& file) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(PathToQString(file))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return enter.isAccepted();
}

// Counts the wheel events a widget receives.
class WheelCounter : public QObject {
public:
    // Watches w as an event filter, so w needs no change. Qt drops the filter by itself when the
    // counter is destroyed.
    explicit WheelCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Wheel) ++count;
        // Returning false passes the event on, so the watched widget still handles its wheel
        // events as usual.
        return false;
    }
};

}  // namespace

// Qt Test runs the private slots one after another. Those that need a window build their own
// Editor, so no edits, flags or scripted answers carry over. A failed check returns from the slot,
// and the Editor destructor then cleans up.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void titleShowsTheMotionFileAndTheModifiedMark() {
        Editor e;
        QVERIFY(e.loaded && e.window);
        QCOMPARE(e.window->windowTitle(), kNewTitle);
        e.window->RunCommand(kCmdDuplicatePose);
        e.window->RunCommand(kCmdDuplicatePose);
        QCOMPARE(e.window->windowTitle(), kNewTitle + QStringLiteral(" *"));
        // The scripted dialog needs its file before the command runs, because Save As asks for it
        // during the call.
        e.host.script.ChooseFile(e.dir / "walk.txt");
        e.window->RunCommand(kCmdSaveAs);
        QCOMPARE(e.window->windowTitle(),
                 QStringLiteral("Humanoid20 -Pelvano for KB-TQ220-  [walk.txt]"));
        // The motion has just been saved, so no answer is scripted for an unsaved-changes
        // question, unlike in droppedFiles.
        e.window->RunCommand(kCmdNewMotion);
        QCOMPARE(e.window->windowTitle(), kNewTitle);
    }

    void toolbarFollowsTheDisplayFlags() {
        Editor e;
        ToolBar* bar = e.window->toolBar();
        // Looks the toolbar up on each call rather than capturing bar, because RebuildToolbar may
        // replace it. A missing control gives -1, which matches none of the expected positions.
        auto x = [&](const char* name) {
            QWidget* w = e.window->toolBar()->findChild<QWidget*>(QString::fromLatin1(name));
            return w ? w->geometry().x() : -1;
        };
        // Every button: a separator, then the groups with a separator after each.
        QCOMPARE(bar->findChildren<QToolButton*>().size(), 22);
        // Buttons are 23 pixels apart after an 8 pixel separator. Save is third, at 8 + 46 = 54;
        // Undo follows three buttons and a second separator, at 8 + 69 + 8 = 85.
        QCOMPARE(x("toolbarNewMotionButton"), 8);
        QCOMPARE(x("toolbarSaveButton"), 8 + 2 * 23);
        QCOMPARE(x("toolbarUndoButton"), 8 + 3 * 23 + 8);
        // The spins do not use the 23 pixel step: their origin is 24 pixels per shown button, here
        // 22 * 24 = 528, which puts the loop count at 578, the override at 632 and Apply at 698.
        QCOMPARE(x("loopCountText"), 22 * 24 + 50);
        QCOMPARE(x("overrideText"), 22 * 24 + 104);
        QCOMPARE(x("applyOverrideButton"), 22 * 24 + 170);
        QVERIFY(bar->geometry().right() >= x("applyOverrideButton") + 64);

        // Undo and redo hidden: their group takes no separator of its own.
        e.program.display.toolbarButtons[3] = e.program.display.toolbarButtons[4] = false;
        // Changing the display flags does not touch the existing toolbar; the rebuild applies
        // them. Pointers fetched earlier must be fetched again afterwards.
        e.window->RebuildToolbar();
        bar = e.window->toolBar();
        QCOMPARE(bar->findChild<QToolButton*>(QStringLiteral("toolbarUndoButton")), nullptr);
        // The next group takes over position 85, where Undo stood. A leftover separator from the
        // hidden group would have pushed it to 93.
        QCOMPARE(x("toolbarCopyJointValuesButton"), 8 + 3 * 23 + 8);
        // Two buttons fewer move the spins left by 2 * 24 = 48 pixels, from 578 to 530.
        QCOMPARE(x("loopCountText"), 20 * 24 + 50);

        // Only the two spins: they start at x0 = 0, again at 3 and 100.
        e.program.display.toolbarButtons.fill(false);
        e.program.display.toolbarButtons[22] = e.program.display.toolbarButtons[23] = true;
        // A value other than 3 is stored first, so the "3" expected below proves that the rebuild
        // resets the loop count.
        e.program.play.loopCount.store(7);
        e.window->RebuildToolbar();
        bar = e.window->toolBar();
        QVERIFY(bar->findChildren<QToolButton*>().isEmpty());
        QCOMPARE(x("loopCountText"), 50);
        QCOMPARE(x("overrideText"), 104);
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("loopCountText"))->text(),
                 QStringLiteral("3"));
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("overrideText"))->text(),
                 QStringLiteral("100"));

        // Toolbar off: the panes move up to the menu bar.
        SetStateFlags(e.program, kStateShowToolbar, false);
        // The flag is set directly on the program, so the test asks for the new layout itself.
        e.frame()->Relayout();
        QVERIFY(!e.window->toolBar()->isVisible());
        QCOMPARE(e.window->poseArea()->geometry().top(), -1);
    }

    void spinsStepThroughTheirArrowsOnly() {
        Editor e;
        ToolBar* bar = e.window->toolBar();
        auto* loop = bar->findChild<QWidget*>(QStringLiteral("loopCountSpin"));
        auto* override = bar->findChild<QWidget*>(QStringLiteral("overrideSpin"));
        auto* loopText = bar->findChild<QLabel*>(QStringLiteral("loopCountText"));
        auto* overrideText = bar->findChild<QLabel*>(QStringLiteral("overrideText"));
        QVERIFY(loop && override && loopText && overrideText);
        // The arrows share one widget: a click at y = 2 hits the upper half and steps up, one at y
        // = 18 hits the lower half and steps down.
        QTest::mouseClick(loop, Qt::LeftButton, {}, QPoint(4, 2));
        QCOMPARE(loopText->text(), QStringLiteral("4"));
        QCOMPARE(GetLoopCount(e.program), 4);
        // Eight steps down from 4 would reach -4 if nothing stopped them; the count ends at -1
        // instead.
        for (int i = 0; i < 8; ++i) QTest::mouseClick(loop, Qt::LeftButton, {}, QPoint(4, 18));
        QCOMPARE(loopText->text(), QStringLiteral("-1"));
        QTest::mouseClick(override, Qt::LeftButton, {}, QPoint(4, 2));
        QCOMPARE(overrideText->text(), QStringLiteral("101"));
        // Applying the override puts the shown value back to 100, so the 101 above does not remain
        // as the next starting point.
        bar->findChild<QPushButton*>(QStringLiteral("applyOverrideButton"))->click();
        QCOMPARE(overrideText->text(), QStringLiteral("100"));
    }

    // Both halves of the up-down buttons show the button face with an arrow on it, at 1x and
    // on a 2x screen.
    void spinsDrawBothArrows() {
        Editor e;
        auto* loop = e.window->toolBar()->findChild<QWidget*>(QStringLiteral("loopCountSpin"));
        QVERIFY(loop);
        const QColor face = loop->palette().color(QPalette::Button);
        for (const qreal ratio : {1.0, 2.0}) {
            // The pixmap has ratio times as many pixels as the widget, and the device pixel ratio
            // keeps the drawing at full size. The loops below therefore walk device pixels.
            QPixmap pixmap(loop->size() * ratio);
            pixmap.setDevicePixelRatio(ratio);
            loop->render(&pixmap);
            const QImage image = pixmap.toImage();
            const int w = image.width(), h = image.height();
            for (const int top : {0, h / 2}) {
                // Mostly the face, and dark arrow pixels in the middle rows.
                int faces = 0, dark = 0;
                for (int y = top; y < top + h / 2; ++y) {
                    for (int x = 0; x < w; ++x) {
                        const QColor c = image.pixelColor(x, y);
                        // Only exact matches with the palette's button colour count as face;
                        // blended edge pixels do not.
                        faces += c == face;
                        dark += c.lightness() < face.lightness() / 2;
                    }
                }
                // A half holds w * h / 2 pixels, so a fifth of the whole means that more than 40
                // percent of this half must be plain face.
                QVERIFY2(faces > w * h / 5,
                         qPrintable(QStringLiteral("%1 %2").arg(ratio).arg(top)));
                QVERIFY2(dark > 0, qPrintable(QStringLiteral("%1 %2").arg(ratio).arg(top)));
            }
        }
    }

    // A box with a short text is still wide enough for its whole caption.
    void messageBoxesShowTheirWholeCaption() {
        Editor e;
        int width = 0;
        QString title;
        // ShowMessageBox blocks until the box is closed, so the inspection is queued beforehand
        // and runs inside the box's own event loop. Its last step clicks OK, which lets the call
        // below return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            width = box->width();
            title = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        // The qualified name bypasses the scripted host's recorded answers and opens a real
        // QMessageBox.
        e.host.QtHost::ShowMessageBox(kMsgNone, u"OK", MsgIcon::Warning, MsgButtons::Ok,
                                      MsgOwner::MainWindow);
        QCOMPARE(title, QStringLiteral("Pelvano for KB-TQ220"));
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The caption is measured in bold with 120 pixels to spare. Width starts at 0, so the
        // check cannot pass if no box was seen.
        QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(title) + 120,
                 qPrintable(QString::number(width)));
    }

    // The older-board conversion table fits the screen and keeps each entry on one line.
    void conversionTableFitsTheScreen() {
        Editor e;
        QRect frame;
        QRect screen;
        QStringList lines;
        // Starts as true so that a missing box or text field fails the test. The size checks alone
        // would not notice, since an empty QRect is 0 pixels high and wide.
        bool wraps = true;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // Sizes and text are copied out now, because the box is no longer there to ask once
            // ShowMessageBox has returned.
            frame = box->frameGeometry();
            screen = box->screen()->availableGeometry();
            if (auto* text = box->findChild<QPlainTextEdit*>(QStringLiteral("messageText"))) {
                lines = text->toPlainText().split(u'\n');
                wraps = text->lineWrapMode() != QPlainTextEdit::NoWrap;
            }
            box->button(QMessageBox::Ok)->click();
        });
        e.host.QtHost::ShowMessageBox(
            kMsgConversionTable,
            OldMotionConfirmationText(e.program, e.program.oldMotionConversion), MsgIcon::None,
            MsgButtons::Ok, MsgOwner::MainWindow);
        QVERIFY(!wraps);
        QVERIFY2(frame.height() <= screen.height(), qPrintable(QString::number(frame.height())));
        QVERIFY(frame.width() <= screen.width());
        int entries = 0;
        for (const QString& line : lines) {
            // Each entry has one "CN" and one "軸反転:" label, and a line may hold several entries.
            // An entry broken in two would give counts of 1 and 0 on its first line, so equal
            // counts on every line show that none is split.
            const int starts = static_cast<int>(line.count(QStringLiteral("CN")));
            QCOMPARE(static_cast<int>(line.count(QStringLiteral("軸反転:"))), starts);
            entries += starts;
        }
        QCOMPARE(entries, 30);
    }

    void tooltipsAreAtMost280PixelsWide() {
        // The same font metrics go into WrapTooltip and into the checks, so the widths agree
        // whatever font the platform supplies.
        const QFontMetrics metrics(QApplication::font());
        const QString texts[] = {
            QStringLiteral(
                "現在モーションエリアで選択しているポーズその一つしたのポーズの中間の動作を"
                "作成し、現在作成しているポーズの一つ下に挿入します。\r\n短い行"),
            QStringLiteral("Creates the movement halfway between the pose selected in the motion "
                           "area and the pose below it.\r\nShort line"),
        };
        for (const QString& text : texts) {
            const QString wrapped = WrapTooltip(text, metrics, kTooltipWidth);
            const QStringList lines = wrapped.split('\n');
            // The text's own break already gives two lines; a third proves that wrapping took
            // place.
            QVERIFY(lines.size() > 2);
            for (const QString& line : lines) {
                // A line may exceed the limit by the width of one "、", which leaves room for a
                // punctuation mark that stays at the end of its line.
                QVERIFY2(metrics.horizontalAdvance(line) <=
                             kTooltipWidth + metrics.horizontalAdvance(QStringLiteral("、")),
                         qPrintable(line));
            }
            // The text's own break stays, and nothing is lost but blanks at the breaks.
            QCOMPARE(lines.back().left(5), text.split(QStringLiteral("\r\n")).back().left(5));
            QString joined = wrapped, original = text;
            // Blanks are removed from both sides because a break may replace one. Any '\r' stays
            // in joined, so the comparison also shows that "\r\n" became a plain '\n'.
            joined.remove('\n').remove(' ');
            original.remove(QStringLiteral("\r\n")).remove(' ');
            QCOMPARE(joined, original);
        }
    }

    void playbackLockLeavesOnlyStopAndServo() {
        Editor e;
        e.host.SetPlaybackLock(true);
        // The sets are compared whole, so a button that wrongly stays enabled fails the test just
        // as a missing one does.
        QCOMPARE(e.enabledButtons(), (QSet<QString>{"toolbarStopButton", "toolbarServoButton"}));
        QCOMPARE(e.enabledItems(), (QSet<int>{kCmdStop, kCmdServo}));
        ToolBar* bar = e.window->toolBar();
        QVERIFY(!bar->findChild<QWidget*>(QStringLiteral("loopCountSpin"))->isEnabled());
        QVERIFY(!bar->findChild<QWidget*>(QStringLiteral("overrideSpin"))->isEnabled());
        QVERIFY(!bar->findChild<QPushButton*>(QStringLiteral("applyOverrideButton"))->isEnabled());
        QVERIFY(!e.window->poseArea()->isEnabled() && !e.window->motionArea()->isEnabled());

        // Unlocking must not simply enable everything: Stop stays off because nothing plays, and
        // Undo stays off until there is an edit.
        e.host.SetPlaybackLock(false);
        const QSet<QString> buttons = e.enabledButtons();
        QVERIFY(!buttons.contains("toolbarStopButton"));
        QVERIFY(!buttons.contains("toolbarUndoButton"));  // nothing to undo yet
        QVERIFY(buttons.contains("toolbarNewMotionButton") &&
                buttons.contains("toolbarServoButton"));
        QVERIFY(e.window->poseArea()->isEnabled());
        e.window->RunCommand(kCmdDuplicatePose);
        QVERIFY(e.enabledButtons().contains("toolbarUndoButton"));
    }

    // Every toolbar control carries a name for screen readers, although it shows only an icon
    // or a number.
    void toolbarControlsHaveAccessibleNames() {
        Editor e;
        QVERIFY(e.loaded && e.exposed);
        const QList<QWidget*> controls = e.window->toolBar()->findChildren<QWidget*>();
        // Guards the loop below, which would pass without checking anything if the toolbar came
        // back empty.
        QVERIFY(controls.size() > 20);
        for (QWidget* w : controls) {
            if (!w->isVisibleTo(e.window.get()) || qobject_cast<QMenu*>(w)) continue;
            // Reading "text" as a property works for labels and buttons alike. A widget without
            // that property yields an empty string and then needs an accessible name.
            QVERIFY2(!w->accessibleName().isEmpty() || !w->property("text").toString().isEmpty(),
                     qPrintable(w->objectName()));
        }
    }

    // A window made small and large again leaves the sliders where they were: what Exit
    // writes into the slider file is what was read.
    void shrinkingTheWindowKeepsTheSliderLayout() {
        test::TempDir copy;
        // The shutdown at the end of this test can write the slider file, so the whole project is
        // copied and the shipped one stays as it is.
        fs::copy(kShipped / "models/humanoid", copy / "humanoid", fs::copy_options::recursive);
        const fs::path sliders = copy / "humanoid/tavo_sld.ini";
        const std::string before = test::ReadBytes(sliders);
        Editor e(true, copy / "humanoid/humanoid.rpj");
        QVERIFY(e.loaded && e.exposed);
        const QSize full = e.window->size();
        for (const QSize size : {QSize(500, 350), full}) {
            e.window->resize(size);
            QTRY_COMPARE(e.window->poseArea()->window()->size(), size);
            // Paints at once at each size, so anything that painting does to the slider layout has
            // happened before the next resize.
            e.window->poseArea()->repaint();
        }
        e.window->RunCommand(kCmdExit);
        QVERIFY(!e.window->isVisible());
        QVERIFY(Shutdown(e.program, e.program.startup.saveSlidersAtExit));
        // Compares bytes rather than values, so a change in formatting or line order counts as a
        // difference too.
        QCOMPARE(test::ReadBytes(sliders), before);
    }

    void splitDragStopsAtTheLimits() {
        Editor e;
        PaneFrame* f = e.frame();
        const int y = 300;
        // Hovering over the bar must show the split cursor before any button press.
        Mouse(f, QEvent::MouseMove, QPoint(f->splitPosition(), y));
        QCOMPARE(f->cursor().shape(), Qt::SplitHCursor);
        Mouse(f, QEvent::MouseButtonPress, QPoint(f->splitPosition(), y));
        // The pointer leaves the window on the left and later on the right; the ratio stops at its
        // limits instead of following it.
        Mouse(f, QEvent::MouseMove, QPoint(-40, y));
        QCOMPARE(f->currentRatio(), kSplitMin);
        QCOMPARE(e.program.sliders.window.splitRatio, kSplitMin);
        // The pose area ends one pixel short of the split, at the default window width of 880.
        QCOMPARE(e.window->poseArea()->width(), static_cast<int>(880 * kSplitMin) - 1);
        Mouse(f, QEvent::MouseMove, QPoint(f->width() + 200, y));
        QCOMPARE(f->currentRatio(), kSplitMax);
        // 440 of 880 pixels is a ratio of exactly 0.5.
        Mouse(f, QEvent::MouseMove, QPoint(440, y));
        QCOMPARE(f->currentRatio(), 0.5);
        Mouse(f, QEvent::MouseButtonRelease, QPoint(440, y));
        // Released: moving no longer drags.
        Mouse(f, QEvent::MouseMove, QPoint(100, y));
        // The move to x = 100 still reported the left button as held, so it is the release that
        // ended the drag.
        QCOMPARE(f->currentRatio(), 0.5);
        // 880 * 0.5 + 1 = 441: the motion area begins one pixel past the split.
        QCOMPARE(e.window->motionArea()->geometry().left(), 441);
    }

    void doubleClickTogglesTheMotionArea() {
        Editor e;
        PaneFrame* f = e.frame();
        const double before = f->currentRatio();
        Mouse(f, QEvent::MouseButtonDblClick, QPoint(f->splitPosition(), 300));
        // The toggle slides the bar over time, so the ratio is final only after the wait that
        // follows.
        QVERIFY(f->animating());
        QTRY_VERIFY(!f->animating());
        QCOMPARE(f->currentRatio(), kSplitMax);
        QCOMPARE(e.program.sliders.window.motionAreaMinimised, -1);
        // The areas pass double clicks on empty space to the frame.
        QVERIFY(QMetaObject::invokeMethod(e.window->motionArea(), "doubleClickForMainWindow"));
        QTRY_VERIFY(!f->animating());
        // The second toggle brings back the ratio from before the first one.
        QCOMPARE(f->currentRatio(), before);

        SetStateFlags(e.program, kStateNoSplitToggle, true);
        Mouse(f, QEvent::MouseButtonDblClick, QPoint(f->splitPosition(), 300));
        QVERIFY(!f->animating());
        QCOMPARE(f->currentRatio(), before);
    }

    void wheelGoesToTheAreaUnderThePointer() {
        Editor e;
        WheelCounter pose(e.window->poseArea()), motion(e.window->motionArea());
        auto turn = [&](QPoint pos) {
            // The event goes to the frame, not to an area, so a count can rise only if the frame
            // passes it on.
            QWheelEvent wheel(QPointF(pos), e.frame()->mapToGlobal(QPointF(pos)), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(e.frame(), &wheel);
        };
        const int b = e.frame()->splitPosition();
        // One pixel on either side of the split is enough to decide which area gets the wheel.
        turn(QPoint(b - 1, 10));
        turn(QPoint(b + 1, 10));
        QCOMPARE(pose.count, 1);
        QCOMPARE(motion.count, 1);
        e.program.playback.playActive.store(true);
        turn(QPoint(b - 100, 300));
        // Playback is switched off before the check, because a failing QCOMPARE returns at once
        // and would leave it active during teardown.
        e.program.playback.playActive.store(false);
        QCOMPARE(pose.count, 1);
    }

    void droppedFiles() {
        Editor e;
        e.window->RunCommand(kCmdDuplicatePose);
        e.window->RunCommand(kCmdDuplicatePose);
        const fs::path motion = e.dir / "walk.txt";
        // Writing the file directly, rather than through Save As, leaves the edits unsaved, which
        // is why New asks and needs the answer below.
        QVERIFY(WriteMotionFile(e.program, motion, e.program.editing.motion));
        e.host.script.Answer(MsgAnswer::No);  // 5: drop the changes
        e.window->RunCommand(kCmdNewMotion);
        QCOMPARE(e.poseCount(), 1);
        // Later comparisons list every message, so the question New has just asked is cleared
        // first.
        e.host.script.ClearMessages();

        QVERIFY(Drop(e.window.get(), motion));
        // The new motion had one pose and the file holds three, so the count proves that the file
        // was loaded.
        QCOMPARE(e.poseCount(), 3);
        QCOMPARE(e.window->windowTitle(),
                 QStringLiteral("Humanoid20 -Pelvano for KB-TQ220-  [walk.txt]"));

        // A project starts another instance with the path as its argument instead of replacing
        // this one. The upper-case extension shows that case does not matter.
        Drop(e.window.get(), e.dir / "other.RPJ");
        QCOMPARE(e.host.script.startedInstances.size(), size_t{1});
        QCOMPARE(ToQString(e.host.script.startedInstances[0].second.at(0)),
                 PathToQString(e.dir / "other.RPJ"));

        Drop(e.window.get(), e.dir / "skin.bmp");
        QCOMPARE(e.messages(), std::vector<MessageId>{kMsgUnsupportedDrop});

        // Unsaved changes and Cancel: the dropped motion is not loaded.
        e.window->RunCommand(kCmdDeletePose);
        e.host.script.Answer(MsgAnswer::Cancel);
        Drop(e.window.get(), motion);
        QCOMPARE(e.poseCount(), 2);
        QCOMPARE(e.messages(), (std::vector<MessageId>{kMsgUnsupportedDrop, kMsgDataChanged}));
    }

    // Closing the window and Exit both ask about unsaved changes; Cancel, and Yes followed by
    // a cancelled save dialog, keep the program open with the edits.
    void closingAndExitAskBeforeDroppingChanges() {
        for (const bool exitCommand : {false, true}) {
            // Both ways of closing get a fresh Editor, since each pass ends with its window
            // closed.
            Editor e;
            const auto closeIt = [&] {
                if (exitCommand) {
                    e.window->RunCommand(kCmdExit);
                } else {
                    e.window->close();
                }
            };
            e.window->RunCommand(kCmdDuplicatePose);
            e.host.script.Answer(MsgAnswer::Cancel);
            closeIt();
            QVERIFY(e.window->isVisible());
            // No file is scripted for the save dialog, so it counts as cancelled, and the close
            // must be given up as well.
            e.host.script.Answer(MsgAnswer::Yes);  // save, then the dialog is cancelled
            closeIt();
            QVERIFY(e.window->isVisible());
            QCOMPARE(e.poseCount(), 2);
            e.host.script.Answer(MsgAnswer::No);
            closeIt();
            QVERIFY(!e.window->isVisible());
            // Three attempts and exactly three questions: none is asked twice, and none is skipped
            // because of an earlier answer.
            QCOMPARE(e.messages(),
                     (std::vector<MessageId>{kMsgDataChanged, kMsgDataChanged, kMsgDataChanged}));
        }
    }

    void menusShowTheAcceleratorsAndTheStateChecks() {
        Editor e;
        MenuBar* menus = e.window->menus();
        QCOMPARE(menus->actions().size(), 8);
        QCOMPARE(menus->action(kCmdDuplicatePose)->shortcut(),
                 QKeySequence(Qt::SHIFT | Qt::Key_Insert));
        QCOMPARE(menus->action(kCmdNewMotion)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        QVERIFY(!menus->action(kCmdUndo)->isEnabled());
        // Dialogs of later work are in the menus, greyed.
        QVERIFY(!menus->action(kCmdDisplaySettings)->isEnabled());
        QVERIFY(menus->action(kCmdOpenProject)->isEnabled());

        // The recent-projects submenu: one greyed placeholder; the reference poses with the
        // current one ticked.
        QMenu* file = menus->actions().at(0)->menu();
        // Menus and items are found by position here, so adding or moving an entry means changing
        // these indices too.
        QMenu* recent = file->actions().at(7)->menu();
        QVERIFY(recent);
        QCOMPARE(recent->actions().size(), 1);
        QVERIFY(!recent->actions().front()->isEnabled());
        QMenu* refs = menus->actions().at(3)->menu()->actions().at(5)->menu();
        QCOMPARE(refs->actions().size(), e.program.referencePoses.countInUse());
        QVERIFY(refs->actions().front()->isChecked());

        // Servo button offline: message 9, and it stays unchecked.
        QToolButton* servo = e.window->toolBar()->button(kCmdServo);
        // A click on a checkable button flips it by itself, so the refused command has to set it
        // back.
        servo->click();
        QVERIFY(!servo->isChecked());
        QCOMPARE(e.messages(), std::vector<MessageId>{kMsgNotOnline});

        // The pose area popup: Undo follows the history; position 12 holds the reference poses.
        e.window->RunCommand(kCmdDuplicatePose);
        // The popup is built after the edit, because its items take their enabled state from the
        // program. The unique_ptr owns the menu until the end of the test.
        std::unique_ptr<QMenu> popup = BuildPopupMenu(e.program, kPoseAreaMenu, e.window.get());
        QVERIFY(popup->actions().at(0)->isEnabled());
        QVERIFY(!popup->actions().at(1)->isEnabled());
        QVERIFY(popup->actions().at(12)->menu());
        QCOMPARE(popup->actions().at(12)->menu()->actions().size(),
                 e.program.referencePoses.countInUse());
        QCOMPARE(popup->actions().at(7)->text(), QStringLiteral("コピー"));
        QCOMPARE(popup->actions().at(7)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    }

    void acceleratorsReachTheCommands() {
        Editor e;
        // Qt delivers shortcuts only in the active window, so without this the key clicks below
        // would trigger nothing.
        e.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e.window.get()));
        QTest::keyClick(e.window.get(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(e.poseCount(), 2);
        QTest::keyClick(e.window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.poseCount(), 1);
        QTest::keyClick(e.window.get(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(e.program.sliders.defs[0].selected());
        // The keypad's 0 goes to pose 00 with NumLock on (0) and off (Insert), from the
        // window and from an area with the focus, and inserts nothing.
        QTest::keyClick(e.window.get(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(e.poseCount(), 2);
        Motion& motion = e.program.editing.motion;
        for (const Qt::Key key : {Qt::Key_0, Qt::Key_Insert}) {
            for (QWidget* target : {static_cast<QWidget*>(e.window.get()), e.window->poseArea()}) {
                // Starts from pose 1 each time, so that arriving at 0 shows that the key worked
                // for this target.
                motion.currentIndex = 1;
                target->setFocus();
                // KeypadModifier tells the keypad's Insert from the ordinary key, whose Shift
                // combination duplicates a pose.
                QTest::keyClick(target, key, Qt::KeypadModifier);
                QCOMPARE(motion.currentIndex, 0);
                QCOMPARE(e.poseCount(), 2);
            }
        }
        // Undoes the duplicate made before the loop, so the count is back to one when the locked
        // key is tried.
        QTest::keyClick(e.window.get(), Qt::Key_Z, Qt::ControlModifier);
        // Locked for playback, the keys do nothing.
        e.host.SetPlaybackLock(true);
        QTest::keyClick(e.window.get(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(e.poseCount(), 1);
        e.host.SetPlaybackLock(false);
    }

    void failedStartOffersTheProjectChoice() {
        Editor e(false);
        // Must be set before Start(), which is the reason this Editor was built without a window.
        e.program.startup.failedStart = true;
        std::vector<int> dialogs;
        e.host.SetDialog(kDlgStartupChoice, [&](QWidget*) {
            dialogs.push_back(kDlgStartupChoice);
            return 1;
        });
        e.host.SetDialog(kDlgNewProject, [&](QWidget*) {
            dialogs.push_back(kDlgNewProject);
            return 0;
        });
        e.Start();
        QVERIFY(!e.window);
        QCOMPARE(e.messages(), std::vector<MessageId>{kMsgNoStartableProject});
        QCOMPARE(dialogs, (std::vector<int>{kDlgStartupChoice, kDlgNewProject}));
        // A start that never opened a window must not write the slider file on the way out.
        QVERIFY(!e.program.startup.saveSlidersAtExit);
    }
};

}  // namespace pelvano

// Creates the application object before the test object, so the tests can create widgets, and
// returns the result as the exit code.
QTEST_MAIN(pelvano::MainWindowTest)
#include "main_window_test.moc"
