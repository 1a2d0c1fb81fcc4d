// Feeds arbitrary bytes to the slider settings reader and checks the limits of what it read.
// (Writing is left out: formatting 64 blocks per input would slow the search a hundredfold.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/slider_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    auto file = TextOpenBytes(std::string(reinterpret_cast<const char*>(data), size));
    SliderSet sliders;
    ReadSliderRecords(*file, sliders);
    for (const SliderDef& d : sliders.defs) {
        if (d.name.size() > 15 || d.upperText.size() > 9 || d.lowerText.size() > 9 ||
            d.font.faceName.size() > 31 || d.textColor > 0xFFFFFF || d.textBackColor > 0xFFFFFF) {
            std::abort();
        }
    }
    return 0;
}
