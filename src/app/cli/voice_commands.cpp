// pelvano-cli voice commands: `voice check` tells whether the board can play voice files and
// how much of its voice area they would take.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/cli/console_host.h"
#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/text.h"
#include "files/voice_file.h"
#include "shell/program.h"

namespace pelvano::cli {

namespace {


// Each file as the voice table check sees it: messages 323 and 321 on stderr for files that
// cannot be opened or are not supported; the size of each good file and the size line of
// their total on stdout. 1 when any file failed.
int Check(const std::vector<std::string>& files) {
    ConsoleHost host;
    Program program(host, RunningProgramFolder());
    int status = 0;
    int64_t total = 0;
    for (const std::string& file : files) {
        const std::u16string shown = FromUtf8(file);
        std::optional<VoiceFileInfo> info = InspectVoiceFile(std::filesystem::path(file));
        if (!info || !info->supported) {
            ShowMessage(program, info ? kMsgUnsupportedVoice : kMsgVoiceNotOpened, MsgIcon::Warning,
                        MsgButtons::Ok, {std::u16string_view(shown)});
            status = 1;
            continue;
        }
        total += info->size;
        std::cout << file << ": " << info->size << " byte\n";
    }
    std::cout << ToUtf8(VoiceSizeLine(program, total)) << "\n";
    return status;
}

}  // namespace

void AddVoiceCommands(CLI::App& app, int& status) {
    CLI::App* voice = app.add_subcommand("voice", "Voice files");
    voice->require_subcommand(1);

    auto files = std::make_shared<std::vector<std::string>>();
    CLI::App* check = voice->add_subcommand(
        "check",
        "Check voice files (.wav/.pcm) as the board takes them: PCM or Microsoft ADPCM WAV "
        "files whose chunks lead to the data; prints each size and the total against the "
        "voice area; exit status 1 when any file cannot be opened or is not supported");
    check->add_option("FILE", *files, "voice files")->required();
    check->callback([files, &status] { status = Check(*files); });
}

}  // namespace pelvano::cli
