#include "board/board_settings.h"

#include <algorithm>
#include <vector>

#include "base/message_ids.h"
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

// A read whose request or answer was lost is asked again a few times (reading changes
// nothing on the board); a refusal is final. A request that never arrived counts as lost.
constexpr int kReadTries = 3;

ReadResult Read(BoardState& board, std::span<const MemRange> ranges) {
    ReadResult r = ReadResult::TimedOut;
    for (int attempt = 0; attempt < kReadTries; ++attempt) {
        r = ReadRanges(board, kRequestArea, ranges, ReadSend::Direct);
        if (r == ReadResult::Refused && board.Link().lastWriteUnanswered()) {
            r = ReadResult::TimedOut;
        }
        if (r != ReadResult::TimedOut) break;
    }
    return r;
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

bool ReadBoardSettings(BoardState& board, RomSettings& settings, std::u16string* robotName,
                       ReadResult* failure) {
    std::span<uint8_t> image = Image(board);
    // A partial read would mix the board's values with the record's: the record changes only
    // once every request was answered.
    RomSettings s = settings;
    std::u16string name = robotName ? *robotName : std::u16string();
    auto fail = [failure](ReadResult r) {
        if (failure) *failure = r;
        return false;
    };

    uint32_t namePointer = 0;
    uint32_t tablePointer = 0;
    ReadResult r = ReadResult::Answered;
    for (int attempt = 0; attempt < 2 && (namePointer == 0 || tablePointer == 0); ++attempt) {
        std::vector<MemRange> pointers;
        if (namePointer == 0) pointers.push_back({kNamePointer, 4});
        if (tablePointer == 0) pointers.push_back({kDeviceTablePointer, 4});
        r = Read(board, pointers);
        if (r == ReadResult::Refused) return fail(r);
        if (r != ReadResult::Answered) continue;
        if (namePointer == 0) namePointer = GetU32(image, kNamePointer);
        if (tablePointer == 0) tablePointer = GetU32(image, kDeviceTablePointer);
    }
    if (r != ReadResult::Answered) return fail(r);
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
    r = Read(board, basics);
    if (r != ReadResult::Answered) return fail(r);
    DecodeBasicBlock(std::span<const uint8_t, 14>(image.data() + kBasicSettings, 14), s);
    s.bootTimer = static_cast<int16_t>(GetU16(image, kRomBootTimer));
    s.firmwareVersion = GetU16(image, kFirmwareVersion);
    s.firmwareBuild = GetU32(image, kFirmwareBuild);
    if (nameKnown) name = RobotNameAt(image, namePointer);

    r = Read(board, {kInterpolation, kInterpolationSize});
    if (r != ReadResult::Answered) return fail(r);
    DecodeInterpolation(std::span<const uint8_t, 64>(image.data() + kInterpolation, 64), s);

    for (int k = 0; k < kServoOutputCount; ++k) {
        const uint32_t address = ServoRecordAddress(k);
        r = Read(board, {address, kServoRecordSize});
        if (r != ReadResult::Answered) return fail(r);
        DecodeServoRecord(std::span<const uint8_t, 16>(image.data() + address, 16),
                          s.servoOutputs[k]);
    }

    // An unknown table address leaves the devices as they were.
    if (InImage(tablePointer, kTableReadSize)) {
        r = Read(board, {tablePointer, kTableReadSize});
        if (r != ReadResult::Answered) return fail(r);
        const uint32_t parse = std::min<uint32_t>(kTableParseSize, tq::kImageSize - tablePointer);
        DecodeDeviceTable(image.subspan(tablePointer, parse), s);
    }
    settings = s;
    if (robotName && nameKnown) *robotName = name;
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
