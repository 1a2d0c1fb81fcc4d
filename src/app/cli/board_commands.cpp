// pelvano-cli board commands: `board status` shows what a board reports; `board settings`
// reads a board's CPU settings into a file or applies a file to board RAM. The board is the
// one PELVANO_BOARD names (the in-process virtual board by default).
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/cli/commands.h"
#include "app/cli/console_host.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/rom_settings.h"
#include "base/text.h"
#include "board/board_memory.h"
#include "board/board_settings.h"
#include "shell/program.h"
#include "tqlib/tqlib.h"

namespace pelvano::cli {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Builds the `board` command tree and carries out its status and settings branches. Each command
// makes its own ConsoleHost and Program, opens the link through a BoardSession that closes it
// again on return, and reads or applies RomSettings through the board layer. What a command
// returns becomes the value its callback stores through the `status` reference. The JSON goes to
// std::cout and complaints go to std::cerr, so the output can be piped.
std::string BoardSetting() {
    const char* board = std::getenv("PELVANO_BOARD");
    // An empty PELVANO_BOARD counts as unset, so both cases give "embedded".
    return board && *board ? board : "embedded";
}

// Why no board was found: a setting that names none, or a board that did not answer.
void ExplainNoBoard() {
    const std::string setting = BoardSetting();
    const std::string problem = tq::BoardSettingProblem(setting);
    if (!problem.empty()) {
        std::cerr << "pelvano-cli: PELVANO_BOARD=" << setting << " names no board: " << problem
                  << "\n";
    } else {
        std::cerr << "pelvano-cli: no board answered on " << setting << "\n";
    }
}

// A session on the board for one command: the link open and wanted, closed at the end.
class BoardSession {
public:
    // Opening can fail without an exception, so the caller has to test open() before using the
    // board. The reason is already printed by then: the link's own message if it has one, else the
    // text of ExplainNoBoard.
    explicit BoardSession(Program& program) : program_(program) {
        BoardState& board = program_.board;
        open_ = OpenLink(board);
        // Takes the result of the attempt, so a failed open leaves the link unwanted.
        board.onlineWanted.store(open_);
        if (!open_) {
            std::u16string detail;
            if (const MessageId problem = LinkProblemMessage(board, detail); problem != kMsgNone) {
                ShowMessage(program_, problem, MsgIcon::Error, MsgButtons::Ok, {detail});
            } else {
                ExplainNoBoard();
            }
        }
    }
    // The flag is cleared before the link closes, so it no longer asks for a link that is going
    // away. A session that never opened has nothing to close.
    ~BoardSession() {
        program_.board.onlineWanted.store(false);
        if (open_) CloseLink(program_.board);
    }
    // A copy would close the same link a second time from its own destructor.
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;
    bool open() const { return open_; }

private:
    // Not owned. The commands declare the session after the Program, so it is destroyed first and
    // the reference stays valid in the destructor.
    Program& program_;
    bool open_ = false;
};

// Why a settings read failed, for the last line of a command.
void SettingsReadFailed(ReadResult why) {
    // Every value but Refused gets the timeout text, so a new ReadResult value needs its own
    // branch here.
    std::cerr << (why == ReadResult::Refused
                      ? "pelvano-cli: the board refused the settings read\n"
                      : "pelvano-cli: the board did not answer the settings read in time\n");
}

std::string VersionText(const RomSettings& s) {
    // The version is a fixed-point number with eight fraction bits: 384 / 256.0 is 1.5, so with
    // build 7 the text is "ver 1.500 (7)". Dividing by 256.0 rather than 256 keeps the fraction.
    return ToUtf8(FormatText(u"ver %.3f (%d)",
                             {s.firmwareVersion / 256.0, static_cast<long long>(s.firmwareBuild)}));
}

json StatusJson(const BoardStatus& s) {
    return {{"controllerType", s.controllerType},
            {"digitalInputs", s.digitalInputs},
            {"vibration", s.vibration},
            {"rx", s.rx},
            {"ry", s.ry},
            {"lx", s.lx},
            {"ly", s.ly},
            {"mapMode", s.mapMode},
            {"voltage", s.voltage}};
}

// Gathers settings, name and status words first and prints last, so a failure at any step returns
// 1 with no partial JSON on std::cout.
int Status() {
    ConsoleHost host(std::cerr);
    Program program(host, RunningProgramFolder());
    BoardSession session(program);
    if (!session.open()) return 1;
    BoardState& board = program.board;
    // Stays in scope to the end, across both the settings read and the status poll. Being declared
    // after the session, it is released before the session closes the link.
    LinkGuard guard;
    if (WaitForLink(board, guard) != 1) return 1;
    RomSettings settings;
    std::u16string name;
    ReadResult why = ReadResult::Answered;
    if (!ReadBoardSettings(board, settings, &name, &why)) {
        SettingsReadFailed(why);
        return 1;
    }
    ReadResult statusRead = ReadResult::Answered;
    const int word = PollStatus(board, &statusRead);
    // The word goes into the output only if the poll was answered; the reason is kept apart from
    // the word because the return value alone does not tell a refusal from a timeout.
    if (statusRead != ReadResult::Answered) {
        std::cerr << (statusRead == ReadResult::Refused
                          ? "pelvano-cli: the board refused the status read\n"
                          : "pelvano-cli: the board did not answer the status read in time\n");
        return 1;
    }

    // nlohmann::json sorts object keys by default, so they are printed in alphabetical order and
    // not in the order written here.
    json out = {{"board", BoardSetting()},
                {"robotName", ToUtf8(name)},
                {"firmwareVersion", settings.firmwareVersion},
                {"firmwareBuild", settings.firmwareBuild},
                {"version", VersionText(settings)},
                {"motionStatus", word},
                {"status", StatusJson(board.status.Get())}};
    std::cout << out.dump(2) << "\n";
    return 0;
}

// The board's settings into `file`. Servo names are not kept on the board: an existing file
// gives them.
int ReadSettings(const fs::path& file) {
    ConsoleHost host(std::cerr);
    Program program(host, RunningProgramFolder());
    RomSettings settings;
    // Has to come before the board is read: the board's values then overwrite those from the file,
    // while the servo names stay. The result is not tested because the file need not exist yet.
    ReadRomSettingsFile(file, settings);
    BoardSession session(program);
    if (!session.open()) return 1;
    LinkGuard guard;
    if (WaitForLink(program.board, guard) != 1) return 1;
    ReadResult why = ReadResult::Answered;
    if (!ReadBoardSettings(program.board, settings, nullptr, &why)) {
        SettingsReadFailed(why);
        return 1;
    }
    // Reached only after a complete read, so a board that refuses or stays silent leaves an
    // existing file as it was.
    if (!WriteRomSettingsFile(file, settings)) {
        std::cerr << "pelvano-cli: cannot write " << file.string() << "\n";
        return 1;
    }
    return 0;
}

// The file is read before the link is opened, so an unreadable file ends the command without
// touching the board.
int ApplySettings(const fs::path& file) {
    ConsoleHost host(std::cerr);
    Program program(host, RunningProgramFolder());
    RomSettings settings;
    if (!ReadRomSettingsFile(file, settings)) {
        std::cerr << "pelvano-cli: cannot read " << file.string() << "\n";
        return 1;
    }
    BoardSession session(program);
    if (!session.open()) return 1;
    if (!ApplySettingsToRam(program, settings)) {
        std::cerr << "pelvano-cli: the board did not accept the settings\n";
        return 1;
    }
    return 0;
}

}  // namespace

