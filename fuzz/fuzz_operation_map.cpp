// Feeds arbitrary bytes to the operation-map reader, then checks that what it read stays in
// range and that the writer takes it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/operation_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    auto map = std::make_unique<OperationMap>();
    auto in = TextOpenBytes(std::string(reinterpret_cast<const char*>(data), size));
    ReadOperationMapFrom(*in, *map);
    for (const ControllerMap& m : map->maps) {
        if (m.enabled > 1 || m.name.size() > kMapNameLimit) __builtin_trap();
        for (const MapRow& row : m.rows) {
            if (row.accept > 1 || row.interrupt > 1) __builtin_trap();
        }
        for (const AnalogCondition& c : m.conditions) {
            if (c.type > kConditionBitPattern) __builtin_trap();
        }
    }

    // The writer takes whatever the reader gave.
    auto again = std::make_unique<OperationMap>();
    auto back = TextOpenBytes(OperationMapBytes(*map));
    ReadOperationMapFrom(*back, *again);
    return 0;
}
