#include "board/rom_writer.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/text.h"
#include "board/board_context.h"
#include "board/board_memory.h"
#include "board/board_settings.h"
#include "board/playback.h"
#include "board/rom_image.h"
#include "board/rom_verify.h"
#include "board/rom_voices.h"
#include "board/rom_work.h"
#include "board/worker_thread.h"

namespace pelvano {

using namespace board;

namespace {

// A settings file of the project, under its fixed name when the project names none.
std::filesystem::path ProjectFile(const BoardContext& program, const std::u16string& name,
                                  const char* fixedName) {
    return ResolveStoredPath(program.ProjectFolder(), name.empty() ? Ascii(fixedName) : name);
}

// One run of the writer thread. Everything it needs from the program is taken on the
// user-interface thread before it starts; it hands the program's records back through the
// host.
class WriteRun {
public:
    WriteRun(BoardContext& program, const RomWriteRequest& request)
        : program_(program),
          request_(request),
          projectFolder_(program.ProjectFolder()),
          robotName_(request.robotName.empty() ? program.project.robotName : request.robotName),
          settingsTarget_(
              request.settingsFile.empty()
                  ? ProjectFile(program, program.project.romSettingsFile, "tavo_rom.ini")
                  : request.settingsFile),
          mapTarget_(request.mapFile.empty()
                         ? ProjectFile(program, program.project.modeVoiceTableFile,
                                       kModeVoiceTableFileName)
                         : request.mapFile),
          settings_(program.rom),
          table_(program.modeVoice),
          axisCount_(PlayedAxisCount(program)) {}

    void Run();
    // The dialog's "中止" (user-interface thread).
    void Cancel();
    RomWriteOutcome outcome() const {
        RomWriteOutcome o;
        o.result = result_;
        o.stepFailed = flashFailed_;
        o.boardUnread = boardUnread_;
        o.readFailure = readFailure_;
        o.cancelled = cancelled_;
        return o;
    }

private:
    void Status(MessageId id) {
        program_.host().ProgressText(std::u16string(program_.ResString(id)));
    }
    bool running() const { return program_.board.writerRunning.load(); }
    bool StartUp();
    void TakeFiles();
    void WriteSettingsArea();
    void WriteVoiceArea();
    void Save();
    // False when `target`, named by the project (`named`), lies outside its folder and the
    // user does not want it written.
    bool MayWrite(const std::filesystem::path& target, bool named);
    void SaveFailed(const std::filesystem::path& file) {
        ShowMessage(program_, kMsgSaveFailed, MsgIcon::Error, MsgButtons::Ok, {PathToText(file)},
                    MsgOwner::Current);
    }
    // A flash loop ended early: a failed step unless the run was cancelled.
    bool Flash(bool completed) {
        if (!completed && running()) flashFailed_ = true;
        return completed;
    }
    // Reads what was just programmed back; a difference or no answer fails the write.
    void Verify(uint32_t address, std::span<const uint8_t> expected);

