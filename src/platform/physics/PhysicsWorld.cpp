// The physics world: keeps Bullet in step with the scene's colliders and bodies, steps it once per fixed
// step, and turns real shape overlaps into balanced trigger enter/exit calls.
#include "platform/physics/PhysicsWorld.h"

#include "platform/base/Log.h"
#include "platform/object/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

namespace shoreline {

namespace {

constexpr float kPoseEpsilon = 1e-5f;

uint64_t Key(Handle h) { return (static_cast<uint64_t>(h.index) << 32) | h.generation; }
Handle FromKey(uint64_t k) {
    return {static_cast<uint32_t>(k >> 32), static_cast<uint32_t>(k & 0xffffffffu)};
}
Collider* ResolveCollider(uint64_t k) { return static_cast<Collider*>(ObjectSlots::Resolve(FromKey(k))); }

bool PoseChanged(const glm::vec3& p, const glm::quat& q, const glm::vec3& lastP, const glm::quat& lastQ) {
    const glm::vec3 d = p - lastP;
    if (glm::dot(d, d) > kPoseEpsilon * kPoseEpsilon) return true;
    return std::abs(glm::dot(q, lastQ)) < 1.f - 1e-7f;
}

// Sleeping pairs that already went through the narrow phase keep their contacts; new ones get one pass.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (pair.m_algorithm && !a->isActive() && !b->isActive()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool IsTrigger(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

} // namespace

btTransform PoseOf(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

bool PhysicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const int bodyA = a->getUserIndex2(), bodyB = b->getUserIndex2();
    if (bodyA >= 0 && bodyA == bodyB) return false;
    if (IsTrigger(a) || IsTrigger(b)) return bodyA >= 0 || bodyB >= 0;
    const bool dynA = bodyA >= 0 && !a->isStaticOrKinematicObject();
    const bool dynB = bodyB >= 0 && !b->isStaticOrKinematicObject();
    return dynA || dynB;
}

// ---------------------------------------------------------------------------------------------------------
// Impl: structure

PhysicsWorld::Impl::Impl() {
    for (auto& row : layerRows)
        row = ~0u;
    world.setGravity(btVector3(0.f, -9.81f, 0.f));
    // Only awake objects move; static ones are refreshed by hand when their transform changes.
    world.setForceUpdateAllAabbs(false);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&NearCallback);
    receiverStack.resize(4);
    for (auto& r : receiverStack)
        r.reserve(16);
    pairs.reserve(256);
    current.reserve(256);
    events.reserve(64);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet's world touches its objects when it goes, so take them all out first.
    for (auto& b : bodies)
        if (b.inWorld) world.removeRigidBody(b.body.get());
    for (auto& c : colliders)
        if (c.object && c.object->getBroadphaseHandle()) world.removeCollisionObject(c.object.get());
}

int PhysicsWorld::Impl::AddCollider(Collider& c) {
    int id;
    if (!freeColliders.empty()) {
        id = freeColliders.back();
        freeColliders.pop_back();
    } else {
        id = static_cast<int>(colliders.size());
        colliders.emplace_back();
    }
    ColliderRecord& rec = colliders[id];
    rec.collider = &c;
    rec.handle = c.handle();
    rec.body = -1;
    rec.alive = true;
    rec.dirty = false;
    MarkColliderDirty(id);
    return id;
}

void PhysicsWorld::Impl::MarkColliderDirty(int id) {
    ColliderRecord& rec = colliders[id];
    if (rec.dirty || !rec.alive) return;
    rec.dirty = true;
    dirtyColliders.push_back(id);
}

void PhysicsWorld::Impl::MarkBodyDirty(int id) {
    BodyRecord& b = bodies[id];
    if (b.dirty || !b.alive) return;
    b.dirty = true;
    dirtyBodies.push_back(id);
}

