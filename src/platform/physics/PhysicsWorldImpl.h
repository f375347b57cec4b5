// The Bullet side of the physics world; included only by the physics sources, never by game code.
// Records map engine colliders and bodies to Bullet objects by index; pairs are kept by handle.
#pragma once

#include "platform/object/Object.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <vector>

namespace shoreline {

class Collider;
class Rigidbody;

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// A collider handle packed into one sortable number; trigger pairs are kept by these.
inline uint64_t Key(Handle h) { return (static_cast<uint64_t>(h.index) << 32) | h.generation; }

inline bool IsTrigger(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// Bullet decides pair processing in our near callback instead, so sleeping pairs still get one narrow-phase
// pass.
class PhysicsDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return a->checkCollideWith(b) && b->checkCollideWith(a);
    }
};

// Which broad-phase pairs are worth a narrow phase: the layer matrix, never within one body, triggers only
// against something with a body, solids only when one side is dynamic.
class PhysicsPairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// The local poses of an object and its parents as last taken: while the chain is unchanged, so is the
// world pose, and that is found without composing a single matrix.
struct PoseWatch {
    static constexpr int kDepth = 4;
    struct Level {
        const Transform* t = nullptr;
        const Transform* parent = nullptr;
        glm::vec3 position{0.f};
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 scale{1.f};
    };
    Level levels[kDepth];
    int depth = 0; // 0: nothing taken; chains deeper than kDepth never count as unchanged

    void Take(const Transform& t);
    bool Unchanged() const;
};

struct ColliderRecord {
    Collider* collider = nullptr; // valid while alive or parked
    Handle handle;
    int body = -1;
    int layer = 0;
    bool trigger = false;
    bool alive = false;
    // Switched off but kept, shape and world object included, so that switching it on again (a pooled
    // object taken out) builds nothing.
    bool parked = false;
    bool dirty = false;
    std::unique_ptr<btCollisionShape> shape;
    ColliderGeometry geometry; // what the shape was built from
    uint64_t shapeSerial = 0;  // new for every shape ever built, so a body can tell its children apart
    // Own world object: static colliders, and triggers that ride on a body. Solids of a body live in its
    // shape.
    std::unique_ptr<btCollisionObject> object;
    glm::vec3 lastPos{0.f};
    glm::quat lastRot{1.f, 0.f, 0.f, 0.f};
    PoseWatch watch;                // static colliders: the pose is read again only when this sees a change
    std::vector<uint64_t> partners; // keys of the colliders this one is in a trigger pair with
};

// One child of a body's compound as it was built; the same list again means the compound can stay.
struct CompoundChild {
    int collider = -1;
    uint64_t shapeSerial = 0;
    btTransform local;
};

struct BodyRecord {
    Rigidbody* rb = nullptr;
    Handle handle;
    bool alive = false;
    bool parked = false; // switched off; the btRigidBody and its shapes wait for it to come back
    bool fresh = false;  // just added or taken out of the park: starts at rest, awake
    bool dirty = false;
    bool inWorld = false;
    bool kinematic = false;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<CompoundChild> compoundChildren;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<int> members; // collider ids
    std::vector<int> solids;  // in compound child order
    std::vector<int> triggers;
    btTransform com = btTransform::getIdentity(); // body frame in the object's frame
    PoseWatch watch; // dynamic bodies: a hand-placed transform is looked for only when this sees a change
    glm::vec3 lastPos{0.f};
    glm::quat lastRot{1.f, 0.f, 0.f, 0.f};
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    glm::vec3 movePosition{0.f};
    glm::quat moveRotation{1.f, 0.f, 0.f, 0.f};
};

struct TriggerPair {
    uint64_t a = 0, b = 0; // collider handles, a < b
    auto operator<=>(const TriggerPair&) const = default;
};

struct TriggerEvent {
    TriggerPair pair;
    bool enter = false;
    bool cancelled = false;
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    btDefaultCollisionConfiguration config;
    PhysicsDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PhysicsPairFilter filter;

    uint32_t layerRows[32];
    bool matrixDirty = false;

    std::vector<ColliderRecord> colliders;
    std::vector<int> freeColliders;
    std::vector<BodyRecord> bodies;
    std::vector<int> freeBodies;
    std::vector<int> dirtyColliders;
    std::vector<int> dirtyBodies;
    std::vector<int> deadColliders;
    std::vector<Collider*> scratchColliders;
    std::vector<btTransform> scratchLocals;
    uint64_t shapeSerials = 0;

    std::vector<TriggerPair> pairs; // sorted: the overlaps as of the last step
    std::vector<TriggerPair> current;
    std::vector<TriggerEvent> events;
    std::vector<std::vector<Handle>> receiverStack; // one buffer per nesting depth of delivery
    int deliverDepth = 0;
    std::vector<std::vector<uint64_t>> exitStack; // partners being sent exits, per nesting depth
    int exitDepth = 0;
    static constexpr size_t kNotDispatching = ~size_t{0};
    size_t dispatchCursor = kNotDispatching; // index of the event being delivered

    // Structure.
    int AddCollider(Collider& c);
    void RemoveCollider(Collider& c); // switched off: parked
    void ForgetCollider(Collider& c); // destroyed: its record goes at the next flush
    void MarkColliderDirty(int id);
    int AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb); // switched off: parked
    void ForgetBody(Rigidbody& rb); // destroyed
    void MarkBodyDirty(int id);
    void Flush();
    void BuildShape(ColliderRecord& rec);
    void BuildStatic(int id);
    void RebuildBody(int id);
    btCollisionShape* BodyShape(BodyRecord& b, const glm::vec3& p, const glm::quat& q);
    void AddBodyTrigger(int bodyId, int colliderId);
    void ConfigureBody(BodyRecord& b);
    void TakeOut(ColliderRecord& rec);
    int ResolveBody(const Collider& c) const;
    int GroupOf(int layer) const { return static_cast<int>(1u << layer); }
    int MaskOf(int layer) const { return static_cast<int>(layerRows[layer]); }
    btRigidBody* BodyOf(const Rigidbody& rb);
    BodyRecord* RecordOf(const Rigidbody& rb);

    // Stepping.
    void PreStep(float dt);
    void PostStep();
    void TriggerPass();
    int ColliderAt(const btCollisionObject* o, int childIndex) const;
    bool PairCounts(int a, int b) const;
    void Deliver(const TriggerPair& p, bool enter);
    void DeliverTo(Collider& self, Collider& other, bool enter);
    void SendExits(ColliderRecord& rec);
    ColliderRecord* RecordOfKey(uint64_t key);
    void Link(const TriggerPair& p);
    void Unlink(const TriggerPair& p);
};

// Pose of an object as a Bullet transform (scale is baked into shapes).
btTransform PoseOf(const glm::vec3& p, const glm::quat& q);

} // namespace shoreline
