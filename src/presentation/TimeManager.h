// Owns the game's time scale: applies it every frame with the physics step in proportion, and offers a
// short slow motion (a routine, or the Z key held while debug keys are on).
#pragma once

#include "core/SceneSingleton.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/time/Routine.h"

#include <string_view>

namespace shoreline {

class TimeManager : public Component, public SceneSingleton<TimeManager> {
    SHORELINE_COMPONENT_TYPE(TimeManager)
public:
    static constexpr std::string_view kSlowTweenId = "TimeSlow";
    static constexpr std::string_view kResetTweenId = "TimeReset";
    // The physics step at time scale 1; it shrinks with the scale so slow motion stays smooth.
    static constexpr float kFixedStepAtScaleOne = 0.02f;
    // Game seconds a slow motion lasts before it eases back, and the length of each ease.
    static constexpr float kSlowMotionHold = 1.f;
    static constexpr float kEaseSeconds = 0.5f;

    float m_SlowedDownTime = 0.5f; // the time scale during slow motion
    float m_Timer = 1.f;           // the time scale applied each frame

    static void Describe(Fields<TimeManager>& f) {
        f("m_SlowedDownTime", &TimeManager::m_SlowedDownTime)("m_Timer", &TimeManager::m_Timer);
    }

    void SlowDownTimeFor();
    // Eases toward the slow scale, or back to 1 (the Z key down and up).
    void BeginSlowDown();
    void EndSlowDown();
    // Sets the scale at once, ending any ease (the script's `dev slowmo`).
    void SetTimeScaleNow(float scale);

protected:
    void Awake() override { TakeInstance(*this); }
    void Start() override { m_Timer = 1.f; }
    void Update() override;

private:
    Routine SlowMotion();
    void TweenTimerTo(float target, std::string_view id);
};

} // namespace shoreline
