// Builds flash contents for tests: the settings area as a ROM write lays it out.
#pragma once

#include <cstring>
#include <string>

#include "board_fixture.h"

namespace vboard::testing {

class RomBuilder {
public:
    RomBuilder() : rom_(kRomSize, 0xFF) {
        std::fill_n(rom_.begin(), 0x10000, 0);
        U32(kRomHeader0, 0x100);
        U32(kRomHeader1, 0x400);
        U32(kRomVoiceTablePointer, kRomVoiceArea);
        U32(kRomDeviceTablePointer, kRomDeviceTable);
        U32(kRomNamePointer, kRomDeviceTable + 2 + 4);  // after an empty device table
    }
    RomBuilder& U8(std::uint32_t at, std::uint8_t v) {
        rom_[at] = v;
        return *this;
    }
    RomBuilder& U16(std::uint32_t at, std::uint16_t v) {
        tq::StoreU16(rom_.data() + at, v);
        return *this;
    }
    RomBuilder& U32(std::uint32_t at, std::uint32_t v) {
        tq::StoreU32(rom_.data() + at, v);
        return *this;
    }
    RomBuilder& Put(std::uint32_t at, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), rom_.begin() + at);
        return *this;
    }
    RomBuilder& Name(std::uint32_t at, const std::string& name) {
        U32(kRomNamePointer, at);
        std::memset(rom_.data() + at, 0, 18);
        std::memcpy(rom_.data() + at, name.data(), name.size());
        return *this;
    }
    // Mode switch k: kind (2 auto-demo, 1 operation map) and the address of its data.
    RomBuilder& ModeSwitch(int k, std::uint8_t kind, std::uint32_t address) {
        rom_[kRomModeSwitches + 4 * k] = kind;
        rom_[kRomModeSwitches + 4 * k + 1] = static_cast<std::uint8_t>(address);
        rom_[kRomModeSwitches + 4 * k + 2] = static_cast<std::uint8_t>(address >> 8);
        rom_[kRomModeSwitches + 4 * k + 3] = static_cast<std::uint8_t>(address >> 16);
        return *this;
    }
    const Bytes& bytes() const { return rom_; }

private:
    Bytes rom_;
};

}  // namespace vboard::testing
