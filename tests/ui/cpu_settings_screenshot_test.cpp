// Renders the CPU settings dialog online with the virtual board to PNG files for review: its
// three pages, the add/change dialog and the four detail dialogs with their live values. The
// files go to <build>/screenshots.
#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTableWidget>

#include "board/ui/cpu_settings_dialog.h"
#include "board/ui/device_detail_dialog.h"
#include "board/ui/device_list_page.h"
#include "settings_dialog_support.h"

namespace pelvano {
namespace {

using test::SettingsSession;

// Passes when every window appears and every file is written. The pictures are not compared with
// anything.
class CpuSettingsScreenshots : public QObject {
    Q_OBJECT

private:
    // mkpath() also succeeds if the folder exists, so repeated runs write to the same place.
    static QString Out(const QString& name) {
        const QString dir = QStringLiteral(PELVANO_PROGRAM_DIR "/../screenshots");
        QDir().mkpath(dir);
        return QDir(dir).absoluteFilePath(name);
    }

    // Waits until the window is exposed, then draws it into a pixmap. The file suffix selects the
    // format, and save() returning false fails the check with the path in its message.
    static void Save(QWidget& widget, const QString& name) {
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const QString file = Out(name);
        QVERIFY2(widget.grab().save(file), qPrintable(file));
        qInfo("wrote %s", qPrintable(file));
    }

private slots:
    void pagesAndDeviceDialogs() {
        SettingsSession s(1);  // old firmware: the warning shows
        QVERIFY(s.GoOnline());
        // Filled after going online, because that reads the board's settings into the program, and
        // before the dialog is made, which works on its own copy.
        RomSettings& rom = s.program.rom;
        rom.servoOutputs[0].name = u"右肩ピッチ";
        rom.devices[0] = DefaultDevice(kDeviceGyro);
        rom.devices[1] = DefaultDevice(kDeviceLedDriver);
        rom.devices[2] = DefaultDevice(kDeviceAnalogIn);
        rom.devices[3] = DefaultDevice(kDeviceDigitalIo);
        // A type that is none of the four with a detail dialog, so the list page also shows such a
        // row; the table of detail dialogs below leaves it out.
        rom.devices[4] = DefaultDevice(0x0300);

        CpuSettingsDialog dialog(s.program, nullptr);
        const char* const pages[] = {"cpu_settings_basic.png", "cpu_settings_servo.png",
                                     "cpu_settings_devices.png"};
        for (int page = 0; page < 3; ++page) {
            dialog.tabs()->setCurrentIndex(page);
            dialog.devicePage()->list()->selectRow(0);
            Save(dialog, QString::fromLatin1(pages[page]));
        }

        RomSettings& working = dialog.editor().working();
        DeviceEntryDialog entry(s.program, working, 0, &dialog);
        Save(entry, QStringLiteral("device_entry_dialog.png"));
        entry.reject();

        // Index and type must match the slots filled above.
        const struct {
            int index;
            uint16_t type;
            const char* file;
        } details[] = {{0, kDeviceGyro, "device_kb_qd510.png"},
                       {1, kDeviceLedDriver, "device_kb_qd540.png"},
                       {2, kDeviceAnalogIn, "device_kb_qd580.png"},
                       {3, kDeviceDigitalIo, "device_kb_qd570.png"}};
        for (const auto& d : details) {
            auto detail = MakeDeviceDetailDialog(s.program, working, d.index, d.type, nullptr, &dialog);
            QVERIFY(detail);
            detail->show();
            // A few live refreshes, so the values from the board show.
            const int before = detail->reader().readings();
            // Waits for at least two more readings: with 3 before, it goes on at 5. RefreshLive()
            // then puts the latest values into the labels before the picture is taken.
            QTRY_VERIFY(detail->reader().readings() > before + 1);
            detail->RefreshLive();
            Save(*detail, QString::fromLatin1(d.file));
            detail->reject();
        }
    }
};

}  // namespace
}  // namespace pelvano

// Runs as an ordinary test program, so a window that does not appear or a file that cannot be
// written shows as a failure.
QTEST_MAIN(pelvano::CpuSettingsScreenshots)
#include "cpu_settings_screenshot_test.moc"
