/*
 * Puts one mutex around the board model, so link threads and test or tool threads can share a
 * board. Calls whose result or effect depends on board time first run CatchUp, which brings the
 * model up to its clock, and then read or change the state. Link traffic also passes a gate:
 * batches and read requests need a present board and a session opened by Greet.
 */
#include "vboard/board.h"

#include <algorithm>

#include "vboard/board_impl.h"

namespace vboard {

Board::Board(BoardConfig config) : impl_(std::make_unique<BoardImpl>(std::move(config))) {}
Board::~Board() = default;

bool Board::Present() {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    return impl_->Present();
}

// A present board takes the result as its session state, so wrong values also close a session that
// was open. An absent board keeps its state and the greeting fails.
bool Board::Greet(const std::int32_t values[4]) {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    const bool ok = values[0] == 6498 && values[1] == 4096 && values[2] == 256 && values[3] == 511;
    if (impl_->Present()) impl_->session = ok;
    return ok && impl_->Present();
}

bool Board::SessionOpen() {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    return impl_->Present() && impl_->session;
}

void Board::EndSession() {
    std::lock_guard lock(impl_->mutex);
    impl_->session = false;
}

Refusal Board::ApplyBatch(std::span<const BatchItem> items) {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    if (!impl_->Present() || !impl_->session) return Refusal::kNotOpen;
    return impl_->ApplyBatch(items);
}

std::optional<Answer> Board::AnswerRequest(std::uint8_t tag) {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    if (!impl_->Present() || !impl_->session) return std::nullopt;
    return impl_->AnswerRequest(tag);
}

void Board::Reset() {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    // Cleared before booting, so a reset during a firmware restart ends the absence at once. An
    // unplugged board stays unplugged.
    impl_->restarting = false;
    impl_->Boot();
}

void Board::SelectModeSwitch(int index) {
    std::lock_guard lock(impl_->mutex);
    // Any index outside 0 to kModeSwitchCount - 1 is stored as -1, meaning no mode switch.
    impl_->selectedMode = index >= 0 && index < kModeSwitchCount ? index : -1;
}

void Board::SetController(const ControllerState& state) {
    std::lock_guard lock(impl_->mutex);
    // Time already elapsed is run with the old controller state; the new one counts from now on.
    impl_->CatchUp();
    impl_->controller = state;
    impl_->UpdateBoardWords();
}

void Board::SetPlugged(bool plugged) {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    impl_->plugged = plugged;
    // Plugging back in does not restore the session; the host must greet again.
    if (!plugged) impl_->session = false;
}

void Board::SetBattery(int millivolts) {
    std::lock_guard lock(impl_->mutex);
    impl_->voltage = std::clamp(millivolts, 0, 20000);
    impl_->UpdateBoardWords();
}

void Board::SetDigitalInputs(std::uint8_t busAddress, std::uint16_t bits) {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    impl_->bus.SetDigitalInputs(busAddress, bits);
}

void Board::SetAnalogInput(std::uint8_t busAddress, int channel, int raw) {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    impl_->bus.SetAnalogInput(busAddress, channel, raw);
}

RunningInfo Board::Running() {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    return impl_->Running();
}

void Board::SetFaults(const FaultConfig& faults) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults = faults;
}

FaultConfig Board::Faults() {
    std::lock_guard lock(impl_->mutex);
    return impl_->faults;
}

FaultAction Board::NextFaultAction() {
    std::lock_guard lock(impl_->mutex);
    // A reference, so the countdowns below change the live configuration and Faults() shows what
    // is left of them.
    FaultConfig& f = impl_->faults;
    FaultAction action;
    if (f.passFirst > 0) {
        --f.passFirst;
        // Spared frames get no delay, use up no forced fault and draw no dice.
        return action;
    }
    // Values lie in [0, 1), so a chance of 1.0 hits every time. Forced faults and zero chances
    // skip this roll.
    std::uniform_real_distribution<double> dice(0.0, 1.0);
    if (f.dropNext > 0) {
        --f.dropNext;
        action.drop = true;
    } else if (f.dropChance > 0 && dice(impl_->faultDice) < f.dropChance) {
        action.drop = true;
    }
    // A dropped frame is never corrupted too, and corruptNext waits for the next one. With
    // passFirst, dropNext and corruptNext all 1 and no chances set, three frames come out as
    // untouched, dropped, corrupted.
    if (!action.drop) {
        if (f.corruptNext > 0) {
            --f.corruptNext;
            action.corrupt = true;
        } else if (f.corruptChance > 0 && dice(impl_->faultDice) < f.corruptChance) {
            action.corrupt = true;
        }
    }
    action.delay = f.delay;
    // Drawn even when the frame is not corrupted, so it always moves the seeded dice sequence on.
    action.corruptAt = impl_->faultDice();
    if (action.drop) ++impl_->faultTally.dropped;
    if (action.corrupt) ++impl_->faultTally.corrupted;
    return action;
}

FaultTally Board::InjectedFaults() {
    std::lock_guard lock(impl_->mutex);
    return impl_->faultTally;
}

bool Board::Advance(std::chrono::microseconds time) {
    std::lock_guard lock(impl_->mutex);
    // The clock moves first, so the periods that fall due run before this call returns.
    const bool moved = impl_->clock->Advance(time);
    impl_->CatchUp();
    return moved;
}

std::int64_t Board::NowMicros() {
    std::lock_guard lock(impl_->mutex);
    return impl_->clock->NowMicros();
}

int Board::ServoPulse(int k) {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    return k >= 0 && k < kServoCount ? impl_->servoPulses[k] : 0;
}

std::vector<std::uint8_t> Board::Peek(std::uint32_t address, std::uint32_t length) {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    return impl_->Read(address, length);
}

std::vector<std::uint8_t> Board::Flash() {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    const auto bytes = impl_->flash.Bytes();
    // Copied while the lock is held, so the caller's bytes cannot change under later flash work.
    return {bytes.begin(), bytes.end()};
}

void Board::LoadFlash(std::span<const std::uint8_t> flash) {
    std::lock_guard lock(impl_->mutex);
    impl_->flash.Load(flash);
    impl_->restarting = false;
    impl_->Boot();
}

bool Board::TakeFlashDirty() {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    const bool dirty = impl_->flash.Dirty();
    // Reading and clearing the mark under one lock loses no change in between. A caller whose save
    // then fails gets true again only after another flash change.
    impl_->flash.MarkClean();
    return dirty;
}

FirmwareInfo Board::Firmware() {
    std::lock_guard lock(impl_->mutex);
    impl_->CatchUp();
    return impl_->firmware;
}

void Board::SetFirmware(const FirmwareInfo& firmware) {
    std::lock_guard lock(impl_->mutex);
    impl_->firmware = firmware;
    impl_->UpdateBoardWords();
}

}  // namespace vboard
