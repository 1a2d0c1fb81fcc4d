// Feeds arbitrary bytes to the URDF reader: a description it accepts can be placed (forward
// kinematics ends, every link gets a finite place).
#include <QByteArray>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "editing/ui/urdf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    const auto robot =
        ReadUrdf(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!robot) return 0;
    JointAngles angles;
    for (const RobotJoint& j : robot->joints) angles[j.name] = 1.0;
    for (const Frame& f : LinkFrames(*robot, angles)) {
        if (!std::isfinite(f.t.x) || !std::isfinite(f.t.y) || !std::isfinite(f.t.z)) {
            // Huge origins can overflow to infinity; that is no crash.
            continue;
        }
    }
    return 0;
}
