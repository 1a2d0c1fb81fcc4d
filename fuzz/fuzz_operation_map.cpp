// Feeds arbitrary bytes to the operation-map reader, then checks that what it read stays in
// range, that the reader of views in memory reads the same, and that the writer takes it.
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

    TextLines lines(std::string(reinterpret_cast<const char*>(data), size));
    auto view = std::make_unique<OperationMapView>();
    ReadOperationMapFrom(lines, *view);
    for (int k = 0; k < kMapCount; ++k) {
        const ControllerMap& m = map->maps[k];
        const auto& v = view->maps[k];
        if (v.name != m.name || v.enabled != m.enabled) __builtin_trap();
        for (int r = 0; r < kMapRowCount; ++r) {
            if (v.rows[r].motion != m.rows[r].motion || v.rows[r].accept != m.rows[r].accept ||
                v.rows[r].interrupt != m.rows[r].interrupt) {
                __builtin_trap();
            }
        }
        for (int c = 0; c < kAnalogConditionCount; ++c) {
            const AnalogCondition& a = m.conditions[c];
            const AnalogCondition& b = v.conditions[c];
            if (a.variable != b.variable || a.type != b.type || a.threshold != b.threshold) {
                __builtin_trap();
            }
        }
    }

    // The writer takes whatever the reader gave.
    auto again = std::make_unique<OperationMap>();
    auto back = TextOpenBytes(OperationMapBytes(*map));
    ReadOperationMapFrom(*back, *again);
    return 0;
}
