// Costs of navigation on a 150 m x 150 m map of 25 ground blocks with 40 solid boxes on it.
// Goals: cold build <= 150 ms; rebuild after one block opens <= 20 ms; carving on or off <= 2 ms;
// 50 walking agents <= 0.4 ms per frame. BM_CrowdFrame tells what a crowd costs per agent as it grows, on
// ground that grows with it and on ground that does not.
#include "platform/base/Random.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/object/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/time/Time.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace shoreline;

constexpr float kMap = 150.f;
constexpr int kBlocks = 5; // per side, 30 m each

// The map as the game builds it: ground slabs per block, walls and kiosks on layer 1.
struct BenchMap {
    BenchMap() {
        Time::Reset();
        engine = std::make_unique<Engine>();
        Random::InitState(1234);
        engine->BeginBatch();
        const float size = kMap / kBlocks;
        for (int i = 0; i < kBlocks; ++i)
            for (int j = 0; j < kBlocks; ++j) {
                GameObject& g = engine->CreateGameObject("Block");
                g.transform().localPosition = {-kMap / 2 + (i + 0.5f) * size, -0.25f,
                                               -kMap / 2 + (j + 0.5f) * size};
                g.AddComponent<BoxCollider>().size = {size, 0.5f, size};
                blocks.push_back(&g);
            }
        for (int k = 0; k < 40; ++k) {
            GameObject& w = engine->CreateGameObject("Wall");
            w.layer = 1;
            const glm::vec3 extent(Random::Range(1.f, 8.f), 2.f, Random::Range(1.f, 8.f));
            w.transform().localPosition = {Random::Range(-70.f, 70.f), 1.f, Random::Range(-70.f, 70.f)};
            w.transform().SetEulerAngles({0.f, Random::Range(0.f, 90.f), 0.f});
            w.AddComponent<BoxCollider>().size = extent;
        }
        GameObject& s = engine->CreateGameObject("Surface");
        surface = &s.AddComponent<NavMeshSurface>();
        GameObject& car = engine->CreateGameObject("Car");
        car.transform().localPosition = {5.f, 0.75f, 5.f};
        obstacle = &car.AddComponent<NavMeshObstacle>();
        obstacle->size = {2.f, 1.5f, 4.5f};
        engine->EndBatch();
        // The block that opens: one in the middle of the map.
        block = blocks[kBlocks * kBlocks / 2 + 1];
        block->SetActive(false);
        surface->BuildNavMesh();
    }
    NavigationWorld& World() { return engine->GetModule<NavigationWorld>(); }

    std::unique_ptr<Engine> engine;
    std::vector<GameObject*> blocks;
    GameObject* block = nullptr;
    NavMeshSurface* surface = nullptr;
    NavMeshObstacle* obstacle = nullptr;
};

