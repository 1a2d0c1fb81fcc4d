// The KB-TQ220 memory map as the editor uses it. Every multi-byte value on the board is
// little-endian.
#pragma once

#include <cstdint>

namespace pelvano::board {

// RAM.
inline constexpr uint32_t kFlashWorkBlock = 0x200000;  // 16 bytes read during flash work
inline constexpr uint32_t kFlashWorkBlockSize = 16;
inline constexpr uint32_t kFirmwareVersion = 0x200004;       // u16, version x 256
inline constexpr uint32_t kRomWrittenWord = 0x200006;        // u16, written 1 after a ROM write
inline constexpr uint32_t kErrorAddress = 0x200008;          // u32, read then cleared
inline constexpr uint32_t kFlashState = 0x20000C;            // u16: 0 ready, 4 done, 5 failed
inline constexpr uint32_t kErrorCode = 0x20000E;             // u16, read then cleared
inline constexpr uint32_t kReadPointer = 0x200010;           // u32, address of the request block
inline constexpr uint32_t kFirmwareBuild = 0x200014;         // u32
inline constexpr uint32_t kFirmwareImageAddress = 0x200018;  // u32
inline constexpr uint32_t kFirmwareImageLength = 0x20001C;   // u32
inline constexpr uint32_t kNamePointer = 0x200020;           // u32, address of the robot name
inline constexpr uint32_t kBasicSettings = 0x200028;         // 14 bytes
inline constexpr uint32_t kDeviceTablePointer = 0x200038;    // u32
inline constexpr uint32_t kPlayPointer = 0x200080;           // u32, 0 = stopped
inline constexpr uint32_t kLoopCount = 0x200090;             // u16
inline constexpr uint32_t kLivePose = 0x200100;              // 64 x i16
inline constexpr uint32_t kLiveTime = 0x200180;              // u16
inline constexpr uint32_t kMotionStatus = 0x200182;          // u16
inline constexpr uint32_t kStopWord = 0x200184;              // u16, written 1 to stop
inline constexpr uint32_t kInterpolation = 0x2001C0;         // 64 bytes
inline constexpr uint32_t kServoRecords = 0x200200;          // 30 x 16 bytes
inline constexpr uint32_t kDeviceBuffer0 = 0x200400;         // two alternating 512-byte buffers
inline constexpr uint32_t kDeviceBuffer1 = 0x200600;
inline constexpr uint32_t kDeviceBufferSize = 512;
inline constexpr uint32_t kVariables = 0x200800;         // 256 x i16
inline constexpr uint32_t kSupplyVoltage = 0x2009DE;     // u16, millivolts
inline constexpr uint32_t kControllerStatus = 0x2009E0;  // 24 bytes
inline constexpr uint32_t kControllerStatusSize = 24;
inline constexpr uint32_t kControllerType = 0x2009E0;  // the controller status words
inline constexpr uint32_t kDigitalInputs = 0x2009E2;   // (the word at 0x2009E4 is not used)
inline constexpr uint32_t kVibration = 0x2009E6;
inline constexpr uint32_t kStickRx = 0x2009E8;
inline constexpr uint32_t kStickRy = 0x2009EA;
inline constexpr uint32_t kStickLx = 0x2009EC;
inline constexpr uint32_t kStickLy = 0x2009EE;
inline constexpr uint32_t kMapMode = 0x2009F0;           // MD0-MD3
inline constexpr uint32_t kServoPower = 0x2009F8;        // u16: 1 on, 0 off
inline constexpr uint32_t kFlashRequestArea = 0x200A00;  // read requests during flash work
inline constexpr uint32_t kRequestArea = 0x200B00;       // every other read request
inline constexpr uint32_t kMotionBuffer = 0x201A00;      // up to 1 MiB

inline constexpr uint32_t VariableAddress(int n) { return kVariables + 2u * n; }
inline constexpr uint32_t ServoRecordAddress(int k) { return kServoRecords + 16u * k; }

// Sizes of the settings records.
inline constexpr uint32_t kBasicSettingsSize = 14;
inline constexpr uint32_t kInterpolationSize = 64;
inline constexpr uint32_t kServoRecordSize = 16;
inline constexpr uint32_t kServoRecordWritten = 14;  // bytes 14-15 are never written
inline constexpr uint32_t kRobotNameSize = 16;

// ROM (flash in 32 KB erase blocks and 512-byte program pages).
inline constexpr uint32_t kEraseBlockSize = 0x8000;
inline constexpr uint32_t kProgramPageSize = 512;
inline constexpr uint32_t kRomBasicSettings = 0x128;
inline constexpr uint32_t kRomBootTimer = 0x12E;  // i16, inside the basic block
inline constexpr uint32_t kRomInterpolation = 0x2C0;
inline constexpr uint32_t kRomServoRecords = 0x300;
inline constexpr uint32_t kRomDeviceTable = 0x500;
inline constexpr uint32_t kRomVoiceArea = 0x10000;

inline constexpr uint32_t RomServoRecordAddress(int k) { return kRomServoRecords + 16u * k; }

// Flash state words.
inline constexpr int kFlashStateReady = 0;
inline constexpr int kFlashStateErasing = 1;
inline constexpr int kFlashStateProgramming = 2;
inline constexpr int kFlashStateDone = 4;
inline constexpr int kFlashStateFailed = 5;

}  // namespace pelvano::board
