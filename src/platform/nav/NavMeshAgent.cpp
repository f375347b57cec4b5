// NavMeshAgent and the world's side of agents: placement, path planning, the crowd step and arrival.
// Paths are planned here at once (not through the crowd's queue) so remaining distance is right at once.
#include "platform/nav/NavMeshAgent.h"

#include "platform/base/Log.h"
#include "platform/nav/NavWorldImpl.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

#include <DetourCommon.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(NavMeshAgent);

namespace {

constexpr int kMaxAgentPath = 256; // the crowd's corridor holds this many polygons
constexpr int kCornerLookahead = 64;
constexpr float kArriveEpsilon = 0.05f;
constexpr int kInitialCrowd = 64;
constexpr float kMinAgentRadius = 0.05f;
constexpr float kQueryRadii = 8.f; // an agent looks for neighbours this many of its radii around it
const glm::vec3 kPlaceExtents(3.f, 4.f, 3.f); // how far off the surface an agent may start and still snap

NavigationWorld::Impl& World() { return Engine::Current().GetModule<NavigationWorld>().impl(); }

glm::vec3 V(const float* p) { return {p[0], p[1], p[2]}; }

float ArriveDistance(const NavMeshAgent& a) { return std::max(a.stoppingDistance, kArriveEpsilon); }

// A final run that has come this close and gains less than kStallStep in a frame has arrived: separation
// from someone standing within range of the point balances the braking run, which would otherwise creep
// closer for ever without getting there.
constexpr float kStallRadius = 0.25f;
constexpr float kStallStep = 0.001f;
// Within this of the point an arrived agent counts as there (what the arrival tests accept).
float ArrivedRadius(const NavMeshAgent& a) { return std::max(ArriveDistance(a), kStallRadius); }

// From here on the destination is in plain sight: we run straight at it and brake ourselves, because
// the crowd's own slow-down creeps towards the goal for seconds and never quite stops.
float ApproachDistance(const NavMeshAgent& a) {
    const float brake = a.acceleration > 0.f ? a.speed * a.speed / (2.f * a.acceleration) : 0.f;
    return a.stoppingDistance + brake + 2.f * a.radius + 0.25f;
}

dtCrowdAgentParams MakeParams(const NavMeshAgent& a, float maxSpeed) {
    dtCrowdAgentParams p{};
    p.radius = NavigationWorld::Impl::AgentRadius(a);
    p.height = std::max(0.1f, a.height);
    p.maxAcceleration = std::max(0.f, a.acceleration);
    p.maxSpeed = std::max(0.f, maxSpeed);
    // Tuned for cost: 6 neighbours within a few radii, visibility shortcuts over a moderate range.
    p.collisionQueryRange = p.radius * kQueryRadii;
    p.pathOptimizationRange = p.radius * 30.f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.separationWeight = 2.f;
    p.queryFilterType = 0;
    return p;
}

} // namespace

// ---- component ----

bool NavMeshAgent::SetDestination(glm::vec3 target) {
    if (!m_registered) return false;
    return World().SetDestination(*this, target);
}

void NavMeshAgent::ResetPath() {
    if (m_registered) World().ResetPath(*this);
    m_hasPath = m_partial = m_arrived = m_approach = false;
}

void NavMeshAgent::Move(glm::vec3 offset) {
    if (m_registered) World().Move(*this, offset);
}

bool NavMeshAgent::Warp(glm::vec3 position) {
    if (!m_registered) return false;
    NavigationWorld::Impl& w = World();
    glm::vec3 on;
    const dtPolyRef ref = w.Nearest(position, kPlaceExtents, on);
    if (!ref) return false;
    ResetPath();
    if (m_crowdIndex < 0) return w.PlaceAgent(*this, position);
    dtCrowdAgent* ag = w.crowd->getEditableAgent(m_crowdIndex);
    ag->corridor.reset(ref, &on.x);
    dtVcopy(ag->npos, &on.x);
    dtVset(ag->vel, 0.f, 0.f, 0.f);
    dtVset(ag->dvel, 0.f, 0.f, 0.f);
    ag->boundary.reset();
    transform().SetPosition(on);
    m_lastWritten = on;
    m_remainingStamp = ~0ull;
    return true;
}

float NavMeshAgent::remainingDistance() const {
    if (!m_registered || !m_hasPath || m_crowdIndex < 0) return 0.f;
    return World().RemainingDistance(*this);
}

