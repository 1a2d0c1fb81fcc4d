// Feeds arbitrary bytes to the project file reader and writes what it read; the fields must
// stay within their limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    auto file = TextOpenBytes(std::string(reinterpret_cast<const char*>(data), size));
    ProjectInfo info;
    ReadProjectRecords(*file, info);
    if (info.robotName.size() > kRobotNameLimit) std::abort();
    for (const std::u16string* name :
         {&info.romSettingsFile, &info.displaySettingsFile, &info.modeVoiceTableFile,
          &info.referencePoseFile, &info.sliderSettingsFile}) {
        if (name->size() > kPathLimit) std::abort();
    }
    auto out = TextOpenMemory();
    WriteProjectRecords(*out, info);
    return 0;
}
