// The transaction layer over the board library: reads and writes of board memory with their
// retry budget, the small operations several parts of the program use, and the flash erase
// and program loops. Everything the program exchanges with the board goes through here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "base/message_ids.h"
#include "board/board_state.h"
#include "board/memory_map.h"

namespace tq {
class TqLink;
}

namespace pelvano {

class BoardContext;

// A range of board memory (and of the library's image).
struct MemRange {
    uint32_t address = 0;
    uint32_t length = 0;
};

// Messages of the transaction layer.

// Opens the board link (tqOpen with the board's four values); false when no board answered.
bool OpenLink(BoardState& board);
// Why the last OpenLink found no board, when the link knows: kMsgBoardInUse (the virtual board
// is in use by another program) or kMsgBoardFlashFile (its flash file cannot be used) with the
// detail filled in; kMsgNone when the link knows no more than that nothing answered.
MessageId LinkProblemMessage(BoardState& board, std::u16string& detail);
void CloseLink(BoardState& board);

// The library's image, indexed by board address.
std::span<uint8_t> Image(BoardState& board);

// Waits until linkBusy can be taken and takes it into `guard`: 1 when held; 0 at once while a
// motion is buffered or played, and 0 when commError becomes set while waiting; -1 when
// onlineWanted becomes clear while waiting. Yields between checks; no time limit.
int WaitForLink(BoardState& board, LinkGuard& guard);

// Builds a write batch of these image ranges (tqWriteInit, tqWritePush..., tqWriteEnd).
void StageBatch(BoardState& board, std::span<const MemRange> ranges);
void StageBatch(BoardState& board, std::initializer_list<MemRange> ranges);
// Sends the staged batch while the online connection is wanted: 1 when the board accepted it;
// 0 when onlineWanted is clear (nothing sent) or the board refused it (commError set).
int ExecWrite(BoardState& board);
// Sends the staged batch whatever onlineWanted says (the writer threads, settings reads);
// commError stays as it is.
bool SendBatch(BoardState& board);

enum class ReadResult { Answered, Refused, TimedOut };
enum class ReadSend {
    Online,     // pointer then block, through ExecWrite
    Direct,     // pointer then block, with tqWriteExec
    FlashWork,  // block then pointer, with tqWriteExec (area 0x200A00)
};

// A read transaction: a new tag, the request assembled at `area`, the pointer and the block
// sent in one batch (with `alsoWrite` between them), then up to n / 62 + 1 answer attempts
// 16 ms apart, n being the request block's size. Answered: the ranges in the image hold
// fresh board data; otherwise the image is unchanged.
ReadResult ReadRanges(BoardState& board, uint32_t area, std::span<const MemRange> ranges,
                      ReadSend send = ReadSend::Online, std::span<const MemRange> alsoWrite = {});
ReadResult ReadRanges(BoardState& board, std::initializer_list<MemRange> ranges,
                      ReadSend send = ReadSend::Online);
// How many answer attempts a request block of n bytes gets.
constexpr int AnswerAttempts(int n) { return n / 62 + 1; }

// Little-endian access to the image.
uint16_t ImageU16(BoardState& board, uint32_t address);
uint32_t ImageU32(BoardState& board, uint32_t address);
void StageU16(BoardState& board, uint32_t address, uint16_t value);
void StageU32(BoardState& board, uint32_t address, uint32_t value);

// The signed board variable n (0-255); 0 while a motion plays, when the link cannot be taken,
// on a refusal or time-out. Never shows a message.
int16_t ReadVariable(BoardState& board, int n);
// The same, telling a failed read (nothing) from a variable holding 0.
std::optional<int16_t> TryReadVariable(BoardState& board, int n);

// Servo power on or off: true on success. Shows message 110 when the link cannot be taken
// (unless a motion plays).
bool SetServoPower(BoardContext& program, bool on);
// Writes the stop word; on success no queued pose follows the stop.
bool StopMotion(BoardContext& program);

// The board's last error code (caller holds linkBusy): -1 on a refused batch, 0 on a
// time-out; then both error words are cleared on the board (refused: -1).
int ReadBoardError(BoardState& board, uint32_t& address);

// The motion status word as a signed value (caller holds linkBusy); 0 when refused or timed
// out (`result` tells them apart from a real 0). Fills BoardStatus and the live values of
// variables 0-63, only from an answered read.
int PollStatus(BoardState& board, ReadResult* result = nullptr);

// Flash work (writer threads, offline, after OpenLink).
// Registers the request of the flash-state block on area 0x200A00 and gives its tag; an
// unacknowledged registration is sent again a few times.
int PrepareFlash(BoardState& board);
// Both loops run up to 65,537 rounds of refreshing the flash state (and at most
// BoardState::flashStateLimit), yielding and then sleeping briefly between rounds. A wait
// told how long the operation is `expected` to take sleeps until then and looks without
// sleeping for a quarter of that more. The erase and program loops learn each operation's
// time and how late the writer wakes, and wake that much earlier. The clear is sent again
// until it is acknowledged and no answered poll shows it missing; only an answered poll
// counts, so a board that stays silent fails it at the limit.
bool ClearFlashState(BoardState& board, int tag);
bool WaitFlashState(BoardState& board, int tag, std::chrono::nanoseconds expected = {});
// Erases the 32 KB blocks from `start` covering `length` bytes: false when a step failed
// (its message shown) or the writer was cancelled. Progress goes to the host's bar.
bool EraseFlash(BoardContext& program, uint32_t start, uint32_t length, int tag);
// Programs the 512-byte pages from `start` with what the image holds there.
bool ProgramFlash(BoardContext& program, uint32_t start, uint32_t length, int tag);
// Tells the board that a ROM write completed.
bool MarkRomWritten(BoardState& board);

}  // namespace pelvano
