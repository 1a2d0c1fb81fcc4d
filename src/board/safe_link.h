// A live link that never jerks the robot: a pose far from what the robot holds (its largest
// joint difference above a threshold) goes to the board with a transition time long enough
// for a set maximum joint speed, instead of the short editing time. Below the threshold the
// usual times apply. Joints count in degrees: angle sliders by their units per degree, other
// sliders (but the voice axis) as hundredths of a degree, the servo's own unit.
#pragma once

#include <cstdint>
#include <span>

#include "base/slider_defs.h"

namespace pelvano {

struct Pose;

struct SafeLinkSettings {
    bool enabled = true;
    double thresholdDegrees = 20.0;
    double maxSpeedDegreesPerSecond = 90.0;
};

// PELVANO_SAFE_SPEED (degrees per second; 0 turns easing off) and PELVANO_SAFE_THRESHOLD
// (degrees) from the environment, over the defaults; bad values keep the defaults.
SafeLinkSettings SafeLinkSettingsFromEnvironment();

// The largest difference in degrees between `target` and `held` over the enabled sliders.
double LargestJointStep(const SliderSet& sliders, const Pose& target,
                        std::span<const int16_t, AXIS_COUNT> held);

// The transition time (control periods of `periodMicros`) to send `target` with: `time`, or
// more when the step is above the threshold, at most 65535.
uint16_t SafeTransitionTime(const SafeLinkSettings& settings, const SliderSet& sliders,
                            const Pose& target, std::span<const int16_t, AXIS_COUNT> held,
                            uint16_t time, uint32_t periodMicros);

}  // namespace pelvano
