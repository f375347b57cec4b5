// Device haptics for the game: single haptics on request, and a paced stream of light haptics for
// bursts of small events (items on or off a stack, flying coins) so they buzz steadily instead of piling up.
#pragma once

#include "core/SceneSingleton.h"
#include "platform/data/FieldRegistry.h"
#include "platform/input/Haptics.h"
#include "platform/object/Component.h"

namespace shoreline {

class HapticManager : public Component, public SceneSingleton<HapticManager> {
    SHORELINE_COMPONENT_TYPE(HapticManager)
public:
    // Minimum spacing of continuous haptics, in seconds.
    float m_MaxWaitTime = 0.065f;

    static void Describe(Fields<HapticManager>& f) { f("m_MaxWaitTime", &HapticManager::m_MaxWaitTime); }

    // The player's vibration setting: off, requests are still consumed but nothing plays.
    static inline bool s_VibrationOn = true;

    // One haptic of this kind now, when the device has haptics.
    void PlayHaptic(HapticKind type);
    // Queues one light haptic of the paced stream.
    void AddToContinuousHapticCount();

    int HapticCount() const { return m_HapticCount; }
    float HapticTimer() const { return m_HapticTimer; }

protected:
    void Awake() override;
    void Update() override;

private:
    void PlayContinuousHaptic();

    float m_HapticTimer = 0.f;
    int m_HapticCount = 0;
};

} // namespace shoreline