bool NavMeshAgent::pathPending() const {
    if (!m_registered || !m_hasPath || m_crowdIndex < 0) return false;
    const dtCrowdAgent* ag = World().crowd->getAgent(m_crowdIndex);
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

glm::vec3 NavMeshAgent::velocity() const {
    if (!m_registered || m_crowdIndex < 0) return glm::vec3(0.f);
    return V(World().crowd->getAgent(m_crowdIndex)->vel);
}

void NavMeshAgent::OnEnable() { World().RegisterAgent(*this); }

void NavMeshAgent::OnDisable() {
    if (m_registered) World().UnregisterAgent(*this);
}

void NavMeshAgent::OnDestroy() { OnDisable(); }

// ---- world side ----

float NavigationWorld::Impl::AgentRadius(const NavMeshAgent& a) {
    return std::max(kMinAgentRadius, a.radius);
}

bool NavigationWorld::Impl::EnsureCrowd(float radius) {
    int placed = 0;
    float largest = radius;
    for (const Ref<NavMeshAgent>& r : agents)
        if (NavMeshAgent* a = r.Get()) {
            placed += a->m_crowdIndex >= 0 ? 1 : 0;
            largest = std::max(largest, AgentRadius(*a));
        }
    if (crowd && placed < crowdCapacity && radius <= crowdRadius) return true;
    if (!navMesh) return false;
    // A bigger crowd, or one for bigger agents: everyone is placed again where they stand and plans again.
    for (const Ref<NavMeshAgent>& r : agents)
        if (NavMeshAgent* a = r.Get()) a->m_crowdIndex = -1;
    dtFreeCrowd(crowd);
    crowdCapacity = std::max(kInitialCrowd, placed < crowdCapacity ? crowdCapacity : crowdCapacity * 2);
    crowdRadius = largest;
    // The crowd makes its proximity grid's cells three of the radius it is given across. Cells as wide as
    // the largest agent's neighbour query (twice its range) let a query read at most two by two cells:
    // measured on the full beach, cells near the agents' own size made the crowd's neighbour search
    // slower, not faster, in a crowd of a hundred (many cells to read, each agent in several of them).
    crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(crowdCapacity, 2.f * kQueryRadii * crowdRadius / 3.f, navMesh)) {
        Log::Error("Navigation: could not set up the crowd");
        dtFreeCrowd(crowd);
        crowd = nullptr;
        crowdCapacity = 0;
        crowdRadius = 0.f;
        return false;
    }
    // Low-cost avoidance: one ring-adaptive pass is enough for characters walking a beach.
    dtObstacleAvoidanceParams ap = *crowd->getObstacleAvoidanceParams(0);
    ap.velBias = 0.5f;
    ap.adaptiveDivs = 5;
    ap.adaptiveRings = 2;
    ap.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &ap);
    crowd->getEditableFilter(0)->setIncludeFlags(kNavFlagWalk);
    for (const Ref<NavMeshAgent>& r : agents)
        if (NavMeshAgent* a = r.Get()) a->m_triedVersion = ~0ull;
    return true;
}

void NavigationWorld::Impl::RegisterAgent(NavMeshAgent& a) {
    agents.push_back(Ref<NavMeshAgent>(&a));
    a.m_registered = true;
    a.m_crowdIndex = -1;
    a.m_loggedOffSurface = false;
    a.m_triedVersion = ~0ull;
    a.m_hasPath = a.m_partial = a.m_arrived = a.m_approach = a.m_movedThisFrame = false;
    if (HasTiles() && !PlaceAgent(a, a.transform().position())) a.m_triedVersion = surfaceVersion;
}

void NavigationWorld::Impl::UnregisterAgent(NavMeshAgent& a) {
    RemoveFromCrowd(a);
    const Handle h = a.handle();
    std::erase_if(agents, [h](const Ref<NavMeshAgent>& r) { return r.handle() == h || !r; });
    a.m_registered = false;
    a.m_hasPath = a.m_partial = a.m_arrived = a.m_approach = a.m_movedThisFrame = false;
}

void NavigationWorld::Impl::RemoveFromCrowd(NavMeshAgent& a) {
    if (a.m_crowdIndex >= 0 && crowd) crowd->removeAgent(a.m_crowdIndex);
    a.m_crowdIndex = -1;
    a.m_triedVersion = ~0ull;
}

