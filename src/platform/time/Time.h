// Game time as the game reads it: scaled and unscaled frame time, the time scale and the fixed step.
// The engine writes these once per frame (and per fixed step); everything else only reads.
#pragma once

#include <cstdint>

namespace shoreline {

class Time {
public:
    static float deltaTime() { return s_inFixedStep ? fixedDeltaTime : s_deltaTime; }
    static float unscaledDeltaTime() { return s_unscaledDeltaTime; }
    // Kept in double and handed out as float: a float sum of frame times drifts within hours and stops
    // moving at 2^19 s. Code that compares times across a long run uses the double forms.
    static float time() { return static_cast<float>(timeAsDouble()); }
    static float unscaledTime() { return static_cast<float>(s_unscaledTime); }
    static float fixedTime() { return static_cast<float>(s_fixedTime); }
    static double timeAsDouble() { return s_inFixedStep ? s_fixedTime : s_time; }
    static double unscaledTimeAsDouble() { return s_unscaledTime; }
    static uint64_t frameCount() { return s_frameCount; }
    static bool inFixedTimeStep() { return s_inFixedStep; }

    static inline float timeScale = 1.f;
    static inline float fixedDeltaTime = 0.02f;
    // A stall (a breakpoint, a slow load) never advances the game by more than this in one frame.
    static inline float maximumDeltaTime = 0.1f;

    // Engine side.
    static void Reset();
    static void BeginFrame(float realDeltaSeconds);
    static void BeginFixedStep() { s_inFixedStep = true; }
    static void EndFixedStep() {
        s_fixedTime += fixedDeltaTime;
        s_inFixedStep = false;
    }

private:
    static inline float s_deltaTime = 0.f;
    static inline float s_unscaledDeltaTime = 0.f;
    static inline double s_time = 0.0;
    static inline double s_unscaledTime = 0.0;
    static inline double s_fixedTime = 0.0;
    static inline uint64_t s_frameCount = 0;
    static inline bool s_inFixedStep = false;
};

} // namespace shoreline
