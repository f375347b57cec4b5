// The tiled surface build, path queries and debug geometry of NavigationWorld.
// Agents and obstacles have their halves of the implementation next to their components.
#include "platform/nav/NavigationWorld.h"

#include "platform/base/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavWorldImpl.h"
#include "platform/time/Time.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

namespace shoreline {

namespace {

constexpr int kMaxTiles = NavLimits::kMaxTiles;
// Detour packs tile, polygon and salt into one 32-bit reference: 4096 tiles take 12 bits and 1024
// polygons 10, which leaves 10 for the salt. dtNavMesh::init accepts no fewer, so doubling either
// limit makes the set-up fail.
constexpr int kMaxPolysPerTile = NavLimits::kMaxPolysPerTile;
constexpr int kMaxObstacles = NavLimits::kMaxObstacles;
constexpr int kQueryNodes = NavLimits::kQueryNodes;
constexpr int kMaxPathPolys = NavLimits::kMaxPathPolys;
// Half extents of the search box: ground counts as found up to 2 units away along x and z and 4
// units up or down.
constexpr float kQueryExtents[3] = {2.f, 4.f, 2.f};

// The result depends on the order in which values are mixed in, so a list must be put into a fixed
// order before it is hashed, as DiffTiles does.
uint64_t Mix(uint64_t h, uint64_t v) {
    // splitmix-style; only equality matters, but collisions must be unlikely.
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    return h;
}

uint64_t FloatBits(float f) {
    if (f == 0.f) f = 0.f; // -0 and +0 are the same geometry
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The seed keeps a walkable and a solid box of the same shape apart. Fields are hashed as given,
// so a rotation and its negative, which turn a box the same way, hash differently; that costs a
// rebuild but gives no wrong tile.
uint64_t BoxHash(const NavInputBox& b) {
    uint64_t h = b.walkable ? 0x57a1ull : 0x0b57ull;
    const float v[] = {b.center.x,   b.center.y,   b.center.z,      b.rotation.w,    b.rotation.x,
                       b.rotation.y, b.rotation.z, b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};
    for (float f : v)
        h = Mix(h, FloatBits(f));
    return h;
}

// The bounds are left out on purpose: they decide which tiles exist, not what goes into one, so
// moving them must not make the remaining tiles look changed.
uint64_t SettingsHash(const NavBuildSettings& s) {
    uint64_t h = 0x5eedull;
    for (float f : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight})
        h = Mix(h, FloatBits(f));
    return Mix(h, uint64_t(s.tileSize));
}

// Compares the same fields that SettingsHash mixes. A new setting that affects rasterising has to
// go into both, or EnsureConfigured keeps a surface built with the old value.
bool SameBuildSettings(const NavBuildSettings& a, const NavBuildSettings& b) {
    return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight &&
           a.agentMaxClimb == b.agentMaxClimb && a.agentMaxSlope == b.agentMaxSlope &&
           a.cellSize == b.cellSize && a.cellHeight == b.cellHeight && a.tileSize == b.tileSize;
}

// Frees what is still owned here. CommitTiles nulls the pointer of a blob the tile cache has taken
// over, and dtFree accepts null.
void FreeBlobs(std::vector<NavLayerBlob>& blobs) {
    for (NavLayerBlob& b : blobs)
        dtFree(b.data);
    blobs.clear();
}

} // namespace

// ---- Impl: lifetime and configuration ----

NavigationWorld::Impl::Impl() {
    filter.setIncludeFlags(kNavFlagWalk);
    filter.setExcludeFlags(0);
}

NavigationWorld::Impl::~Impl() { DestroyDetour(); }

// Also cleans up after a set-up that failed halfway: Detour's free functions accept null, and each
// pointer is nulled after its object is gone.
void NavigationWorld::Impl::DestroyDetour() {
    // Crowd indices and carve references point into objects freed below. The values -1 and 0 mean
    // "not in the crowd" and "no cut" to the checks elsewhere.
    for (const Ref<NavMeshAgent>& r : agents)
        if (NavMeshAgent* a = r.Get()) a->m_crowdIndex = -1;
    for (const Ref<NavMeshObstacle>& r : obstacles)
        if (NavMeshObstacle* o = r.Get()) o->m_carvedRef = 0;
    // The crowd and the query work on the nav mesh, so they are freed before it.
    dtFreeCrowd(crowd);
    crowd = nullptr;
    crowdCapacity = 0;
    crowdRadius = 0.f;
    dtFreeNavMeshQuery(query);
    query = nullptr;
    dtFreeTileCache(tileCache);
    tileCache = nullptr;
    dtFreeNavMesh(navMesh);
    navMesh = nullptr;
    // If the records outlived the mesh, DiffTiles would find matching hashes and keep tiles that
    // no longer exist.
    tiles.clear();
    configured = false;
    pendingObstacleRequests = 0;
    ++surfaceVersion;
}

bool NavigationWorld::Impl::EnsureConfigured(const NavBuildSettings& s) {
    // Differing bounds do not count as a change here, so this early return leaves the stored
    // bounds as they were; Build copies them itself.
    if (configured && SameBuildSettings(settings, s)) return true;
    DestroyDetour();
    settings = s;
    config = NavTileConfig::From(s);
    settingsHash = SettingsHash(s);
    builders.clear(); // they carry the old settings

    navMesh = dtAllocNavMesh();
    dtNavMeshParams np;
    std::memset(&np, 0, sizeof np);
    // The origin is fixed at zero so a tile's coordinates never change as the map grows.
    np.tileWidth = config.tileWorld;
    np.tileHeight = config.tileWorld;
    np.maxTiles = kMaxTiles;
    np.maxPolys = kMaxPolysPerTile;
    if (!navMesh || dtStatusFailed(navMesh->init(&np))) {
        Log::Error("Navigation: could not set up the nav mesh");
        DestroyDetour();
        return false;
    }

    tileCache = dtAllocTileCache();
    dtTileCacheParams tp;
    std::memset(&tp, 0, sizeof tp);
    tp.cs = config.cs;
    tp.ch = config.ch;
    tp.width = config.tileSize;
    tp.height = config.tileSize;
    tp.walkableHeight = s.agentHeight;
    tp.walkableRadius = s.agentRadius;
    tp.walkableClimb = s.agentMaxClimb;
    tp.maxSimplificationError = 1.3f;
    tp.maxTiles = kMaxTiles;
    tp.maxObstacles = kMaxObstacles;
    // The cache stores pointers to these three members, so they must outlive it. The destructor
    // calls DestroyDetour in its body, before any member is destroyed.
    if (!tileCache || dtStatusFailed(tileCache->init(&tp, &tileAlloc, &compressor, &meshProcess))) {
        Log::Error("Navigation: could not set up the tile cache");
        DestroyDetour();
        return false;
    }

    query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(navMesh, kQueryNodes))) {
        Log::Error("Navigation: could not set up path queries");
        DestroyDetour();
        return false;
    }
    // Set only after every part has succeeded, so a failed attempt makes the next Build start the
    // set-up again.
    configured = true;
    ++surfaceVersion;
    return true; // the crowd is made with its first agent, for that agent's size
}

