#include "board/board_settings.h"

#include <algorithm>
#include <vector>

#include "base/messages.h"
#include "base/text.h"
#include "board/board_context.h"
#include "board/board_memory.h"
#include "board/rom_image.h"
#include "board/settings_encoding.h"
#include "tqlib/tqlib.h"

namespace pelvano {

using namespace std::chrono_literals;
using namespace board;

namespace {

constexpr uint32_t kTableReadSize = 512;
constexpr uint32_t kTableParseSize = 1024;
constexpr uint32_t kTableBatch = 250;

// A pointer read from the board names `length` bytes inside the image; 0 means not known.
bool InImage(uint32_t pointer, uint32_t length) {
    return pointer != 0 && pointer <= tq::kImageSize && length <= tq::kImageSize - pointer;
}

ReadResult Read(BoardState& board, std::span<const MemRange> ranges) {
    return ReadRanges(board, kRequestArea, ranges, ReadSend::Direct);
}

ReadResult Read(BoardState& board, MemRange range) {
    return Read(board, std::span<const MemRange>(&range, 1));
}

std::u16string RobotNameAt(std::span<const uint8_t> image, uint32_t pointer) {
    const uint8_t* name = image.data() + pointer;
    size_t length = 0;
    while (length < kRobotNameSize - 1 && name[length] != 0) ++length;
    return CutText(FromAnsi(std::string(reinterpret_cast<const char*>(name), length)),
                   kRobotNameSize - 1);
}

}  // namespace

bool ReadBoardSettings(BoardState& board, RomSettings& s, std::u16string* robotName) {
    std::span<uint8_t> image = Image(board);

    uint32_t namePointer = 0;
    uint32_t tablePointer = 0;
    for (int attempt = 0; attempt < 2 && (namePointer == 0 || tablePointer == 0); ++attempt) {
        std::vector<MemRange> pointers;
        if (namePointer == 0) pointers.push_back({kNamePointer, 4});
        if (tablePointer == 0) pointers.push_back({kDeviceTablePointer, 4});
        ReadResult r = Read(board, pointers);
        if (r == ReadResult::Refused) return false;
        if (r != ReadResult::Answered) continue;
        if (namePointer == 0) namePointer = GetU32(image, kNamePointer);
        if (tablePointer == 0) tablePointer = GetU32(image, kDeviceTablePointer);
    }
    // The next ApplySettingsToRam writes the buffer the board is not using (after a reset the
    // board is back on the first one).
    if (tablePointer == kDeviceBuffer0 || tablePointer == kDeviceBuffer1) {
        board.deviceBuffer.store(tablePointer);
    }

    std::vector<MemRange> basics = {{kBasicSettings, kBasicSettingsSize},
                                    {kRomBootTimer, 2},
                                    {kFirmwareVersion, 2},
                                    {kFirmwareBuild, 4}};
    const bool nameKnown = InImage(namePointer, kRobotNameSize);
    if (nameKnown) basics.push_back({namePointer, kRobotNameSize});
    ReadResult r = Read(board, basics);
    if (r == ReadResult::Refused) return false;
    if (r == ReadResult::Answered) {
        DecodeBasicBlock(std::span<const uint8_t, 14>(image.data() + kBasicSettings, 14), s);
        s.bootTimer = static_cast<int16_t>(GetU16(image, kRomBootTimer));
        s.firmwareVersion = GetU16(image, kFirmwareVersion);
        s.firmwareBuild = GetU32(image, kFirmwareBuild);
        if (robotName && nameKnown) *robotName = RobotNameAt(image, namePointer);
    }

    r = Read(board, {kInterpolation, kInterpolationSize});
    if (r == ReadResult::Refused) return false;
    if (r == ReadResult::Answered) {
        DecodeInterpolation(std::span<const uint8_t, 64>(image.data() + kInterpolation, 64), s);
    }

    for (int k = 0; k < kServoOutputCount; ++k) {
        const uint32_t address = ServoRecordAddress(k);
        r = Read(board, {address, kServoRecordSize});
        if (r == ReadResult::Refused) return false;
        if (r == ReadResult::Answered) {
            DecodeServoRecord(std::span<const uint8_t, 16>(image.data() + address, 16),
                              s.servoOutputs[k]);
        }
    }

    // An unknown table address leaves the devices as they were; the table is parsed from the
    // image whether the read was answered or not.
    if (InImage(tablePointer, kTableReadSize)) {
        r = Read(board, {tablePointer, kTableReadSize});
        if (r == ReadResult::Refused) return false;
        const uint32_t parse = std::min<uint32_t>(kTableParseSize, tq::kImageSize - tablePointer);
        DecodeDeviceTable(image.subspan(tablePointer, parse), s);
    }
    return true;
}

bool ApplySettingsToRam(BoardContext& program, const RomSettings& s) {
    BoardState& board = program.board;
    // The devices that fit are applied; the user learns that the others are left out (before
    // the link is taken, so that the connection goes on while the message shows).
    const DeviceTableImage table = EncodeDeviceTableRam(s);
    if (table.truncated) {
        ShowMessage(program, kMsgTooManyDevices, MsgIcon::Error, MsgButtons::Ok, {},
                    MsgOwner::Current);
    }
    LinkGuard guard;
    if (WaitForLink(board, guard) != 1) {
        if (board.playState.load() == kPlayIdle) {
            ShowMessage(program, kMsgLinkTimeout, MsgIcon::Error, MsgButtons::Ok, {},
                        MsgOwner::Current);
        }
        return false;
    }
    std::span<uint8_t> image = Image(board);
    bool accepted = true;

    EncodeBasicBlock(s, std::span<uint8_t, 14>(image.data() + kBasicSettings, 14));
    EncodeInterpolation(s, std::span<uint8_t, 64>(image.data() + kInterpolation, 64));
    StageBatch(board, {{kBasicSettings, kBasicSettingsSize}, {kInterpolation, kInterpolationSize}});
    if (ExecWrite(board) != 1) accepted = false;
    board.Pause(64ms);

    for (int k = 0; k < kServoOutputCount; ++k) {
        const uint32_t address = ServoRecordAddress(k);
        EncodeServoRecord(s.servoOutputs[k], std::span<uint8_t, 16>(image.data() + address, 16));
        StageBatch(board, {{address, kServoRecordWritten}});
        if (ExecWrite(board) != 1) {
            accepted = false;
            break;
        }
        board.Pause(32ms);
    }

    // The new table goes into the buffer the board does not use, and the board is switched
    // to it only once all of it arrived: the board never runs on a half-written table.
    const uint32_t buffer =
        board.deviceBuffer.load() == kDeviceBuffer1 ? kDeviceBuffer0 : kDeviceBuffer1;
    const auto size = static_cast<uint32_t>(table.bytes.size());
    std::copy(table.bytes.begin(), table.bytes.end(), image.begin() + buffer);
    bool tableSent = true;
    for (uint32_t offset = 0; offset < size; offset += kTableBatch) {
        StageBatch(board, {{buffer + offset, std::min(kTableBatch, size - offset)}});
        if (ExecWrite(board) != 1) {
            tableSent = false;
            break;
        }
        board.Pause(80ms);
    }
    if (!tableSent) return false;

    StageU32(board, kDeviceTablePointer, buffer);
    StageBatch(board, {{kDeviceTablePointer, 4}});
    if (ExecWrite(board) != 1) return false;
    board.deviceBuffer.store(buffer);
    board.Pause(80ms);
    const MemRange readBack[] = {{buffer, size}};
    if (ReadRanges(board, kRequestArea, readBack) == ReadResult::Refused) accepted = false;
    return accepted;
}

}  // namespace pelvano
