// The state of one virtual board and the rules that change it. Everything here runs with the
// board's mutex held (Board takes it); nothing in this header is part of the board's API.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "vboard/board.h"
#include "vboard/expansion_bus.h"
#include "vboard/firmware_image.h"
#include "vboard/flash.h"
#include "vboard/memory_map.h"
#include "vboard/motion_player.h"
#include "vboard/request_block.h"
#include "vboard/standalone.h"

namespace vboard {

class BoardImpl {
public:
    explicit BoardImpl(BoardConfig config);

    std::mutex mutex;

    // Runs the control periods and flash operations that are due by the clock.
    void CatchUp();
    bool Present() const { return plugged && !restarting; }
    Refusal ApplyBatch(std::span<const BatchItem> items);
    std::optional<Answer> AnswerRequest(std::uint8_t tag);
    // Power cycle: RAM cleared, requests and link session dropped, boot from ROM.
    void Boot();
    RunningInfo Running() const;
    void RunPeriod();
    std::vector<std::uint8_t> Read(std::uint32_t address, std::uint32_t length) const;

    std::uint16_t RamU16(std::uint32_t address) const;
    std::uint32_t RamU32(std::uint32_t address) const;
    void SetRamU16(std::uint32_t address, std::uint16_t value);
    void SetRamU32(std::uint32_t address, std::uint32_t value);
    std::uint8_t* Ram(std::uint32_t address) { return ram.data() + (address - kRamBase); }
    MemoryView View() const { return {flash.Bytes(), ram}; }
    void SetError(std::uint16_t code, std::uint32_t address);
    std::int64_t PeriodMicros() const;

    BoardConfig config;
    std::shared_ptr<Clock> clock;
    std::vector<std::uint8_t> ram;
    Flash flash;

    bool plugged = true;
    bool restarting = false;
    std::int64_t absentUntil = 0;
    bool session = false;

    // The registered read requests of the two areas, with the order they came in.
    struct Slot {
        std::optional<ReadRequest> request;
        std::uint64_t order = 0;
    };
    Slot slots[2];
    std::uint64_t requestCounter = 0;

    std::int64_t nextPeriodAt = 0;
    std::int64_t periodsSinceBoot = 0;
    std::int64_t bootPeriods = 0;  // the boot timer

    // The pose the axes are at and the move under way.
    std::array<std::int16_t, kAxisCount> axes{};
    struct Move {
        bool active = false;
        std::array<std::int16_t, kAxisCount> from{};
        std::array<std::int16_t, kAxisCount> to{};
        int elapsed = 0;
        int total = 1;
    } move;
    MotionPlayer player;
    Standalone standalone;

    ControllerState controller;
    double voltage = 7800.0;  // millivolts, before noise
    std::mt19937 noise;
    std::mt19937 faultDice;
    FaultConfig faults;
    FaultTally faultTally;

    ExpansionBus bus;
    bool batteryAlarm = false;
    bool batteryShutdown = false;

    std::array<int, kServoCount> servoPulses{};
    std::int64_t poweredSincePeriod = -1;  // period the servo power went on, -1 off

    FirmwareInfo firmware;
    std::optional<FirmwareInfo> pendingFirmware;
    int selectedMode = -1;
    int lastVoice = 0;
    std::vector<std::uint32_t> motionsStarted;
    std::vector<int> voicesPlayed;

private:
    Refusal Check(std::span<const BatchItem> items);
    std::optional<ReadRequest> PendingRequest(std::span<const BatchItem> items, std::uint32_t& area,
                                              Refusal& refusal);
    void React(std::span<const BatchItem> items);
    void WriteDefaults();
    void LoadSettingsFromRom();
    void StartMove(const std::array<std::int16_t, kAxisCount>& target, int axisCount, int time);
    void StepMove();
    void StepPlayer();
    void StartPlayer(std::uint32_t address, std::int16_t loops);
    void StopEverything();
    void ReportVoice(const std::array<std::int16_t, kAxisCount>& target, int axisCount);
    void ComputeServos();
    void CheckBattery();

public:
    void UpdateBoardWords();

private:
    void FinishFlash();
    void RequestRestart();
};

bool Touches(const BatchItem& item, std::uint32_t address, std::uint32_t length);

}  // namespace vboard
