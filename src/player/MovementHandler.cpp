// Turns the player's body towards the joystick at a limited rate and walks it forward over the
// navigation surface. Walking always goes along the body's forward axis, so a reversal curves round.
#include "player/MovementHandler.h"

#include "platform/nav/NavMeshAgent.h"
#include "platform/object/Transform.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(MovementHandler);

glm::vec3 MovementHandler::InputDirection() {
    const Joystick* j = ResolveJoystick();
    m_JoystickInput = j ? glm::vec3(j->Horizontal(), 0.f, j->Vertical()) : glm::vec3(0.f);
    return m_JoystickInput;
}

float MovementHandler::MovementMagnitude() {
    const glm::vec3 v = InputDirection();
    return glm::dot(v, v);
}

glm::quat MovementHandler::RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float d = std::min(1.f, std::abs(glm::dot(from, to)));
    const float angle = glm::degrees(2.f * std::acos(d));
    if (angle <= maxDegrees || angle <= 1e-4f) return to;
    return glm::normalize(glm::slerp(from, to, std::max(0.f, maxDegrees) / angle));
}

void MovementHandler::Move() {
    const glm::vec3 d = InputDirection();
    m_MovementDirection = d;
    const float dt = Time::deltaTime();
    Transform& t = transform();
    const glm::vec3 flat(d.x, 0.f, d.z);
    if (glm::dot(flat, flat) > 0.f) {
        // Left-handed look rotation: +Z of the body points along the stick, world up kept.
        const glm::quat look = glm::quatLookAtLH(glm::normalize(flat), glm::vec3(0.f, 1.f, 0.f));
        t.SetRotation(RotateTowards(t.rotation(), look, dt * m_RotationSpeed));
    }
    const glm::vec3 offset = t.forward() * m_MoveSpeed * dt;
    if (NavMeshAgent* agent = m_Agent.Get()) {
        // A switched-off agent holds the body: walking it by hand could leave the surface.
        if (agent->isActiveAndEnabled()) agent->Move(offset);
    } else {
        // A body without navigation (a bare rig): walk the transform.
        t.Translate(offset);
    }
}

void MovementHandler::Halt() {
    if (NavMeshAgent* agent = m_Agent.Get(); agent && agent->isActiveAndEnabled())
        agent->Move(glm::vec3(0.f));
}

} // namespace shoreline
