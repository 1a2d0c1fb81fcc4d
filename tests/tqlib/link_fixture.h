// A link to an in-process virtual board on a manual clock, with helpers that follow the
// calling order of the board library (write batches; read requests sent with the pointer).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "tqlib/link_frame.h"
#include "tqlib/tqlib.h"
#include "vboard/clock.h"

namespace tq::testing {

using Ranges = std::vector<std::pair<int, int>>;

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        vboard::BoardConfig config;
        config.clock = clock;
        board = std::make_shared<vboard::Board>(config);
        TqOptions options;
        options.replyTimeout = std::chrono::milliseconds(20);
        link = std::make_unique<TqLink>(options, board);
        ASSERT_NE(Open(), 0);
    }

    int Open() {
        return link->tqOpen(kOpenValues[0], kOpenValues[1], kOpenValues[2], kOpenValues[3]);
    }

    std::uint8_t* Image(std::uint32_t address) { return link->tqMemory().data() + address; }
    void Stage(std::uint32_t address, std::initializer_list<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), Image(address));
    }

    int Write(const Ranges& ranges) {
        link->tqWriteInit();
        for (auto [address, length] : ranges) link->tqWritePush(address, length);
        link->tqWriteEnd();
        return link->tqWriteExec();
    }

    // Assembles and registers a request; returns the block size (tqReadEnd), -1 if refused.
    int Register(std::uint32_t area, int tag, const Ranges& ranges) {
        link->tqReadInit(static_cast<int>(area), tag);
        for (auto [address, length] : ranges) link->tqReadPush(address, length);
        const int n = link->tqReadEnd();
        StoreU32(Image(kReadPointerAddress), area);
        return Write({{static_cast<int>(kReadPointerAddress), 4}, {static_cast<int>(area), n}})
                   ? n
                   : -1;
    }

    bool Read(const Ranges& ranges, int tag = 9) {
        return Register(kRequestArea, tag, ranges) >= 0 && link->tqReadExec(tag) != 0;
    }

    std::uint16_t ImageU16(std::uint32_t address) { return LoadU16(Image(address)); }

    std::shared_ptr<vboard::ManualClock> clock = std::make_shared<vboard::ManualClock>();
    std::shared_ptr<vboard::Board> board;
    std::unique_ptr<TqLink> link;
};

}  // namespace tq::testing
