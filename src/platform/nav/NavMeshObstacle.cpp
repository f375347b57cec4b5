// NavMeshObstacle and the world's side of carving: tile-cache obstacles added, moved and removed.
// Requests are flushed at once so a path asked for right after a change already sees it.
#include "platform/nav/NavMeshObstacle.h"

#include "platform/base/Log.h"
#include "platform/nav/NavWorldImpl.h"
#include "platform/object/Engine.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace shoreline {

// Keeps the tile cache's cut-outs in step with the obstacle components. A component puts itself on
// the world's list when enabled; SyncObstacle then compares its present pose with the m_carved
// fields, which hold the last cut requested, and swaps the old cut for a new one when they differ
// enough. Adds and removals only queue requests and raise pendingObstacleRequests, so
// FlushTileCache has to follow before the navigation mesh shows them.
SHORELINE_REGISTER_COMPONENT(NavMeshObstacle);

namespace {

NavigationWorld::Impl& World() { return Engine::Current().GetModule<NavigationWorld>().impl(); }

// Only the heading is kept, as the cut shapes stand upright: a forward of (1, 0, 0) gives a yaw of
// about 1.57, and tilt is dropped. The absolute value keeps a mirrored scale from giving negative
// half sizes.
void Pose(const NavMeshObstacle& o, glm::vec3& center, glm::vec3& half, float& yaw) {
    const Transform& t = o.transform();
    center = t.TransformPoint(o.center);
    half = glm::abs(o.size * t.lossyScale()) * 0.5f;
    const glm::vec3 f = t.forward();
    yaw = std::atan2(f.x, f.z);
}

float AngleGap(float a, float b) {
    // Takes the short way round: 3.1 and -3.1 differ by 6.2, which becomes about 0.083.
    float d = std::fmod(std::fabs(a - b), 6.2831853f);
    return d > 3.14159265f ? 6.2831853f - d : d;
}

} // namespace

void NavMeshObstacle::SetCarving(bool value) {
    carving = value;
    if (!m_registered) return;
    NavigationWorld::Impl& w = World();
    w.SyncObstacle(*this, false);
    w.FlushTileCache();
}

void NavMeshObstacle::OnEnable() {
    NavigationWorld::Impl& w = World();
    w.obstacles.push_back(Ref<NavMeshObstacle>(this));
    m_registered = true;
    w.SyncObstacle(*this, false);
    w.FlushTileCache();
}

void NavMeshObstacle::OnDisable() {
    if (!m_registered) return;
    NavigationWorld::Impl& w = World();
    w.RemoveCarve(*this);
    w.FlushTileCache();
    const Handle h = handle();
    std::erase_if(w.obstacles, [h](const Ref<NavMeshObstacle>& r) { return r.handle() == h || !r; });
    m_registered = false;
}

void NavMeshObstacle::OnDestroy() { OnDisable(); }

// ---- world side ----

void NavigationWorld::Impl::RemoveCarve(NavMeshObstacle& o) {
    if (!o.m_carvedRef) return;
    if (tileCache) {
        // A full request queue refuses the removal, so the queue is worked off and the removal
        // asked for again.
        if (tileCache->removeObstacle(o.m_carvedRef) & DT_BUFFER_TOO_SMALL) {
            FlushTileCache();
            tileCache->removeObstacle(o.m_carvedRef);
        }
        ++pendingObstacleRequests;
    }
    o.m_carvedRef = 0;
}

void NavigationWorld::Impl::SyncObstacle(NavMeshObstacle& o, bool force) {
    const bool want = o.carving && o.isActiveAndEnabled() && tileCache;
    if (!want) {
        RemoveCarve(o);
        return;
    }
    glm::vec3 center, half;
    float yaw;
    Pose(o, center, half, yaw);
    // Cut as far as an agent's centre must stay away, so characters do not clip into the car.
    half.x += settings.agentRadius;
    half.z += settings.agentRadius;
    if (o.m_carvedRef && !force && o.m_carvedShape == o.shape) {
        // Measured from the pose last cut, not from the last frame, so slow drift adds up until it
        // passes the threshold.
        const float thr = std::max(0.001f, o.moveThreshold);
        const bool still = glm::distance(center, o.m_carvedCenter) <= thr &&
                           glm::all(glm::lessThanEqual(glm::abs(half - o.m_carvedHalf), glm::vec3(0.01f))) &&
                           (o.shape == NavMeshObstacle::Cylinder || AngleGap(yaw, o.m_carvedYaw) <= 0.035f);
        if (still) return;
    }
    RemoveCarve(o);
    dtObstacleRef ref = 0;
    auto add = [&]() -> dtStatus {
        if (o.shape == NavMeshObstacle::Cylinder) {
            // The tile cache places a cylinder by its base but a box by its centre.
            const glm::vec3 base = center - glm::vec3(0.f, half.y, 0.f);
            return tileCache->addObstacle(&base.x, std::max(half.x, half.z), half.y * 2.f, &ref);
        }
        return tileCache->addBoxObstacle(&center.x, &half.x, yaw, &ref);
    };
    dtStatus st = add();
    if (dtStatusFailed(st) && (st & DT_BUFFER_TOO_SMALL)) {
        FlushTileCache();
        st = add();
    }
    // The old cut has been given up and m_carvedRef is 0, so the next sync tries again.
    if (dtStatusFailed(st)) {
        Log::Warn("Navigation: no room for another carving obstacle ('" + o.gameObject().Path() + "')");
        return;
    }
    ++pendingObstacleRequests;
    o.m_carvedRef = ref;
    o.m_carvedCenter = center;
    o.m_carvedHalf = half;
    o.m_carvedYaw = yaw;
    o.m_carvedShape = o.shape;
}

void NavigationWorld::Impl::FlushTileCache() {
    if (!tileCache || pendingObstacleRequests == 0) return;
    bool upToDate = false;
    // Each update rebuilds one touched tile; the bound only guards against a cache that never settles.
    for (int i = 0; i < 100000 && !upToDate; ++i)
        tileCache->update(0.f, navMesh, &upToDate);
    pendingObstacleRequests = 0;
    ++surfaceVersion;
}

void NavigationWorld::Impl::SyncObstacles() {
    for (size_t i = 0; i < obstacles.size(); ++i)
        if (NavMeshObstacle* o = obstacles[i].Get()) SyncObstacle(*o, false);
    // One flush after the loop covers all the changed obstacles, and returns at once when no
    // request is pending.
    FlushTileCache();
}

} // namespace shoreline
