// The physics world's bodies: keeps Bullet's objects in step with the scene's colliders and rigidbodies,
// and moves poses between transforms and bodies around each step.
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

namespace shoreline {

namespace {

constexpr float kPoseEpsilon = 1e-5f;

bool PoseChanged(const glm::vec3& p, const glm::quat& q, const glm::vec3& lastP, const glm::quat& lastQ) {
    const glm::vec3 d = p - lastP;
    if (glm::dot(d, d) > kPoseEpsilon * kPoseEpsilon) return true;
    return std::abs(glm::dot(q, lastQ)) < 1.f - 1e-7f;
}

} // namespace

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

} // namespace shoreline
