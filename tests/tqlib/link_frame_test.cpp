/*
 * Checks the byte layout of link frames and how the receiving side finds them again after trouble.
 * Frames from EncodeFrame go through a FrameDecoder, behind noise, damage or an oversized length;
 * Feed hands it bytes and Next gives back a frame or nothing. A rejected frame may cost only
 * itself, so the intact one behind it must still come out. ByteReader is held to failing at the
 * end of its data.
 */
#include "tqlib/link_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace tq {
namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST(LinkFrame, LayoutIsSyncTypeSequenceLengthPayloadCrc) {
    const auto payload = Bytes({1, 2, 3});
    const auto frame = EncodeFrame(kWrite, 7, payload);
    ASSERT_EQ(frame.size(), kFrameHeaderSize + 3 + kFrameTrailerSize);
    EXPECT_EQ(frame[0], 0xA5);
    EXPECT_EQ(frame[1], 0x5A);
    EXPECT_EQ(frame[2], kWrite);
    EXPECT_EQ(frame[3], 7);
    EXPECT_EQ(LoadU32(frame.data() + 4), 3u);
    // CRC-32 (zlib) over type, sequence, length and payload.
    EXPECT_EQ(LoadU32(frame.data() + 11), Crc32(std::span(frame).subspan(2, 9)));
    EXPECT_EQ(Crc32(Bytes({'1', '2', '3', '4', '5', '6', '7', '8', '9'})), 0xCBF43926u);
}

TEST(LinkFrame, DecoderFindsFramesInNoiseAndAcrossFragments) {
    const auto a = EncodeFrame(kPoll, 1, Bytes({9}));
    const auto b = EncodeFrame(kAnswer, 2, Bytes({4, 5, 6, 7}));
    // The last noise byte equals the first sync byte, so the decoder sees A5 A5 5A and must drop
    // just one A5. Dropping both would lose frame a.
    std::vector<std::uint8_t> stream = Bytes({0x00, 0xA5, 0x13, 0xA5});
    stream.insert(stream.end(), a.begin(), a.end());
    stream.insert(stream.end(), b.begin(), b.end());

    FrameDecoder decoder;
    std::vector<Frame> frames;
    for (std::uint8_t byte : stream) {  // one byte at a time: the worst fragmentation
        decoder.Feed(std::span(&byte, 1));
        while (auto f = decoder.Next()) frames.push_back(*f);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, kPoll);
    EXPECT_EQ(frames[0].payload, Bytes({9}));
    EXPECT_EQ(frames[1].sequence, 2);
    EXPECT_EQ(frames[1].payload, Bytes({4, 5, 6, 7}));
    EXPECT_EQ(decoder.SkippedBytes(), 4u);
}

TEST(LinkFrame, DamagedFramesAreSkippedAndTheNextOneIsFound) {
    struct Case {
        const char* what;
        std::size_t byte;  // which byte of the first frame is damaged
    };
    const Case cases[] = {{"type", 2}, {"sequence", 3}, {"length", 4}, {"payload", 9}, {"crc", 12}};
    for (const Case& c : cases) {
        auto bad = EncodeFrame(kWrite, 1, Bytes({1, 2, 3, 4, 5}));
        // CRC-32 detects every single-bit error, so one flipped bit is enough to make the frame
        // invalid.
        bad[c.byte] ^= 0x01;
        const auto good = EncodeFrame(kAck, 2, {});
        FrameDecoder decoder;
        decoder.Feed(bad);
        decoder.Feed(good);
        auto frame = decoder.Next();
        ASSERT_TRUE(frame.has_value()) << c.what;
        EXPECT_EQ(frame->type, kAck) << c.what;
        EXPECT_FALSE(decoder.Next().has_value()) << c.what;
    }
}

TEST(LinkFrame, LengthOverTheLimitIsNoise) {
    std::vector<std::uint8_t> header = {0xA5, 0x5A, kWrite, 0};
    // Only a header is sent. A decoder that believed this length would wait for a payload that
    // never comes and hold back the good frame.
    PutU32(header, kMaxPayload + 1);
    const auto good = EncodeFrame(kAck, 3, {});
    FrameDecoder decoder;
    decoder.Feed(header);
    decoder.Feed(good);
    auto frame = decoder.Next();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->sequence, 3);
}

TEST(LinkFrame, ByteReaderStopsAtTheEnd) {
    const auto bytes = Bytes({1, 0, 2});
    ByteReader reader(bytes);
    EXPECT_EQ(reader.U16(), 1);
    // One byte, 2, is left for a two-byte read. The result is 0, not a partial value, and the
    // leftover byte is given up.
    EXPECT_EQ(reader.U16(), 0);
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_TRUE(reader.Bytes(1).empty());
}

}  // namespace
}  // namespace tq
