// Feeds arbitrary bytes to the CPU/ROM settings reader, then writes and re-reads the record:
// a second read of our own output must give the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/rom_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pelvano::RomSettings settings;
    pelvano::ReadRomSettingsBytes(std::string(reinterpret_cast<const char*>(data), size), settings);
    pelvano::RomSettings again;
    pelvano::ReadRomSettingsBytes(pelvano::RomSettingsFileBytes(settings), again);
    pelvano::RomSettings third;
    pelvano::ReadRomSettingsBytes(pelvano::RomSettingsFileBytes(again), third);
    if (!(again == third)) std::abort();
    return 0;
}
