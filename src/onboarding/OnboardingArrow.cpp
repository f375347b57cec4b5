// The arrow's per-frame follow and turn.
#include "onboarding/OnboardingArrow.h"

#include "onboarding/OnboardingManager.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"
#include "player/MovementHandler.h"

#include <glm/gtc/quaternion.hpp>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(OnboardingArrow);

void OnboardingArrow::Start() {
    if (OnboardingManager* manager = OnboardingManager::Instance()) m_OnboardingManager = *manager;
}

void OnboardingArrow::Update() {
    OnboardingManager* manager = m_OnboardingManager.Get();
    if (!manager) return;
    if (GameObject* visual = m_ArrowVisual.Get()) {
        const bool show = !manager->IsTargetWaitingForStation();
        if (visual->activeSelf() != show) visual->SetActive(show);
    }
    Transform* target = manager->ArrowTarget();
    Transform* body = manager->PlayerBody();
    if (!manager->CanPoint() || !target || !body) return;
    Transform& t = transform();
    const glm::vec3 bodyPosition = body->position();
    glm::vec3 flat = target->position() - bodyPosition;
    flat.y = 0.f;
    // Standing on the marker's centre: keep the last heading rather than turn toward a zero vector.
    if (glm::dot(flat, flat) > 1e-8f) {
        // Left-handed look rotation, as the body's own: +Z of the arrow along the direction.
        const glm::quat wanted = glm::quatLookAtLH(glm::normalize(flat), glm::vec3(0.f, 1.f, 0.f));
        t.SetRotation(MovementHandler::RotateTowards(t.rotation(), wanted, Time::deltaTime() * m_TurnSpeed));
    }
    t.SetPosition(bodyPosition);
}

} // namespace shoreline
