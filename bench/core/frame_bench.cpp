// Frame step of a busy scene and loading of a large scene file.
#include "fixtures/StressScene.h"
#include "platform/data/SceneLoader.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace shoreline {
namespace {

// Setup and warm-up run before the timed loop, so each iteration measures one 60 Hz step of a
// scene that is already running.
void BM_FrameStep(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    fixtures::BuildStressScene(engine);
    // 120 steps are two simulated seconds.
    for (int i = 0; i < 120; ++i)
        engine.Step(1.f / 60.f);
    for (auto _ : state)
        engine.Step(1.f / 60.f);
    // Fixed text: keep it in line with what BuildStressScene makes.
    state.SetLabel("2000 objects, 1000 updating, 200 routines, 500 tweens");
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadScene2000(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / ("shoreline-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    nlohmann::json objects = nlohmann::json::array();
    // 100 groups with 19 children each give 100 + 1900 = 2000 objects. Within a group, odd items
    // are Bobbers (9) and even ones Props (10).
    for (int g = 0; g < 100; ++g) {
        nlohmann::json children = nlohmann::json::array();
        for (int i = 0; i < 19; ++i)
            children.push_back({{"name", "Item" + std::to_string(i)},
                                {"position", {i, 0, g}},
                                {"components", {{{"type", i % 2 ? "Bobber" : "Prop"}}}}});
        objects.push_back({{"id", "g" + std::to_string(g)}, {"name", "Group"}, {"children", children}});
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // loader reads it.
    std::ofstream(dir / "scenes" / "big.json") << nlohmann::json{{"objects", objects}}.dump();
    SceneLoader loader(dir);
    for (auto _ : state) {
        Time::Reset();
        // A new engine each time keeps loads from piling up; its construction and destruction are
        // part of the measured time.
        Engine engine;
        std::string error;
        if (!loader.LoadScene(engine, "big", error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(engine.objectCount());
    }
    std::filesystem::remove_all(dir);
    state.SetLabel("2000 objects");
}
BENCHMARK(BM_LoadScene2000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace shoreline

BENCHMARK_MAIN();