void PhysicsWorld::Impl::RemoveOwnObject(ColliderRecord& rec) {
    if (!rec.object) return;
    if (rec.object->getBroadphaseHandle()) world.removeCollisionObject(rec.object.get());
    rec.object.reset();
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
    const int id = c.m_physicsId;
    if (id < 0) return;
    c.m_physicsId = -1;
    ColliderRecord& rec = colliders[id];
    rec.alive = false;
    rec.collider = nullptr;
    RemoveOwnObject(rec);
    if (rec.body >= 0) {
        BodyRecord& b = bodies[rec.body];
        std::erase(b.members, id);
        MarkBodyDirty(rec.body);
        rec.body = -1;
    }
    // The shape may still sit in a body's compound until the next flush rebuilds it.
    deadColliders.push_back(id);
    SendExits(c);
}

int PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
    int id;
    if (!freeBodies.empty()) {
        id = freeBodies.back();
        freeBodies.pop_back();
    } else {
        id = static_cast<int>(bodies.size());
        bodies.emplace_back();
    }
    BodyRecord& b = bodies[id];
    b = BodyRecord{};
    b.rb = &rb;
    b.handle = rb.handle();
    b.alive = true;
    b.kinematic = rb.isKinematic;
    rb.m_physicsId = id;
    MarkBodyDirty(id);
    // Colliders below may have been static or belonged to a body further up.
    std::vector<Collider*> below;
    rb.gameObject().GetComponentsInChildren<Collider>(below, true);
    for (Collider* c : below)
        if (c->m_physicsId >= 0) MarkColliderDirty(c->m_physicsId);
    return id;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb) {
    const int id = rb.m_physicsId;
    if (id < 0) return;
    rb.m_physicsId = -1;
    BodyRecord& b = bodies[id];
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    for (int m : b.members) {
        ColliderRecord& rec = colliders[m];
        RemoveOwnObject(rec);
        rec.body = -1;
        MarkColliderDirty(m);
    }
    b = BodyRecord{};
    freeBodies.push_back(id);
}

int PhysicsWorld::Impl::ResolveBody(const Collider& c) const {
    const Rigidbody* rb = c.attachedRigidbody();
    return rb && rb->m_physicsId >= 0 ? rb->m_physicsId : -1;
}

void PhysicsWorld::Impl::Flush() {
    if (matrixDirty) {
        matrixDirty = false;
        for (size_t i = 0; i < colliders.size(); ++i)
            if (colliders[i].alive && colliders[i].body < 0) MarkColliderDirty(static_cast<int>(i));
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i].alive) MarkBodyDirty(static_cast<int>(i));
    }
    if (dirtyColliders.empty() && dirtyBodies.empty() && deadColliders.empty()) return;
    for (size_t i = 0; i < dirtyColliders.size(); ++i) {
        const int id = dirtyColliders[i];
        ColliderRecord& rec = colliders[id];
        if (!rec.alive || !rec.dirty) continue;
        rec.dirty = false;
        rec.layer = std::clamp(rec.collider->gameObject().layer, 0, 31);
        rec.trigger = rec.collider->isTrigger;
        const int nb = ResolveBody(*rec.collider);
        if (rec.body != nb) {
            if (rec.body >= 0) {
                std::erase(bodies[rec.body].members, id);
                MarkBodyDirty(rec.body);
            }
            rec.body = nb;
            if (nb >= 0) bodies[nb].members.push_back(id);
        }
        if (nb >= 0) {
            RemoveOwnObject(rec);
            MarkBodyDirty(nb);
        } else {
            BuildStatic(id);
        }
    }
    dirtyColliders.clear();
    for (size_t i = 0; i < dirtyBodies.size(); ++i) {
        const int id = dirtyBodies[i];
        if (bodies[id].alive && bodies[id].dirty) RebuildBody(id);
    }
    dirtyBodies.clear();
    for (int id : deadColliders) {
        ColliderRecord& rec = colliders[id];
        if (rec.alive) continue;
        rec.shape.reset();
        rec.object.reset();
        freeColliders.push_back(id);
    }
    deadColliders.clear();
}