// Arg: worker threads (0 = from the hardware); CI machines have 2 cores.
void BM_ColdBuild(benchmark::State& state) {
    BenchMap map;
    map.World().buildThreads = int(state.range(0));
    for (auto _ : state) {
        map.surface->RemoveData();
        map.surface->BuildNavMesh();
    }
    state.counters["tiles"] = map.surface->lastBuild().tilesBuilt;
    state.counters["threads"] = map.surface->lastBuild().threads;
}
BENCHMARK(BM_ColdBuild)
    ->Arg(0)
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Arg: worker threads, as for the cold build.
void BM_RebuildAfterBlockOpens(benchmark::State& state) {
    BenchMap map;
    map.World().buildThreads = int(state.range(0));
    int tiles = 0;
    for (auto _ : state) {
        map.block->SetActive(true);
        map.surface->BuildNavMesh();
        state.PauseTiming();
        tiles = map.surface->lastBuild().tilesBuilt;
        map.block->SetActive(false);
        map.surface->BuildNavMesh();
        state.ResumeTiming();
    }
    state.counters["tiles"] = tiles;
    state.counters["threads"] = map.surface->lastBuild().threads;
}
BENCHMARK(BM_RebuildAfterBlockOpens)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_CarvingOn(benchmark::State& state) {
    BenchMap map;
    for (auto _ : state) {
        map.obstacle->SetCarving(true);
        state.PauseTiming();
        map.obstacle->SetCarving(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CarvingOn)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CarvingOff(benchmark::State& state) {
    BenchMap map;
    for (auto _ : state) {
        state.PauseTiming();
        map.obstacle->SetCarving(true);
        state.ResumeTiming();
        map.obstacle->SetCarving(false);
    }
}
BENCHMARK(BM_CarvingOff)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FiftyAgentsFrame(benchmark::State& state) {
    BenchMap map;
    std::vector<NavMeshAgent*> agents;
    map.engine->BeginBatch();
    for (int i = 0; i < 50; ++i) {
        GameObject& go = map.engine->CreateGameObject("Agent");
        go.transform().localPosition = {Random::Range(-20.f, 20.f), 0.f, Random::Range(-20.f, 20.f)};
        agents.push_back(&go.AddComponent<NavMeshAgent>());
    }
    map.engine->EndBatch();
    auto retarget = [](NavMeshAgent& a) {
        a.SetDestination({Random::Range(-70.f, 70.f), 0.f, Random::Range(-70.f, 70.f)});
    };
    for (NavMeshAgent* a : agents)
        retarget(*a);
    NavigationWorld& world = map.World();
    for (int i = 0; i < 60; ++i) {
        Time::BeginFrame(1.f / 60.f);
        world.Step(FramePhase::PostUpdate, 1.f / 60.f);
    }
    for (auto _ : state) {
        // What the characters do each frame: poll arrival and head somewhere new.
        for (NavMeshAgent* a : agents)
            if (a->remainingDistance() <= a->stoppingDistance + 0.1f) retarget(*a);
        Time::BeginFrame(1.f / 60.f);
        world.Step(FramePhase::PostUpdate, 1.f / 60.f);
    }
    int walking = 0;
    for (NavMeshAgent* a : agents)
        walking += glm::length(a->velocity()) > 1.f;
    state.counters["walking"] = walking;
}
BENCHMARK(BM_FiftyAgentsFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Args: agents; and 1 when the ground they walk grows with them (25 m² each, the density stays), 0 when
// they share one 30 m square (the density grows with them). Each agent heads for a new random point of
// its ground when it arrives. Reports the frame's cost per agent and how close the crowd stands.
void BM_CrowdFrame(benchmark::State& state) {
    BenchMap map;
    const int count = int(state.range(0));
    const float half = state.range(1) ? 0.5f * std::sqrt(25.f * float(count)) : 15.f;
    std::vector<NavMeshAgent*> agents;
    map.engine->BeginBatch();
    for (int i = 0; i < count; ++i) {
        GameObject& go = map.engine->CreateGameObject("Agent");
        go.transform().localPosition = {Random::Range(-half, half), 0.f, Random::Range(-half, half)};
        NavMeshAgent& a = go.AddComponent<NavMeshAgent>();
        a.radius = 0.4f; // the beach's characters
        agents.push_back(&a);
    }
    map.engine->EndBatch();
    auto retarget = [half](NavMeshAgent& a) {
        a.SetDestination({Random::Range(-half, half), 0.f, Random::Range(-half, half)});
    };
    NavigationWorld& world = map.World();
    auto frame = [&] {
        for (NavMeshAgent* a : agents)
            if (!a->hasPath() || a->remainingDistance() <= a->stoppingDistance + 0.1f) retarget(*a);
        Time::BeginFrame(1.f / 60.f);
        world.Step(FramePhase::PostUpdate, 1.f / 60.f);
    };
    for (int i = 0; i < 300; ++i)
        frame();
    for (auto _ : state)
        frame();
    const NavCrowdStats crowd = world.CrowdStats();
    state.counters["agents"] = crowd.agents;
    state.counters["neighbours"] = crowd.neighbours;
    state.counters["in_range"] = crowd.inQueryRange;
    // Time per agent in the crowd (a few random starts fall inside walls and wait off the surface).
    state.counters["per_agent"] = benchmark::Counter(
        double(crowd.agents), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdFrame)
    ->ArgNames({"agents", "spread"})
    ->ArgsProduct({{25, 50, 100, 200, 400}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
