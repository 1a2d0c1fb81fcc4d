// Frames of the link protocol (PROTOCOL.md): the encoder, the streaming decoder that finds
// frames in a byte stream after noise or corruption, and little-endian helpers. Shared by the
// library and the virtual board's link server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tq {

inline constexpr std::uint8_t kSync0 = 0xA5;
inline constexpr std::uint8_t kSync1 = 0x5A;
inline constexpr std::size_t kFrameHeaderSize = 8;   // sync (2), type, sequence, length (4)
inline constexpr std::size_t kFrameTrailerSize = 4;  // CRC-32
inline constexpr std::uint32_t kMaxPayload = 69632;  // 64 KiB of data plus range tables
inline constexpr std::uint8_t kProtocolVersion = 1;

enum FrameType : std::uint8_t {
    // host to board
    kHello = 0x01,
    kWrite = 0x02,
    kPoll = 0x03,
    kEcho = 0x04,
    kBye = 0x05,
    kControl = 0x10,
    // board to host
    kRefuse = 0x7F,
    kAck = 0x80,
    kWelcome = 0x81,
    kAnswer = 0x83,
    kNoAnswer = 0x84,
    kEchoReply = 0x85,
    kControlReply = 0x90,
};

// The read-request block the library assembles in the image at a request area: marker,
// tag, range count (u16), then per range u32 address and u32 length.
inline constexpr std::uint8_t kRequestMarker = 0x51;
inline constexpr std::size_t kRequestHeaderSize = 4;
inline constexpr std::size_t kRequestEntrySize = 8;
inline constexpr std::size_t kRequestMaxRanges = 31;
inline constexpr std::size_t kRequestMaxBytes = 65536;

struct Frame {
    std::uint8_t type = 0;
    std::uint8_t sequence = 0;
    std::vector<std::uint8_t> payload;
    std::uint32_t crc = 0;  // as received (or as sent)
};

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// The bytes of one frame; the payload must not exceed kMaxPayload.
std::vector<std::uint8_t> EncodeFrame(std::uint8_t type, std::uint8_t sequence,
                                      std::span<const std::uint8_t> payload);

// Finds frames in a byte stream. Bytes that do not form a valid frame (no sync, a length over
// the limit, a wrong CRC) are skipped one at a time, so the decoder always resynchronises.
class FrameDecoder {
public:
    void Feed(std::span<const std::uint8_t> bytes);
    // The next complete, valid frame, if the bytes fed so far hold one.
    std::optional<Frame> Next();
    void Clear();
    // Bytes skipped as noise since the decoder was made or cleared.
    std::size_t SkippedBytes() const { return skipped_; }

private:
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
    std::size_t skipped_ = 0;
};

// Little-endian access with bounds checks; a read past the end sets failed and gives 0.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::span<const std::uint8_t> Bytes(std::size_t count);
    std::size_t Remaining() const { return failed_ ? 0 : bytes_.size() - position_; }
    bool Failed() const { return failed_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

// The data of an answer payload (tag, range count, ranges, data) if it answers exactly this
// request: same tag, same ranges in the same order, and all their bytes; else nullopt.
std::optional<std::span<const std::uint8_t>> AnswerData(
    std::span<const std::uint8_t> payload, std::uint8_t tag,
    std::span<const std::pair<std::uint32_t, std::uint32_t>> ranges);

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t value);
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value);
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value);
void PutBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes);

inline std::uint16_t LoadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void StoreU16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace tq