bool NavigationWorld::Impl::PlaceAgent(NavMeshAgent& a, const glm::vec3& at) {
    if (!HasTiles()) return false;
    glm::vec3 on;
    if (!Nearest(at, kPlaceExtents, on)) {
        if (!a.m_loggedOffSurface) {
            a.m_loggedOffSurface = true;
            Log::Warn("NavMeshAgent on '" + a.gameObject().Path() +
                      "' is not within 3 m of the navigation surface; it waits where it is");
        }
        return false;
    }
    if (!EnsureCrowd(AgentRadius(a))) return false;
    const dtCrowdAgentParams params = MakeParams(a, a.speed);
    const int idx = crowd->addAgent(&on.x, &params);
    if (idx < 0) return false;
    a.m_crowdIndex = idx;
    a.m_sentSpeed = a.speed;
    a.m_sentAccel = a.acceleration;
    a.m_sentRadius = a.radius;
    a.m_sentHeight = a.height;
    a.m_loggedOffSurface = false;
    a.transform().SetPosition(on);
    a.m_lastWritten = on;
    a.m_remainingStamp = ~0ull;
    if (a.m_hasPath) {
        a.m_hasPath = false;
        SetDestination(a, a.m_requested);
    }
    return true;
}

dtPolyRef NavigationWorld::Impl::AgentPoly(NavMeshAgent& a) {
    dtCrowdAgent* ag = crowd->getEditableAgent(a.m_crowdIndex);
    dtPolyRef ref = ag->corridor.getFirstPoly();
    if (ref && query->isValidPolyRef(ref, &filter)) return ref;
    // The tile under the agent was rebuilt since the crowd last looked.
    glm::vec3 on;
    ref = Nearest(V(ag->npos), kPlaceExtents, on);
    if (ref) {
        ag->corridor.reset(ref, &on.x);
        dtVcopy(ag->npos, &on.x);
    }
    return ref;
}

void NavigationWorld::Impl::Arrive(NavMeshAgent& a) {
    crowd->resetMoveTarget(a.m_crowdIndex);
    a.m_arrived = true;
    a.m_approach = false;
    if (a.autoBraking || a.stoppingDistance < kArriveEpsilon) {
        // Braked (or landed) onto the point: what little speed is left goes at once.
        dtCrowdAgent* ag = crowd->getEditableAgent(a.m_crowdIndex);
        dtVset(ag->vel, 0.f, 0.f, 0.f);
        dtVset(ag->nvel, 0.f, 0.f, 0.f);
        dtVset(ag->dvel, 0.f, 0.f, 0.f);
    }
}

bool NavigationWorld::Impl::SetDestination(NavMeshAgent& a, const glm::vec3& target) {
    const glm::vec3 previous = a.m_requested;
    a.m_requested = target;
    a.m_remainingStamp = ~0ull;
    if (a.m_crowdIndex < 0 && !PlaceAgent(a, a.transform().position())) return false;
    // Asked again for the same point (followers do it every frame): the route stands.
    if (a.m_hasPath && glm::distance(target, previous) < 1e-4f) return true;
    const dtPolyRef startRef = AgentPoly(a);
    if (!startRef) return false;
    dtCrowdAgent* ag = crowd->getEditableAgent(a.m_crowdIndex);
    const glm::vec3 pos = V(ag->npos);

    dtPolyRef path[kMaxAgentPath];
    int n = 0;
    glm::vec3 reached;
    bool partial = true;
    // A point in plain sight needs no search: the polygons under the straight line are the route.
    glm::vec3 goalOn;
    bool inSight = false;
    const dtPolyRef goalRef = Nearest(target, glm::vec3(2.f, 4.f, 2.f), goalOn);
    if (goalRef && glm::distance(pos, goalOn) < 20.f) {
        float t = 0.f, normal[3];
        int count = 0;
        if (dtStatusSucceed(query->raycast(startRef, &pos.x, &goalOn.x, &filter, &t, normal, path, &count,
                                           kMaxAgentPath)) &&
            t > 1.f && count > 0 && path[count - 1] == goalRef) {
            n = count;
            reached = goalOn;
            partial = false;
            inSight = true;
        }
    }
    if (n == 0) n = FindPath(startRef, pos, target, path, kMaxAgentPath, reached, partial);
    if (n == 0) return false;
    // Hand the finished path to the crowd as if its own planner had found it.
    ag->corridor.setCorridor(&reached.x, path, n);
    ag->boundary.reset();
    ag->partial = partial;
    ag->targetRef = path[n - 1];
    dtVcopy(ag->targetPos, &reached.x);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0.f;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->ncorners = 0;
    const bool keepRun = inSight && a.m_hasPath && (a.m_approach || a.m_arrived);
    a.m_destination = reached;
    a.m_partial = partial;
    a.m_hasPath = true;
    a.m_arrived = false;
    a.m_approach = false;
    a.m_remainingStamp = ~0ull;
    const float remaining = RemainingDistance(a);
    if (remaining <= ArriveDistance(a))
        Arrive(a);
    else if (keepRun && remaining <= ApproachDistance(a))
        a.m_approach = true; // a follower's target moved a little: keep braking on our own
    a.m_approachLeft = remaining;
    return true;
}

