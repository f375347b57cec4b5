// Costs that grow with the size of the beach, one at a time: a tween looked up by id or target among many
// running ones, a free coin taken from a big pool, a tree switched on and off, a tree destroyed in a scene
// of many objects, and a customer sent out by the spawner. Each reports its heap allocations per call
// (a global operator new counts them).
#include <benchmark/benchmark.h>

#include "fixtures/CountingAllocator.h"

#include "cash/CashCounter.h"
#include "cash/CoinPickup.h"
#include "lessons/CustomerSpawner.h"
#include "lessons/IACustomer.h"
#include "platform/app/GameSession.h"
#include "platform/base/Paths.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace shoreline {
namespace {

using test::g_allocations;

void ReportAllocations(benchmark::State& state, long before) {
    state.counters["allocs_per_call"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}

// range(0) tweens run on range(0) objects, with a handful of ids among them; each call asks for one id
// and one target, as the player's stack sway and a placeholder's cone do every frame.
void BM_TweenLookupAmongRunning(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    std::vector<Transform*> objects;
    for (int i = 0; i < n; ++i) {
        objects.push_back(&engine.CreateGameObject("item").transform());
        Tweens::MoveY(objects.back(), 1.f, 100.f).SetId(i % 8 == 0 ? "Hop" : "Drift");
    }
    Tweens::LocalRotate(objects[static_cast<size_t>(n / 2)], glm::vec3(0.f, 0.f, 4.f), 100.f).SetId("Sway");
    const long before = g_allocations.load();
    bool any = false;
    for (auto _ : state) {
        any ^= Tweens::IsTweening("Sway");
        any ^= Tweens::IsTweening(*objects[static_cast<size_t>(n - 1)]);
    }
    benchmark::DoNotOptimize(any);
    ReportAllocations(state, before);
}
BENCHMARK(BM_TweenLookupAmongRunning)->Arg(100)->Arg(1000)->Unit(benchmark::kNanosecond);

// A counter whose pool holds range(0) coins, all but the newest in use: each call takes the free one,
// shows it and hides it again.
void BM_CoinFromABusyPool(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    engine.BeginBatch();
    GameObject& templates = engine.CreateGameObject("Templates");
    templates.SetActive(false);
    GameObject& coinTemplate = engine.CreateGameObject("Coin", &templates.transform());
    CoinPickup& prefab = coinTemplate.AddComponent<CoinPickup>();
    GameObject& desk = engine.CreateGameObject("Counter");
    GameObject& pool = engine.CreateGameObject("Pool", &desk.transform());
    CashCounter& counter = desk.AddComponent<CashCounter>();
    counter.m_CoinPrefab = prefab;
    counter.m_PoolParent = pool.transform();
    engine.EndBatch();
    while (static_cast<int>(counter.CoinPoolList().size()) < state.range(0))
        if (CoinPickup* coin = counter.GetCoinFromPool()) coin->gameObject().SetActive(true);
    for (auto& ref : counter.CoinPoolList())
        ref->gameObject().SetActive(true);
    counter.CoinPoolList().back()->gameObject().SetActive(false);
    const long before = g_allocations.load();
    for (auto _ : state) {
        CoinPickup* coin = counter.GetCoinFromPool();
        coin->gameObject().SetActive(true);
        coin->gameObject().SetActive(false);
    }
    ReportAllocations(state, before);
    state.counters["pool"] = static_cast<double>(counter.CoinPoolList().size());
}
BENCHMARK(BM_CoinFromABusyPool)->Arg(100)->Arg(1000)->Unit(benchmark::kNanosecond);

// A character-sized tree (a root and 14 parts) switched off and on.
void BM_SwitchATreeOffAndOn(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    GameObject& root = engine.CreateGameObject("Customer");
    for (int i = 0; i < 7; ++i) {
        GameObject& part = engine.CreateGameObject("Part", &root.transform());
        engine.CreateGameObject("Detail", &part.transform());
    }
    const long before = g_allocations.load();
    for (auto _ : state) {
        root.SetActive(false);
        root.SetActive(true);
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_SwitchATreeOffAndOn)->Unit(benchmark::kNanosecond);

// A character-sized tree destroyed in a scene of range(0) other objects (made again outside the timing).
void BM_DestroyATreeInABigScene(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    for (int i = 0; i < state.range(0); ++i)
        engine.CreateGameObject("Sand");
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameObject& root = engine.CreateGameObject("Customer");
        for (int i = 0; i < 14; ++i)
            engine.CreateGameObject("Part", &root.transform());
        Destroy(root);
        const long before = g_allocations.load();
        state.ResumeTiming();
        engine.Step(1.f / 60.f);
        allocations += g_allocations.load() - before;
    }
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DestroyATreeInABigScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The shipped game scene's spawner sending customers out as fast as it can (a tenth of a second apart, no
// cap), every customer walking out at once: the frames' allocations per customer sent.
void BM_CustomerSentOut(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("shoreline-lookups-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        GameSession session(SessionOptions{dir, Paths::AssetsDir(), 1, 0});
        if (!session.Start()) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        for (int i = 0; i < 60; ++i)
            session.Step(1.f / 60.f);
        CustomerSpawner* spawner = session.engine().FindObjectOfType<CustomerSpawner>();
        if (!spawner) {
            state.SkipWithError("the game scene has no spawner");
            return;
        }
        spawner->m_RandomSpawnTime = {0.1f, 0.1f};
        spawner->m_MaxQueueCapacity = 1000;
        std::vector<IACustomer*> live;
        for (int i = 0; i < 600; ++i) { // the first ones made, the pool warm
            session.Step(1.f / 60.f);
            for (IACustomer* c : session.engine().FindObjectsOfType<IACustomer>())
                if (c->GetCurrentState() == CustomerStates::MOVE_TO_WAITING_QUEUE)
                    c->ChangeState(CustomerStates::EXIT);
        }
        long allocations = 0;
        int sent = 0;
        for (auto _ : state) {
            const long at = g_allocations.load();
            session.Step(1.f / 60.f);
            allocations += g_allocations.load() - at;
            state.PauseTiming();
            live = session.engine().FindObjectsOfType<IACustomer>();
            for (IACustomer* c : live)
                if (c->GetCurrentState() == CustomerStates::MOVE_TO_WAITING_QUEUE) {
                    c->ChangeState(CustomerStates::EXIT);
                    ++sent;
                }
            state.ResumeTiming();
        }
        state.counters["customers_sent"] = sent;
        state.counters["allocs_per_customer"] = sent ? static_cast<double>(allocations) / sent : 0.0;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CustomerSentOut)->Iterations(1200)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace shoreline

BENCHMARK_MAIN();
