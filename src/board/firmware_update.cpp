/*
 * Programs a firmware image into the board's flash, tells the board where it lies and polls until
 * the board answers again. RunFirmwareUpdate starts a FirmwareRun on a worker behind the progress
 * dialog; Run asks the user, reads the file, flashes it, sends its address and length and waits
 * for the restart. A cancel reaches the run through writerRunning and stage_.
 * FirmwareUpdateCommand adds the ROM write that restores the settings the erase removed.
 */
#include "board/firmware_update.h"

#include <system_error>
#include <vector>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/text.h"
#include "board/board_context.h"
#include "board/board_memory.h"
#include "board/board_settings.h"
#include "board/rom_work.h"
#include "board/rom_writer.h"
#include "board/worker_thread.h"
#include "fileio/read_file.h"
#include "files/rom_write_request.h"
#include "tqlib/tqlib.h"

namespace pelvano {

using namespace board;
using namespace std::chrono_literals;

namespace {

// The image is staged from 0x10000 to the end of the flash.
constexpr uint32_t kFirmwareStage = kRomVoiceArea;
constexpr uintmax_t kFirmwareLimit = tq::kRomSize - kFirmwareStage;

// A read error, a file over the limit and an empty file all come back as nullopt, so Run has one
// failure to report. An empty image would otherwise still erase 0 .. 0x10000.
std::optional<std::vector<uint8_t>> ReadImageFile(const std::filesystem::path& file) {
    std::error_code error;
    std::optional<std::vector<uint8_t>> bytes = fileio::ReadFileData(file, kFirmwareLimit, error);
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
}

// Run executes on the worker while Cancel comes from the progress dialog. result_ and keptOld_ are
// plain members, to be read once the worker has finished.
class FirmwareRun {
public:
    FirmwareRun(BoardContext& program, std::optional<std::filesystem::path> file)
        : program_(program), file_(std::move(file)), board_(program.rom) {}

    void Run();
    // "中止": the loops stop; before the writing starts the run ends.
    void Cancel() {
        // Covers a cancel that comes before Run raises writerRunning: Run would set the flag
        // cleared below again, but BeginWriting then refuses.
        stage_.CancelStart();
        program_.board.writerRunning.store(false);
    }
    int result() const { return result_; }
    bool keptOld() const { return keptOld_; }

private:
    void Status(MessageId id) {
        program_.host().ProgressText(std::u16string(program_.ResString(id)));
    }
    bool running() const { return program_.board.writerRunning.load(); }
    std::optional<std::filesystem::path> ChooseImage();
    void Flash(std::span<const uint8_t> image);
    void WaitForRestart();
    void ReadVersion() {
        program_.board.commError.store(false);
        ReadBoardSettings(program_.board, board_);
    }

