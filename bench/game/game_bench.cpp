// Frame step of the shipped game scene (logic, physics, navigation; no window), with the player walking.
#include "platform/app/GameSession.h"
#include "platform/app/Paths.h"
#include "platform/input/Input.h"
#include "platform/time/Time.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace shoreline {
namespace {

constexpr float kStep = 1.f / 60.f;

struct GameFixture {
    GameFixture() {
        dir = std::filesystem::temp_directory_path() / ("shoreline-game-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        session = std::make_unique<GameSession>(SessionOptions{dir, Paths::AssetsDir(), 1, 0});
        if (!session->Start()) error = session->error();
        Input::State().SetGamepadConnected(true, false);
        for (int i = 0; i < 60; ++i) session->Step(kStep); // boot, then the game scene's start
    }
    ~GameFixture() {
        Input::State().Reset();
        session.reset();
        std::filesystem::remove_all(dir);
    }
    // Walks in a wide circle, as a player strolling between stations.
    void Walk(int frame) {
        float a = static_cast<float>(frame) * 0.01f;
        Input::State().SetGamepadStick({std::cos(a), std::sin(a)});
    }
    std::filesystem::path dir;
    std::unique_ptr<GameSession> session;
    std::string error;
};

void BM_GameSceneWalking(benchmark::State& state) {
    GameFixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    int frame = 0;
    for (int i = 0; i < 120; ++i) {
        f.Walk(frame++);
        f.session->Step(kStep);
    }
    for (auto _ : state) {
        f.Walk(frame++);
        f.session->Step(kStep);
    }
    state.SetLabel(std::to_string(f.session->engine().objectCount()) + " objects");
}
BENCHMARK(BM_GameSceneWalking)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace shoreline

BENCHMARK_MAIN();
