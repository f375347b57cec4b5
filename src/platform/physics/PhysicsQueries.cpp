// The physics world's queries: ray casts, the collider under a Bullet hit, debug shapes and counts.
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

namespace shoreline {

// Maps a Bullet object back to an index into colliders. An object with a user index belongs to one
// collider and answers directly; otherwise the second user index names a body, whose solids are
// looked up. A compound body needs the child index of the hit part: with solids {7, 9}, child 1
// gives 9 and an out-of-range child gives -1. A body that is not compound must have exactly one
// solid. Callers must check for -1.
int PhysicsWorld::Impl::ColliderAt(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() >= 0) return o->getUserIndex();
    const int bodyId = o->getUserIndex2();
    if (bodyId < 0) return -1;
    const BodyRecord& b = bodies[bodyId];
    if (b.compound)
        return childIndex >= 0 && childIndex < static_cast<int>(b.solids.size()) ? b.solids[childIndex] : -1;
    return b.solids.size() == 1 ? b.solids[0] : -1;
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit& hit, uint32_t layerMask, bool hitTriggers) {
    return Raycast(origin, direction, maxDistance, hit, layerMask, hitTriggers, nullptr);
}

namespace {
// Keeps the closest hit that passes the filters. Filtering happens inside the callback because a
// collider turned down after the cast would already have hidden those behind it.
struct RayCallback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl* impl = nullptr;
    uint32_t layerMask = ~0u;
    bool hitTriggers = false;
    int ignoreBody = -1;
    int hitCollider = -1;
    btVector3 normal;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The body index is compared, not the object, so other objects that carry the ignored
        // body's index are skipped too.
        if (ignoreBody >= 0 && o->getUserIndex2() == ignoreBody) return false;
        if (!hitTriggers && IsTrigger(o) && o->getUserIndex() >= 0) return false;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Bullet passes shape info for a compound child and puts the child index in the triangle
        // index; without it, -1 suits the single-collider cases of ColliderAt.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const int id = impl->ColliderAt(r.m_collisionObject, child);
        // Returning the current fraction leaves the ray's reach as it was, so a refused hit does
        // not shorten the search.
        if (id < 0) return m_closestHitFraction;
        const ColliderRecord& rec = impl->colliders[id];
        if (!rec.alive || !((layerMask >> rec.layer) & 1u) || (rec.trigger && !hitTriggers))
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hitCollider = id;
        // Only the basis is applied, since a normal is a direction and must not pick up the
        // object's position.
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};
} // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit& hit, uint32_t layerMask, bool hitTriggers, const Rigidbody* ignore) {
    Impl& w = *m_impl;
    // Pending collider and body changes go in first, so the ray meets the scene as it stands now.
    w.Flush();
    const float len = glm::length(direction);
    // The negated comparison also turns away a NaN distance. On every false return, hit is left
    // untouched.
    if (len <= 0.f || !(maxDistance > 0.f)) return false;
    // An infinite distance becomes 1e5, which keeps the end point finite.
    const float dist = std::min(maxDistance, 1e5f);
    const glm::vec3 dir = direction / len;
    RayCallback cb;
    cb.impl = &w;
    cb.layerMask = layerMask;
    cb.hitTriggers = hitTriggers;
    cb.ignoreBody = ignore ? ignore->m_physicsId : -1;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
    w.world.rayTest(from, to, cb);
    if (cb.hitCollider < 0) return false;
    // The fraction runs from 0 at the origin to 1 at the end point: 0.25 of a 40 unit ray is a
    // distance of 10.
    hit.distance = cb.m_closestHitFraction * dist;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(ToGlm(cb.normal));
    hit.collider = w.colliders[cb.hitCollider].collider;
    return true;
}

// Appends to out without clearing it. Shapes are read from the components, not from Bullet's
// objects.
void PhysicsWorld::DebugShapes(std::vector<DebugShape>& out) const {
    for (const ColliderRecord& rec : m_impl->colliders) {
        if (!rec.alive) continue;
        const Collider& c = *rec.collider;
        const ColliderGeometry g = c.Geometry();
        DebugShape s;
        c.GetWorldFrame(s.position, s.rotation);
        switch (g.shape) {
        case ColliderShape::Box:
            s.kind = DebugShape::Kind::Box;
            // The meaning of size depends on kind: full edge lengths for a box, the radius three
            // times for a sphere, and radius, height and axis number for a capsule.
            s.size = g.halfExtents * 2.f;
            break;
        case ColliderShape::Sphere:
            s.kind = DebugShape::Kind::Sphere;
            s.size = glm::vec3(g.radius);
            break;
        case ColliderShape::Capsule:
            s.kind = DebugShape::Kind::Capsule;
            s.size = glm::vec3(g.radius, g.height, static_cast<float>(g.direction));
            break;
        }
        s.layer = rec.layer;
        s.isTrigger = rec.trigger;
        s.hasBody = rec.body >= 0;
        if (rec.body >= 0) {
            const BodyRecord& b = m_impl->bodies[rec.body];
            s.kinematic = b.kinematic;
            // A record without a Bullet body counts as not sleeping.
            s.sleeping = b.body && b.body->getActivationState() == ISLAND_SLEEPING;
        }
        s.collider = &c;
        out.push_back(s);
    }
}

size_t PhysicsWorld::colliderCount() const {
    size_t n = 0;
    for (const ColliderRecord& rec : m_impl->colliders)
        n += rec.alive;
    return n;
}

// Counts pairs whose bounding boxes overlap, so the shapes themselves may be apart.
size_t PhysicsWorld::broadphasePairCount() const {
    return static_cast<size_t>(m_impl->world.getPairCache()->getNumOverlappingPairs());
}

size_t PhysicsWorld::contactPairCount() const {
    size_t n = 0;
    // A manifold can outlive its contacts, so only those holding at least one point count.
    for (int i = 0; i < m_impl->dispatcher.getNumManifolds(); ++i)
        n += m_impl->dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0;
    return n;
}

size_t PhysicsWorld::bodyCount() const {
    size_t n = 0;
    for (const BodyRecord& b : m_impl->bodies)
        n += b.alive;
    return n;
}

} // namespace shoreline
