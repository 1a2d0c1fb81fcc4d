// Renders the slider property dialog (one slider, the selection, the font chooser) and the
// reference-pose dialog on the shipped humanoid project, in Japanese and English, to PNG
// files in <build>/screenshots for review.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "base/resource_choice.h"
#include "files/ui/qt_image_decoder.h"
#include "scripted_qt_host.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/ui/reference_pose_dialog.h"
#include "shell/ui/slider_property_dialog.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;

// Draws the dialogs on a fully loaded program and saves what they show. Both test slots go through
// Render, which sets up a program for one language, selects sliders, opens the dialogs in turn and
// hands each to Save. The slider selection carries over from one dialog to the next, so their
// order decides what the pictures show.
const fs::path kShipped = fs::path(PELVANO_SOURCE_DIR) / "resources";

class PoseDialogScreenshots : public QObject {
    Q_OBJECT

private:
    // Waits until the window is exposed before grabbing it. A failed check returns from this
    // helper alone: the test is marked as failed, but Render carries on with the next step.
    static void Save(QWidget& widget, const QString& name) {
        const QString dir = QStringLiteral(PELVANO_PROGRAM_DIR "/../screenshots");
        QDir().mkpath(dir);
        const QString file = QDir(dir).absoluteFilePath(name);
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QVERIFY2(widget.grab().save(file), qPrintable(file));
        qInfo("wrote %s", qPrintable(file));
    }

    static void Render(bool english) {
        test::ScriptedQtHost host;
        Program program(host, kShipped);
        host.SetProgram(&program);
        if (english) {
            std::unique_ptr<ResourceModule> en =
                LoadLanguageLibrary(PELVANO_PROGRAM_DIR, u"libpelvano_strings_en.so");
            QVERIFY(en);
            // Set before the project loads and before a dialog is built, so that both already find
            // the English strings.
            program.SetResources(std::move(en));
        }
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        QVERIFY(LoadProject(program, kShipped / "models/humanoid/humanoid.rpj", true));
        const QString suffix = english ? QStringLiteral("_en.png") : QStringLiteral(".png");

        program.sliders.defs[4].flagsA |= kSliderSelected;
        {
            SliderPropertyDialog dialog(program, nullptr);
            dialog.show();
            Save(dialog, QStringLiteral("dialog_131") + suffix);
            // The font chooser the "フォント" button opens, over the dialog.
            QTimer::singleShot(50, [suffix] {
                QWidget* chooser = QApplication::activeModalWidget();
                QVERIFY(chooser && chooser->objectName() == QStringLiteral("sliderFontChooser"));
                Save(*chooser, QStringLiteral("dialog_131_font") + suffix);
                static_cast<QDialog*>(chooser)->reject();
            });
            // click() does not return until the chooser closes, so the timer has to be started
            // first. Its callback runs while the chooser is open, saves the picture and rejects
            // the chooser, which lets this line finish.
            dialog.findChild<QPushButton*>(QStringLiteral("fontButton"))->click();
        }
        // Slider 4 is still selected, so the dialog built next has both 4 and 5 to work on.
        program.sliders.defs[5].flagsA |= kSliderSelected;
        if (!english) {
            SliderPropertyDialog dialog(program, nullptr);
            dialog.show();
            Save(dialog, QStringLiteral("dialog_131_selection.png"));
        }
        {
            ReferencePoseDialog dialog(program, nullptr);
            dialog.show();
            Save(dialog, QStringLiteral("dialog_135") + suffix);
        }
    }

private slots:
    void japanese() { Render(false); }
    void english() { Render(true); }
};

}  // namespace
}  // namespace pelvano

QTEST_MAIN(pelvano::PoseDialogScreenshots)
#include "pose_dialogs_screenshot_test.moc"
