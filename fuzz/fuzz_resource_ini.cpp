// The resource settings reader on arbitrary bytes: "tavo_resource.ini" may come from any
// folder the program is started in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/resource_choice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const pelvano::ResourceSetting& setting : pelvano::ParseResourceSettings(bytes))
        (void)pelvano::IsPlainLibraryName(setting.library);
    return 0;
}
