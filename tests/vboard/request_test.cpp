// Read requests: the block at a request area, registered through the pointer at 0x200010,
// answered by tag with fresh data as long as it stays registered.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "vboard/request_block.h"

namespace vboard::testing {
namespace {

// Checks how a host asks for board data: it writes a block listing address ranges, points the
// board at it and then fetches answers by tag. Block builds those bytes, a 4-byte header followed
// by 8 bytes for each range, and can be given a wrong marker. The parser is tested on its own
// first, then the whole path through Batch and AnswerRequest. A pointer takes effect only if the
// block it leads to is valid, and otherwise the entire batch is dropped.
Bytes Block(std::uint8_t tag, std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges,
            std::uint8_t marker = tq::kRequestMarker) {
    Bytes out = {marker, tag};
    tq::PutU16(out, static_cast<std::uint16_t>(ranges.size()));
    for (auto [a, n] : ranges) {
        tq::PutU32(out, a);
        tq::PutU32(out, n);
    }
    return out;
}

TEST(RequestBlock, ParsesOnlyWellFormedBlocks) {
    struct Case {
        const char* what;
        Bytes block;
        bool ok;
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> many(32, {0x200000, 2});
    // The map ends at 0x400000, so two bytes at 0x3FFFFE just fit and two at 0x3FFFFF do not. In
    // the wrapping case a 32-bit sum would come to 0x1FFFFF and look valid. 0x8000 + 0x8001 is one
    // byte over 64 KiB.
    const Case cases[] = {
        {"one range", Block(9, {{0x200182, 2}}), true},
        {"ROM and RAM", Block(9, {{0x12E, 2}, {0x3FFFFE, 2}}), true},
        {"31 ranges", Block(9, {many.begin(), many.begin() + 31}), true},
        {"32 ranges", Block(9, many), false},
        {"no range", Block(9, {}), false},
        {"wrong marker", Block(9, {{0x200182, 2}}, 0x00), false},
        {"zero length", Block(9, {{0x200182, 0}}), false},
        {"past the map", Block(9, {{0x3FFFFF, 2}}), false},
        {"address past the map", Block(9, {{0x400000, 1}}), false},
        {"wrapping length", Block(9, {{0x200000, 0xFFFFFFFF}}), false},
        {"over 64 KiB in all", Block(9, {{0x200000, 0x8000}, {0x210000, 0x8001}}), false},
        {"truncated", Bytes{tq::kRequestMarker, 9, 1, 0, 0x82, 0x01}, false},
    };
    for (const Case& c : cases) {
        auto parsed = ParseRequestBlock(c.block);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.what;
    }
    auto parsed = ParseRequestBlock(Block(77, {{0x200182, 2}, {0x2009E0, 24}}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->tag, 77);
    ASSERT_EQ(parsed->ranges.size(), 2u);
    EXPECT_EQ(parsed->ranges[1], (std::pair<std::uint32_t, std::uint32_t>{0x2009E0, 24}));
}

using Requests = BoardFixture;

TEST_F(Requests, AnsweredByTagWithFreshDataWhileRegistered) {
    EXPECT_FALSE(board->AnswerRequest(9)) << "nothing registered yet";
    ASSERT_EQ(Batch({{kRequestArea, Block(9, {{0x200900, 2}, {0x12E, 2}})},
                     {kRequestPointer, U32Bytes(kRequestArea)}}),
              Refusal::kNone);
    auto answer = board->AnswerRequest(9);
    ASSERT_TRUE(answer);
    // The data of the ranges is joined in the order asked for: two bytes of cleared RAM, then two
    // of erased flash.
    EXPECT_EQ(answer->data, (Bytes{0, 0, 0xFF, 0xFF}));
    EXPECT_FALSE(board->AnswerRequest(10));

    ASSERT_EQ(WriteU16(0x200900, 0xBEEF), Refusal::kNone);
    answer = board->AnswerRequest(9);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->data[0], 0xEF) << "each answer reads the board again";

    board->Reset();
    // Greeting the board first rules out a missing session as the reason for getting no answer.
    Greet();
    EXPECT_FALSE(board->AnswerRequest(9)) << "a reset forgets the requests";
}

TEST_F(Requests, ABadBlockOrPointerIsRefusedAndNothingIsApplied) {
    struct Case {
        const char* what;
        std::uint32_t pointer;
        Bytes block;
        std::uint32_t errorAddress;
    };
    const Case cases[] = {
        {"pointer to no area", 0x200C00, Block(9, {{0x200900, 2}}), kRequestPointer},
        {"range outside the map", kRequestArea, Block(9, {{0x3FFFFF, 4}}), kRequestArea + 4},
        {"bad marker", kFlashRequestArea, Block(9, {{0x200900, 2}}, 0x77), kFlashRequestArea},
    };
    for (const Case& c : cases) {
        // A pointer to no area still gets a good block in the normal area, so that the pointer is
        // the only fault and its address is the one reported.
        const std::uint32_t area = c.pointer == 0x200C00 ? kRequestArea : c.pointer;
        EXPECT_EQ(
            Batch(
                {{0x200900, U16Bytes(5)}, {area, c.block}, {kRequestPointer, U32Bytes(c.pointer)}}),
            Refusal::kBadRequest)
            << c.what;
        // The first write of the batch is valid by itself, so a value still at 0 shows that the
        // batch was refused as a whole.
        EXPECT_EQ(U16(0x200900), 0) << c.what;
        EXPECT_EQ(board->Running().errorCode, kErrorBadRequest) << c.what;
        EXPECT_EQ(board->Running().errorAddress, c.errorAddress) << c.what;
        EXPECT_FALSE(board->AnswerRequest(9)) << c.what;
    }
}

TEST_F(Requests, OutOfMapWritesAreRefusedWithTheirAddress) {
    EXPECT_EQ(Write(0x3FFFFF, Bytes(2, 1)), Refusal::kOutOfMap);
    EXPECT_EQ(board->Running().errorCode, kErrorOutOfMap);
    // The address reported is where the write starts, although only its second byte lies outside
    // the map.
    EXPECT_EQ(board->Running().errorAddress, 0x3FFFFFu);
    EXPECT_EQ(Write(0x500000, Bytes(1, 1)), Refusal::kOutOfMap);
}

}  // namespace
}  // namespace vboard::testing
