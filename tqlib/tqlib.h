// The board library: a local image of the KB-TQ220 address space plus batch calls that move
// byte ranges between the image and the board. The calls keep the names, arguments and
// results of the board's original library; the library state is one TqLink object instead of
// process-wide data, so every caller (and every test) owns its own link.
//
// Calling order
//   write: tqWriteInit, one or more tqWritePush, tqWriteEnd, tqWriteExec.
//   read:  tqReadInit(area, tag), one or more tqReadPush, n = tqReadEnd. The caller then stores
//          the area address as u32 LE at image address 0x200010 and sends the request block and
//          those four bytes in one write batch ((0x200010, 4) and (area, n), either order). Then
//          tqReadExec(tag) until it gives nonzero or the caller's budget is spent. While the
//          request stays registered on the board (until the next request in the same area),
//          every tqReadExec(tag) refreshes the requested ranges in the image again.
//
// Never called from two threads at once (callers serialise with their transaction flag). A
// lost, refused or corrupted exchange is a failed tqWriteExec or a zero tqReadExec; no call
// blocks longer than the configured time-outs.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vboard/board.h"

namespace tq {

// The image covers ROM 0x000000-0x1FFFFF (flash) and RAM 0x200000-0x3FFFFF.
inline constexpr std::uint32_t kImageSize = 0x400000;
inline constexpr std::uint32_t kRomSize = 0x200000;
inline constexpr std::uint32_t kRamBase = 0x200000;
inline constexpr std::uint32_t kEraseBlockSize = 0x8000;
inline constexpr std::uint32_t kProgramPageSize = 0x200;

// The values the editor passes to tqOpen: vendor id, product id, packet size, packet mask.
inline constexpr std::array<int, 4> kOpenValues = {6498, 4096, 256, 511};

// Read requests.
inline constexpr std::uint32_t kReadPointerAddress = 0x200010;
inline constexpr std::uint32_t kFlashRequestArea = 0x200A00;
inline constexpr std::uint32_t kRequestArea = 0x200B00;

// Limits of one exchange (see PROTOCOL.md). A batch or request beyond them fails locally.
inline constexpr std::size_t kMaxBatchBytes = 65536;  // data bytes in one write batch
inline constexpr std::size_t kMaxBatchRanges = 256;   // pushes in one write batch
inline constexpr std::size_t kMaxReadRanges = 31;     // ranges in one read request
inline constexpr std::size_t kMaxReadBytes = 65536;   // bytes answered for one request

// Where the link goes and how long it waits.
struct TqOptions {
    // "embedded" (a virtual board in this process), "unix:PATH" or "tcp:127.0.0.1:PORT".
    std::string board = "embedded";
    // How long one frame waits for its reply; a frame that gets none is sent again up to
    // sendAttempts times in all, then the call fails.
    std::chrono::milliseconds replyTimeout{300};
    int sendAttempts = 2;
    // An embedded board's time-outs pass on that board's clock: on a manual clock a reply
    // that does not come moves the clock on by the time-out instead of sleeping, so a test
    // can run hours of the board's time in seconds.
    bool onBoardClock = false;
    // How the embedded board is made when the link creates it itself.
    vboard::BoardConfig embeddedBoard;
    // The file that keeps the embedded board's flash across runs (flash_store.h); empty: the
    // board starts blank and forgets everything with the link.
    std::string embeddedFlash;

    // board from PELVANO_BOARD (default "embedded"; "embedded:PATH" also names the flash
    // file), embeddedFlash from PELVANO_BOARD_FLASH ("none": kept in memory only), else the
    // user's state folder; replyTimeout from PELVANO_BOARD_TIMEOUT_MS when set.
    static TqOptions FromEnvironment();
};

// What the link has exchanged since it was made: every frame that went without a whole reply
// is either sent again or ends its call as a failure, so the board's spoiled frames add up
// to resent plus the unanswered ones.
struct LinkCounts {
    std::uint64_t exchanges = 0;  // exchanges begun
    std::uint64_t resent = 0;     // frames sent again after the reply did not come whole
    // Exchanges that ended with no reply, by what they carried.
    std::uint64_t unansweredOpens = 0;   // greetings (tqOpen)
    std::uint64_t unansweredWrites = 0;  // write batches (tqWriteExec)
    std::uint64_t unansweredReads = 0;   // answer polls (tqReadExec)
    std::uint64_t unansweredOther = 0;   // goodbyes, echoes, control lines

    std::uint64_t Unanswered() const {
        return unansweredOpens + unansweredWrites + unansweredReads + unansweredOther;
    }
};

// Why a board setting ("embedded", "unix:PATH", "tcp:127.0.0.1:PORT") names no board, for
// messages; empty when it names one.
std::string BoardSettingProblem(const std::string& where);

class Transport;
class FrameDecoder;
class FlashStore;

class TqLink {
public:
    // Creates the link; with an "embedded" board it also creates the virtual board, which then
    // lives as long as the link (tqClose/tqOpen keep it, like unplugging a powered board).
    explicit TqLink(TqOptions options = TqOptions::FromEnvironment());
    // Uses an existing in-process board (tests share one board between links, or drive a board
    // on a manual clock). options.board is ignored.
    TqLink(TqOptions options, std::shared_ptr<vboard::Board> board);
    ~TqLink();
    TqLink(const TqLink&) = delete;
    TqLink& operator=(const TqLink&) = delete;

    // The image, indexed by board address: answers are read from it, data to write is staged
    // in it. Always kImageSize bytes; the image survives tqClose.
    std::span<std::uint8_t, kImageSize> tqMemory() { return std::span(*image_); }