// ---- Impl: tiles ----

void NavigationWorld::Impl::RemoveTilesAt(int tx, int ty) {
    // Layers stacked above one another share the same tx and ty, so one position can hold several
    // tiles.
    dtCompressedTileRef refs[64];
    const int n = tileCache->getTilesAt(tx, ty, refs, 64);
    for (int i = 0; i < n; ++i)
        tileCache->removeTile(refs[i], nullptr, nullptr);
    // Removing a compressed layer does not remove the polygons built from it, so the mesh needs
    // its own pass. The record in tiles is left to the caller.
    const dtMeshTile* meshTiles[64];
    const int m = navMesh->getTilesAt(tx, ty, meshTiles, 64);
    for (int i = 0; i < m; ++i)
        navMesh->removeTile(navMesh->getTileRef(meshTiles[i]), nullptr, nullptr);
}

void NavigationWorld::Impl::ClearTiles() {
    if (!configured) return;
    FlushTileCache();
    for (const auto& [key, rec] : tiles)
        RemoveTilesAt(NavTileX(key), NavTileY(key));
    tiles.clear();
    ++surfaceVersion;
}

// ---- Impl: queries ----

dtPolyRef NavigationWorld::Impl::Nearest(const glm::vec3& p, const glm::vec3& halfExtents,
                                         glm::vec3& onMesh) const {
    if (!query) return 0;
    dtPolyRef ref = 0;
    float out[3];
    // findNearestPoly also reports success when the box holds no polygon and then gives reference
    // 0, so both are tested. onMesh is not written on failure.
    if (dtStatusFailed(query->findNearestPoly(&p.x, &halfExtents.x, &filter, &ref, out)) || !ref) return 0;
    onMesh = {out[0], out[1], out[2]};
    return ref;
}

