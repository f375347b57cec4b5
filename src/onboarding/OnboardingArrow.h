// The arrow at the player's feet: follows the player's body and turns, at a capped rate, to point at the
// current tutorial marker across the sand, ignoring height.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

namespace shoreline {

class OnboardingManager;

class OnboardingArrow : public Component {
    SHORELINE_COMPONENT_TYPE(OnboardingArrow)
public:
    // Degrees per second the arrow may turn.
    float m_TurnSpeed = 500.f;
    // The visible part; hidden while the marker's station is not open yet, so the arrow never points at an
    // empty spot. Optional.
    Ref<GameObject> m_ArrowVisual;

    static void Describe(Fields<OnboardingArrow>& f) {
        f("m_TurnSpeed", &OnboardingArrow::m_TurnSpeed)("m_ArrowVisual", &OnboardingArrow::m_ArrowVisual);
    }

protected:
    void Start() override;
    void Update() override;

private:
    Ref<OnboardingManager> m_OnboardingManager;
};

} // namespace shoreline
