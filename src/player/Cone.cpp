// Switching a cone between a frozen carried item and a free physics body.
#include "player/Cone.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(Cone);
// The template's collider is a BoxCollider or any other shape, so the field names the base.
SHORELINE_REGISTER_REF_TYPE(Collider);

void Cone::OnEnable() {
    // A cone laid in the storage must not start tumbling before anything touches it.
    if (Rigidbody* rb = m_RB.Get()) rb->Sleep();
}

void Cone::ActivateRB() {
    if (Collider* collider = m_Collider.Get()) collider->SetEnabled(true);
    if (Rigidbody* rb = m_RB.Get()) {
        rb->SetIsKinematic(false);
        rb->WakeUp();
    }
}

void Cone::DeactivateRB() {
    if (Rigidbody* rb = m_RB.Get()) {
        // Zeroed while still dynamic: a kinematic body ignores velocity writes.
        rb->SetAngularVelocity(glm::vec3(0.f));
        rb->SetVelocity(glm::vec3(0.f));
        rb->SetIsKinematic(true);
    }
    if (Collider* collider = m_Collider.Get()) collider->SetEnabled(false);
}

} // namespace shoreline