void NavigationWorld::Impl::ResetPath(NavMeshAgent& a) {
    if (a.m_crowdIndex < 0) return;
    crowd->resetMoveTarget(a.m_crowdIndex);
    dtCrowdAgent* ag = crowd->getEditableAgent(a.m_crowdIndex);
    ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
    a.m_remainingStamp = ~0ull;
}

void NavigationWorld::Impl::Move(NavMeshAgent& a, const glm::vec3& offset) {
    if (a.m_crowdIndex < 0 && !PlaceAgent(a, a.transform().position())) return;
    const dtPolyRef ref = AgentPoly(a);
    if (!ref) return;
    dtCrowdAgent* ag = crowd->getEditableAgent(a.m_crowdIndex);
    const glm::vec3 start = V(ag->npos);
    const glm::vec3 end = start + offset;
    dtPolyRef visited[16];
    int nvisited = 0;
    float result[3];
    if (dtStatusFailed(
            query->moveAlongSurface(ref, &start.x, &end.x, &filter, result, visited, &nvisited, 16)))
        return;
    const dtPolyRef last = nvisited > 0 ? visited[nvisited - 1] : ref;
    float h = result[1];
    if (dtStatusSucceed(query->getPolyHeight(last, result, &h))) result[1] = h;
    if (a.m_hasPath)
        ag->corridor.movePosition(result, query, &filter);
    else
        ag->corridor.reset(last, result);
    dtVcopy(ag->npos, result);
    const float dt = Time::deltaTime();
    a.m_moveVelocity = dt > 0.f ? (V(result) - start) / dt : glm::vec3(0.f);
    dtVcopy(ag->vel, &a.m_moveVelocity.x);
    a.m_movedTo = V(result);
    a.m_movedRef = last;
    a.m_movedThisFrame = true;
    a.transform().SetPosition(a.m_movedTo);
    a.m_lastWritten = a.m_movedTo;
    a.m_remainingStamp = ~0ull;
}

float NavigationWorld::Impl::RemainingDistance(const NavMeshAgent& a) const {
    if (a.m_remainingStamp == frame) return a.m_remaining;
    dtCrowdAgent* ag = crowd->getEditableAgent(a.m_crowdIndex);
    const glm::vec3 pos = V(ag->npos);
    float sum = glm::distance(pos, a.m_destination);
    // Arrived means there: within the arrival radius the rest is the stopping distance's business.
    if (a.m_arrived && sum <= ArrivedRadius(a)) sum = std::min(sum, a.stoppingDistance);
    if (!a.m_arrived && !a.m_approach && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        float verts[kCornerLookahead * 3];
        unsigned char flags[kCornerLookahead];
        dtPolyRef refs[kCornerLookahead];
        const int n = ag->corridor.findCorners(verts, flags, refs, kCornerLookahead, query, &filter);
        if (n > 0) {
            sum = glm::distance(pos, V(verts));
            for (int i = 1; i < n; ++i)
                sum += glm::distance(V(&verts[(i - 1) * 3]), V(&verts[i * 3]));
            if (!(flags[n - 1] & DT_STRAIGHTPATH_END))
                sum += glm::distance(V(&verts[(n - 1) * 3]), a.m_destination);
        }
    }
    a.m_remaining = sum;
    a.m_remainingStamp = frame;
    return sum;
}

void NavigationWorld::Impl::ApplyParams(NavMeshAgent& a, float maxSpeed, float accel) {
    if (a.m_sentSpeed == maxSpeed && a.m_sentAccel == accel && a.m_sentRadius == a.radius &&
        a.m_sentHeight == a.height)
        return;
    dtCrowdAgentParams p = MakeParams(a, maxSpeed);
    p.maxAcceleration = accel;
    crowd->updateAgentParameters(a.m_crowdIndex, &p);
    a.m_sentSpeed = maxSpeed;
    a.m_sentAccel = accel;
    a.m_sentRadius = a.radius;
    a.m_sentHeight = a.height;
}

