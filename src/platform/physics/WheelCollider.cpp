// Wheel pose for a car's wheel meshes: ground contact under the axle and spin from the distance rolled.
// The spin is tracked from the transform each fixed step, so it also works for cars moved by paths.
#include "platform/physics/WheelCollider.h"

#include "platform/object/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(WheelCollider);

void WheelCollider::OnEnable() { m_lastPosition = transform().position(); }

void WheelCollider::FixedUpdate() {
    const Transform& t = transform();
    const glm::vec3 p = t.position();
    const float rolled = glm::dot(p - m_lastPosition, t.forward());
    m_lastPosition = p;
    if (radius > 0.f) m_spin = std::fmod(m_spin + rolled / radius, 2.f * glm::pi<float>());
}

void WheelCollider::GetWorldPose(glm::vec3& pos, glm::quat& rot) const {
    const Transform& t = transform();
    const glm::vec3 origin = t.position();
    const glm::vec3 down = -t.up();
    RaycastHit hit;
    const float travel = std::max(suspensionDistance, 0.f);
    const float reach = travel + std::max(radius, 0.f);
    if (PhysicsWorld::Get().Raycast(origin, down, reach, hit, ~0u, false, GetComponentInParent<Rigidbody>()))
        pos = origin + down * (hit.distance - radius);
    else
        pos = origin + down * travel;
    rot = t.rotation() * glm::angleAxis(m_spin, glm::vec3(1.f, 0.f, 0.f));
}

} // namespace shoreline