void PhysicsWorld::Impl::BuildShape(ColliderRecord& rec) {
    const ColliderGeometry g = rec.collider->Geometry();
    switch (g.shape) {
    case ColliderShape::Box: {
        const btVector3 half = ToBt(glm::max(g.halfExtents, glm::vec3(1e-3f)));
        auto box = std::make_unique<btBoxShape>(half);
        // Bullet keeps its margin inside the box; small boxes need a smaller one to stay boxes.
        box->setMargin(std::min(0.04f, half.minAxis() == 0 ? 0.f : half[half.minAxis()] * 0.2f));
        rec.shape = std::move(box);
        break;
    }
    case ColliderShape::Sphere:
        rec.shape = std::make_unique<btSphereShape>(std::max(g.radius, 1e-3f));
        break;
    case ColliderShape::Capsule: {
        const float r = std::max(g.radius, 1e-3f);
        const float mid = std::max(g.height - 2.f * r, 0.f);
        if (g.direction == 0)
            rec.shape = std::make_unique<btCapsuleShapeX>(r, mid);
        else if (g.direction == 2)
            rec.shape = std::make_unique<btCapsuleShapeZ>(r, mid);
        else
            rec.shape = std::make_unique<btCapsuleShape>(r, mid);
        break;
    }
    }
}

