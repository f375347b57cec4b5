// Device haptics: single haptics on request and a paced stream of light haptics.
// Requests only count up; the per-frame step plays at most one per frame, m_MaxWaitTime apart.
#include "presentation/HapticManager.h"

#include "platform/time/Time.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(HapticManager);

void HapticManager::Awake() {
    RegisterInstance(*this);
    m_HapticTimer = 0.f;
}

void HapticManager::PlayHaptic(HapticKind type) {
    if (s_VibrationOn && Haptics::Supported()) Haptics::Play(type);
}

void HapticManager::AddToContinuousHapticCount() { ++m_HapticCount; }

void HapticManager::Update() {
    if (m_HapticCount <= 0) return;
    // The timer only runs while requests wait, so a later burst starts one spacing after it begins.
    m_HapticTimer -= Time::deltaTime();
    if (m_HapticTimer <= 0.f) {
        PlayContinuousHaptic();
        m_HapticTimer = m_MaxWaitTime;
    }
}

void HapticManager::PlayContinuousHaptic() {
    --m_HapticCount;
    if (s_VibrationOn && Haptics::Supported()) Haptics::Play(HapticKind::LightImpact);
}

} // namespace shoreline
