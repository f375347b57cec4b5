// Slider values clamp in order (minimum first, then maximum), so an inverted range leaves the value at
// the maximum: progress that can never fill reads as full, the way the activity meters expect.
#include "platform/ui/Slider.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(Slider);

void Slider::SetValue(float v) {
    if (v < minValue)
        v = minValue;
    else if (v > maxValue)
        v = maxValue;
    value = v;
}

void Slider::SetMinValue(float v) {
    minValue = v;
    SetValue(value);
}

void Slider::SetMaxValue(float v) {
    maxValue = v;
    SetValue(value);
}

float Slider::NormalizedValue() const {
    const float span = maxValue - minValue;
    if (span <= 0.f) return 0.f;
    const float t = (value - minValue) / span;
    return t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
}

} // namespace shoreline
