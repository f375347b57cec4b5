// The physics world's module face: stepping, gravity, the layer matrix and the component side.
// Bodies, triggers and queries each have their own source next to this one.
#include "platform/physics/PhysicsWorld.h"

#include "platform/base/Log.h"
#include "platform/object/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsMemory.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

#include <string>

namespace shoreline {

namespace {

// Sleeping pairs that already went through the narrow phase keep their contacts; new ones get one pass.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    // A pair without an algorithm has not been through the narrow phase yet, so it is let through
    // even if both sides sleep. After that, one awake side is enough to keep it updated.
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (pair.m_algorithm && !a->isActive() && !b->isActive()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

} // namespace

btTransform PoseOf(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// Decides which pairs Bullet tracks at all; a pair refused here never gets a manifold, so
// TriggerPass cannot see it either.
bool PhysicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const int bodyA = a->getUserIndex2(), bodyB = b->getUserIndex2();
    if (bodyA >= 0 && bodyA == bodyB) return false;
    // A trigger needs a body on at least one side, the same rule PairCounts applies.
    if (IsTrigger(a) || IsTrigger(b)) return bodyA >= 0 || bodyB >= 0;
    // Two solids need at least one dynamic body: a kinematic platform against a static floor is
    // refused, a falling crate against either is kept.
    const bool dynA = bodyA >= 0 && !a->isStaticOrKinematicObject();
    const bool dynB = bodyB >= 0 && !b->isStaticOrKinematicObject();
    return dynA || dynB;
}

PhysicsWorld::Impl::Impl() {
    // Bit b of row a says whether layers a and b meet, so all ones lets every layer meet every
    // other.
    for (auto& row : layerRows)
        row = ~0u;
    world.setGravity(btVector3(0.f, -9.81f, 0.f));
    // Only awake objects move; static ones are refreshed by hand when their transform changes.
    world.setForceUpdateAllAabbs(false);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&NearCallback);
    // Room for four nested levels of handlers with 16 entries each; deeper nesting adds levels
    // when it is reached.
    receiverStack.resize(4);
    for (auto& r : receiverStack)
        r.reserve(16);
    exitStack.resize(4);
    for (auto& e : exitStack)
        e.reserve(16);
    pairs.reserve(256);
    current.reserve(256);
    events.reserve(64);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet's world touches its objects when it goes, so take them all out first.
    for (auto& b : bodies)
        if (b.inWorld) world.removeRigidBody(b.body.get());
    // The broadphase handle is set only while the object is in the world, so objects already taken
    // out are passed over.
    for (auto& c : colliders)
        if (c.object && c.object->getBroadphaseHandle()) world.removeCollisionObject(c.object.get());
}

namespace {
// A function rather than a line in Impl's constructor body, because Impl's Bullet members are
// built before that body runs.
std::unique_ptr<PhysicsWorld::Impl> MakeImpl() {
    PhysicsMemory::Install(); // before Bullet's first block, which the world's own members take
    return std::make_unique<PhysicsWorld::Impl>();
}
} // namespace

PhysicsWorld::PhysicsWorld() : m_impl(MakeImpl()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get() { return Engine::Current().GetModule<PhysicsWorld>(); }

// Returns null when there is no current engine or it has no physics module, so callers must check.
PhysicsWorld* PhysicsWorld::Find() {
    Engine* e = Engine::TryCurrent();
    return e ? e->FindModule<PhysicsWorld>() : nullptr;
}

// The order matters: pending changes are flushed before Bullet moves anything, and triggers come
// last because they read the manifolds this step produced. Other phases and a zero or negative
// time do nothing.
void PhysicsWorld::Step(FramePhase phase, float deltaTime) {
    if (phase != FramePhase::FixedStep || deltaTime <= 0.f) return;
    Impl& w = *m_impl;
    w.Flush();
    w.PreStep(deltaTime);
    // One Bullet step per engine fixed step: the engine already runs the fixed-step loop.
    w.world.stepSimulation(deltaTime, 0);
    w.PostStep();
    w.TriggerPass();
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    m_impl->world.setGravity(ToBt(g));
    // Bullet hands new world gravity only to bodies that are awake, so each live body is
    // configured again, sleeping ones included.
    for (BodyRecord& b : m_impl->bodies)
        if (b.alive && b.body) m_impl->ConfigureBody(b);
}

glm::vec3 PhysicsWorld::gravity() const { return ToGlm(m_impl->world.getGravity()); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    // The limit also keeps the shifts below within a 32-bit row.
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("physics: layer pair (" + std::to_string(a) + ", " + std::to_string(b) +
                   ") is outside 0-31");
        return;
    }
    // Both halves are written to keep the matrix symmetric: turning off (3, 5) clears bit 5 of row
    // 3 and bit 3 of row 5.
    uint32_t* rows = m_impl->layerRows;
    const uint32_t before = rows[a];
    if (collide) {
        rows[a] |= 1u << b;
        rows[b] |= 1u << a;
    } else {
        rows[a] &= ~(1u << b);
        rows[b] &= ~(1u << a);
    }
    // Comparing one row is enough, as the other changes with it. Setting a pair to the state it
    // already has leaves the flag alone.
    if (rows[a] != before) m_impl->matrixDirty = true;
}

// Layers outside 0-31 answer false, without the error that SetLayerCollision logs.
bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (m_impl->layerRows[a] >> b) & 1u;
}

void PhysicsWorld::ResetLayerCollisions() {
    for (uint32_t& row : m_impl->layerRows) {
        // A matrix that is already full is not marked, so repeated resets cause no extra work.
        if (row != ~0u) m_impl->matrixDirty = true;
        row = ~0u;
    }
}

void PhysicsWorld::AddCollider(Collider& c) { m_impl->AddCollider(c); }
void PhysicsWorld::RemoveCollider(Collider& c) { m_impl->RemoveCollider(c); }
void PhysicsWorld::ForgetCollider(Collider& c) { m_impl->ForgetCollider(c); }
// Only marks the record, so several changes can share one update; Step and Raycast flush before
// they use the world. A collider with no record is ignored.
void PhysicsWorld::RefreshCollider(Collider& c) {
    if (c.m_physicsId >= 0) m_impl->MarkColliderDirty(c.m_physicsId);
}
void PhysicsWorld::AddBody(Rigidbody& rb) { m_impl->AddBody(rb); }
void PhysicsWorld::RemoveBody(Rigidbody& rb) { m_impl->RemoveBody(rb); }
void PhysicsWorld::ForgetBody(Rigidbody& rb) { m_impl->ForgetBody(rb); }
// Works like RefreshCollider: a body that is not registered is ignored, and the rest waits for a
// flush.
void PhysicsWorld::RefreshBody(Rigidbody& rb) {
    if (rb.m_physicsId >= 0) m_impl->MarkBodyDirty(rb.m_physicsId);
}
void PhysicsWorld::Flush() { m_impl->Flush(); }

} // namespace shoreline
