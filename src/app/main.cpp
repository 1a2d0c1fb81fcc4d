// The editor: the program context with the Qt host, the language, the project, the main
// window and its event loop, and the end of the run.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/resource_choice.h"
#include "files/ui/qt_image_decoder.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/ui/main_window.h"
#include "shell/ui/program_dialogs.h"
#include "shell/ui/qt_host.h"
#include "shell/ui/toolbar_icons.h"

using namespace pelvano;

namespace {

constexpr const char* kHelp =
    "Usage: pelvano [PROJECT.rpj]\n"
    "The motion editor for small humanoid robots with the KB-TQ220 robot CPU board.\n"
    "\n"
    "  PROJECT.rpj   the robot project to open; without it the last project used, else the\n"
    "                temporary project\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Environment:\n"
    "  PELVANO_BOARD        where the board is: embedded (the virtual board, default),\n"
    "                       embedded:FILE, unix:PATH or tcp:127.0.0.1:PORT\n"
    "  PELVANO_BOARD_FLASH  the file that keeps the virtual board's flash (default\n"
    "                       $XDG_STATE_HOME/pelvano/board.flash; none: memory only)\n";

// --help and --version, answered before any window system is needed. Only as the one
// argument: anything else is a project path.
bool AnswerInformationOption(int argc, char** argv) {
    if (argc != 2) return false;
    const std::string option = argv[1];
    if (option == "--help" || option == "-h") {
        std::fputs(kHelp, stdout);
        return true;
    }
    if (option == "--version") {
        std::printf("pelvano %s\n", PELVANO_VERSION);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (AnswerInformationOption(argc, argv)) return 0;
    QApplication app(argc, argv);
    // Files are written with a decimal point whatever the user's number format is.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setWindowIcon(ProgramIcon());
    // Window managers and docks find the menu entry (name, icon) of our windows by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("pelvano"));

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
    if (qtTexts.load(
            QStringLiteral("qtbase_") +
                QString::fromLatin1(program.resources().Language().data(),
                                    static_cast<qsizetype>(program.resources().Language().size())),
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