void PhysicsWorld::Impl::BuildStatic(int id) {
    ColliderRecord& rec = colliders[id];
    RemoveOwnObject(rec);
    BuildShape(rec);
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(rec.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (rec.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setUserIndex(id);
    obj->setUserIndex2(-1);
    rec.collider->GetWorldFrame(rec.lastPos, rec.lastRot);
    obj->setWorldTransform(PoseOf(rec.lastPos, rec.lastRot));
    // Static objects sleep so that pairs with sleeping bodies cost nothing.
    obj->setActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(obj.get(), GroupOf(rec.layer), MaskOf(rec.layer));
    rec.object = std::move(obj);
}

void PhysicsWorld::Impl::ConfigureBody(BodyRecord& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    btCollisionShape* shape = body.getCollisionShape();
    btVector3 inertia(0.f, 0.f, 0.f);
    const float mass = b.kinematic ? 0.f : std::max(rb.mass, 1e-4f);
    if (!b.kinematic && !b.solids.empty()) shape->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.solids.empty())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    // Drag as a per-second linear damping: v *= 1 / (1 + drag * dt) each step.
    const float dt = std::max(Time::fixedDeltaTime, 1e-4f);
    auto damping = [dt](float drag) {
        if (drag <= 0.f) return 0.f;
        return std::clamp(1.f - std::pow(1.f / (1.f + drag * dt), 1.f / dt), 0.f, 1.f);
    };
    body.setDamping(damping(rb.drag), damping(rb.angularDrag));
    const int c = rb.constraints;
    body.setLinearFactor(btVector3((c & RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                                   (c & RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                                   (c & RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f));
    body.setAngularFactor(btVector3((c & RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                                    (c & RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                                    (c & RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
    int bodyFlags = body.getFlags();
    if (rb.useGravity)
        bodyFlags &= ~BT_DISABLE_WORLD_GRAVITY;
    else
        bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
    body.setFlags(bodyFlags);
    body.setGravity(rb.useGravity && !b.kinematic ? world.getGravity() : btVector3(0.f, 0.f, 0.f));
    body.updateInertiaTensor();
}

void PhysicsWorld::Impl::RebuildBody(int id) {
    BodyRecord& b = bodies[id];
    b.dirty = false;
    Rigidbody& rb = *b.rb;
    const bool wasKinematic = b.kinematic;
    const bool existed = b.body != nullptr;
    const bool wasSleeping = existed && b.body->getActivationState() == ISLAND_SLEEPING;
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    for (int t : b.triggers)
        RemoveOwnObject(colliders[t]);
    b.solids.clear();
    b.triggers.clear();
    for (int m : b.members) {
        const ColliderRecord& rec = colliders[m];
        if (rec.alive) (rec.trigger ? b.triggers : b.solids).push_back(m);
    }
    b.kinematic = rb.isKinematic;

    const Transform& t = rb.transform();
    const glm::vec3 p = t.position();
    const glm::quat q = t.rotation();
    const glm::quat qi = glm::inverse(q);
    btCollisionShape* shape = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    glm::vec3 comPos(0.f);
    glm::quat comRot(1.f, 0.f, 0.f, 0.f);
    if (b.solids.size() == 1) {
        ColliderRecord& rec = colliders[b.solids[0]];
        BuildShape(rec);
        glm::vec3 cp;
        glm::quat cq;
        rec.collider->GetWorldFrame(cp, cq);
        comPos = qi * (cp - p);
        comRot = qi * cq;
        shape = rec.shape.get();
    } else if (b.solids.size() > 1) {
        compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        std::vector<btTransform> locals;
        for (int s : b.solids) {
            ColliderRecord& rec = colliders[s];
            BuildShape(rec);
            glm::vec3 cp;
            glm::quat cq;
            rec.collider->GetWorldFrame(cp, cq);
            locals.push_back(PoseOf(qi * (cp - p), qi * cq));
            comPos += ToGlm(locals.back().getOrigin());
        }
        comPos /= static_cast<float>(b.solids.size());
        for (size_t i = 0; i < b.solids.size(); ++i) {
            btTransform child = locals[i];
            child.setOrigin(child.getOrigin() - ToBt(comPos));
            compound->addChildShape(child, colliders[b.solids[i]].shape.get());
        }
        shape = compound.get();
    } else {
        if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
        shape = b.empty.get();
    }
    b.com = PoseOf(comPos, comRot);

    if (!existed) {
        btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, shape);
        b.body = std::make_unique<btRigidBody>(info);
    } else {
        b.body->setCollisionShape(shape);
    }
    b.compound = std::move(compound); // the previous compound, if any, goes only now
    btRigidBody& body = *b.body;
    body.setUserIndex(-1);
    body.setUserIndex2(id);
    const btTransform pose = PoseOf(p, q) * b.com;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    ConfigureBody(b);
    if (b.kinematic || (existed && wasKinematic)) {
        // Kinematic bodies carry the speed of their transform; a body made dynamic starts at rest.
        body.setLinearVelocity(btVector3(0.f, 0.f, 0.f));
        body.setAngularVelocity(btVector3(0.f, 0.f, 0.f));
        body.setInterpolationLinearVelocity(btVector3(0.f, 0.f, 0.f));
        body.setInterpolationAngularVelocity(btVector3(0.f, 0.f, 0.f));
    }
    body.clearForces();

    int group = 0, mask = 0;
    for (int s : b.solids) {
        group |= GroupOf(colliders[s].layer);
        mask |= MaskOf(colliders[s].layer);
    }
    world.addRigidBody(&body, group, mask);
    b.inWorld = true;
    if (b.kinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0.f);
        if (wasSleeping && !wasKinematic) body.setActivationState(ISLAND_SLEEPING);
    }
    b.lastPos = p;
    b.lastRot = q;

    for (int tId : b.triggers) {
        ColliderRecord& rec = colliders[tId];
        BuildShape(rec);
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(rec.shape.get());
        obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
        obj->setUserIndex(tId);
        obj->setUserIndex2(id);
        rec.collider->GetWorldFrame(rec.lastPos, rec.lastRot);
        obj->setWorldTransform(PoseOf(rec.lastPos, rec.lastRot));
        obj->forceActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(obj.get(), GroupOf(rec.layer), MaskOf(rec.layer));
        rec.object = std::move(obj);
    }
}

BodyRecord* PhysicsWorld::Impl::RecordOf(const Rigidbody& rb) {
    if (rb.m_physicsId < 0) return nullptr;
    if (bodies[rb.m_physicsId].dirty) Flush();
    if (rb.m_physicsId < 0) return nullptr;
    BodyRecord& b = bodies[rb.m_physicsId];
    return b.body ? &b : nullptr;
}

btRigidBody* PhysicsWorld::Impl::BodyOf(const Rigidbody& rb) {
    BodyRecord* b = RecordOf(rb);
    return b ? b->body.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Impl: stepping

void PhysicsWorld::Impl::PreStep(float dt) {
    for (BodyRecord& b : bodies) {
        if (!b.alive || !b.inWorld) continue;
        btRigidBody& body = *b.body;
        Transform& t = b.rb->transform();
        if (b.hasMovePosition) t.SetPosition(b.movePosition);
        if (b.hasMoveRotation) t.SetRotation(b.moveRotation);
        const bool moved = b.hasMovePosition || b.hasMoveRotation;
        b.hasMovePosition = b.hasMoveRotation = false;
        if (b.kinematic) {
            // Bullet derives the kinematic velocity from the previous pose, so only the target is set.
            body.setWorldTransform(PoseOf(t.position(), t.rotation()) * b.com);
        } else {
            const glm::vec3 p = t.position();
            const glm::quat q = t.rotation();
            if (moved || PoseChanged(p, q, b.lastPos, b.lastRot)) {
                // Something placed the object by hand: the body jumps there.
                const btTransform pose = PoseOf(p, q) * b.com;
                body.setWorldTransform(pose);
                body.setInterpolationWorldTransform(pose);
                body.activate(true);
                b.lastPos = p;
                b.lastRot = q;
            }
        }
        if (b.kinematic || body.isActive())
            for (int tId : b.triggers) {
                ColliderRecord& rec = colliders[tId];
                rec.collider->GetWorldFrame(rec.lastPos, rec.lastRot);
                rec.object->setWorldTransform(PoseOf(rec.lastPos, rec.lastRot));
            }
    }
    (void)dt;
    for (ColliderRecord& rec : colliders) {
        if (!rec.alive || rec.body >= 0 || !rec.object) continue;
        glm::vec3 p;
        glm::quat q;
        rec.collider->GetWorldFrame(p, q);
        if (!PoseChanged(p, q, rec.lastPos, rec.lastRot)) continue;
        rec.lastPos = p;
        rec.lastRot = q;
        rec.object->setWorldTransform(PoseOf(p, q));
        world.updateSingleAabb(rec.object.get());
    }
}

void PhysicsWorld::Impl::PostStep() {
    for (BodyRecord& b : bodies) {
        if (!b.alive || !b.inWorld || b.kinematic || !b.body->isActive()) continue;
        const btTransform pose = b.body->getWorldTransform() * b.com.inverse();
        Transform& t = b.rb->transform();
        b.lastPos = ToGlm(pose.getOrigin());
        b.lastRot = glm::normalize(ToGlm(pose.getRotation()));
        t.SetPosition(b.lastPos);
        t.SetRotation(b.lastRot);
    }
}

int PhysicsWorld::Impl::ColliderAt(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() >= 0) return o->getUserIndex();
    const int bodyId = o->getUserIndex2();
    if (bodyId < 0) return -1;
    const BodyRecord& b = bodies[bodyId];
    if (b.compound)
        return childIndex >= 0 && childIndex < static_cast<int>(b.solids.size()) ? b.solids[childIndex] : -1;
    return b.solids.size() == 1 ? b.solids[0] : -1;
}

bool PhysicsWorld::Impl::PairCounts(int a, int b) const {
    const ColliderRecord& ra = colliders[a];
    const ColliderRecord& rb = colliders[b];
    if (!ra.alive || !rb.alive || ra.dirty || rb.dirty) return false;
    if (!ra.trigger && !rb.trigger) return false;
    if (ra.body < 0 && rb.body < 0) return false;
    if (ra.body >= 0 && ra.body == rb.body) return false;
    return (layerRows[ra.layer] >> rb.layer) & 1u;
}

void PhysicsWorld::Impl::TriggerPass() {
    current.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (!IsTrigger(a) && !IsTrigger(b)) continue;
        const bool compound = a->getCollisionShape()->isCompound() || b->getCollisionShape()->isCompound();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > 0.f) continue;
            const int ca = ColliderAt(a, pt.m_index0);
            const int cb = ColliderAt(b, pt.m_index1);
            if (ca < 0 || cb < 0 || !PairCounts(ca, cb)) continue;
            uint64_t ka = Key(colliders[ca].handle), kb = Key(colliders[cb].handle);
            if (kb < ka) std::swap(ka, kb);
            current.push_back({ka, kb});
            if (!compound) break;
        }
    }
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());

    // Exits first, so a player stepping from one zone into the next leaves before it arrives.
    events.clear();
    size_t i = 0, j = 0;
    while (i < pairs.size() || j < current.size()) {
        if (j == current.size() || (i < pairs.size() && pairs[i] < current[j]))
            events.push_back({pairs[i++], false, false});
        else if (i == pairs.size() || current[j] < pairs[i])
            ++j;
        else
            ++i, ++j;
    }
    i = j = 0;
    while (j < current.size()) {
        if (i == pairs.size() || current[j] < pairs[i])
            events.push_back({current[j++], true, false});
        else if (pairs[i] < current[j])
            ++i;
        else
            ++i, ++j;
    }
    pairs.swap(current);
    // Handlers may add, disable or destroy colliders: events are settled before any is delivered.
    const size_t count = events.size();
    for (dispatchCursor = 0; dispatchCursor < count; ++dispatchCursor) {
        const TriggerEvent ev = events[dispatchCursor];
        if (ev.cancelled || (ev.enter && !std::binary_search(pairs.begin(), pairs.end(), ev.pair))) continue;
        Deliver(ev.pair, ev.enter);
    }
    dispatchCursor = kNotDispatching;
}

void PhysicsWorld::Impl::Deliver(const TriggerPair& p, bool enter) {
    Collider* a = ResolveCollider(p.a);
    Collider* b = ResolveCollider(p.b);
    if (!a || !b) return;
    DeliverTo(*a, *b, enter);
    a = ResolveCollider(p.a);
    b = ResolveCollider(p.b);
    if (!a || !b) return;
    if (enter && !std::binary_search(pairs.begin(), pairs.end(), p)) return; // ended by the first side
    DeliverTo(*b, *a, enter);
}

void PhysicsWorld::Impl::DeliverTo(Collider& self, Collider& other, bool enter) {
    if (deliverDepth >= static_cast<int>(receiverStack.size())) receiverStack.emplace_back();
    std::vector<Handle>& receivers = receiverStack[deliverDepth];
    receivers.clear();
    GameObject& own = self.gameObject();
    for (auto& c : own.components())
        receivers.push_back(c->handle());
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &own)
        for (auto& c : rb->gameObject().components())
            receivers.push_back(c->handle());
    const Handle otherHandle = other.handle();
    ++deliverDepth;
    for (size_t i = 0; i < receivers.size(); ++i) {
        auto* c = static_cast<Component*>(ObjectSlots::Resolve(receivers[i]));
        auto* o = static_cast<Collider*>(ObjectSlots::Resolve(otherHandle));
        if (!c || !o) continue;
        if (enter)
            c->OnTriggerEnter(*o);
        else
            c->OnTriggerExit(*o);
    }
    --deliverDepth;
}

void PhysicsWorld::Impl::SendExits(Collider& c) {
    const uint64_t k = Key(c.handle());
    std::vector<TriggerPair> gone;
    for (const TriggerPair& p : pairs)
        if (p.a == k || p.b == k) gone.push_back(p);
    if (gone.empty()) return;
    std::erase_if(pairs, [k](const TriggerPair& p) { return p.a == k || p.b == k; });
    for (const TriggerPair& p : gone) {
        // A pair whose enter is still waiting in this step's dispatch was never heard: drop both.
        bool pendingEnter = false;
        if (dispatchCursor != kNotDispatching)
            for (size_t e = dispatchCursor + 1; e < events.size(); ++e)
                if (events[e].enter && !events[e].cancelled && events[e].pair == p) {
                    events[e].cancelled = true;
                    pendingEnter = true;
                }
        if (!pendingEnter) Deliver(p, false);
    }
}

// ---------------------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get() { return Engine::Current().GetModule<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::Find() {
    Engine* e = Engine::TryCurrent();
    return e ? e->FindModule<PhysicsWorld>() : nullptr;
}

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

void PhysicsWorld::OnSceneUnloading() {}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    m_impl->world.setGravity(ToBt(g));
    for (BodyRecord& b : m_impl->bodies)
        if (b.alive && b.body) m_impl->ConfigureBody(b);
}

