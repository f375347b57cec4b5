// The physics simulation (Bullet underneath): bodies, colliders, the layer matrix, ray casts and triggers.
// Stepped once per engine fixed step; trigger enter/exit is computed from real shape overlaps after each
// step.
#pragma once

#include "platform/object/Module.h"
#include "platform/physics/DebugShape.h"
#include "platform/physics/RaycastHit.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace shoreline {

class Collider;
class Rigidbody;

class PhysicsWorld : public EngineModule {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    // The current engine's world, made on first use.
    static PhysicsWorld& Get();
    // The current engine's world if it exists; lifecycle hooks use this so teardown makes nothing new.
    static PhysicsWorld* Find();

    ModuleOrder Order() const override { return ModuleOrder::Physics; }
    void Step(FramePhase phase, float deltaTime) override;

    void SetGravity(const glm::vec3& g);
    glm::vec3 gravity() const;

    // Layers 0-31; symmetric. Everything collides by default.
    void SetLayerCollision(int a, int b, bool collide);
    bool GetLayerCollision(int a, int b) const;
    void ResetLayerCollisions();

    // First collider along the ray within maxDistance whose layer is in layerMask.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask = ~0u, bool hitTriggers = false);
    // Same, skipping every collider of `ignore` (a wheel does not see its own car).
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask, bool hitTriggers, const Rigidbody* ignore);

    // Appends every collider in the world.
    void DebugShapes(std::vector<DebugShape>& out) const;

    // Counts, for tools and tests.
    size_t colliderCount() const;
    size_t bodyCount() const;
    size_t triggerPairCount() const;
    // Pairs whose boxes overlap in the broad phase and pass the layer filter, and of those the ones that
    // hold contact points (the narrow phase's work).
    size_t broadphasePairCount() const;
    size_t contactPairCount() const;
    // Whether the two colliders are currently inside each other as a trigger pair.
    bool AreTriggerPairOverlapping(const Collider& a, const Collider& b) const;

    // Component side. Remove keeps what was built for the component, so that adding it again (a pooled
    // object taken out) only puts it back into the world; Forget, when it is destroyed, lets that go.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ForgetCollider(Collider& c);
    void RefreshCollider(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void ForgetBody(Rigidbody& rb);
    void RefreshBody(Rigidbody& rb);
    // Applies pending additions and removals now; ray casts and body queries call it.
    void Flush();

    struct Impl;
    Impl& impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace shoreline
