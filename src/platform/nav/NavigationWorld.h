// The navigation of one world: the tiled walkable surface, carving obstacles, path queries and the crowd
// that moves every NavMeshAgent. Surfaces, agents and obstacles talk to it; tools read its debug geometry.
#pragma once

#include "platform/object/Module.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <vector>

namespace shoreline {

// Fixed sizes of the navigation's Detour structures and of its build.
struct NavLimits {
    // Room for a map a few hundred metres across at the default tile size; refs stay 32-bit.
    static constexpr int kMaxTiles = 4096;
    static constexpr int kMaxPolysPerTile = 1024;
    static constexpr int kMaxObstacles = 256;
    static constexpr int kQueryNodes = 4096;
    static constexpr int kMaxPathPolys = 1024;
    // Worker threads a build takes when left to pick them from the hardware.
    static constexpr int kMaxBuildThreads = 8;
};

// How the surface is built. Changing any of these (other than the bounds) rebuilds every tile.
struct NavBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.f; // degrees
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    int tileSize = 32; // cells per tile side
    // Only tiles overlapping these are built; equal corners mean "wherever there is walkable ground".
    glm::vec3 boundsMin{0.f};
    glm::vec3 boundsMax{0.f};
};

// One oriented box of input geometry: walkable boxes give ground on their upward faces, others are solid.
struct NavInputBox {
    glm::vec3 center{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 halfExtents{0.5f};
    bool walkable = false;
};

struct NavBuildStats {
    int tilesBuilt = 0;   // tiles whose input changed and were rasterised again
    int tilesRemoved = 0; // tiles that lost all their ground
    int tilesKept = 0;    // tiles left as they were
    int threads = 0;
    int threadsStarted = 0; // worker threads this build had to start; they are kept for the next ones
    double milliseconds = 0.0;
};

// What the crowd's agents see around them, for benchmarks and the inspector. Walks every agent pair:
// not for every frame.
struct NavCrowdStats {
    int agents = 0;             // agents walking in the crowd
    float gridCell = 0.f;       // side of the crowd's proximity cells, metres
    float neighbours = 0.f;     // mean neighbours an agent steers around (the crowd keeps at most 6)
    float gridCandidates = 0.f; // mean agents (itself among them) the grid hands its neighbour search
    float inQueryRange = 0.f;   // mean other agents really within an agent's query range
};

// An agent's current route, for the inspector.
struct NavAgentPath {
    glm::vec3 position{0.f};
    glm::vec3 destination{0.f};
    std::vector<glm::vec3> corners;
};

class NavigationWorld : public EngineModule {
public:
    NavigationWorld();
    ~NavigationWorld() override;
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    ModuleOrder Order() const override { return ModuleOrder::Navigation; }
    void Step(FramePhase phase, float deltaTime) override;
    void OnSceneUnloading() override;

    // Brings the surface up to date with the boxes: only tiles whose boxes changed since the last build are
    // rasterised again, so the result equals a build from nothing.
    const NavBuildStats& Build(const NavBuildSettings& settings, const std::vector<NavInputBox>& boxes);
    // Drops every tile; agents stay registered and are placed again after the next build.
    void Clear();
    bool HasSurface() const;
    const NavBuildStats& lastBuild() const;
    // Worker threads for tile builds; 0 picks from the hardware. The result does not depend on it.
    int buildThreads = 0;

    // True when a complete path joins the two points; corners then run from `from` to `to` (snapped onto
    // the surface). A partial path to the reachable point nearest `to` is still written, and false returned.
    bool CalculatePath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) const;
    // The nearest surface point within maxDistance of p.
    bool SamplePosition(glm::vec3 p, float maxDistance, glm::vec3& out) const;
    // Length of the complete path, or infinity when there is none.
    float PathLength(glm::vec3 from, glm::vec3 to) const;
    // Applies carving changes now; the frame step does it anyway.
    void UpdateObstacles();

    // Every surface triangle as three corners.
    void GetDebugTriangles(std::vector<glm::vec3>& triangles) const;
    void GetDebugAgentPaths(std::vector<NavAgentPath>& paths) const;
    NavCrowdStats CrowdStats() const;

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace shoreline
