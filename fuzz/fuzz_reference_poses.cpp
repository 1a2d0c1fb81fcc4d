// Feeds arbitrary bytes to the reference-pose reader and checks the list's rules: the current
// index in range, entries in use unbroken from entry 0, names within their limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/reference_pose_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    auto file = TextOpenBytes(std::string(reinterpret_cast<const char*>(data), size));
    ReferencePoseList list;
    ReadReferencePoseRecords(*file, list);
    if (list.current < 0 || list.current >= kReferencePoseCount) std::abort();
    const int used = list.countInUse();
    for (int i = 0; i < kReferencePoseCount; ++i) {
        if (list.entries[i].inUse != (i < used)) std::abort();
        if (list.entries[i].name.size() > 127) std::abort();
    }
    auto out = TextOpenMemory();
    WriteReferencePoseRecords(*out, list);
    auto again = TextOpenBytes(out->bytes());
    ReferencePoseList back;
    ReadReferencePoseRecords(*again, back);
    return 0;
}
