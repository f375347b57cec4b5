// One tutorial step: a marker with a spherical trigger on the station it teaches. The player walking into
// it completes the step, once, by the step's kind, and reports it to analytics.
#pragma once

#include "platform/data/Enum.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>

#include <string>

namespace shoreline {

class Collider;

// What completing a step does: show the next one at once, after a wait, or halt the chain.
SHORELINE_ENUM(OnboardingInteractionType, CONTINUE, CONTINUE_DELAYED, STOP)

class OnboardingInteraction : public Component {
    SHORELINE_COMPONENT_TYPE(OnboardingInteraction)
public:
    using OnboardingInteractionType = shoreline::OnboardingInteractionType;

    OnboardingInteractionType m_InteractionType = OnboardingInteractionType::CONTINUE;
    Ref<Collider> m_ThisCollider;
    // Reported as "Tutorial_" + this id.
    std::string m_TutorialEventID;
    // Seconds a delayed step waits before the next marker shows.
    float m_WaitTime = 1.f;
    // The line shown on screen while this step is current ("Pick up cones").
    std::string m_StepText;
    // A stop step that waits for a map block names it here: when that block is already bought as the chain
    // halts (or at a start that finds it halted here), the chain goes on at once instead of waiting for a
    // purchase that has already happened. Empty: only an explicit resume goes on.
    std::string m_ResumeOnMapBlock;
    // The station the step teaches. When set, the marker moves under it at creation, m_StationOffset from
    // its origin, so it is there exactly while the station is: a station inside a block not bought yet
    // keeps its marker (and with it the arrow and the text) hidden until the block opens.
    Ref<Transform> m_Station;
    glm::vec3 m_StationOffset{0.f};
    // The pointer hanging over the marker bobs up and down by this much, each way in m_PointerBobTime s,
    // so the eye finds it among the stations. Optional.
    Ref<Transform> m_Pointer;
    float m_PointerBob = 0.4f;
    float m_PointerBobTime = 0.6f;

    static void Describe(Fields<OnboardingInteraction>& f) {
        f("m_InteractionType", &OnboardingInteraction::m_InteractionType)(
            "m_ThisCollider", &OnboardingInteraction::m_ThisCollider)(
            "m_TutorialEventID", &OnboardingInteraction::m_TutorialEventID);
        f("m_WaitTime", &OnboardingInteraction::m_WaitTime)("m_StepText", &OnboardingInteraction::m_StepText)(
            "m_ResumeOnMapBlock", &OnboardingInteraction::m_ResumeOnMapBlock);
        f("m_Station", &OnboardingInteraction::m_Station)("m_StationOffset",
                                                          &OnboardingInteraction::m_StationOffset);
        f("m_Pointer", &OnboardingInteraction::m_Pointer)(
            "m_PointerBob", &OnboardingInteraction::m_PointerBob)("m_PointerBobTime",
                                                                  &OnboardingInteraction::m_PointerBobTime);
    }

    bool HasFired() const { return m_HasFired; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;

private:
    bool m_HasFired = false;
    float m_PointerRestY = 0.f;
};

} // namespace shoreline
