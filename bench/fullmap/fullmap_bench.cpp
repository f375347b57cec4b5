// Frame step (logic, physics, navigation; no window) of the whole beach: every block open, three helpers
// at work, 30 customers, 400 cones alive and coins paid and collected on several counters, and the same
// beach with twice and four times the customers and cones (the `scale` argument) to show how the cost
// grows; `BM_FullMapStepSpread` scales the customers' routes with them as well. Reports the median and 95th
// percentile of single frame steps, the physics and navigation shares, and the heap allocations per frame
// counted by a global operator new over the whole game. SHORELINE_ALLOC_TRACE=FILE keeps the call stacks of
// the allocations made in timed frames of scale 1 (or of the scale SHORELINE_ALLOC_TRACE_SCALE names).
#include <benchmark/benchmark.h>

#include "fixtures/CountingAllocator.h"
#include "fullmap/FullMapScene.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/tools/FrameProfiler.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace shoreline::bench {
namespace {

using test::AllocationTrace;
using test::g_allocations;

// Five minutes of play: lanes in their lessons, helpers on their jobs, every customer the beach needs made
// once and back in the pool at least once, and the cone pools grown to what the convertors' refills ask at
// most (one colour's pool grows once more after about three and a half minutes, then not in the next ten),
// so the timed frames are the steady state.
constexpr int kWarmFrames = 5 * 60 * 60;
constexpr int kFrames = 3000;

// This thread's CPU time: on a machine shared with other work it leaves out the time the step waited
// for a core, which the wall clock counts.
double ThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double Median(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void RunFullMapStep(benchmark::State& state, int scale, int routes) {
    const std::string tag =
        "fullmap" + std::to_string(scale) + (routes > 0 ? "r" + std::to_string(routes) : "");
    FullMapScene scene(FullMapOptions{30 * scale, 400 * scale, 3, routes, 1, tag});
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    FrameProfiler& profiler = scene.engine().GetModule<FrameProfiler>();
    for (int i = 0; i < kWarmFrames; ++i)
        scene.Step();

    const char* tracePath = std::getenv("SHORELINE_ALLOC_TRACE");
    const char* traceScale = std::getenv("SHORELINE_ALLOC_TRACE_SCALE");
    const bool trace = tracePath && scale == (traceScale ? std::atoi(traceScale) : 1);
    if (trace) AllocationTrace::Prepare();

    std::vector<double> us, cpu, physics, nav;
    us.reserve(kFrames);
    cpu.reserve(kFrames);
    physics.reserve(kFrames);
    nav.reserve(kFrames);
    long stepAllocations = 0, driverAllocations = 0, framesAllocating = 0;
    double customers = 0, cones = 0, flying = 0, onCounters = 0, working = 0, countersPaying = 0;
    double broadphasePairs = 0, contactPairs = 0, triggerPairs = 0;
    double navAgents = 0, navNeighbours = 0, navCandidates = 0, navInRange = 0, navCell = 0;
    int samples = 0, fallen = 0;
    for (auto _ : state) {
        const long beforeDriver = g_allocations.load(std::memory_order_relaxed);
        scene.BeforeFrame();
        const long beforeStep = g_allocations.load(std::memory_order_relaxed);
        if (trace) AllocationTrace::on = true;
        const double cpuStart = ThreadCpuUs();
        const auto start = std::chrono::steady_clock::now();
        scene.session().Step(FullMapScene::kStep);
        const auto end = std::chrono::steady_clock::now();
        cpu.push_back(ThreadCpuUs() - cpuStart);
        AllocationTrace::on = false;
        const long after = g_allocations.load(std::memory_order_relaxed);
        stepAllocations += after - beforeStep;
        framesAllocating += after != beforeStep;
        driverAllocations += beforeStep - beforeDriver;
        us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        physics.push_back(profiler.last().physics * 1000.0);
        nav.push_back(profiler.last().navigation * 1000.0);
        countersPaying += scene.CountersWithCoins();
        if (us.size() % 100 == 0) {
            state.PauseTiming();
            const FullMapScene::Census c = scene.Count();
            customers += c.customers;
            cones += c.cones;
            flying += c.currencyFlying;
            onCounters += c.coinsOnCounters;
            working += c.helpersWorking;
            fallen = std::max(fallen, c.conesFallen);
            const PhysicsWorld& world = scene.engine().GetModule<PhysicsWorld>();
            broadphasePairs += static_cast<double>(world.broadphasePairCount());
            contactPairs += static_cast<double>(world.contactPairCount());
            triggerPairs += static_cast<double>(world.triggerPairCount());
            const NavCrowdStats crowd = scene.engine().GetModule<NavigationWorld>().CrowdStats();
            navAgents += crowd.agents;
            navNeighbours += crowd.neighbours;
            navCandidates += crowd.gridCandidates;
            navInRange += crowd.inQueryRange;
            navCell = crowd.gridCell;
            ++samples;
            state.ResumeTiming();
        }
    }
    if (trace) AllocationTrace::Dump(tracePath);
    const double frames = static_cast<double>(us.size());
    state.counters["median_us"] = Median(us);
    state.counters["p95_us"] = us[us.size() * 95 / 100];
    state.counters["max_us"] = us.back();
    state.counters["cpu_median_us"] = Median(cpu);
    state.counters["cpu_p95_us"] = cpu[cpu.size() * 95 / 100];
    state.counters["physics_median_us"] = Median(physics);
    state.counters["nav_median_us"] = Median(nav);
    state.counters["allocs_per_frame"] = static_cast<double>(stepAllocations) / frames;
    state.counters["frames_allocating"] = static_cast<double>(framesAllocating);
    state.counters["driver_allocs_per_frame"] = static_cast<double>(driverAllocations) / frames;
    if (samples > 0) {
        state.counters["customers"] = customers / samples;
        state.counters["cones"] = cones / samples;
        state.counters["currency_flying"] = flying / samples;
        state.counters["coins_on_counters"] = onCounters / samples;
        state.counters["helpers_working"] = working / samples;
        state.counters["broadphase_pairs"] = broadphasePairs / samples;
        state.counters["contact_pairs"] = contactPairs / samples;
        state.counters["trigger_pairs"] = triggerPairs / samples;
        // How close the crowd stands: per agent, neighbours steered around, agents the proximity grid
        // hands the neighbour search, and agents really within its query range.
        state.counters["nav_agents"] = navAgents / samples;
        state.counters["nav_neighbours"] = navNeighbours / samples;
        state.counters["nav_grid_candidates"] = navCandidates / samples;
        state.counters["nav_in_range"] = navInRange / samples;
        state.counters["nav_grid_cell"] = navCell;
    }
    state.counters["counters_with_coins"] = countersPaying / frames;
    state.counters["cones_fallen"] = fallen;
    state.counters["objects"] = static_cast<double>(scene.engine().objectCount());
}
// Both step benchmarks: 1×, 2× and 4× the customers and cones, three runs of kFrames frames each.
void AtEveryScale(benchmark::internal::Benchmark* b) {
    b->ArgName("scale")
        ->Arg(1)
        ->Arg(2)
        ->Arg(4)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kFrames)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

void BM_FullMapStep(benchmark::State& state) { RunFullMapStep(state, static_cast<int>(state.range(0)), 0); }
BENCHMARK(BM_FullMapStep)->Apply(AtEveryScale);

// The same beach with the customers' routes scaled with them: one entrance per 30 customers, side by
// side, each walker waiting on a spot of its own, so the crowd at each route is as dense at every scale.
// Against BM_FullMapStep it tells the cost of more agents from the cost of agents standing closer.
void BM_FullMapStepSpread(benchmark::State& state) {
    RunFullMapStep(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_FullMapStepSpread)->Apply(AtEveryScale);

} // namespace
} // namespace shoreline::bench

BENCHMARK_MAIN();