glm::vec3 PhysicsWorld::gravity() const { return ToGlm(m_impl->world.getGravity()); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("physics: layer pair (" + std::to_string(a) + ", " + std::to_string(b) +
                   ") is outside 0-31");
        return;
    }
    uint32_t* rows = m_impl->layerRows;
    const uint32_t before = rows[a];
    if (collide) {
        rows[a] |= 1u << b;
        rows[b] |= 1u << a;
    } else {
        rows[a] &= ~(1u << b);
        rows[b] &= ~(1u << a);
    }
    if (rows[a] != before) m_impl->matrixDirty = true;
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (m_impl->layerRows[a] >> b) & 1u;
}

void PhysicsWorld::ResetLayerCollisions() {
    for (uint32_t& row : m_impl->layerRows) {
        if (row != ~0u) m_impl->matrixDirty = true;
        row = ~0u;
    }
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit& hit, uint32_t layerMask, bool hitTriggers) {
    return Raycast(origin, direction, maxDistance, hit, layerMask, hitTriggers, nullptr);
}

namespace {
struct RayCallback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl* impl = nullptr;
    uint32_t layerMask = ~0u;
    bool hitTriggers = false;
    int ignoreBody = -1;
    int hitCollider = -1;
    btVector3 normal;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (ignoreBody >= 0 && o->getUserIndex2() == ignoreBody) return false;
        if (!hitTriggers && IsTrigger(o) && o->getUserIndex() >= 0) return false;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const int id = impl->ColliderAt(r.m_collisionObject, child);
        if (id < 0) return m_closestHitFraction;
        const ColliderRecord& rec = impl->colliders[id];
        if (!rec.alive || !((layerMask >> rec.layer) & 1u) || (rec.trigger && !hitTriggers))
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hitCollider = id;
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
    w.Flush();
    const float len = glm::length(direction);
    if (len <= 0.f || !(maxDistance > 0.f)) return false;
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
    hit.distance = cb.m_closestHitFraction * dist;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(ToGlm(cb.normal));
    hit.collider = w.colliders[cb.hitCollider].collider;
    return true;
}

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