// The callbacks run while CLI11 parses the command line, after this function has returned, so
// `status` must outlive the parse. The other board subcommands are hung under the same node and
// share that variable.
void AddBoardCommands(CLI::App& app, int& status) {
    CLI::App* board = app.add_subcommand(
        "board", "A KB-TQ220 board (the one PELVANO_BOARD names; default: the virtual board)");
    board->require_subcommand(1);
    AddBoardWriteCommands(*board, status);
    AddBoardPlayCommand(*board, status);
    AddBoardVerifyCommands(*board, status);

    CLI::App* show = board->add_subcommand(
        "status", "Status words, firmware version and build and robot name, as JSON");
    show->callback([&status] { status = Status(); });

    struct SettingsOptions {
        std::string read;
        std::string apply;
    };
    // CLI11 fills these strings during the parse. The callback's copy of the pointer keeps them
    // alive until then, which a local struct would not.
    auto options = std::make_shared<SettingsOptions>();
    CLI::App* settings = board->add_subcommand("settings", "CPU settings of the board");
    CLI::Option* read = settings->add_option(
        "--read", options->read,
        "read the board's settings into this tavo_rom.ini file (servo names, which the board "
        "does not hold, are kept from the file when it exists)");
    CLI::Option* apply = settings->add_option("--apply", options->apply,
                                              "apply this tavo_rom.ini file to board RAM");
    read->excludes(apply);
    // Exactly one option must be given. The callback relies on this: an empty `read` can then only
    // mean --apply, so `--apply a.ini` goes to ApplySettings and `--read a.ini` to ReadSettings.
    settings->require_option(1);
    settings->callback([options, &status] {
        status = options->read.empty() ? ApplySettings(fs::path(options->apply))
                                       : ReadSettings(fs::path(options->read));
    });
}

}  // namespace pelvano::cli