int NavigationWorld::Impl::FindPath(dtPolyRef startRef, const glm::vec3& start, const glm::vec3& goal,
                                    dtPolyRef* path, int maxPath, glm::vec3& reached, bool& partial) const {
    glm::vec3 goalOn;
    const dtPolyRef goalRef =
        Nearest(goal, glm::vec3(kQueryExtents[0], kQueryExtents[1], kQueryExtents[2]), goalOn);
    partial = true;
    if (!startRef) return 0;
    if (!goalRef) {
        // Nowhere near the surface: head for the point of the surface closest to it that can be reached.
        const glm::vec3 wide(8.f, 8.f, 8.f);
        if (!Nearest(goal, wide, goalOn)) return 0;
        // Recurses once at most: goalOn now lies on the surface, so the small search box finds it.
        // A goal 5 units beyond an edge misses the 2-unit box but is found by the 8-unit one, and
        // partial then refers to the snapped point.
        return FindPath(startRef, start, goalOn, path, maxPath, reached, partial);
    }
    int n = 0;
    const dtStatus st = query->findPath(startRef, goalRef, &start.x, &goalOn.x, &filter, path, &n, maxPath);
    if (dtStatusFailed(st) || n == 0) return 0;
    // The last polygon is compared as well, because a route cut short by maxPath also ends before
    // the goal.
    partial = (st & DT_PARTIAL_RESULT) != 0 || path[n - 1] != goalRef;
    if (partial) {
        float p[3];
        // The route stops in another polygon than the goal's, so the end point becomes the spot in
        // that last polygon closest to the goal.
        query->closestPointOnPoly(path[n - 1], &goalOn.x, p, nullptr);
        reached = {p[0], p[1], p[2]};
    } else {
        reached = goalOn;
    }
    return n;
}

// ---- NavigationWorld ----

NavigationWorld::NavigationWorld() : m_impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the public header only
// declares that type.
NavigationWorld::~NavigationWorld() = default;

void NavigationWorld::Step(FramePhase phase, float) {
    if (phase != FramePhase::PostUpdate) return;
    Impl& w = *m_impl;
    ++w.frame;
    // Obstacles go first so that the agents step over a surface with this frame's cuts already
    // requested.
    w.SyncObstacles();
    w.StepAgents(Time::deltaTime());
}

void NavigationWorld::OnSceneUnloading() { Clear(); }

void NavigationWorld::Clear() {
    Impl& w = *m_impl;
    if (!w.configured) return;
    // Cuts are dropped with the tiles; obstacles that still carve cut again on the next build.
    for (const Ref<NavMeshObstacle>& r : w.obstacles)
        if (NavMeshObstacle* o = r.Get()) w.RemoveCarve(*o);
    w.ClearTiles();
    // Agents only leave the crowd; their entries in the agents list stay, so they can be placed
    // again later.
    for (const Ref<NavMeshAgent>& r : w.agents)
        if (NavMeshAgent* a = r.Get()) w.RemoveFromCrowd(*a);
}

