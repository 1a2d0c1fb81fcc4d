// pelvano-cli board write and board firmware: a project's settings, mode switches and voices
// written into the board ROM as the mode-switch dialog's write button does it, and a firmware
// update followed by the ROM rewrite. Questions are answered Yes only with --yes.
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/cli/commands.h"
#include "app/cli/rom_cli.h"
#include "board/firmware_update.h"
#include "board/rom_writer.h"
#include "files/mode_switch_editor.h"
#include "shell/program.h"

namespace pelvano::cli {

namespace {

namespace fs = std::filesystem;

// The last line of a board write says how it ended; the status is 0 only for a write that
// completed. A failed flash step still saves the project's files (the editor's dialog counts
// it as done), but the board's ROM then holds neither the old nor the new data.
int ReportWrite(const std::optional<RomWriteOutcome>& outcome, bool written) {
    // Tested first because `written` can be true even after a failed step; testing that alone
    // would report damaged ROM data as a success.
    if (outcome && outcome->stepFailed) {
        std::cerr << "pelvano-cli: the write did not complete: an erase or program step failed, "
                     "so the board's ROM holds damaged data; write the project again\n";
        return 1;
    }
    // The board's settings could not be read, so the write ended before any change. The reason
    // separates a refusal from silence.
    if (outcome && outcome->boardUnread) {
        std::cerr << "pelvano-cli: nothing was written: the board "
                  << (outcome->readFailure == ReadResult::Refused
                          ? "refused the settings read"
                          : "did not answer the settings read in time")
                  << "\n";
        return 1;
    }
    // Kept apart from the last case because a stopped write may already have changed something, so
    // the text does not claim that nothing was written.
    if (outcome && outcome->cancelled) {
        std::cerr << "pelvano-cli: the write was stopped before it completed\n";
        return 1;
    }
    // Catches what carries no flag, such as the editor giving up before it calls runRomWrite,
    // which leaves `outcome` empty.
    if (!written) {
        std::cerr << "pelvano-cli: nothing was written\n";
        return 1;
    }
    return 0;
}

// Runs the mode-switch editor without its dialog. The project is loaded and its targets are
// checked before the editor exists, so a failure there leaves the board alone.
int Write(const fs::path& project, OverwriteMode mode, bool yes, bool allowOutside) {
    BoardCommandHost host(std::cerr);
    host.assumeYes = yes;
    host.allowOutside = allowOutside;
    Program program(host, CliProgramFolder());
    if (!LoadProjectForBoard(program, project)) return 1;
    if (!CheckProjectTargets(program, allowOutside)) return 1;
    ModeSwitchActions actions;
    // The editor learns only true or false from the callback; the full outcome is kept here for
    // ReportWrite. It is captured by reference, so it has to be declared before the editor and
    // outlive it.
    std::optional<RomWriteOutcome> outcome;
    actions.runRomWrite = [&program, &outcome](const RomWriteRequest& request) {
        outcome = RunRomWriteWithOutcome(program, request);
        // Only a result of 1 counts as success for the editor.
        return outcome->result == 1;
    };
    ModeSwitchEditor editor(program, std::move(actions), mode);
    const bool written = editor.Write();
    return ReportWrite(outcome, written);
}

// Takes one of two paths. Without a project only the firmware is replaced, and the user is told to
// write a project afterwards. With one, the project is loaded and checked before the update, so a
// bad project file stops the command while the board still has its settings.
int Firmware(const fs::path& image, const std::string& project, bool yes, bool allowOutside) {
    BoardCommandHost host(std::cerr);
    host.assumeYes = yes;
    host.allowOutside = allowOutside;
    Program program(host, CliProgramFolder());
    if (!project.empty() && !LoadProjectForBoard(program, project)) return 1;
    if (!project.empty() && !CheckProjectTargets(program, allowOutside)) return 1;
    if (project.empty()) {
        bool keptOld = false;
        // A result of 1 is not enough to call the update done: the board may still run its old
        // firmware, which `keptOld` tells. That case is reported and ends with status 1.
        if (RunFirmwareUpdate(program, fs::absolute(image), &keptOld) != 1) return 1;
        if (keptOld) {
            ReportOldFirmwareKept(program);
            std::cerr << "pelvano-cli: the board kept its old firmware\n";
            return 1;
        }
        // A reminder and not an error: the update succeeded and the status is 0, but the text goes
        // to std::cerr like the other notes.
        std::cerr << "pelvano-cli: the update erased the board's settings area; write a project "
                     "with `pelvano-cli board write PROJECT.rpj --all`\n";
        return 0;
    }
    // The project loaded above is in `program`, from which the settings area is written again. The
    // command's success value 1 becomes exit status 0.
    return FirmwareUpdateCommand(program, fs::absolute(image)) == 1 ? 0 : 1;
}

}  // namespace

// Registers `write` and `firmware`. Each keeps its options in a shared struct that its callback
// holds, since CLI11 fills them only during the parse.
void AddBoardWriteCommands(CLI::App& board, int& status) {
    struct WriteOptions {
        std::string project;
        bool modes = false;
        bool voices = false;
        bool all = false;
        bool yes = false;
        bool allowOutside = false;
    };
    auto write = std::make_shared<WriteOptions>();
    CLI::App* writeCommand = board.add_subcommand(
        "write",
        "Write a project into the board ROM: --modes the CPU settings and the mode switches "
        "with their scripts, maps and motions, --voices the voice files, --all both");
    writeCommand->add_option("PROJECT", write->project, "the robot project file (.rpj)")
        ->required();
    CLI::Option* modes =
        writeCommand->add_flag("--modes", write->modes, "the settings and the mode switches only");
    CLI::Option* voices = writeCommand->add_flag("--voices", write->voices, "the voices only");
    CLI::Option* all = writeCommand->add_flag("--all", write->all, "everything");
    // At most one of the three flags gets through the parse; that one is given at all is checked
    // in the callback.
    modes->excludes(voices)->excludes(all);
    voices->excludes(all);
    writeCommand->add_flag("--yes", write->yes,
                           "answer Yes to the questions (overwrite the ROM, another robot's "
                           "board); without it they are answered No");
    writeCommand->add_flag("--allow-outside", write->allowOutside,
                           "write the settings files the project names even where they lie "
                           "outside its folder");
    writeCommand->callback([write, &status] {
        // Unlike `verify`, which compares everything by default, a write has to be told what to
        // overwrite. The check comes before any Program is made, so the board is not contacted.
        if (!write->modes && !write->voices && !write->all) {
            std::cerr << "pelvano-cli: say what to write: --modes, --voices or --all\n";
            status = 1;
            return;
        }
        // The flags exclude each other, so the order of the tests does not matter, and with
        // neither --modes nor --voices set only --all is left.
        const OverwriteMode mode = write->modes    ? OverwriteMode::ModeSwitchesOnly
                                   : write->voices ? OverwriteMode::VoicesOnly
                                                   : OverwriteMode::All;
        status = Write(fs::path(write->project), mode, write->yes, write->allowOutside);
    });

    struct FirmwareOptions {
        std::string image;
        std::string project;
        bool yes = false;
        bool allowOutside = false;
    };
    auto firmware = std::make_shared<FirmwareOptions>();
    CLI::App* firmwareCommand = board.add_subcommand(
        "firmware",
        "Replace the board's firmware with an image file; with --project the settings area "
        "the update erases is written again from that project");
    firmwareCommand->add_option("FILE", firmware->image, "the firmware image (.bin)")->required();
    // When left out, the string stays empty, which Firmware takes as an update without a rewrite.
    firmwareCommand->add_option("--project", firmware->project,
                                "the robot project whose settings, mode switches and voices "
                                "are written after the update");
    firmwareCommand->add_flag("--yes", firmware->yes,
                              "answer Yes to the question whether to update");
    firmwareCommand->add_flag("--allow-outside", firmware->allowOutside,
                              "with --project: write its settings files even outside its folder");
    // The project is passed as a string and not as a path, because Firmware tests it for being
    // empty.
    firmwareCommand->callback([firmware, &status] {
        status = Firmware(fs::path(firmware->image), firmware->project, firmware->yes,
                          firmware->allowOutside);
    });
}

}  // namespace pelvano::cli
