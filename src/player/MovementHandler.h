// Turns the player's body towards the joystick at a limited rate and walks it forward over the
// navigation surface; the speed comes from PlayerController, never from how far the stick is pushed.
#pragma once

#include "player/JoystickInput.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace shoreline {

class NavMeshAgent;

class MovementHandler : public JoystickInput {
    SHORELINE_COMPONENT_TYPE(MovementHandler)
public:
    Ref<NavMeshAgent> m_Agent;
    float m_RotationSpeed = 360.f; // degrees per second
    // Set by PlayerController; not a scene setting.
    float m_MoveSpeed = 0.f;

    static void Describe(Fields<MovementHandler>& f) {
        DescribeBase(f);
        f("m_Agent", &MovementHandler::m_Agent)("m_RotationSpeed", &MovementHandler::m_RotationSpeed);
    }

    // (horizontal, 0, vertical) of the stick; also kept in m_JoystickInput.
    glm::vec3 InputDirection() override;
    // Squared length of the same vector: 0 exactly when the stick is centred.
    float MovementMagnitude();
    // One frame of turning and walking.
    void Move();
    // Stands still at once: the agent would otherwise glide on with the speed of its last step.
    void Halt();

    glm::vec3 JoystickInputValue() const { return m_JoystickInput; }
    glm::vec3 MovementDirection() const { return m_MovementDirection; }

    // Turns `from` towards `to` by at most maxDegrees; exact when closer than that.
    static glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);

private:
    glm::vec3 m_JoystickInput{0.f};
    glm::vec3 m_MovementDirection{0.f};
};

} // namespace shoreline
