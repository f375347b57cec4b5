// The map's cost in the shipped game scene. BM_GameSceneBlockOpens: the navigation rebuild after each block
// opens, all eight in the map manager's order, from the locked beach each iteration.
// BM_GameScenePurchaseFrame: the whole frame in which a block is bought (the rebuild, the shot, the pop-in,
// the content waking) and the frames just after it, in a fresh game each iteration. Goals: rebuild median <=
// 20 ms, no frame over 33 ms.
#include "map/BaseMapBlock.h"
#include "map/MapManager.h"
#include "platform/app/GameSession.h"
#include "platform/base/Paths.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/object/Engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace shoreline {
namespace {

constexpr float kStep = 1.f / 60.f;

struct MapGame {
    MapGame() {
        dir = std::filesystem::temp_directory_path() / ("shoreline-map-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        session = std::make_unique<GameSession>(SessionOptions{dir, Paths::AssetsDir(), 1, 0});
        if (!session->Start()) {
            error = session->error();
            return;
        }
        for (int i = 0; i < 60; ++i)
            session->Step(kStep);
        map = session->engine().FindObjectOfType<MapManager>();
        if (!map || !map->m_MainNavigationSurface) {
            error = "the game scene has no map manager with a surface";
            return;
        }
        for (auto& ref : map->m_MapBlocks)
            if (auto* block = dynamic_cast<BaseMapBlock*>(ref.Get())) blocks.push_back(block);
        if (blocks.empty()) error = "the map manager lists no blocks";
    }
    ~MapGame() {
        Input::State().Reset();
        session.reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::unique_ptr<GameSession> session;
    MapManager* map = nullptr;
    std::vector<BaseMapBlock*> blocks;
    std::string error;
};

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void Summarise(benchmark::State& state, std::vector<double> ms, const char* name) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters[std::string(name) + "_median_ms"] = ms[ms.size() / 2];
    state.counters[std::string(name) + "_max_ms"] = ms.back();
}

void BM_GameSceneBlockOpens(benchmark::State& state) {
    MapGame g;
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    NavMeshSurface& surface = *g.map->m_MainNavigationSurface.Get();
    std::vector<double> rebuilds;
    std::vector<std::vector<double>> perBlock(g.blocks.size());
    double tiles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Back to the locked beach: every block's ground and content put away, the surface brought up to
        // date.
        for (BaseMapBlock* block : g.blocks) {
            block->m_SurfaceCollider->SetActive(false);
            block->m_DisplayParent->SetActive(false);
        }
        surface.BuildNavMesh();
        state.ResumeTiming();
        for (size_t i = 0; i < g.blocks.size(); ++i) {
            state.PauseTiming();
            g.blocks[i]->m_DisplayParent->SetActive(true);
            g.blocks[i]->m_SurfaceCollider->SetActive(true);
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            surface.BuildNavMesh();
            const double ms = Ms(std::chrono::steady_clock::now() - start);
            rebuilds.push_back(ms);
            perBlock[i].push_back(ms);
            tiles += surface.lastBuild().tilesBuilt;
        }
    }
    Summarise(state, rebuilds, "rebuild");
    for (size_t i = 0; i < g.blocks.size(); ++i) {
        std::sort(perBlock[i].begin(), perBlock[i].end());
        state.counters[std::to_string(i) + "_" + g.blocks[i]->UniqueId() + "_ms"] =
            perBlock[i][perBlock[i].size() / 2];
    }
    state.counters["tiles_per_rebuild"] = tiles / double(rebuilds.size());
}
BENCHMARK(BM_GameSceneBlockOpens)->Unit(benchmark::kMillisecond)->Iterations(10);

// Buys every block in order, each in the middle of a frame as a payment would, and times that frame and the
// ten after it (the opened content wakes and starts there).
void BM_GameScenePurchaseFrame(benchmark::State& state) {
    std::vector<double> purchaseFrames, laterFrames;
    for (auto _ : state) {
        MapGame g;
        if (!g.error.empty()) {
            state.SkipWithError(g.error.c_str());
            return;
        }
        for (BaseMapBlock* block : g.blocks) {
            const auto start = std::chrono::steady_clock::now();
            block->Unlock();
            g.session->Step(kStep);
            purchaseFrames.push_back(Ms(std::chrono::steady_clock::now() - start));
            for (int i = 0; i < 10; ++i) {
                const auto s = std::chrono::steady_clock::now();
                g.session->Step(kStep);
                laterFrames.push_back(Ms(std::chrono::steady_clock::now() - s));
            }
            // The shot's 2 s pass before the next purchase, as between two real ones.
            for (int i = 0; i < 130; ++i)
                g.session->Step(kStep);
        }
    }
    Summarise(state, purchaseFrames, "purchase_frame");
    Summarise(state, laterFrames, "next_frames");
}
BENCHMARK(BM_GameScenePurchaseFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace shoreline

BENCHMARK_MAIN();
