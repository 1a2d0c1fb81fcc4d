// The editor: the program context with the Qt host, the language, the project, the main
// window and its event loop, and the end of the run.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "files/ui/qt_image_decoder.h"
#include "frame/paths.h"
#include "frame/program.h"
#include "frame/resource_choice.h"
#include "frame/startup.h"
#include "frame/ui/main_window.h"
#include "frame/ui/program_dialogs.h"
#include "frame/ui/qt_host.h"
#include "frame/ui/toolbar_icons.h"

using namespace pelvano;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Files are written with a decimal point whatever the user's number format is.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setWindowIcon(ProgramIcon());

    // QApplication has taken its own options out of argv.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    QtHost host;
    Program program(host, RunningProgramFolder());
    host.SetProgram(&program);
    program.SetResources(ChooseResourceModule(std::filesystem::current_path(),
                                              program.ProgramFolder(), UserDefaultLcid()));
    program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
    // Qt's own dialogs (file dialogs, standard buttons) in the interface's language.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_") +
                         QString::fromLatin1(program.resources().Language().data(),
                                             static_cast<qsizetype>(
                                                 program.resources().Language().size())),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }
    RegisterProgramDialogs(program, host);

    LoadStartupProject(program, CommandLineText(arguments));
    std::unique_ptr<MainWindow> window = StartEditorWindow(program, host);
    const int result = window ? app.exec() : 0;
    window.reset();
    Shutdown(program, program.startup.saveSlidersAtExit);
    return result;
}