bool NavigationWorld::HasSurface() const { return m_impl->configured && m_impl->HasTiles(); }
const NavBuildStats& NavigationWorld::lastBuild() const { return m_impl->stats; }

// ---- Impl: build stages ----

int NavigationWorld::Impl::TileOf(float v) const { return int(std::floor(v / config.tileWorld)); }

void NavigationWorld::Impl::GatherBoxes(const std::vector<NavInputBox>& boxes) {
    const float border = config.border * config.cs;
    // If either x or z has no positive span, the bounds are off altogether; y plays no part in
    // this test.
    const bool bounded =
        settings.boundsMax.x > settings.boundsMin.x && settings.boundsMax.z > settings.boundsMin.z;
    // Every box's world AABB and identity.
    const int n = int(boxes.size());
    boxInfo.resize(n);
    for (int i = 0; i < n; ++i) {
        const NavInputBox& b = boxes[i];
        const glm::mat3 r = glm::mat3_cast(glm::normalize(b.rotation));
        const glm::vec3 h = glm::abs(b.halfExtents);
        // Half size of the world box around a rotated one: each local axis adds its absolute
        // direction times its half extent. A quarter turn about y makes half extents (2, 1, 0.5)
        // into (0.5, 1, 2).
        const glm::vec3 ext = glm::abs(r[0]) * h.x + glm::abs(r[1]) * h.y + glm::abs(r[2]) * h.z;
        boxInfo[i] = {b.center - ext, b.center + ext, BoxHash(b)};
    }
    // Tiles exist where walkable ground reaches into them; each gets every box within its border.
    tileBoxes.clear();
    for (int i = 0; i < n; ++i) {
        if (!boxes[i].walkable) continue;
        glm::vec3 lo = boxInfo[i].lo, hi = boxInfo[i].hi;
        // Clipping only limits which tiles are created. The passes below use the unclipped box, so
        // a tile at the edge of the bounds is still built whole and its hash does not depend on
        // them.
        if (bounded) {
            lo = glm::max(lo, settings.boundsMin);
            hi = glm::min(hi, settings.boundsMax);
            if (lo.x > hi.x || lo.z > hi.z) continue;
        }
        // TileOf rounds down and both ends are included: with tiles 10 units wide, x from -3 to 10
        // gives tiles -1, 0 and 1. A plain cast would put -3 into tile 0.
        for (int ty = TileOf(lo.z); ty <= TileOf(hi.z); ++ty)
            for (int tx = TileOf(lo.x); tx <= TileOf(hi.x); ++tx)
                tileBoxes[NavTileKey(tx, ty)];
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            // The first pass takes the walkable boxes, the second the solid ones.
            if (boxes[i].walkable != (pass == 0)) continue;
            const BoxInfo& bi = boxInfo[i];
            for (int ty = TileOf(bi.lo.z - border); ty <= TileOf(bi.hi.z + border); ++ty)
                for (int tx = TileOf(bi.lo.x - border); tx <= TileOf(bi.hi.x + border); ++tx) {
                    // Uses find rather than operator[], which would create tiles for solid boxes
                    // and for borders that no walkable ground reaches.
                    auto it = tileBoxes.find(NavTileKey(tx, ty));
                    if (it != tileBoxes.end()) it->second.push_back(i);
                }
        }
    }
}

