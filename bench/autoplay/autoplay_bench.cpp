// The autoplay bot's own cost per frame, apart from the game's: reading the scene, deciding, steering
// and its bookkeeping, on the first lane and on the whole map (every block open), after the bot has
// played a while so customers, cones and coins are about. Reports the median and 95th percentile of the
// bot's part of a frame and its heap allocations per frame.
#include "autoplay/AutoplayDriver.h"
#include "map/MapManager.h"
#include "platform/app/GameSession.h"
#include "platform/base/Paths.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

// Counts every allocation of the program.
#include "fixtures/CountingAllocator.h"

using shoreline::test::g_allocations;

namespace shoreline {
namespace {

constexpr float kStep = 1.f / 60.f;

struct BotFixture {
    explicit BotFixture(bool wholeMap) {
        dir = std::filesystem::temp_directory_path() /
              ("shoreline-autoplay-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        session = std::make_unique<GameSession>(SessionOptions{dir, Paths::AssetsDir(), 1, 0});
        if (!session->Start()) error = session->error();
        driver = std::make_unique<AutoplayDriver>();
        for (int i = 0; i < 60 && error.empty(); ++i)
            Frame(); // boot, then the game scene's start
        if (wholeMap) {
            if (MapManager* map = session->engine().FindObjectOfType<MapManager>())
                map->DebugUnlockAllSurface();
            else
                error = "the game scene has no map manager";
        }
        // Two minutes of play: customers waiting and walking, cones on the lanes, coins on counters.
        while (error.empty() && Time::time() < 150.f)
            Frame();
    }
    ~BotFixture() {
        driver.reset();
        Input::State().Reset();
        session.reset();
        std::filesystem::remove_all(dir);
    }
    void Frame() {
        driver->BeforeFrame(*session);
        session->Step(kStep);
        driver->AfterFrame(*session);
    }

    std::filesystem::path dir;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<AutoplayDriver> driver;
    std::string error;
};

void BotFrames(benchmark::State& state, bool wholeMap) {
    BotFixture f(wholeMap);
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> us;
    long allocations = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const long a0 = g_allocations.load();
        f.driver->BeforeFrame(*f.session);
        const long a1 = g_allocations.load();
        const auto t1 = Clock::now();
        f.session->Step(kStep);
        const auto t2 = Clock::now();
        const long a2 = g_allocations.load();
        f.driver->AfterFrame(*f.session);
        const long a3 = g_allocations.load();
        const auto t3 = Clock::now();
        const double bot = std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
        state.SetIterationTime(bot);
        us.push_back(bot * 1e6);
        allocations += (a1 - a0) + (a3 - a2);
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p95_us"] = us[us.size() * 95 / 100];
    state.counters["allocs_per_frame"] = double(allocations) / double(us.size());
    state.counters["scene_walks"] = f.driver->observer().rescans();
    state.counters["objects"] = double(f.session->engine().objectCount());
}

void BM_AutoplayBotFirstLane(benchmark::State& state) { BotFrames(state, false); }
void BM_AutoplayBotWholeMap(benchmark::State& state) { BotFrames(state, true); }

BENCHMARK(BM_AutoplayBotFirstLane)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutoplayBotWholeMap)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace shoreline

BENCHMARK_MAIN();
