/*
 * Keeps the RAM, flash and link state of one virtual board and changes them through three paths:
 * boot, batches written by the host, and the passing of time. Boot rebuilds RAM from the ROM
 * settings or from defaults. A batch is checked as a whole, then written, and then the control
 * words it touched start or stop motions, moves, servo power or a restart. CatchUp compares the
 * clock with the due times and runs flash operations and control periods that have come due. RAM
 * is the common ground: settings and commands are read from it when needed, and status is
 * published back into it.
 */
#include "vboard/board_impl.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "tqlib/link_frame.h"
#include "vboard/firmware_image.h"

namespace vboard {

namespace {
constexpr std::int64_t kDefaultPeriod = 10000;  // microseconds
// Without this floor a period setting of 1 would make CatchUp run 1000 periods for each
// millisecond of clock time.
constexpr std::int64_t kMinPeriod = 1000;
// A board far behind its clock (a long idle daemon) runs at most this many periods at once.
constexpr int kMaxCatchUpPeriods = 20000;
// Bytes of a request area that are handed to the request parser.
constexpr std::uint32_t kRequestAreaSpan = 0x100;
// ROM address at which a firmware image has to be staged; it also limits the image length to the
// ROM that follows it.
constexpr std::uint32_t kFirmwareStage = 0x10000;
}  // namespace

// Compares half-open ranges: an item of 4 bytes at 0x100 does not touch 0x104. Erase items have
// length 0 and touch nothing, so they cannot trigger a control word.
bool Touches(const BatchItem& item, std::uint32_t address, std::uint32_t length) {
    return item.length > 0 && item.address < address + length &&
           address < item.address + item.length;
}

// cfg is moved into config first, so the later initializers must read config. The dice for faults
// get a seed of their own, 7920 for a seed of 1, which keeps their draws apart from the voltage
// noise.
BoardImpl::BoardImpl(BoardConfig cfg)
    : config(std::move(cfg)),
      clock(config.clock ? config.clock : std::make_shared<RealClock>()),
      ram(kRamSize, 0),
      noise(config.seed),
      faultDice(config.seed * 7919u + 1u),
      faults(config.faults),
      bus(config.seed),
      firmware{config.firmwareVersion, config.firmwareBuild} {
    bus.SetAttached(config.devices);
    Boot();
}

// The four RAM accessors take board addresses and subtract kRamBase without a range check; the
// caller must pass an address whose bytes all lie in RAM.
std::uint16_t BoardImpl::RamU16(std::uint32_t address) const {
    return tq::LoadU16(ram.data() + (address - kRamBase));
}
std::uint32_t BoardImpl::RamU32(std::uint32_t address) const {
    return tq::LoadU32(ram.data() + (address - kRamBase));
}
void BoardImpl::SetRamU16(std::uint32_t address, std::uint16_t value) {
    tq::StoreU16(Ram(address), value);
}
void BoardImpl::SetRamU32(std::uint32_t address, std::uint32_t value) {
    tq::StoreU32(Ram(address), value);
}

// The error words hold just the latest error. During a restart nothing is recorded.
void BoardImpl::SetError(std::uint16_t code, std::uint32_t address) {
    if (restarting) return;
    SetRamU16(kErrorCode, code);
    SetRamU32(kErrorAddress, address);
}

// The setting is read from RAM on each call, so a host write changes the pace without a reboot.
// Zero gives 10000, and 500 is raised to 1000.
std::int64_t BoardImpl::PeriodMicros() const {
    const std::int64_t clock32 = RamU32(kBasicSettings + 8);
    if (clock32 == 0) return kDefaultPeriod;
    return std::max(clock32, kMinPeriod);
}

// A range that the view cannot read gives an empty vector, not zeros.
std::vector<std::uint8_t> BoardImpl::Read(std::uint32_t address, std::uint32_t length) const {
    std::vector<std::uint8_t> out(length, 0);
    if (!View().Read(address, length, out.data())) out.clear();
    return out;
}

// --- boot -----------------------------------------------------------------------------

void BoardImpl::Boot() {
    std::memset(ram.data(), 0, ram.size());
    for (auto& slot : slots) slot.request.reset();
    session = false;
    move = {};
    axes.fill(0);
    player.Stop();
    standalone.Stop();
    servoPulses.fill(0);
    bus.Reset();
    batteryAlarm = false;
    batteryShutdown = false;
    poweredSincePeriod = -1;
    lastVoice = 0;
    motionsStarted.clear();
    voicesPlayed.clear();
    periodsSinceBoot = 0;
    // A staged image takes effect at this point. Without one the board keeps reporting its
    // previous version and build.
    if (pendingFirmware) firmware = *pendingFirmware;
    pendingFirmware.reset();

    const auto rom = flash.Bytes();
    // Both header words must match before any setting is taken from ROM.
    const bool written = tq::LoadU32(rom.data() + kRomHeader0) == 0x100 &&
                         tq::LoadU32(rom.data() + kRomHeader1) == 0x400;
    if (written) {
        LoadSettingsFromRom();
    } else {
        WriteDefaults();
    }
    SetRamU32(kNamePointer, kRobotName);
    SetRamU32(kDeviceTablePointer, kDeviceBuffer0);
    // Counted in control periods. The word is signed, so 0xFFFF reads as -1 and becomes 0, which
    // means no wait.
    bootPeriods = std::max<std::int16_t>(0, static_cast<std::int16_t>(RamU16(kBasicSettings + 6)));
    UpdateBoardWords();
    // Has to follow the loading of the settings, because PeriodMicros reads the period from RAM.
    nextPeriodAt = clock->NowMicros() + PeriodMicros();

    if (written && selectedMode >= 0 && selectedMode < kModeSwitchCount) {
        const std::uint8_t* entry = rom.data() + kRomModeSwitches + 4 * selectedMode;
        // The last three bytes of the entry are a little-endian address: 34 12 01 gives 0x011234.
        // A failed start leaves an error in RAM, but the boot still completes.
        const std::uint32_t address = entry[1] | (entry[2] << 8) | (entry[3] << 16);
        std::uint32_t fault = 0;
        if (!standalone.Start(entry[0], address, View(), fault)) SetError(kErrorScript, fault);
    }
}

// Fills RAM only; the ROM stays unwritten, so the next boot comes here again unless the host has
// programmed it. Bytes not set here rely on the clearing in Boot.
void BoardImpl::WriteDefaults() {
    std::uint8_t* basic = Ram(kBasicSettings);
    tq::StoreU16(basic + 0, 6000);   // battery alarm, mV
    tq::StoreU16(basic + 2, 5500);   // battery shutdown, mV
    tq::StoreU16(basic + 4, 255);    // voice variable: none
    tq::StoreU16(basic + 6, 0);      // boot timer
    tq::StoreU32(basic + 8, 10000);  // control period, us
    basic[12] = 0;                   // voice output off
    basic[13] = 0;                   // amplifier
    std::fill_n(Ram(kInterpolation), kAxisCount, 1);
    for (int k = 0; k < kServoCount; ++k) {
        // ComputeServos reads these records. With the defaults an axis value of 16384 gives 22500
        // + 18000 * 16384 / 32768 = 31500, and -16384 gives 13500.
        std::uint8_t* r = Ram(kServoRecords + 16 * k);
        r[0] = 1;                             // powered from the first period
        r[1] = static_cast<std::uint8_t>(k);  // v0: the servo's own axis
        r[2] = 0;
        r[3] = 0;
        tq::StoreU16(r + 4, 22500);  // 1.5 ms at 15 MHz
        tq::StoreU16(r + 6, 18000);  // pwm coefficient
        tq::StoreU16(r + 8, 0);      // x coefficient
        tq::StoreU16(r + 10, static_cast<std::uint16_t>(-16384));
        tq::StoreU16(r + 12, 16384);
    }
    // Empty device table; the name of a fresh board.
    SetRamU16(kDeviceBuffer0, 0);
    // At most 15 bytes are copied, so the byte after the name is still zero from Boot.
    const std::size_t n = std::min<std::size_t>(config.robotName.size(), 15);
    std::memcpy(Ram(kRobotName), config.robotName.data(), n);
}

void BoardImpl::LoadSettingsFromRom() {
    const auto rom = flash.Bytes();
    std::memcpy(Ram(kBasicSettings), rom.data() + kRomBasicSettings, 14);
    std::memcpy(Ram(kInterpolation), rom.data() + kRomInterpolation, kAxisCount);
    std::memcpy(Ram(kServoRecords), rom.data() + kRomServoRecords, 16 * kServoCount);
    // Device records up to the zero size word, as long as they fit one 512-byte buffer.
    std::uint32_t used = 0;
    while (true) {
        const std::uint16_t size = tq::LoadU16(rom.data() + kRomDeviceTable + used);
        // A size below 6 ends the table, and the 2 extra bytes keep room for the closing zero
        // word. With 500 bytes used, a record of 10 just fits and one of 12 ends the copy.
        if (size < 6 || used + size + 2 > 512) break;
        used += size;
    }
    std::memcpy(Ram(kDeviceBuffer0), rom.data() + kRomDeviceTable, used);
    SetRamU16(kDeviceBuffer0 + used, 0);
    const std::uint32_t name = tq::LoadU32(rom.data() + kRomNamePointer);
    // The margin of 16 keeps the copy of 15 bytes inside the ROM. With any other pointer the name
    // stays empty.
    if (name < kRomSize - 16) std::memcpy(Ram(kRobotName), rom.data() + name, 15);
}

// --- batches --------------------------------------------------------------------------

Refusal BoardImpl::Check(std::span<const BatchItem> items) {
    for (const BatchItem& item : items) {
        if (item.data.size() != item.length) return Refusal::kMalformed;
        // The length is compared with the space left because address + length could wrap around in
        // 32 bits.
        if (item.address >= kMapSize || item.length > kMapSize - item.address) {
            SetError(kErrorOutOfMap, item.address);
            return Refusal::kOutOfMap;
        }
        // From here up the item is a plain memory write. Length 0 means erase, which exists only
        // for ROM.
        if (item.address >= kRomSize) {
            if (item.length == 0) return Refusal::kMalformed;
            continue;
        }
        // ROM: whole aligned pages, or an erase of an aligned block; never while busy.
        const bool erase = item.length == 0 && item.address % kEraseBlockSize == 0;
        const bool program = item.length > 0 && item.address % kPageSize == 0 &&
                             item.length % kPageSize == 0 && item.address + item.length <= kRomSize;
        // Busy is asked before this batch queues anything, so an erase and the pages that follow
        // it may share one batch.
        if ((!erase && !program) || flash.Busy()) {
            SetError(kErrorRomWrite, item.address);
            return Refusal::kRomWrite;
        }
    }
    return Refusal::kNone;
}

// The request the batch registers, read from the RAM as it will be after the batch.
std::optional<ReadRequest> BoardImpl::PendingRequest(std::span<const BatchItem> items,
                                                     std::uint32_t& area, Refusal& refusal) {
    refusal = Refusal::kNone;
    if (std::none_of(items.begin(), items.end(),
                     [](const BatchItem& i) { return Touches(i, kRequestPointer, 4); })) {
        return std::nullopt;
    }
    // Lays the items over a copy of the RAM in batch order, later ones winning. That lets a batch
    // carry the request block and its pointer together.
    auto after = [&](std::uint32_t address, std::uint32_t length) {
        std::vector<std::uint8_t> bytes(Ram(address), Ram(address) + length);
        for (const BatchItem& item : items) {
            for (std::uint32_t i = 0; i < item.length; ++i) {
                const std::uint32_t a = item.address + i;
                if (a >= address && a < address + length) bytes[a - address] = item.data[i];
            }
        }
        return bytes;
    };
    const auto pointer = after(kRequestPointer, 4);
    area = tq::LoadU32(pointer.data());
    // A zero pointer is no error and registers nothing; earlier requests stay in their slots.
    if (area == 0) return std::nullopt;
    if (area != kFlashRequestArea && area != kRequestArea) {
        SetError(kErrorBadRequest, kRequestPointer);
        refusal = Refusal::kBadRequest;
        return std::nullopt;
    }
    std::uint32_t offset = 0;
    auto request = ParseRequestBlock(after(area, kRequestAreaSpan), &offset);
    if (!request) {
        SetError(kErrorBadRequest, area + offset);
        refusal = Refusal::kBadRequest;
    }
    return request;
}

// The order matters: all refusals come before the first write, and React runs after the last one,
// so it sees the finished RAM and not a half-written batch.
Refusal BoardImpl::ApplyBatch(std::span<const BatchItem> items) {
    if (Refusal r = Check(items); r != Refusal::kNone) return r;
    std::uint32_t area = 0;
    Refusal refusal = Refusal::kNone;
    auto request = PendingRequest(items, area, refusal);
    if (refusal != Refusal::kNone) return refusal;

    const std::int64_t now = clock->NowMicros();
    for (const BatchItem& item : items) {
        if (item.address >= kRomSize) {
            std::memcpy(Ram(item.address), item.data.data(), item.length);
        } else if (item.length == 0) {
            flash.QueueErase(item.address, now, config.eraseBlockTime.count());
        } else {
            for (std::uint32_t page = 0; page < item.length; page += kPageSize) {
                std::span<const std::uint8_t> data = item.data.subspan(page, kPageSize);
                std::array<std::uint8_t, kPageSize> damaged;
                // Position of the dead cell within this page. A cell at 0x10005 and a page at
                // 0x10000 give 5, so byte 5 is programmed as 0; a negative result or one past the
                // page leaves the data alone.
                const long dead = faults.deadCell - static_cast<long>(item.address + page);
                if (dead >= 0 && dead < static_cast<long>(kPageSize)) {
                    std::copy(data.begin(), data.end(), damaged.begin());
                    damaged[dead] = 0;
                    data = damaged;
                }
                flash.QueueProgram(item.address + page, data, now, config.programPageTime.count());
            }
        }
    }
    // The state word shows a running operation whatever the batch wrote over it.
    if (flash.Busy()) {
        SetRamU16(kFlashState, flash.Erasing() ? kFlashErasing : kFlashProgramming);
    }
    if (request) {
        Slot& slot = slots[area == kFlashRequestArea ? 0 : 1];
        slot.request = std::move(request);
        // The rising number lets AnswerRequest tell which slot was filled last.
        slot.order = ++requestCounter;
    }
    React(items);
    // Comes last so that the status shows what React started, and board words overwritten by the
    // batch are restored.
    UpdateBoardWords();
    return Refusal::kNone;
}

// Acts on words that were written, even if their value did not change: writing the same play
// pointer again restarts the motion.
void BoardImpl::React(std::span<const BatchItem> items) {
    auto touched = [&](std::uint32_t address, std::uint32_t length) {
        return std::any_of(items.begin(), items.end(),
                           [&](const BatchItem& i) { return Touches(i, address, length); });
    };
    if (touched(kStopWord, 2) && RamU16(kStopWord) == 1) {
        // Clears the play pointer too, so a stop wins over a start in the same batch: the next
        // step then reads 0.
        StopEverything();
        SetRamU16(kStopWord, 0);
    }
    if (touched(kPlayPointer, 4)) {
        const std::uint32_t start = RamU32(kPlayPointer);
        if (start == 0) {
            player.Stop();
            move.active = false;
        } else {
            StartPlayer(start, static_cast<std::int16_t>(RamU16(kLoopCount)));
        }
    }
    // A live pose is ignored while a motion plays. The span reaches two bytes past the last axis.
    if (touched(kLivePose, 2 * kAxisCount + 2) && !player.Active()) {
        std::array<std::int16_t, kAxisCount> target{};
        for (int axis = 0; axis < kAxisCount; ++axis) {
            target[axis] = static_cast<std::int16_t>(RamU16(kLivePose + 2 * axis));
        }
        StartMove(target, kAxisCount, RamU16(kLiveTime));
    }
    if (touched(kServoPower, 2)) {
        const bool on = RamU16(kServoPower) == 1;
        // Writing 1 again while the power is on keeps the first period, so the servo delays do not
        // start over.
        if (on && poweredSincePeriod < 0) poweredSincePeriod = periodsSinceBoot;
        if (!on) poweredSincePeriod = -1;
    }
    // The length word is the trigger. The image address has to be written before it or in the same
    // batch.
    if (touched(kFirmwareImageLength, 4) && RamU32(kFirmwareImageAddress) == kFirmwareStage &&
        RamU32(kFirmwareImageLength) > 0) {
        RequestRestart();
    }
}

// The board restarts whether or not the image passes the check; without an accepted image Boot
// keeps the old version. Until absentUntil the board is not present and runs no periods.
void BoardImpl::RequestRestart() {
    const std::uint32_t length = RamU32(kFirmwareImageLength);
    if (length <= kRomSize - kFirmwareStage) {
        pendingFirmware = CheckFirmwareImage(flash.Bytes().subspan(kFirmwareStage, length));
    }
    restarting = true;
    session = false;
    absentUntil = clock->NowMicros() +
                  std::chrono::duration_cast<std::chrono::microseconds>(config.restartTime).count();
}

// Both slots may hold the same tag, and then the newer one answers. The bytes are read now, not
// when the request was registered, and follow the order of the ranges.
std::optional<Answer> BoardImpl::AnswerRequest(std::uint8_t tag) {
    const Slot* best = nullptr;
    for (const Slot& slot : slots) {
        if (slot.request && slot.request->tag == tag && (!best || slot.order > best->order)) {
            best = &slot;
        }
    }
    if (!best) return std::nullopt;
    Answer answer;
    answer.tag = tag;
    answer.ranges = best->request->ranges;
    for (const auto& [address, length] : answer.ranges) {
        const auto bytes = Read(address, length);
        answer.data.insert(answer.data.end(), bytes.begin(), bytes.end());
    }
    return answer;
}

// --- time -----------------------------------------------------------------------------

void BoardImpl::FinishFlash() {
    SetRamU16(kFlashState, flash.RunFailed() ? kFlashFailed : kFlashDone);
    if (flash.RunFailed()) SetError(kErrorFlashProgram, flash.FailedAddress());
}

// Flash operations are settled before the periods run. During a restart neither advances.
void BoardImpl::CatchUp() {
    const std::int64_t now = clock->NowMicros();
    if (restarting) {
        if (now < absentUntil) return;
        // Must be cleared before Boot, or SetError would drop an error from the stand-alone start.
        restarting = false;
        Boot();
    }
    if (flash.CatchUp(now)) FinishFlash();
    int periods = 0;
    while (nextPeriodAt <= now) {
        // At 10 ms an hour of idling leaves 360000 periods due; 20000 run and the rest are
        // dropped.
        if (++periods > kMaxCatchUpPeriods) {
            nextPeriodAt = now + PeriodMicros();
            break;
        }
        RunPeriod();
        // Counts on from the due time, not from now, so late calls do not make the periods drift.
        nextPeriodAt += PeriodMicros();
    }
}

RunningInfo BoardImpl::Running() const {
    RunningInfo info;
    info.present = Present();
    info.playing = player.Active();
    info.playPointer = player.Pointer();
    info.motionAddress = player.Active() ? player.StartAddress() : 0;
    if (player.Active() && info.playPointer >= 4) {
        // Entries counted as the host counts them: markers with a distance take 3 bytes, the
        // end marker 1, a pose entry 4.
        const std::uint32_t entry = info.playPointer - 4;
        // Walks from the start to the entry 4 bytes before the pointer. With a pose, then a 3-byte
        // marker, and the pointer at start + 11, the walk reaches start + 7 with index 1, the
        // second pose.
        std::uint32_t at = player.StartAddress();
        int index = 0;
        for (int guard = 0; guard < 65536 && at < entry; ++guard) {
            std::uint8_t b = 0;
            if (!View().Read(at, 1, &b)) break;
            if (b == 0xFD || b == 0xFE) {
                at += 3;
            } else if (b == 0xFF) {
                at += 1;
            } else {
                at += 4;
                ++index;
            }
        }
        // A walk that misses the entry, by overshooting it or failing to read, reports -1.
        info.poseIndex = at == entry ? index : -1;
    }
    info.modeSwitch = standalone.Active() ? selectedMode : -1;
    info.voice = lastVoice;
    info.batteryAlarm = batteryAlarm;
    info.batteryShutdown = batteryShutdown;
    const std::uint8_t* basic = ram.data() + (kBasicSettings - kRamBase);
    info.voiceOutput = basic[12] == 1;
    info.internalAmplifier = (basic[13] & 0x80) != 0;
    // Bit 7 is the amplifier and the low two bits its gain: 0x82 reads as on with gain 2.
    info.amplifierGain = basic[13] & 0x03;
    info.devices = bus.reports();
    info.statusWord = RamU16(kMotionStatus);
    info.errorCode = RamU16(kErrorCode);
    info.errorAddress = RamU32(kErrorAddress);
    info.flashState = RamU16(kFlashState);
    info.motionsStarted = motionsStarted;
    info.voicesPlayed = voicesPlayed;
    return info;
}

}  // namespace vboard