void NavigationWorld::Impl::DiffTiles(const std::vector<NavInputBox>& boxes) {
    dirty.clear();
    dirtyHashes.clear();
    removed.clear();
    for (auto& [key, rec] : tiles)
        rec.seen = false;
    for (auto& [key, list] : tileBoxes) {
        if (list.empty()) continue;
        // Walkable first (see NavTileBuilder::Build), then a fixed order so equal input rasterises equally.
        std::sort(list.begin(), list.end(), [&](int a, int b) {
            // Boxes with equal hashes count as identical, so their order among themselves does not
            // matter. Sorting by hash also means that reordering the caller's list dirties no
            // tile.
            if (boxes[a].walkable != boxes[b].walkable) return boxes[a].walkable;
            return boxInfo[a].hash < boxInfo[b].hash;
        });
        uint64_t h = settingsHash;
        for (int i : list)
            h = Mix(h, boxInfo[i].hash);
        auto it = tiles.find(key);
        if (it != tiles.end()) {
            // Marked before the hashes are compared, so a changed tile is rebuilt but does not
            // also land in removed.
            it->second.seen = true;
            if (it->second.hash == h) {
                ++stats.tilesKept;
                continue;
            }
        }
        dirty.push_back(key);
    }
    for (auto& [key, rec] : tiles)
        if (!rec.seen) removed.push_back(key);
    // The maps iterate in no fixed order; sorting makes CommitTiles hand tiles to Detour in the
    // same order for the same set.
    std::sort(dirty.begin(), dirty.end());
    std::sort(removed.begin(), removed.end());
    // Hashes are worked out again after the sort so that dirtyHashes[j] belongs to dirty[j]. The
    // box lists are already sorted, so the values equal those compared above.
    for (uint64_t key : dirty) {
        uint64_t h = settingsHash;
        for (int i : tileBoxes.find(key)->second)
            h = Mix(h, boxInfo[i].hash);
        dirtyHashes.push_back(h);
    }
}

void NavigationWorld::Impl::RasteriseTiles(const std::vector<NavInputBox>& boxes, int requestedThreads) {
    // Each tile's result lands in its own slot, so the outcome does not depend on the threads.
    const int jobs = int(dirty.size());
    results.resize(jobs);
    // A vector of char, not bool: workers write neighbouring entries at the same time, and
    // vector<bool> would pack them into shared bytes.
    resultOk.assign(jobs, 0);
    // The kMaxBuildThreads cap applies only to the automatic choice. hardware_concurrency may
    // return 0 when it does not know, hence the lower limit of 1.
    int want = requestedThreads > 0 ? requestedThreads
                                    : int(std::min(unsigned(NavLimits::kMaxBuildThreads),
                                                   std::max(1u, std::thread::hardware_concurrency())));
    // Uses at most one worker per two tiles, rounded up: 5 tiles allow 3 workers, and a single
    // tile uses 1.
    want = std::max(1, std::min(want, (jobs + 1) / 2));
    stats.threads = jobs > 0 ? want : 0;
    if (jobs == 0) return;
    // One builder per worker index, so no two workers share one. All are made before the pool
    // runs, since growing the vector during the run could move its elements.
    while (int(builders.size()) < want)
        builders.push_back(std::make_unique<NavTileBuilder>(config));
    const int startedBefore = pool.started();
    pool.Run(want, jobs, [&](int worker, int j) {
        // Workers only look the map up with find; operator[] could insert and is not allowed while
        // others read.
        const std::vector<int>& list = tileBoxes.find(dirty[j])->second;
        resultOk[j] = builders[worker]->Build(NavTileX(dirty[j]), NavTileY(dirty[j]), boxes.data(),
                                              list.data(), int(list.size()), results[j]);
    });
    stats.threadsStarted = pool.started() - startedBefore;
}

