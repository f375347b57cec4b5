// The physics world's bodies: keeps Bullet's objects in step with the scene's colliders and rigidbodies,
// and moves poses between transforms and bodies around each step. A collider or body switched off keeps
// its Bullet objects, so a pooled object taken out again only goes back into the world.
#include "platform/base/Assert.h"
#include "platform/object/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

namespace shoreline {

namespace {

// Distance in world units below which a pose counts as unmoved. It is compared squared, so no
// square root is needed.
constexpr float kPoseEpsilon = 1e-5f;

// True when the position or rotation differs from the last one by more than rounding noise. q and
// -q are the same rotation, hence the absolute value of the dot product. That dot is the cosine of
// half the angle between them, so the limit just under 1 lets turns of up to about a twentieth of
// a degree pass as unchanged. Both quaternions must be of unit length.
bool PoseChanged(const glm::vec3& p, const glm::quat& q, const glm::vec3& lastP, const glm::quat& lastQ) {
    const glm::vec3 d = p - lastP;
    if (glm::dot(d, d) > kPoseEpsilon * kPoseEpsilon) return true;
    return std::abs(glm::dot(q, lastQ)) < 1.f - 1e-7f;
}

// Compares exactly, with no tolerance: equal numbers let BuildShape keep the Bullet shape, and the
// smallest change makes a new one.
bool SameGeometry(const ColliderGeometry& a, const ColliderGeometry& b) {
    return a.shape == b.shape && a.halfExtents == b.halfExtents && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Pose watch

void PoseWatch::Take(const Transform& t) {
    // Records the local pose and parent of the transform and of its ancestors up to the root. A
    // world pose depends on each of these levels, so watching the object alone would miss a moved
    // parent.
    depth = 0;
    for (const Transform* at = &t; at; at = at->parent()) {
        // Reached only when there is one more ancestor than there are slots, so a chain of exactly
        // kDepth objects is still watched.
        if (depth == kDepth) {
            depth = kDepth + 1; // too deep to watch: always read
            return;
        }
        levels[depth++] = {at, at->parent(), at->localPosition, at->localRotation, at->localScale};
    }
}

bool PoseWatch::Unchanged() const {
    // Take stores at least the object itself, so a depth of 0 means nothing has been taken yet.
    // Both cases answer "changed", which costs a pose read but cannot miss a move.
    if (depth == 0 || depth > kDepth) return false;
    // Level i + 1 is only read once level i still has it as its parent, so no pointer here is stale.
    for (int i = 0; i < depth; ++i) {
        // The local fields are public and can be written without any call, so a move is found by
        // comparing values. The compare is exact; PoseChanged decides afterwards whether the
        // difference matters.
        const Level& l = levels[i];
        if (l.t->parent() != l.parent || l.t->localPosition != l.position ||
            l.t->localRotation != l.rotation || l.t->localScale != l.scale)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Records

int PhysicsWorld::Impl::AddCollider(Collider& c) {
    // A collider that already has a record keeps its id: a live one is returned as it is, and a
    // parked one is revived with its shape and collision object still in place.
    if (c.m_physicsId >= 0) {
        ColliderRecord& rec = colliders[c.m_physicsId];
        SHORELINE_ASSERT(rec.collider == &c, "a collider's physics record belongs to another collider");
        if (rec.alive) return c.m_physicsId;
        if (rec.parked && rec.collider == &c) {
            rec.parked = false;
            // Must be set before MarkColliderDirty, which ignores records that are not alive.
            rec.alive = true;
            rec.body = -1;
            // A pool may have renewed the collider's handle while it was parked (Engine::Reinstate); pairs
            // are keyed by the handle, and an old one resolves to nothing.
            rec.handle = c.handle();
            MarkColliderDirty(c.m_physicsId);
            return c.m_physicsId;
        }
    }
    int id;
    // Slots come back only at the end of Flush, so a reused one has no shape or object left from
    // its former owner.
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
    rec.parked = false;
    rec.dirty = false;
    rec.watch = {};
    // Room for the few trigger pairs a collider is in at once, so meeting them in play allocates nothing.
    rec.partners.reserve(4);
    c.m_physicsId = id;
    // Only queues the record. Layer, trigger flag, owning body and shape are read in the next
    // Flush, so several changes before it cost one rebuild.
    MarkColliderDirty(id);
    return id;
}

// The dirty flag keeps an id from being queued twice. A collider removed and added again between
// flushes can still appear twice, because removal clears the flag but leaves the queue alone;
// Flush handles the first entry and skips the second.
void PhysicsWorld::Impl::MarkColliderDirty(int id) {
    ColliderRecord& rec = colliders[id];
    if (rec.dirty || !rec.alive) return;
    rec.dirty = true;
    dirtyColliders.push_back(id);
}

// Same scheme as for colliders: queued once while dirty, and ignored when the body is parked.
void PhysicsWorld::Impl::MarkBodyDirty(int id) {
    BodyRecord& b = bodies[id];
    if (b.dirty || !b.alive) return;
    b.dirty = true;
    dirtyBodies.push_back(id);
}

// The broadphase handle is set only while an object is in the world, so this may be called on a
// record that is already out or was never built. The object itself is kept for reuse.
void PhysicsWorld::Impl::TakeOut(ColliderRecord& rec) {
    if (rec.object && rec.object->getBroadphaseHandle()) world.removeCollisionObject(rec.object.get());
}

// Parks the record: it leaves the world and its body, but keeps its id, shape and object for a
// later AddCollider. Does nothing for a collider without a record or one already parked.
void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
    const int id = c.m_physicsId;
    if (id < 0 || !colliders[id].alive) return;
    ColliderRecord& rec = colliders[id];
    rec.alive = false;
    rec.parked = true;
    rec.dirty = false;
    TakeOut(rec);
    if (rec.body >= 0) {
        BodyRecord& b = bodies[rec.body];
        std::erase(b.members, id);
        // The body's shape still includes this collider until it is rebuilt without it.
        MarkBodyDirty(rec.body);
        rec.body = -1;
    }
    SendExits(rec);
}

// Gives the record up for good. RemoveCollider goes first because it finds the record through
// m_physicsId, which is cleared afterwards; a second call then stops at the id check.
void PhysicsWorld::Impl::ForgetCollider(Collider& c) {
    RemoveCollider(c);
    const int id = c.m_physicsId;
    if (id < 0) return;
    c.m_physicsId = -1;
    ColliderRecord& rec = colliders[id];
    // Flush frees only records that are neither alive nor parked.
    rec.parked = false;
    rec.collider = nullptr;
    // The shape may still sit in a body's compound until the next flush rebuilds it.
    deadColliders.push_back(id);
}

// Returns the id of a live body unchanged, revives a parked one with its Bullet body, or sets up a
// blank record. Nothing is built in Bullet here; the body is marked dirty for the next Flush.
int PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
    int id = rb.m_physicsId;
    SHORELINE_ASSERT(id < 0 || bodies[id].rb == &rb, "a rigidbody's physics record belongs to another body");
    if (id >= 0 && bodies[id].alive) return id;
    if (id >= 0 && bodies[id].parked && bodies[id].rb == &rb) {
        bodies[id].parked = false;
        bodies[id].handle = rb.handle(); // renewed if a pool reinstated the object meanwhile
    } else {
        if (!freeBodies.empty()) {
            id = freeBodies.back();
            freeBodies.pop_back();
        } else {
            id = static_cast<int>(bodies.size());
            bodies.emplace_back();
        }
        bodies[id] = BodyRecord{};
        bodies[id].rb = &rb;
        bodies[id].handle = rb.handle();
    }
    BodyRecord& b = bodies[id];
    b.alive = true;
    // Makes RebuildBody start the body at rest and awake, whatever speed or sleep state a parked
    // Bullet body still holds.
    b.fresh = true;
    b.kinematic = rb.isKinematic;
    b.watch = {};
    rb.m_physicsId = id;
    MarkBodyDirty(id);
    // Colliders below may have been static or belonged to a body further up.
    scratchColliders.clear();
    // Each collider below looks up its body again in Flush. Those without a record are skipped
    // here, and parked ones by MarkColliderDirty.
    rb.gameObject().GetComponentsInChildren<Collider>(scratchColliders, true);
    for (Collider* c : scratchColliders)
        if (c->m_physicsId >= 0) MarkColliderDirty(c->m_physicsId);
    return id;
}

// Parks the body and keeps its Bullet objects. Its colliders stay alive, so they are detached and
// queued to find their place in the world again.
void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb) {
    const int id = rb.m_physicsId;
    if (id < 0 || !bodies[id].alive) return;
    BodyRecord& b = bodies[id];
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    for (int m : b.members) {
        ColliderRecord& rec = colliders[m];
        TakeOut(rec);
        rec.body = -1;
        MarkColliderDirty(m);
    }
    b.members.clear();
    b.triggers.clear();
    b.alive = false;
    b.parked = true;
    b.dirty = false;
    // Drops moves that were still pending, so a body switched on again does not jump to an old
    // target.
    b.hasMovePosition = b.hasMoveRotation = false;
}

// Unlike a collider's slot, this one is free at once: RemoveBody has already taken the Bullet body
// out of the world and cut every member's link to it. An id left in dirtyBodies does no harm, as
// Flush checks alive and dirty.
void PhysicsWorld::Impl::ForgetBody(Rigidbody& rb) {
    RemoveBody(rb);
    const int id = rb.m_physicsId;
    if (id < 0) return;
    rb.m_physicsId = -1;
    bodies[id] = BodyRecord{};
    freeBodies.push_back(id);
}

// Returns -1 for a static collider. A rigidbody that has no record yet also gives -1; its collider
// is then built as static until AddBody marks it dirty.
int PhysicsWorld::Impl::ResolveBody(const Collider& c) const {
    const Rigidbody* rb = c.attachedRigidbody();
    return rb && rb->m_physicsId >= 0 ? rb->m_physicsId : -1;
}

// Brings Bullet up to date in a fixed order. Colliders go first because they change body
// membership and mark bodies dirty, then bodies are rebuilt, and dead shapes are freed last, when
// no rebuilt body uses them any more.
void PhysicsWorld::Impl::Flush() {
    // Group and mask bits are handed to Bullet only when an object is added, so everything has to
    // go in again. Colliders on a body are left out, since rebuilding the body adds its solids and
    // triggers afresh.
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
        // Skips colliders removed since they were queued, and second entries for one already
        // handled.
        if (!rec.alive || !rec.dirty) continue;
        rec.dirty = false;
        // A layer becomes a bit in a 32-bit mask, so 40 is treated as 31 and -1 as 0.
        rec.layer = std::clamp(rec.collider->gameObject().layer, 0, 31);
        rec.trigger = rec.collider->isTrigger;
        const int nb = ResolveBody(*rec.collider);
        // Both sides of a move need a rebuild: the old body is marked here, the new one below.
        if (rec.body != nb) {
            if (rec.body >= 0) {
                std::erase(bodies[rec.body].members, id);
                MarkBodyDirty(rec.body);
            }
            rec.body = nb;
            if (nb >= 0) bodies[nb].members.push_back(id);
        }
        if (nb >= 0) {
            // The collider may have stood in the world as a static object. A solid now takes part
            // through the body's shape, and a trigger is added again by AddBodyTrigger, so leaving
            // the old object in would make it count twice.
            TakeOut(rec);
            MarkBodyDirty(nb);
        } else {
            BuildStatic(id);
        }
    }
    dirtyColliders.clear();
    for (size_t i = 0; i < dirtyBodies.size(); ++i) {
        const int id = dirtyBodies[i];
        // Bodies parked or forgotten after being queued are no longer alive and are passed over.
        if (bodies[id].alive && bodies[id].dirty) RebuildBody(id);
    }
    dirtyBodies.clear();
    for (int id : deadColliders) {
        ColliderRecord& rec = colliders[id];
        if (rec.alive || rec.parked) continue;
        SHORELINE_ASSERT(!rec.object || !rec.object->getBroadphaseHandle(),
                         "a freed collider is still in the world");
        SHORELINE_ASSERT(rec.partners.empty(), "a freed collider still has trigger partners");
        rec.shape.reset();
        rec.object.reset();
        // The id is handed out again only here, once the old shape and object are gone.
        freeColliders.push_back(id);
    }
    deadColliders.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Shapes and world objects

void PhysicsWorld::Impl::BuildShape(ColliderRecord& rec) {
    // Makes the Bullet shape for the collider's current scaled geometry, or keeps the present one
    // when nothing changed, so pointers held by bodies stay valid.
    const ColliderGeometry g = rec.collider->Geometry();
    if (rec.shape && SameGeometry(g, rec.geometry)) return;
    rec.geometry = g;
    // Each new shape gets a new serial, which is how BodyShape notices that a compound child was
    // replaced.
    rec.shapeSerial = ++shapeSerials;
    switch (g.shape) {
    case ColliderShape::Box: {
        // A flat or zero-scaled box keeps a half size of at least 0.001 on each axis, so it never
        // degenerates.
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
        // Bullet measures a capsule between the centres of its end caps, while our height is end
        // to end: height 2 and radius 0.5 give 1. At height 1 the result is 0, which is a ball,
        // and the clamp keeps it from going negative.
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

// Puts a collider without a body into the world as a static object. It is also used for changes,
// which is why the object is taken out first: shape, group and mask take effect cleanly on adding
// it again.
void PhysicsWorld::Impl::BuildStatic(int id) {
    ColliderRecord& rec = colliders[id];
    TakeOut(rec);
    BuildShape(rec);
    if (!rec.object) rec.object = std::make_unique<btCollisionObject>();
    btCollisionObject& obj = *rec.object;
    obj.setCollisionShape(rec.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // Triggers still report overlaps but push nothing.
    if (rec.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj.setCollisionFlags(flags);
    // The first index is the collider id and the second the body id, with -1 for none. RebuildBody
    // uses the same two fields the other way round for a body's solids.
    obj.setUserIndex(id);
    obj.setUserIndex2(-1);
    rec.collider->GetWorldFrame(rec.lastPos, rec.lastRot);
    rec.watch.Take(rec.collider->transform());
    obj.setWorldTransform(PoseOf(rec.lastPos, rec.lastRot));
    obj.setInterpolationWorldTransform(obj.getWorldTransform());
    // Static objects sleep so that pairs with sleeping bodies cost nothing.
    obj.forceActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(&obj, GroupOf(rec.layer), MaskOf(rec.layer));
}

// A body has a single collision shape and one set of flags, so a trigger on it cannot be part of
// that shape. It becomes an object of its own that PreStep moves along with the body. The object
// must be out of the world when this is called.
void PhysicsWorld::Impl::AddBodyTrigger(int bodyId, int colliderId) {
    ColliderRecord& rec = colliders[colliderId];
    BuildShape(rec);
    if (!rec.object) rec.object = std::make_unique<btCollisionObject>();
    btCollisionObject& obj = *rec.object;
    obj.setCollisionShape(rec.shape.get());
    obj.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    obj.setUserIndex(colliderId);
    obj.setUserIndex2(bodyId);
    rec.collider->GetWorldFrame(rec.lastPos, rec.lastRot);
    obj.setWorldTransform(PoseOf(rec.lastPos, rec.lastRot));
    obj.setInterpolationWorldTransform(obj.getWorldTransform());
    obj.forceActivationState(DISABLE_DEACTIVATION);
    world.addCollisionObject(&obj, GroupOf(rec.layer), MaskOf(rec.layer));
}

void PhysicsWorld::Impl::ConfigureBody(BodyRecord& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    btCollisionShape* shape = body.getCollisionShape();
    btVector3 inertia(0.f, 0.f, 0.f);
    // Bullet takes zero mass to mean immovable by forces, which is what a kinematic body needs.
    // Dynamic bodies get a small minimum, so a mass of 0 does not turn them static.
    const float mass = b.kinematic ? 0.f : std::max(rb.mass, 1e-4f);
    if (!b.kinematic && !b.solids.empty()) shape->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    // Read after setMassProps, because that call marks a body of zero mass as static; a kinematic
    // body must lose that flag again.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Without solids the body still moves under gravity and velocity, but touches nothing.
    if (b.solids.empty())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    // Drag as a per-second linear damping: v *= 1 / (1 + drag * dt) each step.
    const float dt = std::max(Time::fixedDeltaTime, 1e-4f);
    // Bullet multiplies velocity by (1 - damping) to the power dt each step, so the wanted factor
    // is raised to 1 / dt here. With drag 1 and dt 0.02 the factor is 1 / 1.02, its 50th power is
    // about 0.37 and the damping about 0.63; over one step Bullet gets back to 1 / 1.02.
    auto damping = [dt](float drag) {
        if (drag <= 0.f) return 0.f;
        return std::clamp(1.f - std::pow(1.f / (1.f + drag * dt), 1.f / dt), 0.f, 1.f);
    };
    body.setDamping(damping(rb.drag), damping(rb.angularDrag));
    const int c = rb.constraints;
    // A factor of 0 cancels forces and impulses along that axis; 1 leaves it free.
    body.setLinearFactor(btVector3((c & RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                                   (c & RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                                   (c & RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f));
    body.setAngularFactor(btVector3((c & RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                                    (c & RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                                    (c & RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
    // addRigidBody gives a dynamic body the world's gravity unless this flag is set, which would
    // undo the zero gravity set below.
    int bodyFlags = body.getFlags();
    if (rb.useGravity)
        bodyFlags &= ~BT_DISABLE_WORLD_GRAVITY;
    else
        bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
    body.setFlags(bodyFlags);
    body.setGravity(rb.useGravity && !b.kinematic ? world.getGravity() : btVector3(0.f, 0.f, 0.f));
    // The world-space inertia depends on both mass and rotation, so it is refreshed last.
    // RebuildBody has already placed the body by then.
    body.updateInertiaTensor();
}

// The body's collision shape for its current solids: one solid's own shape, a compound of several (kept
// when its children are the same as last time), or an empty shape. Sets the body frame `com`.
btCollisionShape* PhysicsWorld::Impl::BodyShape(BodyRecord& b, const glm::vec3& p, const glm::quat& q) {
    const glm::quat qi = glm::inverse(q);
    glm::vec3 comPos(0.f);
    glm::quat comRot(1.f, 0.f, 0.f, 0.f);
    btCollisionShape* shape = nullptr;
    // The body frame is the collider's own frame, so its shape serves without a compound. For an
    // object at (3, 0, 0) with a capsule centred at (0, 1, 0) and no rotation or scale, com is (0,
    // 1, 0) and the body sits at (3, 1, 0).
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
        scratchLocals.clear();
        for (int s : b.solids) {
            ColliderRecord& rec = colliders[s];
            BuildShape(rec);
            glm::vec3 cp;
            glm::quat cq;
            rec.collider->GetWorldFrame(cp, cq);
            scratchLocals.push_back(PoseOf(qi * (cp - p), qi * cq));
            comPos += ToGlm(scratchLocals.back().getOrigin());
        }
        // The body origin is the plain average of the solids' centres, not weighted by size.
        // Solids at x = -1 and x = 3 give 1, and the children are then placed at -2 and 2 around
        // it.
        comPos /= static_cast<float>(b.solids.size());
        // The old compound is kept only if the same colliders, in the same order, have the same
        // shapes and local poses.
        bool same = b.compound && b.compoundChildren.size() == b.solids.size();
        for (size_t i = 0; same && i < b.solids.size(); ++i) {
            const CompoundChild& c = b.compoundChildren[i];
            same = c.collider == b.solids[i] && c.shapeSerial == colliders[b.solids[i]].shapeSerial &&
                   c.local == scratchLocals[i];
        }
        if (!same) {
            // The previous compound, if any, goes only now: the body held it until here.
            b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
            b.compoundChildren.clear();
            for (size_t i = 0; i < b.solids.size(); ++i) {
                btTransform child = scratchLocals[i];
                child.setOrigin(child.getOrigin() - ToBt(comPos));
                b.compound->addChildShape(child, colliders[b.solids[i]].shape.get());
                // Stores the pose before centring, since that is what the next comparison is made
                // against.
                b.compoundChildren.push_back(
                    {b.solids[i], colliders[b.solids[i]].shapeSerial, scratchLocals[i]});
            }
        }
        shape = b.compound.get();
    } else {
        if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
        shape = b.empty.get();
    }
    if (b.solids.size() <= 1) {
        b.compound.reset();
        b.compoundChildren.clear();
    }
    b.com = PoseOf(comPos, comRot);
    return shape;
}

// Builds or refreshes the Bullet body from the rigidbody's settings, its members and the
// transform. The body leaves the world first and returns at the end, because shape, mass and
// collision filter must not change while it is in there.
void PhysicsWorld::Impl::RebuildBody(int id) {
    BodyRecord& b = bodies[id];
    b.dirty = false;
    Rigidbody& rb = *b.rb;
    // Read before the flag is updated below, so a switch between kinematic and dynamic can be told
    // apart.
    const bool wasKinematic = b.kinematic;
    const bool existed = b.body != nullptr;
    const bool fresh = b.fresh || !existed;
    b.fresh = false;
    const bool wasSleeping = !fresh && b.body->getActivationState() == ISLAND_SLEEPING;
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    // Uses the old trigger list, so it has to run before the lists are cleared.
    for (int t : b.triggers)
        TakeOut(colliders[t]);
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
    // A single solid's shape is the body's own until replaced; swap it in before the old one can go.
    btCollisionShape* shape = BodyShape(b, p, q);
    if (!existed) {
        // The mass of 1 is only for construction; ConfigureBody sets the real one. There is no
        // motion state because PreStep and PostStep copy the poses.
        btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, shape);
        b.body = std::make_unique<btRigidBody>(info);
    } else {
        b.body->setCollisionShape(shape);
    }
    btRigidBody& body = *b.body;
    body.setUserIndex(-1);
    body.setUserIndex2(id);
    // The object's pose times com gives the body's pose. PostStep multiplies by the inverse of com
    // to get back.
    const btTransform pose = PoseOf(p, q) * b.com;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    ConfigureBody(b);
    // A dynamic body that stays dynamic keeps its speed, so gaining or losing a collider in
    // mid-fall does not stop it.
    if (fresh || b.kinematic || wasKinematic) {
        // Kinematic bodies carry the speed of their transform; a body made dynamic, or back from the
        // park, starts at rest.
        body.setLinearVelocity(btVector3(0.f, 0.f, 0.f));
        body.setAngularVelocity(btVector3(0.f, 0.f, 0.f));
        body.setInterpolationLinearVelocity(btVector3(0.f, 0.f, 0.f));
        body.setInterpolationAngularVelocity(btVector3(0.f, 0.f, 0.f));
    }
    body.clearForces();

    // The body collides on the layers of all its solids together. With no solids both values stay
    // 0 and it matches nothing; triggers are added with their own layer.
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
        // Forced, because setActivationState does not replace the DISABLE_DEACTIVATION left by a
        // kinematic phase. A body that was asleep is then put back to sleep, so a rebuild does not
        // wake it.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0.f);
        if (wasSleeping && !wasKinematic) body.setActivationState(ISLAND_SLEEPING);
    }
    // PreStep compares against this pose to see whether the object was moved by hand.
    b.lastPos = p;
    b.lastRot = q;
    b.watch.Take(t);

    for (int tId : b.triggers)
        AddBodyTrigger(id, tId);
}

// Returns null for a rigidbody without a live record. A dirty one is flushed first, so the caller
// never sees outdated settings, and the id and state are checked again after that.
BodyRecord* PhysicsWorld::Impl::RecordOf(const Rigidbody& rb) {
    if (rb.m_physicsId < 0) return nullptr;
    SHORELINE_ASSERT(bodies[rb.m_physicsId].rb == &rb,
                     "a rigidbody's physics record belongs to another body");
    if (!bodies[rb.m_physicsId].alive) return nullptr;
    if (bodies[rb.m_physicsId].dirty) Flush();
    if (rb.m_physicsId < 0) return nullptr;
    BodyRecord& b = bodies[rb.m_physicsId];
    return b.alive && b.body ? &b : nullptr;
}

btRigidBody* PhysicsWorld::Impl::BodyOf(const Rigidbody& rb) {
    BodyRecord* b = RecordOf(rb);
    return b ? b->body.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::Impl::PreStep(float dt) {
    (void)dt;
    // Carries transforms into Bullet before a step. Kinematic bodies are sent each time; dynamic
    // ones only when they were moved by hand or by a pending move.
    for (BodyRecord& b : bodies) {
        if (!b.alive || !b.inWorld) continue;
        SHORELINE_ASSERT(b.body, "a body in the world without its Bullet body");
        btRigidBody& body = *b.body;
        const bool moved = b.hasMovePosition || b.hasMoveRotation;
        if (!b.kinematic && !moved && b.watch.Unchanged()) {
            // Not placed by hand since the last step: only its riding triggers may need to follow it.
            if (body.isActive())
                for (int tId : b.triggers) {
                    ColliderRecord& rec = colliders[tId];
                    rec.collider->GetWorldFrame(rec.lastPos, rec.lastRot);
                    rec.object->setWorldTransform(PoseOf(rec.lastPos, rec.lastRot));
                }
            continue;
        }
        Transform& t = b.rb->transform();
        // Pending moves are written to the transform first, so the code below reads one pose
        // whichever way it was set. Clearing the flags makes each request last for one step.
        if (b.hasMovePosition) t.SetPosition(b.movePosition);
        if (b.hasMoveRotation) t.SetRotation(b.moveRotation);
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
                // Setting the interpolation pose as well keeps the jump from looking like motion.
                // The velocity is left alone, and the body is woken so that it reacts at its new
                // place.
                body.setWorldTransform(pose);
                body.setInterpolationWorldTransform(pose);
                body.activate(true);
                b.lastPos = p;
                b.lastRot = q;
            }
            b.watch.Take(t);
        }
        if (b.kinematic || body.isActive())
            for (int tId : b.triggers) {
                ColliderRecord& rec = colliders[tId];
                rec.collider->GetWorldFrame(rec.lastPos, rec.lastRot);
                rec.object->setWorldTransform(PoseOf(rec.lastPos, rec.lastRot));
            }
    }
    for (ColliderRecord& rec : colliders) {
        // Colliders on a body were handled above. For the static ones an unchanged watch saves
        // working out the world pose.
        if (!rec.alive || rec.body >= 0 || !rec.object || rec.watch.Unchanged()) continue;
        glm::vec3 p;
        glm::quat q;
        rec.collider->GetWorldFrame(p, q);
        rec.watch.Take(rec.collider->transform());
        // The watch is renewed but lastPos is not, so tiny moves add up: three steps of 0.000004
        // pass the 0.00001 limit on the third.
        if (!PoseChanged(p, q, rec.lastPos, rec.lastRot)) continue;
        rec.lastPos = p;
        rec.lastRot = q;
        rec.object->setWorldTransform(PoseOf(p, q));
        // Static objects are kept asleep and Bullet can skip the boxes of inactive objects, so the
        // broadphase box is updated here.
        world.updateSingleAabb(rec.object.get());
    }
}

void PhysicsWorld::Impl::PostStep() {
    for (BodyRecord& b : bodies) {
        // Sleeping bodies have not moved and kinematic ones are driven by their transform, so
        // neither is written back.
        if (!b.alive || !b.inWorld || b.kinematic || !b.body->isActive()) continue;
        // Takes the body frame off again: a body at (3, 1, 0) with com (0, 1, 0) and no rotation
        // puts the object at (3, 0, 0).
        const btTransform pose = b.body->getWorldTransform() * b.com.inverse();
        Transform& t = b.rb->transform();
        b.lastPos = ToGlm(pose.getOrigin());
        // Normalised so that rounding does not build up in the rotation from step to step.
        b.lastRot = glm::normalize(ToGlm(pose.getRotation()));
        t.SetPosition(b.lastPos);
        t.SetRotation(b.lastRot);
        // Our own write is not a hand placement.
        b.watch.Take(t);
    }
}

} // namespace shoreline
