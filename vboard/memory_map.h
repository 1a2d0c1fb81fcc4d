// The KB-TQ220 memory map as the virtual board implements it. ROM (flash) fills
// 0x000000-0x1FFFFF, RAM 0x200000-0x3FFFFF; all values little-endian.
#pragma once

#include <cstdint>

namespace vboard {

inline constexpr std::uint32_t kMapSize = 0x400000;
inline constexpr std::uint32_t kRomSize = 0x200000;
inline constexpr std::uint32_t kRamBase = 0x200000;
inline constexpr std::uint32_t kRamSize = 0x200000;
inline constexpr std::uint32_t kEraseBlockSize = 0x8000;
inline constexpr std::uint32_t kPageSize = 0x200;

// RAM words.
inline constexpr std::uint32_t kFirmwareVersion = 0x200004;
inline constexpr std::uint32_t kRomWritten = 0x200006;
inline constexpr std::uint32_t kErrorAddress = 0x200008;
inline constexpr std::uint32_t kFlashState = 0x20000C;
inline constexpr std::uint32_t kErrorCode = 0x20000E;
inline constexpr std::uint32_t kRequestPointer = 0x200010;
inline constexpr std::uint32_t kFirmwareBuild = 0x200014;
inline constexpr std::uint32_t kFirmwareImageAddress = 0x200018;
inline constexpr std::uint32_t kFirmwareImageLength = 0x20001C;
inline constexpr std::uint32_t kNamePointer = 0x200020;
inline constexpr std::uint32_t kBasicSettings = 0x200028;  // 14 bytes
inline constexpr std::uint32_t kDeviceTablePointer = 0x200038;
inline constexpr std::uint32_t kRobotName = 0x200060;  // the board's copy, 16 bytes
inline constexpr std::uint32_t kPlayPointer = 0x200080;
inline constexpr std::uint32_t kLoopCount = 0x200090;
inline constexpr std::uint32_t kLivePose = 0x200100;  // 64 x i16
inline constexpr std::uint32_t kLiveTime = 0x200180;
inline constexpr std::uint32_t kMotionStatus = 0x200182;
inline constexpr std::uint32_t kStopWord = 0x200184;
inline constexpr std::uint32_t kInterpolation = 0x2001C0;  // 64 bytes
inline constexpr std::uint32_t kServoRecords = 0x200200;   // 30 x 16 bytes
inline constexpr std::uint32_t kDeviceBuffer0 = 0x200400;
inline constexpr std::uint32_t kDeviceBuffer1 = 0x200600;
inline constexpr std::uint32_t kVariables = 0x200800;  // 256 x i16
inline constexpr std::uint32_t kSupplyVoltage = 0x2009DE;
inline constexpr std::uint32_t kControllerStatus = 0x2009E0;  // 24 bytes
inline constexpr std::uint32_t kServoPower = 0x2009F8;
inline constexpr std::uint32_t kFlashRequestArea = 0x200A00;
inline constexpr std::uint32_t kRequestArea = 0x200B00;
inline constexpr std::uint32_t kMotionBuffer = 0x201A00;

// ROM layout of the settings area.
inline constexpr std::uint32_t kRomHeader0 = 0x000;  // u32 0x100 on a written ROM
inline constexpr std::uint32_t kRomHeader1 = 0x004;  // u32 0x400
inline constexpr std::uint32_t kRomNamePointer = 0x120;
inline constexpr std::uint32_t kRomVoiceTablePointer = 0x124;
inline constexpr std::uint32_t kRomBasicSettings = 0x128;
inline constexpr std::uint32_t kRomBootTimer = 0x12E;
inline constexpr std::uint32_t kRomDeviceTablePointer = 0x138;
inline constexpr std::uint32_t kRomModeSwitches = 0x140;  // 10 x 4 bytes
inline constexpr std::uint32_t kRomInterpolation = 0x2C0;
inline constexpr std::uint32_t kRomServoRecords = 0x300;
inline constexpr std::uint32_t kRomDeviceTable = 0x500;
inline constexpr std::uint32_t kRomVoiceArea = 0x10000;

inline constexpr int kAxisCount = 64;
inline constexpr int kServoCount = 30;
inline constexpr int kVariableCount = 256;
inline constexpr int kModeSwitchCount = 10;

// Board error codes at 0x20000E (the address of the fault goes to 0x200008).
enum ErrorCode : std::uint16_t {
    kErrorNone = 0,
    kErrorOutOfMap = 1,      // an access outside the memory map
    kErrorRomWrite = 2,      // ROM written outside flash work
    kErrorBadRequest = 3,    // a read request that does not parse
    kErrorFlashProgram = 4,  // programming needed a bit that only erasing sets
    kErrorMotion = 8,        // the motion player met a corrupt motion
    kErrorScript = 9,        // a stand-alone script or map that does not parse
};

// Motion status word values.
enum StatusWord : std::uint16_t {
    kStatusBooting = 0,      // until the boot timer has run out
    kStatusIdle = 1,         // idle, servos off
    kStatusIdlePowered = 2,  // idle, servos on
    kStatusMoving = 6,       // a live pose is being approached
    kStatusPlaying = 7,      // the motion player runs
};

// Flash state word values.
enum FlashStateWord : std::uint16_t {
    kFlashReady = 0,
    kFlashErasing = 1,
    kFlashProgramming = 2,
    kFlashDone = 4,
    kFlashFailed = 5,
};

}  // namespace vboard