    // Opens the link: nonzero when a board answered the greeting with these four values
    // (always kOpenValues), 0 when none was found. Opening an open link reopens it.
    int tqOpen(int vendor, int product, int packetSize, int packetMask);
    // Closes the link; a later tqOpen may reopen it. Harmless when already closed.
    void tqClose();

    // Starts an empty write batch (discarding an unfinished one).
    void tqWriteInit();
    // Adds image bytes [address, address + length) to the batch. Length 0 at a 32 KB-aligned
    // ROM address means: erase that flash block. A push outside the image, a negative length
    // or one that exceeds the batch limits marks the batch bad: its tqWriteExec fails.
    void tqWritePush(int address, int length);
    // Closes the batch.
    void tqWriteEnd();
    // Sends the batch: nonzero when the board accepted it (all of it; the board applies a batch
    // whole or not at all). 0 when refused, lost, corrupted, timed out, empty, bad, not closed
    // by tqWriteEnd, or the link is not open.
    int tqWriteExec();
    // Whether the last failed tqWriteExec got no answer at all (lost, corrupted or late), as
    // opposed to one the board refused: callers tell a silent board from a refusing one.
    bool lastWriteUnanswered() const { return lastWriteUnanswered_; }

    // Starts a read request with this tag (0-255) assembled in the image at the request area
    // (kRequestArea or kFlashRequestArea).
    void tqReadInit(int requestAddress, int tag);
    // Adds the board range [address, address + length) to the request. Ranges outside the image,
    // non-positive lengths or more than the request limits mark the request bad (never answered).
    void tqReadPush(int address, int length);
    // Writes the request block into the image at the request address and gives its size in
    // bytes (4 + 8 per range, see PROTOCOL.md).
    int tqReadEnd();
    // Asks the board for the answer to the request with this tag: nonzero once it arrived and
    // the requested ranges in the image hold fresh board data; 0 while it has not (nothing in
    // the image changes then).
    int tqReadExec(int tag);

    // Whether tqOpen succeeded and the link has not failed or been closed since.
    bool IsOpen() const;
    // The in-process board behind an embedded link (also when closed), else nullptr. Tests and
    // tools drive it through its control calls (reset, mode switch, controller, faults, clock).
    vboard::Board* EmbeddedBoard() const { return board_.get(); }
    const TqOptions& Options() const { return options_; }
    // Why the last tqOpen found no board when the link itself knows: the embedded board is in
    // use by another program (the detail names its flash file), or its flash file cannot be
    // used (the detail says why). Also set by a failed save of the flash file.
    enum class Problem { kNone, kBoardInUse, kFlashFile };
    Problem LastProblem() const { return problem_; }
    const std::string& LastError() const { return lastError_; }

    // What the link has exchanged so far; safe to call from any thread.
    LinkCounts Counts() const;

    // One raw exchange with no board work (a 16-byte echo frame): the floor against which
    // benchmarks measure the calls. Nonzero when it was answered.
    int RawRoundTrip();

    // One line of the virtual board's control language ("reset", "mode 3", "pad buttons=0x10",
    // "running", "faults drop=0.5", ... see vboard/BEHAVIOUR.md), answered with one line that
    // starts with "ok" or "error:". Embedded: straight to the board; sockets: a control frame
    // (connecting for the one exchange when the link is closed). Empty when unreachable.
    std::string Control(const std::string& line);

private:
    struct Range {
        std::uint32_t address;
        std::uint32_t length;
    };
    struct Request {
        int tag = -1;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // address, length
        std::size_t answerBytes = 0;
        bool bad = false;
        std::uint64_t order = 0;  // when it was assembled (the newest of a tag wins)
    };
    // Sends one frame and waits for its reply, sending it again after a time-out.
    bool Exchange(std::uint8_t type, std::span<const std::uint8_t> payload, int attempts,
                  std::uint8_t& replyType, std::vector<std::uint8_t>& reply);
    // Counts an exchange that ended without a reply; false.
    bool Unanswered(std::uint8_t type);
    void Fail();
    // Writes the embedded board's changed flash to its file (throttled).
    void KeepFlash();

    TqOptions options_;
    std::unique_ptr<std::array<std::uint8_t, kImageSize>> image_;
    std::shared_ptr<vboard::Board> board_;
    std::unique_ptr<Transport> transport_;
    std::unique_ptr<FrameDecoder> decoder_;
    std::unique_ptr<FlashStore> store_;
    std::string lastError_;
    Problem problem_ = Problem::kNone;
    std::uint8_t nextSequence_ = 0;
    bool open_ = false;
    bool lastWriteUnanswered_ = false;
    // Read by other threads (Counts) while the owner exchanges.
    struct AtomicCounts {
        std::atomic<std::uint64_t> exchanges{0}, resent{0}, opens{0}, writes{0}, reads{0}, other{0};
    };
    AtomicCounts counts_;

    enum class BatchState { kNone, kOpen, kEnded };
    std::vector<Range> batch_;
    std::vector<std::uint8_t> writePayload_;
    std::size_t batchBytes_ = 0;
    BatchState batchState_ = BatchState::kNone;
    bool batchBad_ = false;

    Request building_;
    std::uint32_t buildingArea_ = 0;
    bool buildingOpen_ = false;
    std::uint64_t requestCounter_ = 0;
    // The last request assembled in each area: [0] the flash-work area, [1] the other one.
    Request requests_[2];
};

}  // namespace tq
