/*
 * Packs payloads into checksummed frames and recovers them from a byte stream that may arrive in
 * any pieces. Feed appends to one buffer and Next reads from start_, so a caller calls Feed, then
 * Next until it returns nothing. ByteReader and AnswerData take payloads apart, and the Put
 * functions build them, low byte first.
 */
#include "tqlib/link_frame.h"

#include <zlib.h>

namespace tq {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as uInt; frames stay far below that, but loop to be safe.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 1u << 30);
        crc = crc32(crc, bytes.data() + done, static_cast<uInt>(chunk));
        done += chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

std::vector<std::uint8_t> EncodeFrame(std::uint8_t type, std::uint8_t sequence,
                                      std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> out;
    out.reserve(kFrameHeaderSize + payload.size() + kFrameTrailerSize);
    out.push_back(kSync0);
    out.push_back(kSync1);
    out.push_back(type);
    out.push_back(sequence);
    PutU32(out, static_cast<std::uint32_t>(payload.size()));
    PutBytes(out, payload);
    // The checksum covers type, sequence, length and payload but not the two sync bytes; a 16-byte
    // payload makes a frame of 8 + 16 + 4 = 28 bytes.
    const std::uint32_t crc = Crc32(std::span(out).subspan(2));
    PutU32(out, crc);
    return out;
}

void FrameDecoder::Feed(std::span<const std::uint8_t> bytes) {
    // Drop what was consumed before growing, so the buffer holds at most one frame's worth.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        // At least half the buffer is spent here, so no more bytes are moved than dropped: with 60
        // of 100 used, 40 move.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<Frame> FrameDecoder::Next() {
    while (true) {
        const std::size_t available = buffer_.size() - start_;
        if (available < 2) return std::nullopt;
        const std::uint8_t* p = buffer_.data() + start_;
        if (p[0] != kSync0 || p[1] != kSync1) {
            ++start_;
            ++skipped_;
            continue;
        }
        if (available < kFrameHeaderSize) return std::nullopt;
        const std::uint32_t length = LoadU32(p + 4);
        // Checked before waiting for the rest, or a corrupt length could hold the decoder up for
        // gigabytes.
        if (length > kMaxPayload) {
            ++start_;
            ++skipped_;
            continue;
        }
        const std::size_t total = kFrameHeaderSize + length + kFrameTrailerSize;
        if (available < total) return std::nullopt;
        const std::uint32_t crc = LoadU32(p + kFrameHeaderSize + length);
        if (Crc32(std::span(p + 2, kFrameHeaderSize - 2 + length)) != crc) {
            // Only one byte is given up, since a real frame may start inside the false one.
            ++start_;
            ++skipped_;
            continue;
        }
        Frame frame;
        frame.type = p[2];
        frame.sequence = p[3];
        frame.payload.assign(p + kFrameHeaderSize, p + kFrameHeaderSize + length);
        frame.crc = crc;
        start_ += total;
        return frame;
    }
}

void FrameDecoder::Clear() {
    buffer_.clear();
    start_ = 0;
    skipped_ = 0;
}

// An empty span means failure, and the 0 then looks like a real one until Failed is asked.
std::uint8_t ByteReader::U8() {
    auto b = Bytes(1);
    return b.empty() ? 0 : b[0];
}

std::uint16_t ByteReader::U16() {
    auto b = Bytes(2);
    return b.empty() ? 0 : LoadU16(b.data());
}

std::uint32_t ByteReader::U32() {
    auto b = Bytes(4);
    return b.empty() ? 0 : LoadU32(b.data());
}

std::span<const std::uint8_t> ByteReader::Bytes(std::size_t count) {
    // The subtraction cannot wrap because position_ stays within the size. Once failed, every
    // later read fails too.
    if (failed_ || count > bytes_.size() - position_) {
        failed_ = true;
        return {};
    }
    auto out = bytes_.subspan(position_, count);
    position_ += count;
    return out;
}

std::optional<std::span<const std::uint8_t>> AnswerData(
    std::span<const std::uint8_t> payload, std::uint8_t tag,
    std::span<const std::pair<std::uint32_t, std::uint32_t>> ranges) {
    ByteReader reader(payload);
    if (reader.U8() != tag || reader.U8() != ranges.size()) return std::nullopt;
    std::size_t total = 0;
    for (const auto& [address, length] : ranges) {
        if (reader.U32() != address || reader.U32() != length) return std::nullopt;
        total += length;
    }
    // Reads past the end gave zeros that may have matched, so Failed is checked too. Ranges of 4
    // and 8 bytes need 2 + 16 + 12 = 30 bytes in all.
    if (reader.Failed() || reader.Remaining() != total) return std::nullopt;
    // The span points into payload, which must outlive it.
    return reader.Bytes(total);
}

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t value) { out.push_back(value); }

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace tq
