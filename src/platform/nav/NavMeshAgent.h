// A character that walks the navigation surface: paths to a destination, steers around other agents and
// drives its object's position and heading. Disabled, it leaves the crowd and no longer moves its object.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace shoreline {

class NavMeshAgent : public Component {
    SHORELINE_COMPONENT_TYPE(NavMeshAgent)
public:
    float speed = 3.5f;
    float angularSpeed = 120.f; // degrees per second
    float acceleration = 8.f;
    float stoppingDistance = 0.f;
    float radius = 0.5f;
    float height = 2.f;
    bool autoBraking = true;
    int avoidancePriority = 50; // kept for scene data: the crowd's avoidance treats all agents alike
    bool isStopped = false;     // keeps the path but brakes to a halt

    static void Describe(Fields<NavMeshAgent>& f) {
        f("speed", &NavMeshAgent::speed)("angularSpeed", &NavMeshAgent::angularSpeed);
        f("acceleration", &NavMeshAgent::acceleration)("stoppingDistance", &NavMeshAgent::stoppingDistance);
        f("radius", &NavMeshAgent::radius)("height", &NavMeshAgent::height);
        f("autoBraking", &NavMeshAgent::autoBraking)("avoidancePriority", &NavMeshAgent::avoidancePriority);
        f("isStopped", &NavMeshAgent::isStopped);
    }

    // Plans the path at once; an unreachable point leads to the nearest reachable one. False when the agent
    // is not on the surface or the point is nowhere near it.
    bool SetDestination(glm::vec3 target);
    void ResetPath();
    // Moves by the offset at once, sliding along the surface edges; keeps any path.
    void Move(glm::vec3 offset);
    // Jumps to the nearest surface point; drops the path.
    bool Warp(glm::vec3 position);

    // Along the path from the agent to the destination; 0 without a path.
    float remainingDistance() const;
    bool pathPending() const;
    bool hasPath() const { return m_hasPath; }
    // True when the path ends at the requested point rather than the nearest reachable one.
    bool pathComplete() const { return m_hasPath && !m_partial; }
    glm::vec3 velocity() const;
    glm::vec3 destination() const { return m_destination; }
    bool isOnNavMesh() const { return m_crowdIndex >= 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class NavigationWorld;
    friend struct NavigationWorld::Impl;
    int m_crowdIndex = -1;
    bool m_registered = false;
    bool m_hasPath = false;
    bool m_partial = false;
    bool m_arrived = false;
    bool m_approach = false; // straight final run to the destination, braking on our own
    bool m_movedThisFrame = false;
    bool m_loggedOffSurface = false;
    glm::vec3 m_destination{0.f};
    glm::vec3 m_requested{0.f};
    glm::vec3 m_lastWritten{0.f};
    glm::vec3 m_movedTo{0.f};
    glm::vec3 m_moveVelocity{0.f};
    unsigned int m_movedRef = 0;
    uint64_t m_triedVersion = ~0ull; // surface version of the last failed placement
    // Parameters as last sent to the crowd.
    float m_sentSpeed = -1.f, m_sentAccel = -1.f, m_sentRadius = -1.f, m_sentHeight = -1.f;
    float m_approachLeft = 0.f; // distance left on the final run, as of the last frame
    mutable float m_remaining = 0.f;
    mutable uint64_t m_remainingStamp = ~0ull;
};

} // namespace shoreline
