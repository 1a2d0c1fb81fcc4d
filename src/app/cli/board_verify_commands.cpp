// pelvano-cli board verify and board diff: the board's ROM read back and compared with what
// a write of a project would program, byte for byte or item by item. Nothing is written.
#include <iostream>
#include <memory>
#include <string>

#include "app/cli/commands.h"
#include "app/cli/rom_cli.h"
#include "board/rom_compare.h"
#include "shell/program.h"

namespace pelvano::cli {

namespace {

namespace fs = std::filesystem;

// Exit statuses of both commands.
constexpr int kSame = 0;
// A result rather than an error, so a script can tell a differing ROM from one that could not be
// compared.
constexpr int kDiffers = 1;
// Also returned when the project cannot be loaded: 2 means that no comparison took place.
constexpr int kNoBoard = 2;

// Loads the project and lets VerifyRomWrite compare the parts chosen in `request`. The result line
// goes to std::cout and failures to std::cerr.
int Verify(const fs::path& project, const RomWriteRequest& request) {
    BoardCommandHost host(std::cerr);
    Program program(host, CliProgramFolder());
    if (!LoadProjectForBoard(program, project)) return kNoBoard;
    const std::optional<VerifyResult> result = VerifyRomWrite(program, request);
    // An absent result and a failed link both mean that nothing can be said about the ROM, so
    // neither may reach the "equal" line.
    if (!result || result->outcome == VerifyOutcome::LinkFailed) {
        std::cerr << "pelvano-cli: the board's ROM could not be read\n";
        return kNoBoard;
    }
    if (result->outcome == VerifyOutcome::Differs) {
        std::cout << "differs: first at " << HexAddress(result->firstDifference) << ", "
                  << result->differingBytes << " byte(s)\n";
        return kDiffers;
    }
    std::cout << "equal\n";
    return kSame;
}

int Diff(const fs::path& project) {
    BoardCommandHost host(std::cerr);
    Program program(host, CliProgramFolder());
    if (!LoadProjectForBoard(program, project)) return kNoBoard;
    const RomDiff diff = DiffRomWithProject(program);
    // Tested before the list is used: after an incomplete read an empty list would otherwise be
    // printed as a match.
    if (!diff.opened || diff.readFailed) {
        std::cerr << "pelvano-cli: the board's ROM could not be read\n";
        return kNoBoard;
    }
    for (const RomDifference& d : diff.differences) {
        std::cout << d.item << ": " << d.detail << "\n";
    }
    // An empty list counts as equal only because the read was complete. Otherwise each difference
    // has been printed on its own line and the status is 1.
    if (diff.differences.empty()) {
        std::cout << "the board holds what a write of everything would program\n";
        return kSame;
    }
    return kDiffers;
}

}  // namespace

void AddBoardVerifyCommands(CLI::App& board, int& status) {
    struct VerifyOptions {
        std::string project;
        bool modes = false;
        bool voices = false;
        bool all = false;
    };
    auto verify = std::make_shared<VerifyOptions>();
    CLI::App* verifyCommand = board.add_subcommand(
        "verify",
        "Read the board's ROM back and compare it with what `board write` would program; exit "
        "0 equal, 1 differs (the first differing address and the count), 2 no answer");
    verifyCommand->add_option("PROJECT", verify->project, "the robot project file (.rpj)")
        ->required();
    CLI::Option* modes = verifyCommand->add_flag("--modes", verify->modes,
                                                 "the settings and the mode switches only");
    CLI::Option* voices = verifyCommand->add_flag("--voices", verify->voices, "the voices only");
    CLI::Option* all = verifyCommand->add_flag("--all", verify->all, "everything (default)");
    // These two lines cover all three pairs, so at most one of the flags can be set in the
    // callback.
    modes->excludes(voices)->excludes(all);
    voices->excludes(all);
    verifyCommand->callback([verify, &status] {
        RomWriteRequest request;
        // With --modes the settings and motions are compared and the voices are not; with --voices
        // it is the reverse. With --all or no flag all three are true, so `all` needs no test of
        // its own.
        request.writeSettings = request.writeMotions = !verify->voices;
        request.writeVoices = !verify->modes;
        status = Verify(fs::path(verify->project), request);
    });

    // Shared with the callback for the same reason as the options above: the parse fills it after
    // this function has returned.
    auto diffProject = std::make_shared<std::string>();
    CLI::App* diffCommand = board.add_subcommand(
        "diff",
        "Read the board's ROM and list which settings, mode switch, script, map, motion or "
        "voice a write of everything would change; exit 0 none, 1 some, 2 no answer");
    diffCommand->add_option("PROJECT", *diffProject, "the robot project file (.rpj)")->required();
    diffCommand->callback([diffProject, &status] { status = Diff(fs::path(*diffProject)); });
}

}  // namespace pelvano::cli
