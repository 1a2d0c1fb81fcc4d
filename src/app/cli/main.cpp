// pelvano-cli: headless access to the editor's core for scripting and classrooms.
#include <clocale>
#include <string>

#include "app/cli/commands.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Has to follow the LC_ALL call, which sets the number format too. With "C" the C library
    // keeps the point as decimal sign, so 1.25 reads and prints as 1.25 in any locale.
    std::setlocale(LC_NUMERIC, "C");
    CLI::App app{"Pelvano command-line tool for KB-TQ220 robot projects"};
    app.set_version_flag("--version", std::string("pelvano-cli ") + PELVANO_VERSION);
    app.require_subcommand(1);
    int status = 0;
    pelvano::cli::AddProjectCommands(app, status);
    pelvano::cli::AddMotionCommands(app, status);
    pelvano::cli::AddBoardCommands(app, status);
    pelvano::cli::AddRomCommands(app, status);
    pelvano::cli::AddVoiceCommands(app, status);
    pelvano::cli::AddFirmwareCommands(app, status);
    // Runs the chosen command's callback, which sets status; on help, version or a parse error the
    // macro returns from main itself.
    CLI11_PARSE(app, argc, argv);
    return status;
}
