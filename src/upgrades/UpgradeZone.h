// The upgrade counter's floor zone: standing on it for a moment opens the upgrade shop, once per stay;
// stepping off closes it. Its ground marker swells while the player stands on it.
#pragma once

#include "core/IZone.h"
#include "platform/data/FieldRegistry.h"

#include <glm/glm.hpp>

namespace shoreline {

class UpgradeManager;

class UpgradeZone : public IZone {
    SHORELINE_COMPONENT_TYPE(UpgradeZone)
public:
    static constexpr float kMarkerTweenTime = 0.3f;
    static constexpr float kMarkerGrowth = 1.25f;

    // Seconds of standing before the shop opens.
    float m_InteractionDelay = 0.5f;
    Ref<Transform> m_ZoneUI;
    Ref<GameObject> m_Cam; // carried in the scene; not driven

    static void Describe(Fields<UpgradeZone>& f) {
        f("m_InteractionDelay",
          &UpgradeZone::m_InteractionDelay)("m_ZoneUI", &UpgradeZone::m_ZoneUI)("m_Cam", &UpgradeZone::m_Cam);
    }

    void BeginZoneInteraction() override;
    void EndZoneInteraction() override;

    bool IsWaitingToOpen() const { return m_StartInteraction; }
    float InteractionTime() const { return m_InteractionTime; }

protected:
    void Start() override;
    void Update() override;

private:
    UpgradeManager* Catalogue();

    bool m_StartInteraction = false;
    float m_InteractionTime = 0.f;
    Ref<UpgradeManager> m_UpgradeManager;
    glm::vec3 m_InitialScale{1.f};
};

} // namespace shoreline
