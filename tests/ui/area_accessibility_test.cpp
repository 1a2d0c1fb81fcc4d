// The custom-drawn areas through Qt's accessibility interfaces, as a screen reader or desktop
// automation sees them: the pose sliders with name, value and range, set through the value
// interface with one undo entry; the motion rows with number, time and links, selected through
// their press action.
#include <QAccessible>
#include <QTest>

#include "area_test_driver.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"
#include "editing/ui/motion_area.h"
#include "editing/ui/pose_area.h"

namespace pelvano {

class AreaAccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void slidersReadAndSetLikeTheMouseDoes() {
        test::AreaTestDriver<PoseArea> e;
        QVERIFY(e.loaded);
        e.Show(528, 610);
        QAccessibleInterface* area = QAccessible::queryAccessibleInterface(e.area.get());
        QVERIFY(area);
        QCOMPARE(area->role(), QAccessible::Pane);
        QCOMPARE(area->text(QAccessible::Name), QStringLiteral("ポーズエリア"));
        int enabled = 0;
        for (int a = 0; a < AXIS_COUNT; ++a) enabled += e.program.sliders.defs[a].enabled();
        QCOMPARE(area->childCount(), enabled);

        // The first child is slider 0, the head.
        QAccessibleInterface* head = area->child(0);
        QVERIFY(head && head->isValid());
        QCOMPARE(head->role(), QAccessible::Slider);
        QCOMPARE(head->text(QAccessible::Name), QStringLiteral("頭"));
        QCOMPARE(head->parent(), area);
        QCOMPARE(area->indexOfChild(head), 0);
        QVERIFY(!head->rect().isEmpty());
        QCOMPARE(area->childAt(head->rect().center().x(), head->rect().center().y()), head);
        QAccessibleValueInterface* value = head->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->minimumValue().toInt(), -9000);
        QCOMPARE(value->maximumValue().toInt(), 9000);

        const int before = e.program.editing.motion.currentNode()->pose().values[0];
        value->setCurrentValue(1234);
        QCOMPARE(e.program.editing.motion.currentNode()->pose().values[0], 1234);
        QCOMPARE(value->currentValue().toInt(), 1234);
        QCOMPARE(head->text(QAccessible::Value), QStringLiteral("1234"));
        // Beyond the limit it stops at the limit, as a drag does.
        value->setCurrentValue(50000);
        QCOMPARE(value->currentValue().toInt(), 9000);
        // Each set is one edit the user can undo.
        Undo(e.program);
        Undo(e.program);
        QCOMPARE(e.program.editing.motion.currentNode()->pose().values[0], before);
    }

    void motionRowsReadAndSelect() {
        test::AreaTestDriver<MotionArea> e;
        QVERIFY(e.loaded);
        Pose pose = GetCurrentPose(e.program);
        PoseChain chain;
        for (int i = 0; i < 3; ++i) {
            pose.time = static_cast<uint16_t>(20 + i);
            pose.nextPose = static_cast<int16_t>(i < 2 ? i + 1 : -1);
            chain.push_back(pose);
        }
        InstallMotion(e.program, std::move(chain));
        e.Show(350, 400);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(e.area.get());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 3);
        QAccessibleInterface* row = list->child(2);
        QVERIFY(row && row->isValid());
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("ポーズ 2"));
        QVERIFY2(row->text(QAccessible::Description).contains(QStringLiteral("時間 22")),
                 qPrintable(row->text(QAccessible::Description)));
        QVERIFY(!row->state().selected);
        QAccessibleActionInterface* action = row->actionInterface();
        QVERIFY(action);
        action->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(e.program.editing.motion.currentIndex, 2);
        QVERIFY(row->state().selected);
        QCOMPARE(list->indexOfChild(row), 2);
    }
};

}  // namespace pelvano

QTEST_MAIN(pelvano::AreaAccessibilityTest)
#include "area_accessibility_test.moc"
