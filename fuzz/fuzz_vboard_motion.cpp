// The board's motion player and stand-alone runner on arbitrary memory: a corrupt motion or
// script must end with an error code, never a crash or a read outside the memory map.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "tqlib/link_frame.h"
#include "vboard/board.h"
#include "vboard/memory_map.h"
#include "vboard/motion_player.h"
#include "vboard/standalone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::span<const std::uint8_t> motion(data + 3, std::min<std::size_t>(size - 3, 65536));

    // The player straight on the bytes, as RAM at the motion buffer and with ROM blank.
    static std::vector<std::uint8_t> ram(vboard::kRamSize, 0);
    static const std::vector<std::uint8_t> rom(vboard::kRomSize, 0xFF);
    std::uint8_t* buffer = ram.data() + (vboard::kMotionBuffer - vboard::kRamBase);
    std::fill_n(buffer, 65536, 0);
    std::copy(motion.begin(), motion.end(), buffer);
    const vboard::MemoryView view{rom, ram};
    vboard::MotionPlayer player;
    player.Start(vboard::kMotionBuffer,
                 static_cast<std::int16_t>(static_cast<std::int8_t>(data[0])));
    vboard::PlayerPose pose;
    for (int step = 0; step < 4096 && player.Next(view, pose) == vboard::MotionPlayer::Step::kPose;
         ++step) {
    }

    // The same bytes read as a mode switch's script or operation map.
    vboard::Standalone standalone;
    std::uint32_t fault = 0;
    if (standalone.Start(1 + data[1] % 2, vboard::kMotionBuffer, view, fault)) {
        vboard::ControllerState pad;
        pad.buttons = static_cast<std::uint16_t>(data[2] << 4 | data[1]);
        std::int16_t variables[vboard::kVariableCount] = {};
        for (int i = 0; i < 64; ++i) (void)standalone.Poll(pad, variables, i % 3 == 0);
    }

    // The whole board playing it from RAM for a while.
    vboard::Board& board = fuzz::TheBoard();
    board.Reset();
    fuzz::GreetBoard(board);
    std::vector<std::uint8_t> loops, start;
    tq::PutU16(loops, static_cast<std::uint16_t>(static_cast<std::int8_t>(data[0])));
    tq::PutU32(start, vboard::kMotionBuffer);
    const vboard::BatchItem items[] = {
        {vboard::kMotionBuffer, static_cast<std::uint32_t>(motion.size()), motion},
        {vboard::kLoopCount, 2, loops},
        {vboard::kPlayPointer, 4, start},
    };
    board.ApplyBatch(items);
    board.Advance(std::chrono::seconds(3));
    (void)board.Running();
    return 0;
}
