// Shared collider behaviour: joining and leaving the physics world, and the world boxes navigation reads.
// The shape itself comes from each subclass's Geometry().
#include "platform/physics/Collider.h"

#include "platform/object/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace shoreline {

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

void Collider::GetWorldFrame(glm::vec3& position, glm::quat& rotation) const {
    const Transform& t = transform();
    position = t.TransformPoint(center);
    rotation = t.rotation();
}

void Collider::GetWorldBox(glm::vec3& worldCenter, glm::quat& rotation, glm::vec3& halfExtents) const {
    GetWorldFrame(worldCenter, rotation);
    const ColliderGeometry g = Geometry();
    switch (g.shape) {
    case ColliderShape::Box:
        halfExtents = g.halfExtents;
        break;
    case ColliderShape::Sphere:
        halfExtents = glm::vec3(g.radius);
        break;
    case ColliderShape::Capsule:
        halfExtents = glm::vec3(g.radius);
        halfExtents[g.direction] = std::max(g.height * 0.5f, g.radius);
        break;
    }
}

Bounds Collider::bounds() const {
    glm::vec3 c;
    glm::quat q;
    glm::vec3 h;
    GetWorldBox(c, q, h);
    if (Geometry().shape == ColliderShape::Sphere) return {c, h};
    // Extent of a rotated box along each world axis.
    const glm::mat3 r = glm::mat3_cast(q);
    const glm::vec3 e = glm::abs(r[0]) * h.x + glm::abs(r[1]) * h.y + glm::abs(r[2]) * h.z;
    return {c, e};
}

void Collider::Refresh() {
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->RefreshCollider(*this);
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(*this); }

// Switched off, a collider keeps its Bullet objects: a pooled object taken out again only goes back in.
void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveCollider(*this);
}

void Collider::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->ForgetCollider(*this);
}

} // namespace shoreline