size_t PhysicsWorld::bodyCount() const {
    size_t n = 0;
    for (const BodyRecord& b : m_impl->bodies)
        n += b.alive;
    return n;
}

size_t PhysicsWorld::triggerPairCount() const { return m_impl->pairs.size(); }

bool PhysicsWorld::AreTriggerPairOverlapping(const Collider& a, const Collider& b) const {
    uint64_t ka = Key(a.handle()), kb = Key(b.handle());
    if (kb < ka) std::swap(ka, kb);
    return std::binary_search(m_impl->pairs.begin(), m_impl->pairs.end(), TriggerPair{ka, kb});
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.m_physicsId < 0) c.m_physicsId = m_impl->AddCollider(c);
}
void PhysicsWorld::RemoveCollider(Collider& c) { m_impl->RemoveCollider(c); }
void PhysicsWorld::RefreshCollider(Collider& c) {
    if (c.m_physicsId >= 0) m_impl->MarkColliderDirty(c.m_physicsId);
}
void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb.m_physicsId < 0) m_impl->AddBody(rb);
}
void PhysicsWorld::RemoveBody(Rigidbody& rb) { m_impl->RemoveBody(rb); }
void PhysicsWorld::RefreshBody(Rigidbody& rb) {
    if (rb.m_physicsId >= 0) m_impl->MarkBodyDirty(rb.m_physicsId);
}
void PhysicsWorld::Flush() { m_impl->Flush(); }

} // namespace shoreline
