// NavMeshSurface: gathers collider boxes and hands them to the world's tiled build.
#include "platform/nav/NavMeshSurface.h"

#include "platform/object/Engine.h"
#include "platform/physics/Collider.h"

namespace shoreline {

// Turns the active colliders into oriented boxes, each marked as ground or blocker, and passes
// them with the settings to the NavigationWorld module. The built surface lives in that module,
// not here, so queries and removal go through it, and disabling the component clears it.
SHORELINE_REGISTER_COMPONENT(NavMeshSurface);

NavBuildSettings NavMeshSurface::Settings() const {
    NavBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentMaxClimb = agentMaxClimb;
    s.agentMaxSlope = agentMaxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.tileSize = tileSize;
    s.boundsMin = boundsMin;
    s.boundsMax = boundsMax;
    return s;
}

void NavMeshSurface::CollectInputs(std::vector<NavInputBox>& out) const {
    out.clear();
    for (Collider* c : Engine::Current().FindObjectsOfType<Collider>()) {
        if (!c->isActiveAndEnabled() || c->isTrigger) continue;
        const int layer = c->gameObject().layer;
        // Shifting by a layer outside 0 to 31 would be undefined, so such colliders are left out.
        if (layer < 0 || layer > 31) continue;
        const unsigned bit = 1u << layer;
        NavInputBox box;
        // Ground is tested first and wins when both masks hold the layer: with masks 1 and -1,
        // layer 0 is ground, while layer 3 gives bit 8 and blocks if it has no rigidbody.
        if (unsigned(walkableLayerMask) & bit) {
            box.walkable = true;
        } else if ((unsigned(obstacleLayerMask) & bit) && !c->attachedRigidbody()) {
            box.walkable = false; // moving bodies are not part of the surface; they carve if they must
        } else {
            continue;
        }
        c->GetWorldBox(box.center, box.rotation, box.halfExtents);
        out.push_back(box);
    }
}

void NavMeshSurface::BuildNavMesh() {
    CollectInputs(m_inputs);
    Engine::Current().GetModule<NavigationWorld>().Build(Settings(), m_inputs);
}

void NavMeshSurface::RemoveData() {
    // Without a world module there is nothing to clear.
    if (NavigationWorld* w = Engine::Current().FindModule<NavigationWorld>()) w->Clear();
}

bool NavMeshSurface::hasData() const {
    const NavigationWorld* w = Engine::Current().FindModule<NavigationWorld>();
    return w && w->HasSurface();
}

const NavBuildStats& NavMeshSurface::lastBuild() const {
    return Engine::Current().GetModule<NavigationWorld>().lastBuild();
}

void NavMeshSurface::Start() {
    if (buildOnStart) BuildNavMesh();
}

void NavMeshSurface::OnDisable() { RemoveData(); }

} // namespace shoreline