    BoardContext& program_;
    std::optional<std::filesystem::path> file_;
    // The board's settings as last read: its firmware version and build.
    RomSettings board_;
    WorkerStage stage_;
    int result_ = 0;
    bool keptOld_ = false;
};

std::optional<std::filesystem::path> FirmwareRun::ChooseImage() {
    if (file_) return file_;
    FileDialogRequest request;
    request.title = program_.ResString(kMsgFirmwareFileTitle);
    request.filterName = u"bin";
    request.pattern = u"*.bin";
    request.defaultExtension = u"bin";
    request.folder = program_.ProjectFolder();
    request.mustExist = true;
    std::optional<std::filesystem::path> chosen;
    Host& host = program_.host();
    // The lambda fills a local by reference, so the call has to last until the dialog has closed.
    // An empty `chosen` ends the run.
    host.RunOnUiThread([&] { chosen = host.ChooseOpenFile(request); });
    return chosen;
}

// Erases 0 .. 0x10000 + L and programs it; below 0x10000 the pages get what the image holds
// there (the ROM write that follows puts the settings back).
void FirmwareRun::Flash(std::span<const uint8_t> image) {
    BoardState& board = program_.board;
    // Counted from flash address 0, not from the stage: an image of 0x8000 bytes gives 0x18000,
    // three erase blocks of 32 KB. The file limit keeps the sum within the flash.
    const auto length = static_cast<uint32_t>(kFirmwareStage + image.size());
    const int tag = PrepareFlash(board);
    Status(kMsgFirmwareErasing);
    EraseFlash(program_, 0, length, tag);
    if (!running()) return;
    Status(kMsgFirmwareWriting);
    std::copy(image.begin(), image.end(), Image(board).begin() + kFirmwareStage);
    ProgramFlash(program_, 0, length, tag);
}

// Believes in a restart only when at least one failed attempt is followed by a successful one.
// Version and build are then compared with those read before the update; result_ becomes 1 whether
// or not they changed.
void FirmwareRun::WaitForRestart() {
    BoardState& board = program_.board;
    Host& host = program_.host();
    bool wentAway = false;
    bool back = false;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kRestartAttempts && !back; ++n) {
        const std::chrono::milliseconds pause =
            RestartPause(start, n, std::chrono::steady_clock::now());
        if (pause > 0ms) board.Pause(pause);
        back = OpenLink(board);
        if (!back) wentAway = true;
        // The divisor lets the last attempt reach 100: n = 7 shows 46, n = 15 shows 100.
        host.ProgressBar(n * 100 / (kRestartAttempts - 1));
    }
    // A board that answers at once never took the new firmware.
    if (!back || !wentAway) {
        ShowMessage(program_, kMsgFirmwareFailed, MsgIcon::Error, MsgButtons::Ok, {},
                    MsgOwner::Current);
        return;
    }
    // Saved first, because the read below overwrites board_.
    const uint16_t oldVersion = board_.firmwareVersion;
    const uint32_t oldBuild = board_.firmwareBuild;
    program_.board.commError.store(false);
    const bool read = ReadBoardSettings(program_.board, board_);
    host.RunOnUiThread([this] {
        program_.rom.firmwareVersion = board_.firmwareVersion;
        program_.rom.firmwareBuild = board_.firmwareBuild;
    });
    // The board cannot say that it refused the image; coming back unchanged is how it shows.
    keptOld_ = read && board_.firmwareVersion == oldVersion && board_.firmwareBuild == oldBuild;
    if (!keptOld_) {
        ShowMessage(program_, kMsgFirmwareDone, MsgIcon::None, MsgButtons::Ok,
                    {FirmwareVersionText(board_)}, MsgOwner::Current);
    }
    result_ = 1;
}

void FirmwareRun::Run() {
    BoardState& board = program_.board;
    LinkGuard guard;
    if (!OpenBoardForRomWork(program_, guard, stage_)) return;
    LinkCloser closer(board);

    ReadVersion();
    if (ShowMessage(program_, kMsgFirmwareQuestion, MsgIcon::Question, MsgButtons::YesNo,
                    {FirmwareVersionText(board_)}, MsgOwner::Current) != MsgAnswer::Yes) {
        return;
    }
    std::optional<std::filesystem::path> file = ChooseImage();
    if (!file) return;
    std::optional<std::vector<uint8_t>> image = ReadImageFile(*file);
    if (!image) {
        ShowMessage(program_, kMsgFirmwareNotOpened, MsgIcon::Error, MsgButtons::Ok,
                    {PathToText(*file)}, MsgOwner::Current);
        return;
    }
    // Raised before BeginWriting: set afterwards, it could overwrite the false of a cancel that
    // came in between, and the writing would go on.
    board.writerRunning.store(true);
    if (!stage_.BeginWriting()) {
        board.writerRunning.store(false);
        return;
    }
    Flash(*image);
    // Flash returns nothing; a cleared flag means it was cut short, and then the board must not be
    // told to take the image.
    if (running()) {
        Status(kMsgFirmwareRestarting);
        StageU32(board, kFirmwareImageAddress, kFirmwareStage);
        StageU32(board, kFirmwareImageLength, static_cast<uint32_t>(image->size()));
        // The two u32 words are adjacent, at 0x200018 and 0x20001C, so one range of 8 bytes
        // carries address and length together.
        StageBatch(board, {{kFirmwareImageAddress, 8}});
        SendBatch(board);
        program_.host().ProgressCancelEnabled(false);
        program_.host().ProgressBar(0);
        WaitForRestart();
    }
    program_.host().ProgressCancelEnabled(false);
    board.writerRunning.store(false);
}

}  // namespace

std::chrono::milliseconds RestartPause(std::chrono::steady_clock::time_point start, int n,
                                       std::chrono::steady_clock::time_point now) {
    // Timed from `start`, not from the previous attempt: attempt 2 is due at 3000 ms, so at 2400
    // ms the pause is 600 ms and at 3200 ms it is zero.
    const auto due = start + (n + 1) * kRestartInterval;
    if (due <= now) return 0ms;
    // Rounded up, so that the attempt never comes early.
    return std::chrono::ceil<std::chrono::milliseconds>(due - now);
}

std::u16string FirmwareVersionText(const RomSettings& settings) {
    // The version is stored times 256, and dividing by a double keeps the fraction: 384 with build
    // 12 gives "ver 1.500 (12)".
    return FormatText(u"ver %.3f (%d)", {settings.firmwareVersion / 256.0,
                                         static_cast<long long>(settings.firmwareBuild)});
}

int RunFirmwareUpdate(BoardContext& program, std::optional<std::filesystem::path> file,
                      bool* keptOld) {
    GoOfflineForRomWork(program);
    // Declared before `worker` and so destroyed after it, since the callbacks given to the worker
    // hold a reference to `run`.
    FirmwareRun run(program, std::move(file));
    WorkerThread worker;
    RunBehindProgress(
        program, worker, [&run] { run.Run(); }, [&run] { run.Cancel(); });
    if (keptOld) *keptOld = run.keptOld();
    return run.result();
}

void ReportOldFirmwareKept(BoardContext& program) {
    ShowMessage(program, kMsgFirmwareKeptOld, MsgIcon::Error, MsgButtons::Ok,
                {FirmwareVersionText(program.rom)}, MsgOwner::Current);
}

int FirmwareUpdateCommand(BoardContext& program, std::optional<std::filesystem::path> file) {
    bool keptOld = false;
    if (RunFirmwareUpdate(program, std::move(file), &keptOld) != 1) return 0;
    // The settings go back first whatever happened to the firmware: the update erased them.
    const int written = RunRomWrite(program, FirmwareFollowUpRequest());
    if (keptOld) {
        ReportOldFirmwareKept(program);
        return 0;
    }
    return written;
}

}  // namespace pelvano
