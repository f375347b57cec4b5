// A car wheel: where the wheel touches the ground under its axle, and how far it has spun.
// It casts down onto colliders; it has no shape in the world and never takes part in triggers.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace shoreline {

class WheelCollider : public Component {
    SHORELINE_COMPONENT_TYPE(WheelCollider)
public:
    float radius = 0.35f;
    float suspensionDistance = 0.1f;

    static void Describe(Fields<WheelCollider>& f) {
        f("radius", &WheelCollider::radius)("suspensionDistance", &WheelCollider::suspensionDistance);
    }

    // Position: the wheel centre resting on the first solid collider below it (not of its own body) within
    // the suspension travel, or at full travel if nothing is there. Rotation: the transform's rotation,
    // spun about the wheel's local X by the distance rolled along its forward axis over the radius.
    void GetWorldPose(glm::vec3& pos, glm::quat& rot) const;
    // Radians rolled so far.
    float spinAngle() const { return m_spin; }

protected:
    void OnEnable() override;
    void FixedUpdate() override;

private:
    glm::vec3 m_lastPosition{0.f};
    float m_spin = 0.f;
};

} // namespace shoreline