// The crowd looks for the surface again, when an agent's polygon is gone (a tile rebuilt, a cut made), only
// within twice the largest agent radius; we look as far as placement does, so a small agent standing where a
// car has just parked is put beside it instead of left stranded. A target whose polygon is gone the crowd
// snaps again itself, and the destination the game asked for stays what it asked for: moving it to the
// snapped point left learners waiting in the queue for good once cars had cut the surface under them.
bool NavigationWorld::Impl::KeepOnSurface(dtCrowdAgent& ag) {
    if (query->isValidPolyRef(ag.corridor.getFirstPoly(), &filter)) return true;
    glm::vec3 on;
    const dtPolyRef ref = Nearest(V(ag.npos), kPlaceExtents, on);
    if (!ref) return false;
    ag.corridor.fixPathStart(ref, &on.x); // the crowd sees a broken corridor and plans again
    dtVcopy(ag.npos, &on.x);
    ag.boundary.reset();
    return true;
}

void NavigationWorld::Impl::StepAgents(float dt) {
    const bool hasTiles = HasTiles();
    // Before the crowd: placement, outside moves, speed and the final run.
    for (size_t i = 0; i < agents.size(); ++i) {
        NavMeshAgent* a = agents[i].Get();
        if (!a) continue;
        if (a->m_crowdIndex < 0) {
            if (hasTiles && a->m_triedVersion != surfaceVersion && !PlaceAgent(*a, a->transform().position()))
                a->m_triedVersion = surfaceVersion;
            continue;
        }
        if (AgentRadius(*a) > crowdRadius) {
            // Grown past what the crowd's grid was made for: placed again next frame, in a crowd that fits.
            RemoveFromCrowd(*a);
            continue;
        }
        dtCrowdAgent* ag = crowd->getEditableAgent(a->m_crowdIndex);
        if (!KeepOnSurface(*ag)) {
            RemoveFromCrowd(*a);
            continue;
        }
        if (!a->m_movedThisFrame) {
            const glm::vec3 pos = a->transform().position();
            if (glm::distance(pos, a->m_lastWritten) > 0.01f) {
                // Someone else moved the object: carry on from there.
                glm::vec3 on;
                const dtPolyRef ref = Nearest(pos, kPlaceExtents, on);
                if (!ref) {
                    RemoveFromCrowd(*a);
                    continue;
                }
                ag->corridor.reset(ref, &on.x);
                dtVcopy(ag->npos, &on.x);
                dtVset(ag->vel, 0.f, 0.f, 0.f);
                a->m_lastWritten = pos;
                if (a->m_hasPath) {
                    a->m_hasPath = false;
                    SetDestination(*a, a->m_requested);
                }
            }
        }
        float maxSpeed = a->isStopped ? 0.f : a->speed;
        if (a->m_approach) {
            const glm::vec3 pos = V(ag->npos);
            glm::vec3 to = a->m_destination - pos;
            to.y = 0.f;
            const float flat = glm::length(to);
            const float rem = glm::distance(pos, a->m_destination);
            float v = maxSpeed;
            if (a->autoBraking) {
                const float left = std::max(0.f, rem - a->stoppingDistance);
                v = std::min(v, std::sqrt(2.f * std::max(0.01f, a->acceleration) * left));
            }
            if (dt > 0.f && a->stoppingDistance <= 0.f) v = std::min(v, rem / dt); // land on the point
            const glm::vec3 vel = flat > 1e-5f ? to * (v / flat) : glm::vec3(0.f);
            crowd->requestMoveVelocity(a->m_crowdIndex, &vel.x);
        }
        // On the final run our braking already respects the acceleration; the crowd must follow it exactly.
        ApplyParams(*a, maxSpeed, a->m_approach ? 1000.f : a->acceleration);
        if (a->m_movedThisFrame) dtVcopy(ag->vel, &a->m_moveVelocity.x);
    }

    if (!crowd) return;
    if (dt > 0.f) crowd->update(dt, nullptr);

    // After the crowd: write transforms, turn, and decide arrival.
    for (size_t i = 0; i < agents.size(); ++i) {
        NavMeshAgent* a = agents[i].Get();
        if (!a || a->m_crowdIndex < 0) continue;
        dtCrowdAgent* ag = crowd->getEditableAgent(a->m_crowdIndex);
        a->m_remainingStamp = ~0ull;
        if (a->m_movedThisFrame) {
            // Moved by hand this frame: the crowd may push others, but not this one.
            a->m_movedThisFrame = false;
            dtVcopy(ag->npos, &a->m_movedTo.x);
            if (query->isValidPolyRef(a->m_movedRef, &filter)) {
                if (a->m_hasPath)
                    ag->corridor.movePosition(&a->m_movedTo.x, query, &filter);
                else
                    ag->corridor.reset(a->m_movedRef, &a->m_movedTo.x);
            }
            dtVcopy(ag->vel, &a->m_moveVelocity.x);
            continue;
        }
        const glm::vec3 pos = V(ag->npos);
        Transform& t = a->transform();
        t.SetPosition(pos);
        a->m_lastWritten = pos;
        const glm::vec3 flatVel(ag->vel[0], 0.f, ag->vel[2]);
        if (dt > 0.f && glm::dot(flatVel, flatVel) > 0.01f && a->angularSpeed > 0.f) {
            const glm::vec3 f = t.forward();
            const float current = std::atan2(f.x, f.z);
            float diff = std::atan2(flatVel.x, flatVel.z) - current;
            diff = std::remainder(diff, 6.2831853f);
            const float step = glm::radians(a->angularSpeed) * dt;
            t.SetRotation(glm::angleAxis(current + std::clamp(diff, -step, step), glm::vec3(0.f, 1.f, 0.f)));
        }

        if (!a->m_hasPath) continue;
        if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            a->m_hasPath = false;
            crowd->resetMoveTarget(a->m_crowdIndex);
            continue;
        }
        if (a->m_arrived) {
            // Pushed well away from where it stopped: walk back.
            if (glm::distance(pos, a->m_destination) > ArriveDistance(*a) + 0.75f) {
                a->m_arrived = false;
                a->m_hasPath = false;
                SetDestination(*a, a->m_requested);
            }
            continue;
        }
        if (a->m_approach) {
            const float d = glm::distance(pos, a->m_destination);
            const bool stalled =
                !a->isStopped && a->speed > 0.f && d <= kStallRadius && a->m_approachLeft - d < kStallStep;
            if (d <= ArriveDistance(*a) || stalled) Arrive(*a);
            a->m_approachLeft = d;
            continue;
        }
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        if (ag->ncorners == 0) {
            if (glm::distance(pos, a->m_destination) <= std::max(ArriveDistance(*a), 0.1f)) Arrive(*a);
            continue;
        }
        if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) continue;
        float rem = glm::distance(pos, V(ag->cornerVerts));
        for (int k = 1; k < ag->ncorners; ++k)
            rem += glm::distance(V(&ag->cornerVerts[(k - 1) * 3]), V(&ag->cornerVerts[k * 3]));
        if (rem <= ArriveDistance(*a))
            Arrive(*a);
        else if (ag->ncorners == 1 && rem <= ApproachDistance(*a)) {
            a->m_approach = true;
            a->m_approachLeft = rem;
        }
    }
}

