// pelvano-cli board play: plays a motion file on the board the way the editor does (online
// session, board motion format, the play thread following the play pointer) and prints the
// poses it saw played as JSON.
#include <cstdint>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/cli/commands.h"
#include "app/cli/console_host.h"
#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/text_format.h"
#include "board/online_session.h"
#include "board/playback.h"
#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "editing/motion.h"
#include "editing/motion_analysis.h"
#include "fileio/file_error.h"
#include "fileio/read_file.h"
#include "files/motion_file.h"
#include "shell/program.h"

namespace pelvano::cli {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Loads a motion file into a fresh Program, connects to the board, plays the motion and reports
// the result as JSON. PlayHost takes the place of the editor's window: the redraw that follows a
// pose change is where the poses are recorded. The order in Play matters: the neutral settings
// come before the file is read, the motion and the override before play starts, and the link is
// closed before the results are collected.
struct PlayOptions {
    std::string motion;
    int loops = 3;
    int overridePercent = 100;
    bool yes = false;
};

// Without a project any robot name on the board will do, so the name question is not asked;
// every pose the play thread selects is noted.
class PlayHost : public ConsoleHost {
public:
    PlayHost() : ConsoleHost(std::cerr) {}
    MsgAnswer ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                             MsgButtons buttons, MsgOwner owner) override {
        // Only this question is settled here; the rest go to ConsoleHost, where Play has set
        // assumeYes from --yes.
        if (id == kMsgNameMismatch) return MsgAnswer::No;
        return ConsoleHost::ShowMessageBox(id, text, icon, buttons, owner);
    }
    // SelectPose redraws the motion area once the new pose is current.
    void RedrawMotionArea(bool) override {
        // The pointer is null until just before PlayMotion, so redraws caused by installing the
        // motion or connecting are not recorded as played poses.
        if (!program || !program->playback.playActive.load()) return;
        const int index = program->editing.motion.currentIndex;
        // Repeated redraws of one pose count once: 0, 0, 1, 1, 0 is stored as 0, 1, 0. A pose that
        // directly follows itself is therefore listed once as well.
        if (posesPlayed.empty() || posesPlayed.back() != index) posesPlayed.push_back(index);
    }
    // Not owned. It is set late because the Program needs the host for its own construction.
    Program* program = nullptr;
    std::vector<int> posesPlayed;
};

// Every slider in use over the whole 16-bit range, no voice axis: the file's values as stored.
void UseNeutralSettings(Program& program) {
    SetStateFlags(program, kStateDisabledKeep, true);
    for (SliderDef& slider : program.sliders.defs) {
        // Clears the disabled bit alone; the other bits of flagsB keep their values.
        slider.flagsB &= ~kSliderDisabled;
        slider.lowerLimit = INT16_MIN;
        slider.upperLimit = INT16_MAX;
    }
    program.rom.voiceVariable = AXIS_COUNT;
}

int Play(const PlayOptions& options) {
    PlayHost host;
    host.assumeYes = options.yes;
    Program program(host, RunningProgramFolder());
    // The motion reader is handed this program, so the sliders have to be opened up before the
    // file is read.
    UseNeutralSettings(program);

    const fs::path path(options.motion);
    std::error_code error;
    std::optional<std::string> bytes = fileio::ReadFileBytes(path, kTextFileSizeLimit, error);
    if (!bytes) {
        std::cerr << "pelvano-cli: cannot read " << fileio::Describe(options.motion, error) << "\n";
        return 1;
    }
    MotionHeader header = MotionHeader::Missing;
    std::optional<PoseChain> poses = ReadMotionBytes(program, std::move(*bytes), path, &header);
    // A file that parses to no poses is refused too, as there would be nothing to play.
    if (!poses || poses->empty()) {
        std::cerr << "pelvano-cli: " << options.motion << " is not a motion file\n";
        return 1;
    }
    InstallMotion(program, std::move(*poses));
    // Both values are stored before PlayMotion, so the override holds from the first pose.
    program.play.hasOverrideSpin.store(true);
    program.play.overridePercent.store(options.overridePercent);

    if (!Connect(program)) {
        ShowMessage(program, kMsgConnectFailed, MsgIcon::Error);
        return 1;
    }
    host.program = &program;
    PlayMotion(program, options.loops);
    // PlayMotion returns no result that is used here, so the active flag tells whether play began.
    // If it did not, the command still disconnects and then returns 1 without any JSON.
    const bool started = program.playback.playActive.load();
    // Both conditions are needed: the play thread can be done while the board has not yet gone
    // idle. A wait that returns false is started again, so there is no overall limit, and a motion
    // that loops forever keeps the command waiting.
    while (!host.WaitWhileServing(
        [&program] {
            return !program.playback.playActive.load() &&
                   program.board.playState.load() == kPlayIdle;
        },
        1000ms)) {
    }
    // Comes before the pose list and the current index are read, so the report describes a
    // finished session.
    Disconnect(program);
    if (!started) return 1;

    const Motion& motion = program.editing.motion;
    // Without a prediction the JSON holds null, so a script can tell "unknown" from pose 0 when it
    // compares this with endPose.
    const std::optional<int> predicted = PredictEndPose(motion, options.loops);
    nlohmann::json out = {{"motion", options.motion},
                          {"poses", motion.count()},
                          {"loops", options.loops},
                          {"override", options.overridePercent},
                          {"posesPlayed", host.posesPlayed},
                          {"endPose", motion.currentIndex},
                          {"predictedEndPose", predicted ? nlohmann::json(*predicted) : nullptr}};
    std::cout << out.dump(2) << "\n";
    return 0;
}

}  // namespace

void AddBoardPlayCommand(CLI::App& board, int& status) {
    auto options = std::make_shared<PlayOptions>();
    CLI::App* play = board.add_subcommand(
        "play", "Play a motion file on the board and print the poses played as JSON");
    play->add_option("MOTION", options->motion, "the motion file (.txt)")->required();
    // An option left out keeps the initial value from PlayOptions: 3 loops here and 100 percent
    // below.
    play->add_option("--loops", options->loops,
                     "loop count: break links are passed by this many times; -1 never takes "
                     "them (a motion that loops back then plays until the board is reset)")
        ->check(CLI::Range(-1, 100));
    // The range is checked during the parse, so Play never sees a zero or negative percentage.
    play->add_option("--override", options->overridePercent, "play-time override in percent")
        ->check(CLI::Range(1, 999));
    play->add_flag("--yes", options->yes, "play a motion that may loop forever (message 36)");
    play->callback([options, &status] { status = Play(*options); });
}

}  // namespace pelvano::cli
