/*
 * Turns a stream of received bytes into replies by decoding frames, carrying each out on the
 * shared Board and encoding the result. Receive drives the work: it filters frames by the board's
 * presence and injected faults, answers a repeated frame from a one-entry cache and passes the
 * others to Handle. Handle picks the action by frame type and refuses what it does not know, while
 * ParseWritePayload checks a write completely before the board sees it.
 */
#include "vboard/link_server.h"

#include <string>

namespace vboard {

namespace {

// Every refusal has the same 5-byte shape, a code and an address; the address stays 0 unless the
// board reported one.
std::vector<std::uint8_t> RefusalPayload(Refusal code, std::uint32_t address = 0) {
    std::vector<std::uint8_t> out;
    tq::PutU8(out, static_cast<std::uint8_t>(code));
    tq::PutU32(out, address);
    return out;
}

constexpr std::size_t kMaxBatchRanges = 256;
constexpr std::size_t kMaxBatchBytes = 65536;
constexpr std::size_t kMaxEcho = 4096;

}  // namespace

// The payload is a u16 count, then all address and length pairs, then all data in the same order.
// refusal is set on every path, to kNone on success.
std::optional<ParsedWrite> ParseWritePayload(std::span<const std::uint8_t> payload,
                                             Refusal& refusal) {
    tq::ByteReader reader(payload);
    const std::uint16_t count = reader.U16();
    // Preset for the plain failure returns below; the size limits overwrite it with kTooLarge.
    refusal = Refusal::kMalformed;
    if (reader.Failed() || count == 0) return std::nullopt;
    if (count > kMaxBatchRanges) {
        refusal = Refusal::kTooLarge;
        return std::nullopt;
    }
    ParsedWrite parsed;
    std::size_t total = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        BatchItem item;
        item.address = reader.U32();
        item.length = reader.U32();
        if (reader.Failed()) return std::nullopt;
        // Testing the length alone first keeps the sum small enough not to wrap. With total at
        // 65000, a length of 600 gives 65600 and is refused.
        if (item.length > kMaxBatchBytes || total + item.length > kMaxBatchBytes) {
            refusal = Refusal::kTooLarge;
            return std::nullopt;
        }
        total += item.length;
        parsed.items.push_back(item);
    }
    // The data must fit exactly, with nothing left over: ranges of 4 and 2 bytes need a payload of
    // 2 + 16 + 6 = 24 bytes.
    if (reader.Remaining() != total) return std::nullopt;
    // Cannot run short, because the remaining bytes were just found equal to the sum of the
    // lengths.
    for (BatchItem& item : parsed.items) item.data = reader.Bytes(item.length);
    refusal = Refusal::kNone;
    return parsed;
}

