/*
 * Stretches the transition time of a pose that lies far from the held one, so that the joint with
 * the largest step keeps to a set speed. The environment supplies the limits, the largest step is
 * measured in degrees, and that step over the speed gives the time in control periods.
 */
#include "board/safe_link.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editing/pose.h"

namespace pelvano {

namespace {

constexpr double kServoUnitsPerDegree = 100.0;

// Zero passes too. The whole text must be a finite number; otherwise `value` stays untouched.
bool Positive(const char* text, double& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v) || v < 0) return false;
    value = v;
    return true;
}

}  // namespace

SafeLinkSettings SafeLinkSettingsFromEnvironment() {
    SafeLinkSettings s;
    double v = 0;
    if (Positive(std::getenv("PELVANO_SAFE_SPEED"), v)) {
        if (v == 0) {
            s.enabled = false;
        } else {
            s.maxSpeedDegreesPerSecond = v;
        }
    }
    if (Positive(std::getenv("PELVANO_SAFE_THRESHOLD"), v)) s.thresholdDegrees = v;
    return s;
}

double LargestJointStep(const SliderSet& sliders, const Pose& target,
                        std::span<const int16_t, AXIS_COUNT> held) {
    double largest = 0;
    for (int a = 0; a < AXIS_COUNT; ++a) {
        const SliderDef& d = sliders.defs[a];
        if (!d.enabled() || d.displayFormat == kFormatVoice) continue;
        // The absolute value lets reversed sliders, with negative units, count alike; zero units
        // fall back to 100, which also avoids dividing by zero.
        const double perDegree = d.displayFormat == kFormatAngle && std::abs(d.unitsPerDegree) > 0
                                     ? std::abs(d.unitsPerDegree)
                                     : kServoUnitsPerDegree;
        const double step = std::abs(static_cast<double>(target.values[a]) - held[a]) / perDegree;
        largest = std::max(largest, step);
    }
    return largest;
}

uint16_t SafeTransitionTime(const SafeLinkSettings& settings, const SliderSet& sliders,
                            const Pose& target, std::span<const int16_t, AXIS_COUNT> held,
                            uint16_t time, uint32_t periodMicros) {
    if (!settings.enabled || settings.maxSpeedDegreesPerSecond <= 0 || periodMicros == 0) {
        return time;
    }
    const double step = LargestJointStep(sliders, target, held);
    if (step <= settings.thresholdDegrees) return time;
    const double seconds = step / settings.maxSpeedDegreesPerSecond;
    // Rounded up so the speed stays within the maximum: 45 degrees at 90 per second is 0.5 s, or
    // 50 periods of 10000 microseconds. The clamp keeps a longer `time` as it is.
    const double periods = std::ceil(seconds * 1e6 / periodMicros);
    return static_cast<uint16_t>(std::clamp(periods, static_cast<double>(time), 65535.0));
}

}  // namespace pelvano
