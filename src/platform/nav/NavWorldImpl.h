// The Detour side of NavigationWorld: nav mesh, tile cache, queries, the crowd, and the tile bookkeeping
// that lets a rebuild touch only changed tiles. Internal to the navigation module.
#pragma once

#include "platform/base/WorkerPool.h"
#include "platform/nav/NavTileBuilder.h"
#include "platform/nav/NavTileCacheHooks.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/object/Ref.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace shoreline {

class NavMeshAgent;
class NavMeshObstacle;

struct NavigationWorld::Impl {
    Impl();
    ~Impl();

    // Surface.
    bool EnsureConfigured(const NavBuildSettings& settings);
    void DestroyDetour();
    void RemoveTilesAt(int tx, int ty);
    void ClearTiles();
    bool HasTiles() const { return !tiles.empty(); }

    // Build stages, in order: which tiles each box reaches, which tiles changed, their rasterising on the
    // worker pool, the swap into Detour, and the obstacle cuts of replaced tiles.
    void GatherBoxes(const std::vector<NavInputBox>& boxes);
    void DiffTiles(const std::vector<NavInputBox>& boxes);
    void RasteriseTiles(const std::vector<NavInputBox>& boxes, int requestedThreads);
    void CommitTiles();
    void RecarveObstacles();
    int TileOf(float v) const;

    // Obstacles.
    void SyncObstacle(NavMeshObstacle& obstacle, bool force);
    void RemoveCarve(NavMeshObstacle& obstacle);
    void FlushTileCache();
    void SyncObstacles();

    // Agents.
    void RegisterAgent(NavMeshAgent& agent);
    void UnregisterAgent(NavMeshAgent& agent);
    bool PlaceAgent(NavMeshAgent& agent, const glm::vec3& at);
    void RemoveFromCrowd(NavMeshAgent& agent);
    bool SetDestination(NavMeshAgent& agent, const glm::vec3& target);
    void ResetPath(NavMeshAgent& agent);
    void Move(NavMeshAgent& agent, const glm::vec3& offset);
    float RemainingDistance(const NavMeshAgent& agent) const;
    void StepAgents(float dt);
    void ApplyParams(NavMeshAgent& agent, float maxSpeed, float acceleration);
    void Arrive(NavMeshAgent& agent);
    dtPolyRef AgentPoly(NavMeshAgent& agent);
    bool KeepOnSurface(dtCrowdAgent& crowdAgent);
    // Room in the crowd for one more agent of this radius; makes the crowd anew when there is none.
    bool EnsureCrowd(float radius);
    static float AgentRadius(const NavMeshAgent& agent);

    // Queries.
    dtPolyRef Nearest(const glm::vec3& p, const glm::vec3& halfExtents, glm::vec3& onMesh) const;
    int FindPath(dtPolyRef startRef, const glm::vec3& start, const glm::vec3& goal, dtPolyRef* path,
                 int maxPath, glm::vec3& reached, bool& partial) const;

    struct TileRecord {
        uint64_t hash = 0;
        bool seen = false;
    };

    NavBuildSettings settings;
    NavTileConfig config;
    bool configured = false;
    dtNavMesh* navMesh = nullptr;
    dtTileCache* tileCache = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    int crowdCapacity = 0;
    float crowdRadius = 0.f; // the largest agent radius the crowd's neighbour grid was made for
    dtQueryFilter filter;
    NavCopyCompressor compressor;
    NavMeshProcess meshProcess;
    NavLinearAlloc tileAlloc;
    std::unordered_map<uint64_t, TileRecord> tiles; // key: packed tile x, y
    NavBuildStats stats;
    int threads = 0;
    uint64_t surfaceVersion = 0; // bumps whenever polygons change
    uint64_t frame = 0;

    std::vector<Ref<NavMeshAgent>> agents;
    std::vector<Ref<NavMeshObstacle>> obstacles;
    int pendingObstacleRequests = 0;

    // Build scratch, kept between builds.
    struct BoxInfo {
        glm::vec3 lo, hi;
        uint64_t hash;
    };
    std::vector<BoxInfo> boxInfo;
    std::unordered_map<uint64_t, std::vector<int>> tileBoxes;
    std::vector<uint64_t> dirty;
    std::vector<uint64_t> dirtyHashes; // what each dirty tile's input hashes to
    std::vector<uint64_t> removed;
    uint64_t settingsHash = 0;
    std::vector<std::vector<NavLayerBlob>> results; // per dirty tile
    std::vector<char> resultOk;
    WorkerPool pool;
    std::vector<std::unique_ptr<NavTileBuilder>> builders; // one per worker, for the current settings
};

inline uint64_t NavTileKey(int tx, int ty) { return (uint64_t(uint32_t(tx)) << 32) | uint32_t(ty); }
inline int NavTileX(uint64_t key) { return int(uint32_t(key >> 32)); }
inline int NavTileY(uint64_t key) { return int(uint32_t(key)); }

} // namespace shoreline