NavCrowdStats NavigationWorld::CrowdStats() const {
    const Impl& w = *m_impl;
    NavCrowdStats stats;
    if (!w.crowd) return stats;
    stats.gridCell = w.crowd->getGrid()->getCellSize();
    std::vector<const dtCrowdAgent*> walking;
    for (int i = 0; i < w.crowd->getAgentCount(); ++i)
        if (const dtCrowdAgent* ag = w.crowd->getAgent(i); ag->active) walking.push_back(ag);
    stats.agents = int(walking.size());
    if (walking.empty()) return stats;
    long neighbours = 0, candidates = 0, inRange = 0;
    for (const dtCrowdAgent* ag : walking) {
        neighbours += ag->nneis;
        // The very query the crowd makes, with its cap of 32.
        const float range = ag->params.collisionQueryRange;
        unsigned short ids[32];
        candidates += w.crowd->getGrid()->queryItems(ag->npos[0] - range, ag->npos[2] - range,
                                                     ag->npos[0] + range, ag->npos[2] + range, ids, 32);
        for (const dtCrowdAgent* other : walking)
            inRange += other != ag && dtVdist2DSqr(ag->npos, other->npos) < range * range ? 1 : 0;
    }
    const float n = float(walking.size());
    stats.neighbours = float(neighbours) / n;
    stats.gridCandidates = float(candidates) / n;
    stats.inQueryRange = float(inRange) / n;
    return stats;
}

} // namespace shoreline
