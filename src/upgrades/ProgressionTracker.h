// Measures how long the player has run and carried, over the whole game: the player controller and the
// carry stack report the start and end of each activity, and every frame of it feeds its slider.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

namespace shoreline {

class ProgresionUpgradesManager;

class ProgressionTracker : public Component {
    SHORELINE_COMPONENT_TYPE(ProgressionTracker)
public:
    static void Describe(Fields<ProgressionTracker>&) {}

    void StartedRunning() { m_IsRunning = true; }
    // Stores both timers.
    void StoppedRunning();
    void StartedStacking() { m_IsStacking = true; }
    void StoppedStacking();

    float GetSprintSpeedTimerValue() const { return m_TimerForRunning; }
    float GetStackCapacityTimerValue() const { return m_TimerForStacking; }
    bool IsRunning() const { return m_IsRunning; }
    bool IsStacking() const { return m_IsStacking; }
    // Both timers to the settings store.
    void StoreTimers();

protected:
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationQuit() override;

private:
    bool m_IsRunning = false;
    bool m_IsStacking = false;
    float m_TimerForRunning = 0.f;
    float m_TimerForStacking = 0.f;
    Ref<ProgresionUpgradesManager> m_ProgresionUpgradesManager;
    int m_TimeLeftForNextUpgrade_RUNNING = 0;  // no rule uses it
    int m_TimeLeftForNextUpgrade_STACKING = 0; // no rule uses it
};

} // namespace shoreline
