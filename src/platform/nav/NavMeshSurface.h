// The walkable surface of the map, built from the active colliders of the walkable layers.
// Static solid colliders of the other layers cut holes; a rebuild redoes only the tiles whose input changed.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/object/Component.h"

#include <vector>

namespace shoreline {

class NavMeshSurface : public Component {
    SHORELINE_COMPONENT_TYPE(NavMeshSurface)
public:
    int walkableLayerMask = 1;  // bit per layer whose colliders are ground
    int obstacleLayerMask = -1; // layers whose static solid colliders block (walkable layers excluded)
    float agentRadius = 0.5f;
    float agentHeight = 2.f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.f;
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    int tileSize = 32;
    // Builds once at start; scenes whose map restores blocks first leave this off and build themselves.
    bool buildOnStart = false;
    // Equal corners: the surface reaches wherever there is walkable ground.
    glm::vec3 boundsMin{0.f};
    glm::vec3 boundsMax{0.f};

    static void Describe(Fields<NavMeshSurface>& f) {
        f("walkableLayerMask", &NavMeshSurface::walkableLayerMask)("obstacleLayerMask",
                                                                   &NavMeshSurface::obstacleLayerMask);
        f("agentRadius", &NavMeshSurface::agentRadius)("agentHeight", &NavMeshSurface::agentHeight);
        f("agentMaxClimb", &NavMeshSurface::agentMaxClimb)("agentMaxSlope", &NavMeshSurface::agentMaxSlope);
        // A cell or tile of no size would make a build loop for ever.
        f("cellSize", &NavMeshSurface::cellSize).Above(0)("cellHeight", &NavMeshSurface::cellHeight).Above(0);
        f("tileSize", &NavMeshSurface::tileSize).Above(0)("buildOnStart", &NavMeshSurface::buildOnStart);
        f("boundsMin", &NavMeshSurface::boundsMin)("boundsMax", &NavMeshSurface::boundsMax);
    }

    // Rebuilds from the colliders as they are now; unchanged tiles are kept.
    void BuildNavMesh();
    // Removes the built surface; the next BuildNavMesh starts from nothing.
    void RemoveData();
    bool hasData() const;
    const NavBuildStats& lastBuild() const;
    NavBuildSettings Settings() const;
    // The boxes a build would use, in scene order.
    void CollectInputs(std::vector<NavInputBox>& out) const;

protected:
    void Start() override;
    void OnDisable() override;

private:
    std::vector<NavInputBox> m_inputs; // kept so rebuilds do not reallocate
};

} // namespace shoreline
