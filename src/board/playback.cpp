#include "board/playback.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/message_ids.h"
#include "base/messages.h"
#include "board/board_context.h"
#include "board/board_memory.h"
#include "board/motion_encoding.h"
#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "editing/motion.h"
#include "editing/motion_analysis.h"

namespace pelvano {

using namespace std::chrono_literals;
using namespace board;

namespace {

constexpr uint32_t kChunkSize = 250;
constexpr int kDefaultLoops = 3;

// What the play thread works from: the encoded motion and the links it predicts the end from.
struct PlayJob {
    EncodedMotion encoded;
    std::vector<PoseLinks> links;
    int loopCount = 0;
};

void OnUi(BoardContext& program, const std::function<void()>& work) {
    program.host().RunOnUiThread(work);
}

void Select(BoardContext& program, int index) {
    OnUi(program, [&] { SelectPose(program, index, SelectHow::Number, SendMode::Override); });
}

bool WriteRange(BoardState& board, MemRange range) {
    StageBatch(board, {range});
    return ExecWrite(board) == 1;
}

// The pose whose entry the play pointer has just passed: the board reports the address 4 past
// the entry of the pose it plays.
std::optional<int> PoseAt(const std::vector<uint32_t>& entries, uint32_t pointer) {
    if (pointer < kMotionBuffer + 4) return std::nullopt;
    const uint32_t entry = pointer - 4;
    auto after = std::upper_bound(entries.begin(), entries.end(), entry);
    if (after == entries.begin()) return std::nullopt;
    return static_cast<int>(after - entries.begin()) - 1;
}

// Writes the motion into the board's buffer in chunks: false when playback was stopped
// meanwhile. A refused chunk ends the writing with message 261; the loop count and start are
// still attempted then.
bool WriteMotion(BoardContext& program, std::span<const uint8_t> bytes) {
    BoardState& board = program.board;
    std::copy(bytes.begin(), bytes.end(), Image(board).begin() + kMotionBuffer);
    for (size_t offset = 0; offset < bytes.size(); offset += kChunkSize) {
        if (!program.playback.playActive.load()) return false;
        const auto length =
            static_cast<uint32_t>(std::min<size_t>(kChunkSize, bytes.size() - offset));
        if (!WriteRange(board, {kMotionBuffer + static_cast<uint32_t>(offset), length})) {
            ShowMessage(program, kMsgMotionWriteFailed, MsgIcon::Error, MsgButtons::Ok, {},
                        MsgOwner::Current);
            return true;
        }
        board.Pause(80ms);
    }
    return true;
}

// Follows the board's player until it ends, fails or is stopped. True when the board reported
// the end of the motion.
bool FollowPlayer(BoardContext& program, const std::vector<uint32_t>& entries) {
    BoardState& board = program.board;
    PlaybackSession& session = program.playback;
    uint32_t lastPointer = 0;
    for (;;) {
        bool end = false;
        bool finished = false;
        uint32_t address = 0;
        const int code = ReadBoardError(board, address);
        if (code == -1 || code == 8) end = true;
        if (PollStatus(board) == -1) {
            end = true;
        } else {
            program.host().RedrawPoseArea(false);
        }

        // The pointer read; a servo switch asked for meanwhile rides in the same batch.
        std::vector<MemRange> alsoWrite;
        if (session.servoToggleRequest.exchange(false)) {
            const bool on = (GetStateFlags(program) & kStateServoOn) == 0;
            OnUi(program, [&] { SetStateFlags(program, kStateServoOn, on); });
            StageU16(board, kServoPower, on ? 1 : 0);
            alsoWrite.push_back({kServoPower, 2});
        }
        const MemRange pointerRange{kPlayPointer, 4};
        const ReadResult r = ReadRanges(board, kRequestArea, std::span(&pointerRange, 1),
                                        ReadSend::Online, alsoWrite);
        if (r != ReadResult::Answered) {
            end = true;
        } else if (const uint32_t pointer = ImageU32(board, kPlayPointer); pointer == 0) {
            finished = true;
            end = true;
        } else if (pointer != lastPointer) {
            if (std::optional<int> pose = PoseAt(entries, pointer)) Select(program, *pose);
            lastPointer = pointer;
        }

        if (!session.playActive.load()) {
            // The play pointer is cleared first, then the stop word halts the move in progress.
            StageU32(board, kPlayPointer, 0);
            WriteRange(board, {kPlayPointer, 4});
            board.Pause(16ms);
            StageU16(board, kStopWord, 1);
            WriteRange(board, {kStopWord, 2});
            return false;
        }
        if (end) return finished;
        std::this_thread::yield();
    }
}

// Steps 2 to 7 of a playback: the link held for all of it.
void Play(BoardContext& program, const PlayJob& job, int loops) {
    BoardState& board = program.board;
    LinkGuard guard;
    if (WaitForLink(board, guard) != 1) {
        ShowMessage(program, kMsgLinkTimeout, MsgIcon::Error, MsgButtons::Ok, {},
                    MsgOwner::Current);
        return;
    }
    board.playState.store(kPlayPlaying);
    const std::optional<int> endPose = PredictEndPose(job.links, loops);
    std::vector<uint32_t> entries;
    entries.reserve(job.encoded.entryOffsets.size());
    for (uint32_t offset : job.encoded.entryOffsets) entries.push_back(kMotionBuffer + offset);

    Select(program, 0);
    if (!WriteMotion(program, job.encoded.bytes)) return;
    StageU16(board, kLoopCount, static_cast<uint16_t>(loops));
    if (!WriteRange(board, {kLoopCount, 2})) return;
    board.Pause(80ms);
    StageU32(board, kPlayPointer, kMotionBuffer);
    if (!WriteRange(board, {kPlayPointer, 4})) return;
    board.Pause(32ms);

    // Only a motion the board reports as finished ends at the predicted pose; a stopped or
    // failed one keeps the pose it was at.
    if (FollowPlayer(program, entries) && endPose) Select(program, *endPose);
}

void PlayThread(BoardContext& program, const PlayJob& job) {
    BoardState& board = program.board;
    const int loops = job.loopCount < -1 ? kDefaultLoops : job.loopCount;
    if (board.connection.Online()) Play(program, job, loops);
    program.host().SetPlaybackLock(false);
    program.playback.playActive.store(false);
    board.playState.store(kPlayIdle);
    // A servo command that came after the last pass is carried out now that the link is free.
    if (program.playback.servoToggleRequest.exchange(false) && board.connection.Online()) {
        const bool on = (GetStateFlags(program) & kStateServoOn) == 0;
        if (SetServoPower(program, on)) {
            OnUi(program, [&] { SetStateFlags(program, kStateServoOn, on); });
        }
    }
}

}  // namespace

int PlayedAxisCount(const BoardContext& program) {
    int highest = -1;
    for (int i = 0; i < AXIS_COUNT; ++i) {
        if (program.sliders.defs[i].enabled()) highest = i;
    }
    return highest + 1;
}

void PlayMotion(BoardContext& program, int loopCount) {
    PlaybackSession& session = program.playback;
    if (!program.board.connection.Online() || session.playActive.load()) return;
    const Motion& motion = program.editing.motion;
    if (MayLoopForever(motion) &&
        ShowMessage(program, kMsgMayLoopForever, MsgIcon::Warning, MsgButtons::YesNo, {},
                    MsgOwner::MainWindow) != MsgAnswer::Yes) {
        return;
    }
    PlayJob job;
    job.encoded =
        EncodeMotion(kMotionBuffer, motion, PlayedAxisCount(program), GetOverridePercent(program));
    if (!job.encoded) {
        ShowEncodingRefusal(program, job.encoded);
        return;
    }
    job.links = CollectLinks(motion);
    job.loopCount = loopCount;
    session.playActive.store(true);
    session.servoToggleRequest.store(false);  // one left from a playback that has ended
    program.host().SetPlaybackLock(true);
    session.worker().Start(program.host(),
                           [&program, job = std::move(job)] { PlayThread(program, job); });
}

void StopPlayback(BoardContext& program) {
    if (program.playback.playActive.exchange(false)) return;
    StopMotion(program);
}

void StopPlaybackAndWait(BoardContext& program) {
    program.playback.playActive.store(false);
    program.playback.worker().Join(program.host());
}

bool StepToNextPose(BoardContext& program) {
    return SelectPose(program, 0, SelectHow::Next, SendMode::Override);
}

bool StepToBreakPose(BoardContext& program) {
    return SelectPose(program, 0, SelectHow::BreakOrNext, SendMode::Override);
}

}  // namespace pelvano