void NavigationWorld::Impl::CommitTiles() {
    // Single-threaded: Detour's containers are not shared.
    for (uint64_t key : removed) {
        RemoveTilesAt(NavTileX(key), NavTileY(key));
        tiles.erase(key);
        ++stats.tilesRemoved;
    }
    for (size_t j = 0; j < dirty.size(); ++j) {
        const uint64_t key = dirty[j];
        const int tx = NavTileX(key), ty = NavTileY(key);
        // The old layers must go first, because Detour refuses a tile at a position and layer that
        // is already taken.
        RemoveTilesAt(tx, ty);
        bool added = resultOk[j] != 0;
        for (NavLayerBlob& blob : results[j]) {
            // On success the cache owns the data and frees it with the tile, so the pointer is
            // dropped here. After the first failure the remaining layers are skipped and FreeBlobs
            // releases them.
            if (added && dtStatusSucceed(tileCache->addTile(blob.data, blob.size, DT_COMPRESSEDTILE_FREE_DATA,
                                                            nullptr))) {
                blob.data = nullptr;
            } else {
                added = false;
            }
        }
        FreeBlobs(results[j]);
        // The polygons are made from all layers at this position, so this waits until every one
        // has been added.
        if (added) added = dtStatusSucceed(tileCache->buildNavMeshTilesAt(tx, ty, navMesh));
        if (!added) {
            Log::Warn("Navigation: tile (" + std::to_string(tx) + ", " + std::to_string(ty) +
                      ") could not be built; it is left empty");
            // Takes out layers that were added before the failure, so no half-built tile stays
            // behind.
            RemoveTilesAt(tx, ty);
        }
        // A failed tile keeps hash 0 so the next build tries it again.
        tiles[key] = {added ? dirtyHashes[j] : 0, true};
        ++stats.tilesBuilt;
    }
}

void NavigationWorld::Impl::RecarveObstacles() {
    if (dirty.empty() && removed.empty()) return;
    // Obstacle cuts are tied to the tiles they were made in: cut the replaced tiles again.
    for (const Ref<NavMeshObstacle>& r : obstacles) {
        NavMeshObstacle* o = r.Get();
        if (!o || !o->m_carvedRef) continue;
        // The factor is the square root of 2, rounded up: however the box is turned about y, its
        // corners stay within this reach. Half sizes 1 and 0.5 put a corner 1.118 from the centre,
        // and the reach is 1.415.
        const float reach = std::max(o->m_carvedHalf.x, o->m_carvedHalf.z) * 1.415f;
        const int x0 = TileOf(o->m_carvedCenter.x - reach), x1 = TileOf(o->m_carvedCenter.x + reach);
        const int y0 = TileOf(o->m_carvedCenter.z - reach), y1 = TileOf(o->m_carvedCenter.z + reach);
        bool touched = false;
        // Only rebuilt tiles are compared; a removed tile has no ground left to cut.
        for (uint64_t key : dirty) {
            const int tx = NavTileX(key), ty = NavTileY(key);
            touched = touched || (tx >= x0 && tx <= x1 && ty >= y0 && ty <= y1);
        }
        if (touched) {
            RemoveCarve(*o);
            SyncObstacle(*o, true);
        }
    }
    ++surfaceVersion;
}

const NavBuildStats& NavigationWorld::Build(const NavBuildSettings& settings,
                                            const std::vector<NavInputBox>& boxes) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    Impl& w = *m_impl;
    w.stats = {};
    if (!w.EnsureConfigured(settings)) return w.stats;
    // EnsureConfigured skips the bounds when nothing else changed, so they are copied here, before
    // GatherBoxes reads them.
    w.settings.boundsMin = settings.boundsMin;
    w.settings.boundsMax = settings.boundsMax;
    w.FlushTileCache();
    w.GatherBoxes(boxes);
    w.DiffTiles(boxes);
    w.RasteriseTiles(boxes, buildThreads);
    w.CommitTiles();
    w.RecarveObstacles();
    // Obstacles that lost their cut with a cleared or reconfigured surface cut again now, not next frame.
    w.SyncObstacles();
    w.stats.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return w.stats;
}

bool NavigationWorld::CalculatePath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) const {
    corners.clear();
    const Impl& w = *m_impl;
    if (!w.query) return false;
    glm::vec3 start;
    const dtPolyRef startRef =
        w.Nearest(from, glm::vec3(kQueryExtents[0], kQueryExtents[1], kQueryExtents[2]), start);
    if (!startRef) return false;
    dtPolyRef path[kMaxPathPolys];
    glm::vec3 reached;
    bool partial = true;
    // Starts from the snapped point rather than from, since Detour expects the start position to
    // lie in startRef.
    const int n = w.FindPath(startRef, start, to, path, kMaxPathPolys, reached, partial);
    if (n == 0) return false;
    float straight[kMaxPathPolys * 3];
    int ns = 0;
    w.query->findStraightPath(&start.x, &reached.x, path, n, straight, nullptr, nullptr, &ns, kMaxPathPolys);
    corners.reserve(ns);
    for (int i = 0; i < ns; ++i)
        corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    // By now corners is filled for a partial route too, so false with a non-empty list means the
    // goal was not reached.
    return !partial;
}