std::pair<std::uint8_t, std::vector<std::uint8_t>> LinkServer::Handle(const tq::Frame& frame) {
    tq::ByteReader reader(frame.payload);
    switch (frame.type) {
        case tq::kHello: {
            std::int32_t values[4];
            for (auto& v : values) v = static_cast<std::int32_t>(reader.U32());
            const std::uint8_t version = reader.U8();
            // The order matters: Greet is reached only after all 17 bytes were read and the
            // version matched.
            if (reader.Failed() || version != tq::kProtocolVersion || !board_.Greet(values)) {
                return {tq::kRefuse, RefusalPayload(Refusal::kBadGreeting)};
            }
            const FirmwareInfo firmware = board_.Firmware();
            std::vector<std::uint8_t> out;
            tq::PutU8(out, tq::kProtocolVersion);
            tq::PutU16(out, firmware.version);
            tq::PutU32(out, firmware.build);
            tq::PutU32(out, tq::kMaxPayload);
            return {tq::kWelcome, out};
        }
        case tq::kWrite: {
            // Checked before parsing, so without a session even a malformed write is answered with
            // kNotOpen. A poll does it the other way round.
            if (!board_.SessionOpen()) return {tq::kRefuse, RefusalPayload(Refusal::kNotOpen)};
            Refusal refusal = Refusal::kNone;
            auto parsed = ParseWritePayload(frame.payload, refusal);
            if (!parsed) return {tq::kRefuse, RefusalPayload(refusal)};
            refusal = board_.ApplyBatch(parsed->items);
            if (refusal != Refusal::kNone) {
                // The address of the refused access is fetched from the board after the batch, so
                // the host learns where it failed.
                const auto info = board_.Running();
                return {tq::kRefuse, RefusalPayload(refusal, info.errorAddress)};
            }
            return {tq::kAck, {}};
        }
        case tq::kPoll: {
            const std::uint8_t tag = reader.U8();
            if (reader.Failed() || reader.Remaining() != 0) {
                return {tq::kRefuse, RefusalPayload(Refusal::kMalformed)};
            }
            if (!board_.SessionOpen()) return {tq::kRefuse, RefusalPayload(Refusal::kNotOpen)};
            auto answer = board_.AnswerRequest(tag);
            std::vector<std::uint8_t> out;
            tq::PutU8(out, tag);
            // The tag is already in the payload, so the host can match a missing answer to its
            // request too.
            if (!answer) return {tq::kNoAnswer, out};
            // The count travels as one byte, followed by the ranges and then their data joined
            // together.
            tq::PutU8(out, static_cast<std::uint8_t>(answer->ranges.size()));
            for (const auto& [address, length] : answer->ranges) {
                tq::PutU32(out, address);
                tq::PutU32(out, length);
            }
            tq::PutBytes(out, answer->data);
            return {tq::kAnswer, out};
        }
        case tq::kEcho:
            if (frame.payload.size() > kMaxEcho) {
                return {tq::kRefuse, RefusalPayload(Refusal::kTooLarge)};
            }
            return {tq::kEchoReply, frame.payload};
        case tq::kBye:
            board_.EndSession();
            return {tq::kAck, {}};
        case tq::kControl: {
            // Commands and their replies are plain text without a terminator; the frame length
            // marks the end.
            const std::string line(frame.payload.begin(), frame.payload.end());
            const std::string reply = board_.Command(line);
            return {tq::kControlReply, std::vector<std::uint8_t>(reply.begin(), reply.end())};
        }
        default:
            return {tq::kRefuse, RefusalPayload(Refusal::kMalformed)};
    }
}

std::vector<LinkServer::Reply> LinkServer::Receive(std::span<const std::uint8_t> bytes) {
    std::vector<Reply> replies;
    // The bytes may hold part of a frame or several frames; an unfinished one waits in decoder_
    // for the next call.
    decoder_.Feed(bytes);
    while (auto frame = decoder_.Next()) {
        // An absent board hears nothing and what it missed is gone; control frames are the
        // harness's own channel and always served, or "plug 0" would deafen it for good.
        if (frame->type != tq::kControl && !board_.Present()) {
            // After the board returns, a resent frame is carried out anew instead of being
            // answered from before the absence.
            haveLast_ = false;
            continue;
        }
        // Control frames are the test harness's own channel: faults never touch them.
        const FaultAction fault =
            frame->type == tq::kControl ? FaultAction{} : board_.NextFaultAction();
        // Dropped before Handle, so the frame has no effect on the board and is not cached; a
        // resend counts as new.
        if (fault.drop) continue;
        std::vector<std::uint8_t> reply;
        // Both sequence and CRC must match, since a sequence number can come round again with
        // other contents. A greeting is excluded so that each one reaches the board.
        if (haveLast_ && frame->sequence == lastSequence_ && frame->crc == lastCrc_ &&
            frame->type != tq::kHello) {
            // The host sent the same frame again (our reply was lost): answer it again
            // without carrying it out twice.
            reply = lastReply_;
        } else {
            auto [type, payload] = Handle(*frame);
            reply = tq::EncodeFrame(type, frame->sequence, payload);
            haveLast_ = true;
            lastSequence_ = frame->sequence;
            lastCrc_ = frame->crc;
            // Copied before the corruption below, so a resend is answered from the undamaged
            // reply.
            lastReply_ = reply;
        }
        // The modulo keeps the index inside the reply: corruptAt 20 in a 12-byte reply hits byte
        // 8. The XOR value is not zero, so the byte really changes.
        if (fault.corrupt && !reply.empty()) reply[fault.corruptAt % reply.size()] ^= 0x5A;
        replies.push_back({std::move(reply), fault.delay});
    }
    return replies;
}

void LinkServer::Restart() {
    decoder_.Clear();
    haveLast_ = false;
}

}  // namespace vboard
