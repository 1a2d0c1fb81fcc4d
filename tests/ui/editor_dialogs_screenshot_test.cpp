// Renders the stand-alone editors on the shipped humanoid project to PNG files for review:
// the mode-switch and voice dialog, the auto-demo and operation-map dialogs, both analog-
// condition dialogs and the virtual controller panel. The files go to <build>/screenshots.
#include <QComboBox>
#include <QDir>
#include <QSlider>
#include <QSpinBox>

#include "board/ui/virtual_pad_panel.h"
#include "editor_dialog_fixture.h"
#include "files/ui/auto_demo_dialog.h"
#include "files/ui/condition_dialogs.h"
#include "files/ui/mode_switch_dialog.h"
#include "files/ui/operation_map_dialog.h"

namespace pelvano {
namespace {

// Each test slot loads its own temporary copy of the project, builds a dialog or panel on it, sets
// a few rows or values and passes the widget to Save. Nothing runs a modal loop, so the slot keeps
// control and can open a second dialog over the first. Pictures are not compared with a reference;
// the check is that each PNG could be written.
class EditorDialogScreenshots : public QObject {
    Q_OBJECT

private:
    // A failed QVERIFY2 returns from this helper only: the test is marked failed, but the calling
    // slot goes on to its next picture.
    static void Save(QWidget& widget, const char* name) {
        const QString dir = QStringLiteral(PELVANO_PROGRAM_DIR "/../screenshots");
        QDir().mkpath(dir);
        const QString file = QDir(dir).absoluteFilePath(QString::fromLatin1(name));
        widget.show();
        // Handles the pending show and layout events, so that grab() takes the widget at its final
        // size.
        QApplication::processEvents();
        QVERIFY2(widget.grab().save(file), qPrintable(file));
        qInfo("wrote %s", qPrintable(file));
    }

private slots:
    void modeSwitchDialog() {
        test::EditorProject f;
        // 12000 bytes less the 44-byte header leave 5978 samples, about 0.75 s at 8000 Hz.
        test::WriteBytes(f.project / "hello.wav", test::PcmWav(12000));
        f.program.modeVoice.voices[0].path = u"hello.wav";
        ModeSwitchDialog dialog(f.program, nullptr);
        test::SelectRows(dialog.switchList(), {2});
        Save(dialog, "dialog_149_mode_switches.png");
        f.host.script.defaultAnswer = MsgAnswer::Yes;
    }

    void autoDemoDialog() {
        test::EditorProject f;
        AutoDemoDialog dialog(f.program, nullptr, u".\\script\\show.rsc");
        test::SelectRows(dialog.motionList(), {1});
        Save(dialog, "dialog_113_auto_demo.png");
    }

    void operationMapDialogs() {
        test::EditorProject f;
        OperationMapDialog dialog(f.program, nullptr, u".\\script\\gamepad.rsc");
        test::SelectRows(dialog.rowList(), {5});
        Save(dialog, "dialog_128_operation_map.png");

        dialog.findChild<QComboBox*>(QStringLiteral("conditionType0"))->setCurrentIndex(1);
        dialog.findChild<QSpinBox*>(QStringLiteral("conditionVariable0"))->setValue(244);
        ThresholdDialog threshold(f.program, dialog.editor(), 0, &dialog);
        Save(threshold, "dialog_160_threshold.png");
        threshold.reject();

        dialog.findChild<QComboBox*>(QStringLiteral("conditionType1"))->setCurrentIndex(3);
        // Set on the editor directly, not through a control; 0x050f has bits 0 to 3, 8 and 10 set.
        dialog.editor().SetConditionThreshold(1, 0x050f);
        BitPatternDialog pattern(f.program, dialog.editor(), 1, &dialog);
        Save(pattern, "dialog_161_bit_pattern.png");
        pattern.reject();
        // `dialog` is destroyed before `f`, so a question raised then gets No, not the fixture's
        // Yes.
        f.host.script.defaultAnswer = MsgAnswer::No;
    }

    void virtualControllerPanel() {
        test::EditorProject f;
        VirtualPadPanel panel(f.program, nullptr);
        panel.stick(0)->setValue(40);
        Save(panel, "virtual_controller.png");
    }
};

}  // namespace
}  // namespace pelvano

QTEST_MAIN(pelvano::EditorDialogScreenshots)
#include "editor_dialogs_screenshot_test.moc"
