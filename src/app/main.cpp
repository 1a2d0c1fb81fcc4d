// The editor: builds the program context with the Qt host, chooses the language, loads the
// project and runs the event loop.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <clocale>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/ui/qt_image_decoder.h"
#include "frame/messages.h"
#include "frame/paths.h"
#include "frame/program.h"
#include "frame/resource_choice.h"
#include "frame/startup.h"
#include "frame/ui/qt_host.h"
#include "frame/ui/qt_text.h"

using namespace pelvano;

namespace {

// What was read, until the editor's main window takes over this place.
QString Summary(Program& program, const LoadReport& report) {
    auto mark = [](bool ok) { return ok ? QStringLiteral("✓") : QStringLiteral("✗"); };
    int enabled = 0;
    for (const auto& def : program.sliders.defs) enabled += def.enabled() ? 1 : 0;
    return QStringLiteral(
               "<h2>%1</h2><p>%2</p><table>"
               "<tr><td>%3</td><td>tavo_sys.ini</td></tr><tr><td>%4</td><td>tavo_sld.ini</td></tr>"
               "<tr><td>%5</td><td>tavo_defpos.ini</td></tr><tr><td>%6</td><td>tavo_rom.ini</td></tr>"
               "<tr><td>%7</td><td>tavo_map.ini</td></tr></table><p>%8 sliders, %9 reference "
               "poses</p>")
        .arg(ToQString(program.project.robotName).toHtmlEscaped(),
             PathToQString(program.ProjectFolder()).toHtmlEscaped(), mark(report.displaySettings),
             mark(report.sliders), mark(report.referencePoses), mark(report.romSettings),
             mark(report.modeVoiceTable))
        .arg(enabled)
        .arg(program.referencePoses.countInUse());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Files are written with a decimal point whatever the user's number format is.
    std::setlocale(LC_NUMERIC, "C");

    std::vector<std::string> arguments(argv + 1, argv + argc);
    QtHost host;
    Program program(host, RunningProgramFolder());
    host.SetProgram(&program);
    program.SetResources(ChooseResourceModule(std::filesystem::current_path(),
                                              program.ProgramFolder(), UserDefaultLcid()));
    program.skins.SetDecoder(std::make_shared<QtImageDecoder>());

    bool loaded = LoadStartupProject(program, CommandLineText(arguments));
    if (!loaded) {
        ShowMessage(program, 243, MsgIcon::None, MsgButtons::Ok);
        return 1;
    }
    LoadReport report;
    LoadProject(program, program.startup.projectPath, true, &report);

    QWidget window;
    window.setWindowTitle(ToQString(program.ResString(4)) + QStringLiteral(" - ") +
                          ToQString(program.project.robotName));
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(Summary(program, report));
    label->setTextFormat(Qt::RichText);
    layout->addWidget(label);
    window.resize(program.sliders.window.clientWidth, program.sliders.window.clientHeight);
    window.show();
    host.SetMainWindow(&window, {});
    int result = app.exec();
    Shutdown(program, false);
    return result;
}
