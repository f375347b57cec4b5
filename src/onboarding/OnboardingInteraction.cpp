// A marker completing its step when the player walks in.
#include "onboarding/OnboardingInteraction.h"

#include "analytics/GADesignEvents.h"
#include "onboarding/OnboardingManager.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerTag.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(OnboardingInteraction);

void OnboardingInteraction::Awake() {
    if (Transform* pointer = m_Pointer.Get()) m_PointerRestY = pointer->localPosition.y;
    Transform* station = m_Station.Get();
    if (!station || station == &transform() || station->IsChildOf(transform())) return;
    transform().SetParent(station, false);
    transform().localPosition = m_StationOffset;
    transform().localRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
}

void OnboardingInteraction::OnEnable() {
    Transform* pointer = m_Pointer.Get();
    if (!pointer || m_PointerBobTime <= 0.f) return;
    Tweens::Kill(*pointer);
    pointer->localPosition.y = m_PointerRestY;
    Tweens::MoveLocalY(m_Pointer, m_PointerRestY + m_PointerBob, m_PointerBobTime)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
}

void OnboardingInteraction::OnDisable() {
    if (Transform* pointer = m_Pointer.Get()) {
        Tweens::Kill(*pointer);
        pointer->localPosition.y = m_PointerRestY;
    }
}

void OnboardingInteraction::OnTriggerEnter(Collider& other) {
    // The flag as well as the disabled collider: a second contact reported in the same physics step, or a
    // marker whose collider the scene left unset, must not complete the step twice.
    if (m_HasFired || !IsPlayerBody(other)) return;
    // Only the step on show counts: a marker the scene left switched on must not skip the chain ahead.
    OnboardingManager* manager = OnboardingManager::Instance();
    if (manager && !manager->IsCurrentInteraction(*this)) return;
    m_HasFired = true;
    if (Collider* own = m_ThisCollider.Get()) own->SetEnabled(false);
    if (manager) {
        switch (m_InteractionType) {
        case OnboardingInteractionType::CONTINUE:
            manager->InteractionComplete(true);
            break;
        case OnboardingInteractionType::CONTINUE_DELAYED:
            manager->InteractionCompleteAfter(true, m_WaitTime);
            break;
        case OnboardingInteractionType::STOP:
            manager->InteractionComplete(false);
            break;
        }
    }
    if (GADesignEvents* events = GADesignEvents::Instance())
        events->FireDesignEvent_ONBOARDING(m_TutorialEventID);
}

} // namespace shoreline