bool NavigationWorld::SamplePosition(glm::vec3 p, float maxDistance, glm::vec3& out) const {
    glm::vec3 on;
    if (!m_impl->Nearest(p, glm::vec3(maxDistance), on)) return false;
    // The search volume is a box, whose corners lie about 1.73 times maxDistance away, so the true
    // distance is checked as well.
    if (glm::distance(on, p) > maxDistance) return false;
    out = on;
    return true;
}

float NavigationWorld::PathLength(glm::vec3 from, glm::vec3 to) const {
    // Kept per thread so repeated calls reuse the memory without sharing it between threads.
    thread_local std::vector<glm::vec3> corners;
    // A partial path counts as none, although its corners were written.
    if (!CalculatePath(from, to, corners)) return std::numeric_limits<float>::infinity();
    float len = 0.f;
    for (size_t i = 1; i < corners.size(); ++i)
        len += glm::distance(corners[i - 1], corners[i]);
    return len;
}

void NavigationWorld::UpdateObstacles() { m_impl->SyncObstacles(); }

void NavigationWorld::GetDebugTriangles(std::vector<glm::vec3>& triangles) const {
    triangles.clear();
    const dtNavMesh* mesh = m_impl->navMesh;
    if (!mesh) return;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        // Unused tile slots have no header.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& pd = tile->detailMeshes[p];
            for (int t = 0; t < pd.triCount; ++t) {
                // Each detail triangle takes four bytes: three vertex indices and one byte of edge
                // flags, which is not needed here.
                const unsigned char* tri = &tile->detailTris[(pd.triBase + t) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Indices below vertCount refer to the polygon's own corners, higher ones to
                    // the extra detail vertices. With 5 corners, index 7 is detail vertex vertBase
                    // + 2.
                    const float* v = tri[k] < poly.vertCount
                                         ? &tile->verts[poly.verts[tri[k]] * 3]
                                         : &tile->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3];
                    triangles.emplace_back(v[0], v[1], v[2]);
                }
            }
        }
    }
}

void NavigationWorld::GetDebugAgentPaths(std::vector<NavAgentPath>& paths) const {
    paths.clear();
    const Impl& w = *m_impl;
    if (!w.crowd) return;
    for (const Ref<NavMeshAgent>& r : w.agents) {
        NavMeshAgent* a = r.Get();
        if (!a || a->m_crowdIndex < 0) continue;
        dtCrowdAgent* ag = w.crowd->getEditableAgent(a->m_crowdIndex);
        NavAgentPath p;
        p.position = {ag->npos[0], ag->npos[1], ag->npos[2]};
        p.destination = a->m_destination;
        // Agents without a route, or already arrived, are still listed, but with no corners.
        if (a->m_hasPath && !a->m_arrived) {
            float verts[64 * 3];
            unsigned char flags[64];
            dtPolyRef refs[64];
            // findCorners is not a const method, which is why the editable agent is fetched above.
            // At most 64 corners are returned, so a long route may be shown only in part.
            const int n = ag->corridor.findCorners(verts, flags, refs, 64, w.query, &w.filter);
            p.corners.push_back(p.position);
            for (int i = 0; i < n; ++i)
                p.corners.emplace_back(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]);
            // Extends the drawn line from the last corner to the destination itself.
            if (a->m_approach) p.corners.push_back(a->m_destination);
        }
        paths.push_back(std::move(p));
    }
}

} // namespace shoreline