    BoardContext& program_;
    const RomWriteRequest request_;
    const std::filesystem::path projectFolder_;
    const std::u16string robotName_;
    const std::filesystem::path settingsTarget_;
    const std::filesystem::path mapTarget_;
    RomSettings settings_;
    ModeVoiceTable table_;
    const int axisCount_;
    WorkerStage stage_;
    bool flashFailed_ = false;
    bool voicesSkipped_ = false;
    bool boardUnread_ = false;
    ReadResult readFailure_ = ReadResult::Answered;
    bool cancelled_ = false;
    int result_ = 0;
};

void WriteRun::Cancel() {
    // While the board is still being opened or read the run ends unwritten.
    if (stage_.CancelStart()) {
        ShowMessage(program_, kMsgStartTimedOut, MsgIcon::Warning, MsgButtons::Ok, {},
                    MsgOwner::Current);
    }
    program_.board.writerRunning.store(false);
}

// Opens the board and, when the settings come from the program, reads the board to check
// its robot name. False when the run ends here.
bool WriteRun::StartUp() {
    BoardState& board = program_.board;
    if (!request_.settingsFile.empty()) return true;
    Status(kMsgReadingBoard);
    board.commError.store(false);
    // Read into a copy: the write keeps the program's settings, only the firmware figures
    // are the board's.
    RomSettings onBoard = settings_;
    std::u16string boardName;
    if (!ReadBoardSettings(board, onBoard, &boardName, &readFailure_)) {
        boardUnread_ = true;
        return false;
    }
    settings_.firmwareVersion = onBoard.firmwareVersion;
    settings_.firmwareBuild = onBoard.firmwareBuild;
    if (request_.checkRobotName && boardName != robotName_ && !stage_.cancelled()) {
        const MsgAnswer answer = ShowMessage(program_, kMsgOtherRobotName, MsgIcon::Warning,
                                             MsgButtons::YesNo, {}, MsgOwner::Current);
        if (answer != MsgAnswer::Yes) return false;
    }
    return true;
}

void WriteRun::TakeFiles() {
    if (!request_.settingsFile.empty()) {
        // The reader clears its record even when the file cannot be opened.
        RomSettings fromFile;
        if (ReadRomSettingsFile(request_.settingsFile, fromFile)) {
            fromFile.firmwareVersion = settings_.firmwareVersion;
            fromFile.firmwareBuild = settings_.firmwareBuild;
            settings_ = fromFile;
        }
    }
    program_.host().RunOnUiThread([this] {
        program_.rom.firmwareVersion = settings_.firmwareVersion;
        program_.rom.firmwareBuild = settings_.firmwareBuild;
        if (!request_.settingsFile.empty()) program_.rom = settings_;
    });
    if (!request_.mapFile.empty()) {
        ModeVoiceTable fromFile;
        if (ReadModeVoiceTable(request_.mapFile, fromFile)) table_ = fromFile;
    }
}

void WriteRun::WriteSettingsArea() {
    BoardState& board = program_.board;
    RomImageSource source;
    source.settings = settings_;
    source.robotName = robotName_;
    source.withMotions = request_.writeMotions;
    source.switches = table_.modeSwitches;
    source.projectFolder = projectFolder_;
    source.axisCount = axisCount_;
    RomImage image = BuildRomImage(program_, source);
    if (image.overflow) {
        board.writerRunning.store(false);
        ShowMessage(program_, kMsgRomOverflow, MsgIcon::Error, MsgButtons::Ok, {},
                    MsgOwner::Current);
        return;
    }
    if (!running()) return;
    const int tag = PrepareFlash(board);
    Status(kMsgErasingRom);
    const uint32_t length = image.WriteLength();
    Flash(EraseFlash(program_, 0, length, tag));
    if (!running()) return;
    Status(kMsgWritingSwitches);
    std::copy_n(image.bytes.begin(), kRomSettingsAreaEnd, Image(board).begin());
    if (Flash(ProgramFlash(program_, 0, length, tag)) && running()) {
        Verify(0, std::span(image.bytes).first(length));
    }
}

void WriteRun::WriteVoiceArea() {
    BoardState& board = program_.board;
    const VoiceBlock block = BuildVoiceBlock(program_, table_, projectFolder_);
    if (block.tooLarge) {
        voicesSkipped_ = true;
        return;
    }
    const auto size = static_cast<uint32_t>(block.bytes.size());
    const int tag = PrepareFlash(board);
    Status(kMsgErasingRom);
    Flash(EraseFlash(program_, kRomVoiceArea, size, tag));
    if (!running()) return;
    Status(kMsgWritingVoices);
    std::span<uint8_t> image = Image(board).subspan(kRomVoiceArea);
    std::copy(block.bytes.begin(), block.bytes.end(), image.begin());
    // The last page is programmed whole: the rest of it stays as erased.
    const uint32_t pageEnd = (size + kProgramPageSize - 1) / kProgramPageSize * kProgramPageSize;
    std::fill(image.begin() + size, image.begin() + pageEnd, 0xFF);
    // The read-back overwrites the image, so compare against a copy of what was programmed.
    const std::vector<uint8_t> programmed(image.begin(), image.begin() + pageEnd);
    if (Flash(ProgramFlash(program_, kRomVoiceArea, size, tag)) && running()) {
        Verify(kRomVoiceArea, programmed);
    }
}

void WriteRun::Verify(uint32_t address, std::span<const uint8_t> expected) {
    const VerifyResult r = VerifyFlash(program_.board, address, expected);
    if (r.outcome == VerifyOutcome::Equal) return;
    flashFailed_ = true;
    if (r.outcome == VerifyOutcome::LinkFailed) {
        ShowMessage(program_, kMsgVerifyUnread, MsgIcon::Error, MsgButtons::Ok, {},
                    MsgOwner::Current);
        return;
    }
    ShowMessage(program_, kMsgVerifyDiffers, MsgIcon::Error, MsgButtons::Ok,
                {Ascii(HexAddress(r.firstDifference)), static_cast<long long>(r.differingBytes)},
                MsgOwner::Current);
}

// A project file may name its settings files anywhere (a shared project too): one outside
// the project folder is written only when the user says so.
bool WriteRun::MayWrite(const std::filesystem::path& target, bool named) {
    if (!named || IsInsideFolder(projectFolder_, target)) return true;
    return ShowMessage(program_, kMsgWriteOutsideProject, MsgIcon::Warning, MsgButtons::YesNo,
                       {PathToText(target)}, MsgOwner::Current) == MsgAnswer::Yes;
}

void WriteRun::Save() {
    if (request_.writeSettings && MayWrite(settingsTarget_, request_.settingsFile.empty()) &&
        !WriteRomSettingsFile(settingsTarget_, settings_)) {
        SaveFailed(settingsTarget_);
    }
    if (voicesSkipped_) return;
    // The table as it stood when the write began, switches that were left out included.
    if ((request_.writeMotions || request_.writeVoices) &&
        MayWrite(mapTarget_, request_.mapFile.empty()) &&
        !WriteModeVoiceTable(mapTarget_, table_)) {
        SaveFailed(mapTarget_);
    }
    result_ = 1;
    MarkRomWritten(program_.board);
}

void WriteRun::Run() {
    BoardState& board = program_.board;
    LinkGuard guard;
    if (!OpenBoardForRomWork(program_, guard, stage_)) return;
    LinkCloser closer(board);
    if (!StartUp()) return;
    board.writerRunning.store(true);
    if (!stage_.BeginWriting()) {
        board.writerRunning.store(false);
        return;
    }
    Status(kMsgExpandingSwitches);
    TakeFiles();
    if (request_.writeSettings || request_.writeMotions) WriteSettingsArea();
    if (running() && request_.writeVoices) WriteVoiceArea();
    if (running()) Save();
    cancelled_ = !running();
    if (!running() || flashFailed_) {
        ShowMessage(program_, kMsgRomWriteAborted, MsgIcon::Warning, MsgButtons::Ok, {},
                    MsgOwner::Current);
    } else {
        ShowMessage(program_, kMsgRomWriteDone, MsgIcon::None, MsgButtons::Ok, {},
                    MsgOwner::Current);
    }
    program_.host().ProgressCancelEnabled(false);
    board.writerRunning.store(false);
}

}  // namespace

int RunRomWrite(BoardContext& program, const RomWriteRequest& request) {
    return RunRomWriteWithOutcome(program, request).result;
}

RomWriteOutcome RunRomWriteWithOutcome(BoardContext& program, const RomWriteRequest& request) {
    GoOfflineForRomWork(program);
    WriteRun run(program, request);
    WorkerThread worker;
    RunBehindProgress(
        program, worker, [&run] { run.Run(); }, [&run] { run.Cancel(); });
    return run.outcome();
}

}  // namespace pelvano
