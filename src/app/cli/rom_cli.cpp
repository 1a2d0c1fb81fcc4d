/*
 * Prepares a project for the board commands and watches over where they write. A command loads the
 * project with LoadProjectForBoard, can test its targets with CheckProjectTargets, and replaces
 * files through WriteOutputFile. These helpers explain a failure on stderr and return false, so
 * the caller only has to choose its exit status. BoardCommandHost changes the inherited assumeYes
 * for the length of one question and then puts it back.
 */
#include "app/cli/rom_cli.h"

#include <iostream>
#include <memory>
#include <system_error>

#include "base/message_ids.h"
#include "base/paths.h"
#include "base/text.h"
#include "board/rom_work.h"
#include "board/rom_writer.h"
#include "fileio/atomic_file.h"
#include "fileio/file_error.h"
#include "shell/program.h"
#include "shell/startup.h"

#if PELVANO_CLI_QT_DECODER
#include "files/ui/qt_image_decoder.h"
#endif

namespace pelvano::cli {

namespace {

namespace fs = std::filesystem;

#if !PELVANO_CLI_QT_DECODER
// Stands in for the editor's image reader: a board write never draws a skin.
class AnySkinDecoder : public ImageDecoder {
public:
    std::optional<SkinImage> Decode(std::span<const uint8_t> bytes,
                                    std::string_view) const override {
        if (bytes.empty()) return std::nullopt;
        // Whatever the bytes hold, the result is the same 1 by 1 image; only empty content counts
        // as a failed decode.
        return SkinImage{1, 1, {0xFF000000u}};
    }
};
#endif

}  // namespace

fs::path CliProgramFolder() {
    fs::path here = RunningProgramFolder();
    std::error_code ec;
    // With an error code passed in, exists() does not throw on a file system error; such a path
    // counts as not found.
    if (fs::exists(here / "defrobots.dat", ec)) return here;
    // The path is shortened as text, without following links: /opt/x/bin gives
    // /opt/x/share/pelvano.
    fs::path installed = (here / ".." / "share" / "pelvano").lexically_normal();
    return fs::is_directory(installed, ec) ? installed : here;
}

bool LoadProjectForBoard(Program& program, const fs::path& project) {
#if PELVANO_CLI_QT_DECODER
    program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
#else
    program.skins.SetDecoder(std::make_shared<AnySkinDecoder>());
#endif
    if (LoadProject(program, fs::absolute(project), false)) return true;
    std::cerr << "pelvano-cli: cannot open the project " << project.string() << "\n";
    return false;
}

bool WriteOutputFile(const fs::path& file, std::span<const uint8_t> bytes) {
    std::error_code error;
    if (fileio::WriteFileAtomically(file, bytes, error)) return true;
    std::cerr << "pelvano-cli: cannot write " << fileio::Describe(file.string(), error) << "\n";
    return false;
}

bool CheckOutputFile(const fs::path& name) {
    const std::error_code error = fileio::CheckOutputName(name);
    if (!error) return true;
    std::cerr << "pelvano-cli: cannot write " << fileio::Describe(name.string(), error) << "\n";
    return false;
}

bool CheckProjectTargets(Program& program, bool allowOutside) {
    if (allowOutside) return true;
    const ProjectInfo& p = program.project;
    bool inside = true;
    for (const auto& [name, fixed] : {std::pair{p.romSettingsFile, "tavo_rom.ini"},
                                      std::pair{p.modeVoiceTableFile, "tavo_map.ini"}}) {
        // An empty name stands for the fixed name paired with it, so a project that names no file
        // is checked too. The loop goes on after a bad target, so both can be reported in one run.
        const fs::path target =
            ResolveStoredPath(program.ProjectFolder(), name.empty() ? Ascii(fixed) : name);
        if (IsInsideFolder(program.ProjectFolder(), target)) continue;
        std::cerr << "pelvano-cli: the project names " << target.string()
                  << ", outside its folder; give --allow-outside to write it\n";
        inside = false;
    }
    if (!inside) std::cerr << "pelvano-cli: nothing was written\n";
    return inside;
}

MsgAnswer BoardCommandHost::ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                                           MsgButtons buttons, MsgOwner owner) {
    // For this question allowOutside takes the place of assumeYes, so a general yes does not agree
    // to a write outside the project.
    if (id == kMsgWriteOutsideProject) {
        const bool yes = assumeYes;
        assumeYes = allowOutside;
        const MsgAnswer answer = ConsoleHost::ShowMessageBox(id, text, icon, buttons, owner);
        assumeYes = yes;
        return answer;
    }
    if (id != kMsgBoardNotFound) return ConsoleHost::ShowMessageBox(id, text, icon, buttons, owner);
    // Asking again would wait for a board forever.
    const bool yes = assumeYes;
    assumeYes = false;
    const MsgAnswer answer = ConsoleHost::ShowMessageBox(id, text, icon, buttons, owner);
    assumeYes = yes;
    return answer;
}

}  // namespace pelvano::cli
