// The virtual controller panel on the offscreen platform against a virtual board in this
// process: opened from its command, its buttons (held, or toggled with "hold"), sticks and
// controller type reaching the board's controller words, and, after a write from dialog 149,
// the board reset into a mode switch from the panel running the auto-demo in order and
// answering the panel's pad with the map's motion.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "board/ui/virtual_pad_panel.h"
#include "editor_dialog_fixture.h"
#include "files/ui/mode_switch_dialog.h"
#include "shell/commands.h"
#include "shell/menu_layout.h"
#include "shell/ui/program_dialogs.h"

namespace pelvano {
namespace {

constexpr uint32_t kControllerWords = 0x2009E0;

// The board's controller words: type, inputs, unused, vibration, RX, RY, LX, LY.
std::vector<uint16_t> ControllerWords(vboard::Board& board) {
    const std::vector<uint8_t> b = board.Peek(kControllerWords, 16);
    std::vector<uint16_t> words;
    for (size_t i = 0; i < b.size(); i += 2)
        words.push_back(static_cast<uint16_t>(b[i] | b[i + 1] << 8));
    return words;
}

// The name of the motion the board started last, waiting until it has started `count`.
std::string StartedMotion(vboard::Board& board, const std::map<uint32_t, std::string>& names,
                          size_t count) {
    QDeadlineTimer deadline(20000);
    while (board.Running().motionsStarted.size() < count && !deadline.hasExpired()) {
        QTest::qWait(10);
    }
    const std::vector<uint32_t> started = board.Running().motionsStarted;
    if (started.size() < count) return "none";
    auto found = names.find(started[count - 1]);
    return found == names.end() ? "unknown" : found->second;
}

class VirtualPadTest : public QObject {
    Q_OBJECT

private slots:
    void openedFromTheCommunicationMenu() {
        test::EditorProject f;
        const std::vector<MenuItem>& bar = MenuPopups(kMenuBar);
        const std::vector<MenuItem>& communication = bar[5].items;
        QCOMPARE(communication.back().commandId, int{kCmdVirtualController});
        QVERIFY(!CommandAvailable(f.program, kCmdVirtualController));
        RegisterProgramDialogs(f.program, f.host);
        HandleCommand(f.program, kCmdVirtualController);
        HandleCommand(f.program, kCmdVirtualController);  // the same panel comes forward
        QList<VirtualPadPanel*> panels;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<VirtualPadPanel*>(w)) panels << p;
        }
        QCOMPARE(panels.size(), 1);
        VirtualPadPanel* panel = panels.front();
        QVERIFY(panel->isVisible());
        QVERIFY(!panel->isModal());
        QCOMPARE(panel->windowTitle(), QString::fromUtf8("仮想コントローラ"));
        QCOMPARE(test::UnnamedControls(*panel), QStringList());
        delete panel;
    }

    void buttonsSticksAndTypeReachTheBoard() {
        test::EditorProject f;
        VirtualPadPanel panel(f.program, nullptr);
        panel.show();
        QTest::mousePress(panel.button(kPadRight), Qt::LeftButton);
        panel.link().Flush();
        QCOMPARE(ControllerWords(*f.board)[1], uint16_t{1u << kPadRight});
        QTest::mouseRelease(panel.button(kPadRight), Qt::LeftButton);
        panel.link().Flush();
        QCOMPARE(ControllerWords(*f.board)[1], uint16_t{0});

        // With "hold" two buttons can be down at once: SELECT+△ moves to map 0.
        test::Find<QCheckBox>(panel, "holdButtonsCheck")->click();
        QTest::mouseClick(panel.button(kPadSelect), Qt::LeftButton);
        QTest::mouseClick(panel.button(kPadTriangle), Qt::LeftButton);
        panel.stick(2)->setValue(200);
        test::Find<QRadioButton>(panel, "padrixRadio")->click();
        panel.link().Flush();
        std::vector<uint16_t> words = ControllerWords(*f.board);
        QCOMPARE(words[0], uint16_t{2});
        QCOMPARE(words[1], uint16_t{1u << kPadSelect | 1u << kPadTriangle});
        QCOMPARE(words[4], uint16_t{200});                          // RX
        QCOMPARE(words[6], uint16_t{0x80});                         // LX at rest
        test::Find<QCheckBox>(panel, "holdButtonsCheck")->click();  // lets them go
        panel.link().Flush();
        QCOMPARE(ControllerWords(*f.board)[1], uint16_t{0});
        QCOMPARE(panel.link().lastAnswer().substr(0, 2), std::string("ok"));
    }

    // Everything written from dialog 149, then the panel's reset into switch 0 plays the
    // script's motions in order, and into switch 1 idles and answers "右" with its motion.
    void resetIntoTheWrittenModeSwitches() {
        test::EditorProject f;
        f.program.modeVoice = ModeVoiceTable{};
        {
            ModeSwitchDialog modes(f.program, nullptr);
            modes.show();
            test::SelectRows(modes.switchList(), {0});
            f.host.script.ChooseFile(f.File("script/greeting.rsc"));
            test::Click(modes, "assignScriptButton");
            test::SelectRows(modes.switchList(), {1});
            f.host.script.ChooseFile(f.File("script/gamepad.rsc"));
            test::Click(modes, "assignScriptButton");
            test::Click(modes, "writeButton");
            QCOMPARE(f.Ids().back(), kMsgRomWriteDone);
            modes.reject();
        }
        const std::map<uint32_t, std::string> names = f.MotionNames();
        VirtualPadPanel panel(f.program, nullptr);
        panel.show();
        panel.modeSwitch()->setValue(0);
        test::Click(panel, "resetBoardButton");
        panel.link().Flush();
        QCOMPARE(f.board->Running().modeSwitch, 0);
        QCOMPARE(StartedMotion(*f.board, names, 1), std::string("ホームポジション.txt"));
        QCOMPARE(StartedMotion(*f.board, names, 2), std::string("おじぎ.txt"));

        panel.modeSwitch()->setValue(1);
        test::Click(panel, "resetBoardButton");
        panel.link().Flush();
        QCOMPARE(f.board->Running().modeSwitch, 1);
        QCOMPARE(StartedMotion(*f.board, names, 1), std::string("ホームポジション.txt"));
        QTest::mousePress(panel.button(kPadRight), Qt::LeftButton);
        QCOMPARE(StartedMotion(*f.board, names, 2), std::string("右へ歩く.txt"));
        QTest::mouseRelease(panel.button(kPadRight), Qt::LeftButton);
        QCOMPARE(f.board->Running().errorCode, uint16_t{0});
    }
};

}  // namespace
}  // namespace pelvano

QTEST_MAIN(pelvano::VirtualPadTest)
#include "virtual_pad_test.moc"
