// Per-frame bookkeeping of game time.
// Scaled time is the unscaled frame time clamped by maximumDeltaTime, times timeScale.
#include "platform/time/Time.h"

#include <algorithm>

namespace shoreline {

void Time::Reset() {
    timeScale = 1.f;
    fixedDeltaTime = 0.02f;
    maximumDeltaTime = 0.1f;
    s_deltaTime = s_unscaledDeltaTime = 0.f;
    s_time = s_unscaledTime = s_fixedTime = 0.0;
    s_frameCount = 0;
    s_inFixedStep = false;
}

void Time::BeginFrame(float realDeltaSeconds) {
    float dt = std::clamp(realDeltaSeconds, 0.f, maximumDeltaTime);
    s_unscaledDeltaTime = dt;
    s_unscaledTime += dt;
    s_deltaTime = dt * std::max(timeScale, 0.f);
    s_time += s_deltaTime;
    ++s_frameCount;
}

} // namespace shoreline
