// A program connected to an in-process virtual board through the real link protocol, with
// short flash times and pauses recorded instead of slept.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "board/board_memory.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"
#include "tqlib/tqlib.h"
#include "vboard/board.h"

namespace pelvano::test {

using namespace std::chrono_literals;

class BoardLinkTest : public ::testing::Test {
protected:
    // Options for the board before SetUp makes it.
    virtual void Configure(vboard::BoardConfig&) {}

    void SetUp() override {
        vboard::BoardConfig config;
        config.eraseBlockTime = 300us;
        config.programPageTime = 30us;
        config.restartTime = 100ms;
        Configure(config);
        vb = std::make_shared<vboard::Board>(config);
        tq::TqOptions options;
        options.replyTimeout = 20ms;
        options.sendAttempts = 1;
        board().UseLink(std::make_unique<tq::TqLink>(options, vb));
        board().pause = [this](std::chrono::milliseconds time) { pauses.push_back(time); };
        ASSERT_TRUE(OpenLink(board()));
        board().onlineWanted = true;
    }

    BoardState& board() { return program.board; }

    std::vector<uint8_t> Peek(uint32_t address, uint32_t length) {
        return vb->Peek(address, length);
    }
    uint16_t PeekU16(uint32_t address) {
        auto b = Peek(address, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint32_t PeekU32(uint32_t address) {
        return PeekU16(address) | (static_cast<uint32_t>(PeekU16(address + 2)) << 16);
    }

    // Writes RAM words on the board directly through a batch.
    void PokeU16(uint32_t address, uint16_t value) {
        StageU16(board(), address, value);
        StageBatch(board(), {{address, 2}});
        ASSERT_TRUE(SendBatch(board()));
    }

    // Makes the board restart right after it accepts the next batch (the firmware-start words
    // ride along), so it hears nothing for a while: the following polls go unanswered.
    std::vector<MemRange> RestartAfterBatch() {
        StageU32(board(), board::kFirmwareImageAddress, 0x10000);
        StageU32(board(), board::kFirmwareImageLength, 16);
        return {{board::kFirmwareImageAddress, 8}};
    }
    // Waits for a restarted board and greets it again.
    void Reconnect() {
        for (int i = 0; i < 500 && !vb->Running().present; ++i) std::this_thread::sleep_for(2ms);
        ASSERT_TRUE(OpenLink(board()));
    }

    int Count16msPauses() const {
        int n = 0;
        for (auto p : pauses) n += p == 16ms;
        return n;
    }

    ScriptedHost host;
    TempDir dir;
    Program program{host, dir.path()};
    std::shared_ptr<vboard::Board> vb;
    std::vector<std::chrono::milliseconds> pauses;
};

}  // namespace pelvano::test
