/*
 * Mirrors a board's memory in a local image and moves ranges of it over a link by request and
 * reply. A write batch is listed with Init, Push and End, then Exec sends the image's bytes; a
 * read is listed the same way, leaves a request block in the image, and its Exec polls by tag and
 * copies the answer back. Both go through Exchange, which handles numbering, resending and
 * waiting. With a flash store, the board's flash is loaded on open and saved after writes and
 * reads and on close.
 */
#include "tqlib/tqlib.h"

#include <algorithm>
#include <cstring>

#include "tqlib/flash_store.h"
#include "tqlib/link_frame.h"
#include "tqlib/transport.h"

namespace tq {

namespace {

bool IsReply(std::uint8_t type) { return type == kRefuse || (type & 0x80) != 0; }

// The index into requests_, one kept per request area; -1 for an address that is neither.
int AreaSlot(std::uint32_t area) {
    if (area == kFlashRequestArea) return 0;
    if (area == kRequestArea) return 1;
    return -1;
}

}  // namespace

TqLink::TqLink(TqOptions options)
    : options_(std::move(options)),
      image_(std::make_unique<std::array<std::uint8_t, kImageSize>>()),
      decoder_(std::make_unique<FrameDecoder>()) {
    if (options_.board == "embedded") {
        board_ = std::make_shared<vboard::Board>(options_.embeddedBoard);
        transport_ = std::make_unique<EmbeddedTransport>(board_, options_.onBoardClock);
        if (!options_.embeddedFlash.empty()) {
            store_ = std::make_unique<FlashStore>(options_.embeddedFlash);
        }
    } else {
        // An unknown or non-loopback setting leaves no transport: tqOpen then finds no board.
        transport_ = MakeSocketTransport(options_.board, options_.replyTimeout);
    }
}

// transport_ is built from the member board_, the parameter having been moved from, so board_ must
// be declared before transport_. No store is made, so this link writes no flash file.
TqLink::TqLink(TqOptions options, std::shared_ptr<vboard::Board> board)
    : options_(std::move(options)),
      image_(std::make_unique<std::array<std::uint8_t, kImageSize>>()),
      board_(std::move(board)),
      transport_(std::make_unique<EmbeddedTransport>(board_, options_.onBoardClock)),
      decoder_(std::make_unique<FrameDecoder>()) {
    // The caller's board keeps its flash where the caller wants it.
    options_.board = "embedded";
    options_.embeddedFlash.clear();
}

TqLink::~TqLink() { tqClose(); }

bool TqLink::IsOpen() const { return open_; }

// Ends the link without a goodbye. The store keeps its lock until tqClose.
void TqLink::Fail() {
    open_ = false;
    if (transport_) transport_->Disconnect();
}

// Sends one request and waits for the reply with its sequence number. True means some reply came,
// a refusal included, so callers must check replyType. A send or receive failure ends it at once;
// only silence leads to another attempt.
bool TqLink::Exchange(std::uint8_t type, std::span<const std::uint8_t> payload, int attempts,
                      std::uint8_t& replyType, std::vector<std::uint8_t>& reply) {
    if (!transport_ || payload.size() > kMaxPayload) return false;
    const std::uint8_t sequence = nextSequence_++;
    const std::vector<std::uint8_t> frame = EncodeFrame(type, sequence, payload);
    ++counts_.exchanges;
    for (int attempt = 0; attempt < std::max(1, attempts); ++attempt) {
        if (attempt > 0) ++counts_.resent;
        // Whatever is left from an earlier exchange is stale now.
        transport_->Drain();
        decoder_->Clear();
        if (!transport_->Send(frame)) return Unanswered(type);
        // Each attempt gets the full timeout: three attempts at 200 ms can wait 600 ms.
        const Deadline deadline = transport_->Now() + options_.replyTimeout;
        std::vector<std::uint8_t> bytes;
        // Looked for at least once: a reply that came in time counts even when this thread
        // comes to read it late.
        do {
            bytes.clear();
            if (!transport_->Receive(bytes, deadline)) return Unanswered(type);
            decoder_->Feed(bytes);
            while (auto received = decoder_->Next()) {
                // Late replies to earlier requests carry another number and are passed over; a
                // late reply to an earlier attempt of this one has the same number and counts.
                if (received->sequence != sequence || !IsReply(received->type)) continue;
                replyType = received->type;
                reply = std::move(received->payload);
                return true;
            }
        } while (transport_->Now() < deadline);
    }
    return Unanswered(type);
}

// Counts a failed exchange once by request type, however often it was sent, and returns false so
// callers can return it directly.
bool TqLink::Unanswered(std::uint8_t type) {
    switch (type) {
        case kHello:
            ++counts_.opens;
            break;
        case kWrite:
            ++counts_.writes;
            break;
        case kPoll:
            ++counts_.reads;
            break;
        default:
            ++counts_.other;
    }
    return false;
}

LinkCounts TqLink::Counts() const {
    LinkCounts c;
    c.exchanges = counts_.exchanges.load();
    c.resent = counts_.resent.load();
    c.unansweredOpens = counts_.opens.load();
    c.unansweredWrites = counts_.writes.load();
    c.unansweredReads = counts_.reads.load();
    c.unansweredOther = counts_.other.load();
    return c;
}

int TqLink::tqOpen(int vendor, int product, int packetSize, int packetMask) {
    tqClose();
    lastError_.clear();
    problem_ = Problem::kNone;
    // The store is loaded before the hello, so the board has its saved flash when the link starts.
    if (store_ && !store_->Acquire(*board_, lastError_)) {
        problem_ = store_->inUse() ? Problem::kBoardInUse : Problem::kFlashFile;
        return 0;
    }
    if (!transport_ || !transport_->Connect()) return 0;
    std::vector<std::uint8_t> payload;
    for (int value : {vendor, product, packetSize, packetMask}) {
        PutU32(payload, static_cast<std::uint32_t>(value));
    }
    PutU8(payload, kProtocolVersion);
    std::uint8_t type = 0;
    std::vector<std::uint8_t> reply;
    if (!Exchange(kHello, payload, options_.sendAttempts, type, reply) || type != kWelcome) {
        Fail();
        return 0;
    }
    open_ = true;
    return 1;
}

void TqLink::tqClose() {
    if (open_) {
        // A courtesy to the board; a lost goodbye changes nothing here.
        std::uint8_t type = 0;
        std::vector<std::uint8_t> reply;
        Exchange(kBye, {}, 1, type, reply);
    }
    open_ = false;
    if (transport_) transport_->Disconnect();
    // Done even when the link was no longer open, since Fail leaves the lock held.
    if (store_) store_->Release(*board_);
}

void TqLink::KeepFlash() {
    // A failed write stays pending: the next exchange or the close tries again.
    if (store_ && !store_->Save(*board_, false, lastError_)) problem_ = Problem::kFlashFile;
}

void TqLink::tqWriteInit() {
    batch_.clear();
    batchBytes_ = 0;
    batchBad_ = false;
    batchState_ = BatchState::kOpen;
}

// One range that does not fit spoils the whole batch, so tqWriteExec never sends part of it. A
// length of 0 is allowed here, unlike in tqReadPush.
void TqLink::tqWritePush(int address, int length) {
    if (batchState_ != BatchState::kOpen) {
        batchBad_ = true;
        return;
    }
    // Summed in 64 bits, so a large address plus length cannot wrap back into range.
    const bool inImage =
        address >= 0 && length >= 0 &&
        static_cast<std::uint64_t>(address) + static_cast<std::uint64_t>(length) <= kImageSize;
    if (!inImage || batch_.size() >= kMaxBatchRanges ||
        batchBytes_ + static_cast<std::size_t>(std::max(length, 0)) > kMaxBatchBytes) {
        batchBad_ = true;
        return;
    }
    batch_.push_back({static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(length)});
    batchBytes_ += static_cast<std::size_t>(length);
}

void TqLink::tqWriteEnd() {
    if (batchState_ == BatchState::kOpen) batchState_ = BatchState::kEnded;
}

// Sends the ended batch, which stays ended, so calling again sends the same ranges with the
// image's current bytes.
int TqLink::tqWriteExec() {
    lastWriteUnanswered_ = false;
    if (!open_ || batchState_ != BatchState::kEnded || batchBad_ || batch_.empty()) return 0;
    // The data goes as the image holds it now, in a buffer kept from batch to batch.
    // Its size is known: it is filled in place.
    std::vector<std::uint8_t>& payload = writePayload_;
    // Count, range table, then data: ranges of 4 and 8 bytes take 2 + 16 + 12 = 30.
    payload.resize(2 + 8 * batch_.size() + batchBytes_);
    std::uint8_t* at = payload.data();
    StoreU16(at, static_cast<std::uint16_t>(batch_.size()));
    at += 2;
    for (const Range& r : batch_) {
        StoreU32(at, r.address);
        StoreU32(at + 4, r.length);
        at += 8;
    }
    for (const Range& r : batch_) {
        if (r.length > 0) std::memcpy(at, image_->data() + r.address, r.length);
        at += r.length;
    }
    std::uint8_t type = 0;
    std::vector<std::uint8_t> reply;
    if (!Exchange(kWrite, payload, options_.sendAttempts, type, reply)) {
        lastWriteUnanswered_ = true;
        return 0;
    }
    KeepFlash();
    if (type == kAck) return 1;
    // A board that no longer knows us (it restarted) ends the link.
    if (type == kRefuse && !reply.empty() &&
        reply[0] == static_cast<std::uint8_t>(vboard::Refusal::kNotOpen)) {
        Fail();
    }
    return 0;
}

void TqLink::tqReadInit(int requestAddress, int tag) {
    // The range list keeps its room from the last request: a poll assembles one every time.
    building_.ranges.clear();
    building_.answerBytes = 0;
    building_.order = 0;
    building_.tag = tag;
    // The tag travels as one byte, hence 0 to 255. A bad request can still be assembled, but
    // tqReadExec will not send it.
    building_.bad =
        AreaSlot(static_cast<std::uint32_t>(requestAddress)) < 0 || tag < 0 || tag > 255;
    buildingArea_ = static_cast<std::uint32_t>(requestAddress);
    buildingOpen_ = true;
}

void TqLink::tqReadPush(int address, int length) {
    if (!buildingOpen_) return;
    const bool inImage =
        address >= 0 && length > 0 &&
        static_cast<std::uint64_t>(address) + static_cast<std::uint64_t>(length) <= kImageSize;
    if (!inImage || building_.ranges.size() >= kMaxReadRanges ||
        building_.answerBytes + static_cast<std::size_t>(std::max(length, 0)) > kMaxReadBytes) {
        building_.bad = true;
        return;
    }
    building_.ranges.emplace_back(static_cast<std::uint32_t>(address),
                                  static_cast<std::uint32_t>(length));
    building_.answerBytes += static_cast<std::size_t>(length);
}

// Writes the request block into the image and files the request in its area's slot. The block
// reaches the board only through a write batch that covers it. The return value is the block's
// size, such as 4 + 8 * 2 = 20 for two ranges.
int TqLink::tqReadEnd() {
    const int size =
        static_cast<int>(kRequestHeaderSize + kRequestEntrySize * building_.ranges.size());
    if (!buildingOpen_) return size;
    buildingOpen_ = false;
    if (building_.ranges.empty()) building_.bad = true;
    const int slot = AreaSlot(buildingArea_);
    // An unknown area has not been checked against the image size, so nothing may be written
    // there.
    if (slot < 0) return size;
    std::uint8_t* block = image_->data() + buildingArea_;
    block[0] = kRequestMarker;
    block[1] = static_cast<std::uint8_t>(building_.tag);
    StoreU16(block + 2, static_cast<std::uint16_t>(building_.ranges.size()));
    for (std::size_t i = 0; i < building_.ranges.size(); ++i) {
        StoreU32(block + kRequestHeaderSize + kRequestEntrySize * i, building_.ranges[i].first);
        StoreU32(block + kRequestHeaderSize + kRequestEntrySize * i + 4,
                 building_.ranges[i].second);
    }
    // An order of 0 marks a request not yet filed, so the counter is raised before use.
    building_.order = ++requestCounter_;
    requests_[slot] = building_;
    return size;
}

int TqLink::tqReadExec(int tag) {
    const Request* request = nullptr;
    for (const Request& r : requests_) {
        // Both areas may hold the same tag; the later request wins.
        if (r.tag == tag && r.order > 0 && (!request || r.order > request->order)) request = &r;
    }
    if (!open_ || !request || request->bad) return 0;
    std::uint8_t type = 0;
    std::vector<std::uint8_t> reply;
    const std::uint8_t poll[] = {static_cast<std::uint8_t>(tag)};
    const bool answered = Exchange(kPoll, poll, options_.sendAttempts, type, reply);
    // The flash work the board finished shows here first.
    KeepFlash();
    if (!answered || type != kAnswer) {
        if (type == kRefuse && !reply.empty() &&
            reply[0] == static_cast<std::uint8_t>(vboard::Refusal::kNotOpen)) {
            Fail();
        }
        return 0;
    }
    // The answer must be exactly the request: same tag, same ranges, all their bytes.
    const auto data = AnswerData(reply, static_cast<std::uint8_t>(tag), request->ranges);
    if (!data) return 0;
    std::size_t offset = 0;
    for (const auto& [address, length] : request->ranges) {
        // tqReadPush kept each range inside the image and AnswerData matched the total, so neither
        // side of the copy overruns. The image is untouched unless the whole answer fits.
        std::memcpy(image_->data() + address, data->data() + offset, length);
        offset += length;
    }
    return 1;
}

// Tries once, so a lost frame shows as a failure instead of being hidden by a resend.
int TqLink::RawRoundTrip() {
    if (!open_) return 0;
    const std::vector<std::uint8_t> payload(16, 0x3C);
    std::uint8_t type = 0;
    std::vector<std::uint8_t> reply;
    return Exchange(kEcho, payload, 1, type, reply) && type == kEchoReply && reply == payload;
}

// An embedded board takes the line directly, open or not. Otherwise a closed link is connected for
// this one exchange without a hello and dropped again. Failure and an empty reply both give an
// empty string.
std::string TqLink::Control(const std::string& line) {
    if (board_) return board_->Command(line);
    if (!transport_) return {};
    const bool wasOpen = open_;
    if (!wasOpen && !transport_->Connect()) return {};
    std::uint8_t type = 0;
    std::vector<std::uint8_t> reply;
    const bool ok = Exchange(kControl, std::vector<std::uint8_t>(line.begin(), line.end()),
                             options_.sendAttempts, type, reply) &&
                    type == kControlReply;
    if (!wasOpen) transport_->Disconnect();
    return ok ? std::string(reply.begin(), reply.end()) : std::string();
}

}  // namespace tq
