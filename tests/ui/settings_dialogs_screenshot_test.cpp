// Renders the display settings dialog (each of its three pages) and the version dialog on the
// shipped humanoid project to PNG files for review, in Japanese and in English. The files go
// to <build>/screenshots.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "base/resource_choice.h"
#include "files/ui/qt_image_decoder.h"
#include "scripted_qt_host.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/ui/display_settings_dialog.h"
#include "shell/ui/version_dialog.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;

// Each test slot makes its own host and Program, and Render loads the humanoid project, shows the
// two dialogs and hands them to Save, which grabs them into PNG files. The language depends on the
// resources in place when Render is called, and the suffix keeps the English run from overwriting
// the Japanese pictures. No picture is compared with a stored one; a slot fails when a step such
// as loading, exposing or saving fails.
const fs::path kShipped = fs::path(PELVANO_SOURCE_DIR) / "resources";

class SettingsDialogScreenshots : public QObject {
    Q_OBJECT

private:
    // A failed QVERIFY2 returns from this function alone: the slot is marked as failed, but Render
    // goes on to the next picture.
    static void Save(QWidget& widget, const QString& name) {
        const QString dir = QStringLiteral(PELVANO_PROGRAM_DIR "/../screenshots");
        QDir().mkpath(dir);
        const QString file = QDir(dir).absoluteFilePath(name);
        QVERIFY2(widget.grab().save(file), qPrintable(file));
        qInfo("wrote %s", qPrintable(file));
    }

    static void Render(Program& program, const QString& suffix) {
        // The decoder goes in before the project is loaded, because loading already reads the
        // skins.
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        QVERIFY(LoadProject(program, kShipped / "models/humanoid/humanoid.rpj", true));
        DisplaySettingsPlace place;
        {
            // The inner block destroys this dialog before the version dialog is made.
            DisplaySettingsDialog dialog(program, place, nullptr);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("displaySettingsTabs"));
            QVERIFY(tabs);
            const char* pages[] = {"toolbar", "skins", "others"};
            // Page names are matched to tabs by index, so `pages` must follow the order and number
            // of the tabs.
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                if (i == 1) {
                    dialog.findChild<QComboBox*>(QStringLiteral("skinKindCombo"))
                        ->setCurrentIndex(kSkinMotionKnob);
                }
                // Runs the event loop briefly so that the new page is laid out and painted before
                // it is grabbed.
                QTest::qWait(20);
                Save(dialog, QStringLiteral("dialog_132_%1%2.png").arg(pages[i], suffix));
            }
        }
        VersionDialog version(program, ProgramVersionBlock(), nullptr);
        version.show();
        QVERIFY(QTest::qWaitForWindowExposed(&version));
        Save(version, QStringLiteral("dialog_157%1.png").arg(suffix));
    }

private slots:
    void japanese() {
        test::ScriptedQtHost host;
        Program program(host, kShipped);
        host.SetProgram(&program);
        Render(program, QString());
    }

    void english() {
        test::ScriptedQtHost host;
        Program program(host, kShipped);
        host.SetProgram(&program);
        std::unique_ptr<ResourceModule> english =
            LoadLanguageLibrary(PELVANO_PROGRAM_DIR, u"libpelvano_strings_en.so");
        QVERIFY(english);
        program.SetResources(std::move(english));
        Render(program, QStringLiteral("_en"));
    }
};

}  // namespace
}  // namespace pelvano

QTEST_MAIN(pelvano::SettingsDialogScreenshots)
#include "settings_dialogs_screenshot_test.moc"
