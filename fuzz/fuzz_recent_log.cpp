// Feeds arbitrary bytes to the recent-project log reader (every project counts as existing)
// and to the robot-model list reader; both keep at most 32 entries within their limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/robot_models.h"
#include "shell/recent_projects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto file = TextOpenBytes(bytes);
    RecentProjectList list;
    ReadRecentProjectRecords(*file, list, [](std::u16string_view) { return true; });
    bool inUse = true;
    for (const RecentProject& e : list) {
        if (e.inUse && !inUse) std::abort();  // entries in use are contiguous
        inUse = e.inUse;
        if (e.robotName.size() > kRobotNameLimit || e.path.size() > kPathLimit) std::abort();
    }
    auto out = TextOpenMemory();
    WriteRecentProjectRecords(*out, list);

    auto models = TextOpenBytes(bytes);
    RobotModelList modelList;
    ReadRobotModelRecords(*models, modelList);
    if (modelList.size() > kRobotModelCount) std::abort();
    return 0;
}
