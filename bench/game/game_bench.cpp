// Frame step of the shipped game scene (logic, physics, navigation; no window) in four situations: the
// player walking; a full storage and a full carry stack; a busy loop (30 walking customers, the car on its
// course, coins paid and collected); and the autoplay bot after two minutes of play.
// Each case reports the median and 95th percentile of single frame steps and the heap allocations per
// frame, counted by a global operator new.
#include "autoplay/AutoplayDriver.h"
#include "cash/CashCounter.h"
#include "cash/CurrencyItem.h"
#include "cones/ConePool.h"
#include "cones/ConeStorage.h"
#include "core/Currencies.h"
#include "core/CurrencyManager.h"
#include "core/GameSDK.h"
#include "lessons/CarController.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/CustomerDropPoint.h"
#include "lessons/CustomerSpawner.h"
#include "lessons/DrivingLane.h"
#include "lessons/IACustomer.h"
#include "platform/app/GameSession.h"
#include "platform/base/Paths.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"
#include "player/PlayerStackManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <unistd.h>

// Counts every allocation of the program, so a frame that allocates shows up in the results.
#include "fixtures/CountingAllocator.h"

using shoreline::test::g_allocations;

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
        for (int i = 0; i < 60; ++i)
            session->Step(kStep); // boot, then the game scene's start
        if (error.empty() && !PlayerController::Instance()) error = "the game scene has no player";
    }
    ~GameFixture() {
        Input::State().Reset();
        session.reset();
        std::filesystem::remove_all(dir);
    }
    // Walks in a circle of speed/(60 * turn) metres, as a player strolling between stations.
    void Walk(int frame, float turnPerFrame = 0.01f) {
        float a = static_cast<float>(frame) * turnPerFrame;
        Input::State().SetGamepadStick({std::cos(a), std::sin(a)});
    }
    // Steers straight at a ground point; stands still within `radius`.
    void WalkTo(glm::vec3 target, float radius = 0.3f) {
        glm::vec3 d = target - PlayerController::Instance()->transform().position();
        glm::vec2 flat(d.x, d.z);
        float len = glm::length(flat);
        Input::State().SetGamepadStick(len > radius ? flat / len : glm::vec2(0.f));
    }
    Engine& engine() { return session->engine(); }
    int Coins() {
        GameSDK* sdk = GameSDK::Instance();
        CurrencyManager* ledger = sdk ? sdk->CurrencyManager() : nullptr;
        return ledger ? ledger->GetCurrencyCount(Currencies::COINS) : 0;
    }
    std::filesystem::path dir;
    std::unique_ptr<GameSession> session;
    std::string error;
};

// Single frame steps, timed one by one, with the heap allocations made inside them.
class FrameTimer {
public:
    explicit FrameTimer(size_t frames) { m_us.reserve(frames); }
    template <class F> void Time(F&& step) {
        long before = g_allocations.load(std::memory_order_relaxed);
        auto start = std::chrono::steady_clock::now();
        step();
        auto end = std::chrono::steady_clock::now();
        m_allocations += g_allocations.load(std::memory_order_relaxed) - before;
        m_us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    void Report(benchmark::State& state) {
        if (m_us.empty()) return;
        std::sort(m_us.begin(), m_us.end());
        state.counters["median_us"] = m_us[m_us.size() / 2];
        state.counters["p95_us"] = m_us[m_us.size() * 95 / 100];
        state.counters["max_us"] = m_us.back();
        state.counters["allocs_per_frame"] = double(m_allocations) / double(m_us.size());
    }

private:
    std::vector<double> m_us;
    long m_allocations = 0;
};

constexpr int kWalkFrames = 3000;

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
    FrameTimer timer(kWalkFrames);
    for (auto _ : state) {
        f.Walk(frame++);
        timer.Time([&] { f.session->Step(kStep); });
    }
    timer.Report(state);
    state.counters["objects"] = double(f.engine().objectCount());
}
BENCHMARK(BM_GameSceneWalking)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kWalkFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The storage holds its whole batch and the player carries a full stack, walking a 3 m circle that keeps
// clear of the storage, the lane and the waiting customers, so both stay full throughout.
void BM_GameSceneFullStacks(benchmark::State& state) {
    GameFixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    ConeStorage* storage = ConeStorage::Instance();
    ConePool* pool = ConePool::FromScene();
    PlayerStackManager* stack = PlayerController::Instance()->PlayerStackManager();
    if (!storage || !pool || !stack) {
        state.SkipWithError("the game scene lacks the storage, the cone pool or the player's stack");
        return;
    }
    // Loaded as the storage loads the player, with cones taken from the pool at the storage.
    while (!stack->HasReachedMaxLimit) {
        IStackableItem* cone = pool->GetItemFromPool(storage->m_ConeType);
        if (!cone) break;
        cone->transform().SetPosition(storage->transform().position());
        cone->gameObject().SetActive(true);
        stack->AddItemInStack(*cone);
    }
    int frame = 0;
    for (int i = 0; i < 120; ++i) {
        f.Walk(frame++, 0.03f);
        f.session->Step(kStep);
    }
    FrameTimer timer(kWalkFrames);
    for (auto _ : state) {
        f.Walk(frame++, 0.03f);
        timer.Time([&] { f.session->Step(kStep); });
    }
    timer.Report(state);
    const int stored = int(storage->ConesInStorage().size());
    if (!stack->HasReachedMaxLimit || stored != storage->MaxCapacity()) {
        state.SkipWithError("the stacks did not stay full");
        return;
    }
    state.counters["carried"] = stack->CurrentStackCounter();
    state.counters["stored"] = stored;
    state.counters["objects"] = double(f.engine().objectCount());
}
BENCHMARK(BM_GameSceneFullStacks)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kWalkFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Plays the parts of helpers around the player: keeps 30 customers walking between the entrance and the
// waiting point, hands one of them to the lane's drop point whenever its queue has room, and sets the
// lane's cones whenever the lane has been cleared. The customers it hands over drive, pay and leave, and
// new walkers take their places; the player walks in and out of the cash counter to collect the coins.
class BusyLoop {
public:
    static constexpr int kWalkers = 30;

    explicit BusyLoop(GameFixture& f) : m_f(f) {
        m_spawner = FindObjectOfType<CustomerSpawner>();
        m_lane = FindObjectOfType<DrivingLane>();
        m_pool = ConePool::FromScene();
        if (!m_spawner || m_spawner->m_CustomerPrefabs.empty() || !m_spawner->m_CustomerPrefabs[0] ||
            !m_spawner->m_EntryPoint || !m_spawner->m_SingleWaitPoint || !m_lane || !m_pool ||
            !m_lane->AssignedCustomerDropPoint() || !m_lane->GetCashCounter()) {
            error = "the game scene lacks the spawner, its customer, the lane or its stations";
            return;
        }
        m_car = dynamic_cast<CarController*>(m_lane->AssignedCarController());
        for (int i = 0; i < kWalkers; ++i)
            SpawnWalker(float(i) / float(kWalkers), i % 2 == 0);
    }

    void BeforeFrame() {
        const float now = Time::time();
        Transform* entry = m_spawner->m_EntryPoint.Get();
        Transform* wait = m_spawner->m_SingleWaitPoint.Get();
        std::erase_if(m_walkers, [](const Ref<IACustomer>& c) { return !c; });
        for (const Ref<IACustomer>& ref : m_walkers) {
            IACustomer* c = ref.Get();
            if (c->GetCurrentState() == CustomerStates::WAITING)
                c->AssignWaitingPoint(c->GetWaitingPoint() == wait ? entry : wait,
                                      m_spawner->m_ExitPoint.Get());
        }
        CustomerDropPoint* drop = m_lane->AssignedCustomerDropPoint();
        if (now >= m_nextHandOver && !drop->HasReachedMaxCapacity()) {
            // The walker nearest the drop point, as a helper would pick.
            IACustomer* best = nullptr;
            float bestDistance = 1e9f;
            for (const Ref<IACustomer>& ref : m_walkers) {
                float d = glm::distance(ref->transform().position(), drop->transform().position());
                if (ref->GetCurrentState() == CustomerStates::MOVE_TO_WAITING_QUEUE && d < bestDistance) {
                    best = ref.Get();
                    bestDistance = d;
                }
            }
            if (best) {
                best->PickedByHelper(drop->transform());
                drop->Helper_AddCustomerInQueue(*best);
                std::erase(m_walkers, Ref<IACustomer>(best));
                SpawnWalker(0.f, true);
                ++handedOver;
            }
            m_nextHandOver = now + 1.f;
        }
        SetCones(now);
        if (m_car) {
            if (m_car->IsDriving() && !m_wasDriving) ++drives;
            m_wasDriving = m_car->IsDriving();
        }
        // Five seconds at the counter, five seconds beside it: every visit collects what was paid.
        CashCounter* counter = m_lane->GetCashCounter();
        const glm::vec3 desk = counter->transform().position();
        const bool atCounter = std::fmod(now, 10.f) < 5.f;
        m_f.WalkTo(atCounter ? desk + glm::vec3(0.f, 0.f, 1.6f) : desk + glm::vec3(0.f, 0.f, 7.f));
    }

    // Once every placeholder is clear (a lane takes its cones back one by one), one cone each 0.1 s.
    void SetCones(float now) {
        if (m_lane->IsLaneReadyWithCones()) {
            m_filling = false;
            return;
        }
        bool clear = true, full = true;
        for (const Ref<ConePlaceholder>& p : m_lane->m_ConePlaceholdersInLane) {
            if (p->HasConeInPlace() || p->ConeInPlace()) clear = false;
            if (!p->HasConeInPlace()) full = false;
        }
        if (clear) m_filling = true;
        if (!m_filling || full || now < m_nextCone) return;
        for (const Ref<ConePlaceholder>& p : m_lane->m_ConePlaceholdersInLane) {
            if (p->HasConeInPlace() || p->ConeInPlace()) continue;
            if (IStackableItem* cone = m_pool->GetItemFromPool(p->GetConeTypeRequired())) {
                // As if carried over from the storage.
                cone->transform().SetPosition(p->transform().position() + glm::vec3(0.f, 1.5f, 0.f));
                cone->gameObject().SetActive(true);
                p->AddConeInPlace(*cone, false);
            }
            break;
        }
        m_nextCone = now + 0.1f;
    }

    // What is on screen now: walking customers, coins shown on the counter and currency in the air.
    void Sample(Engine& e) {
        int customers = int(e.FindObjectsOfType<IACustomer>().size());
        int flying = int(e.FindObjectsOfType<CurrencyItem>().size());
        int onCounter = int(m_lane->GetCashCounter()->CoinsOnCounter().size());
        maxCustomers = std::max(maxCustomers, customers);
        minCustomers = std::min(minCustomers, customers);
        maxFlying = std::max(maxFlying, flying);
        maxOnCounter = std::max(maxOnCounter, onCounter);
    }

    std::string error;
    int handedOver = 0, drives = 0;
    int maxCustomers = 0, minCustomers = 1 << 30, maxFlying = 0, maxOnCounter = 0;

private:
    // A customer on the path between the entrance (t = 0) and the waiting point (t = 1), from the
    // spawner's pool as the spawner's own are (it goes back there at the exit).
    void SpawnWalker(float t, bool towardWaitingPoint) {
        Transform* entry = m_spawner->m_EntryPoint.Get();
        Transform* wait = m_spawner->m_SingleWaitPoint.Get();
        glm::vec3 at = glm::mix(entry->position(), wait->position(), t);
        IACustomer* c = m_spawner->TakeCustomer(0, at);
        if (!c) return;
        c->AssignWaitingPoint(towardWaitingPoint ? wait : entry, m_spawner->m_ExitPoint.Get());
        m_walkers.emplace_back(*c);
    }

    GameFixture& m_f;
    CustomerSpawner* m_spawner = nullptr;
    DrivingLane* m_lane = nullptr;
    CarController* m_car = nullptr;
    ConePool* m_pool = nullptr;
    std::vector<Ref<IACustomer>> m_walkers;
    float m_nextHandOver = 0.f, m_nextCone = 0.f;
    bool m_filling = false, m_wasDriving = false;
};

constexpr int kBusyFrames = 6000; // 100 s of play: about ten drives

void BM_GameSceneBusyLoop(benchmark::State& state) {
    GameFixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    BusyLoop loop(f);
    if (!loop.error.empty()) {
        state.SkipWithError(loop.error.c_str());
        return;
    }
    // Long enough for the first drive to end and its customer to pay.
    for (int i = 0; i < 30 * 60; ++i) {
        loop.BeforeFrame();
        f.session->Step(kStep);
    }
    const int coinsBefore = f.Coins(), drivesBefore = loop.drives;
    const size_t objectsBefore = f.engine().objectCount();
    FrameTimer timer(kBusyFrames);
    int frame = 0;
    for (auto _ : state) {
        loop.BeforeFrame();
        timer.Time([&] { f.session->Step(kStep); });
        if (++frame % 30 == 0) loop.Sample(f.engine());
    }
    timer.Report(state);
    state.counters["drives"] = loop.drives - drivesBefore;
    state.counters["coins_collected"] = f.Coins() - coinsBefore;
    state.counters["customers_min"] = loop.minCustomers;
    state.counters["customers_max"] = loop.maxCustomers;
    state.counters["coins_on_counter_max"] = loop.maxOnCounter;
    state.counters["currency_flying_max"] = loop.maxFlying;
    state.counters["objects_start"] = double(objectsBefore);
    state.counters["objects_end"] = double(f.engine().objectCount());
}
BENCHMARK(BM_GameSceneBusyLoop)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kBusyFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

constexpr int kAutoplayFrames = 3600;

// The bot plays for 120 s, then its frames are timed: the bot's own observe-decide-steer plus the step.
void BM_GameSceneAutoplay(benchmark::State& state) {
    GameFixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    AutoplayDriver bot;
    auto frame = [&] {
        bot.BeforeFrame(*f.session);
        f.session->Step(kStep);
        bot.AfterFrame(*f.session);
    };
    for (int i = 0; i < 120 * 60; ++i)
        frame();
    const size_t objectsBefore = f.engine().objectCount();
    // median_us is the engine step alone; the bot's share shows in frame_median_us.
    FrameTimer step(kAutoplayFrames);
    std::vector<double> whole;
    whole.reserve(kAutoplayFrames);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bot.BeforeFrame(*f.session);
        step.Time([&] { f.session->Step(kStep); });
        bot.AfterFrame(*f.session);
        whole.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    step.Report(state);
    std::sort(whole.begin(), whole.end());
    if (!whole.empty()) state.counters["frame_median_us"] = whole[whole.size() / 2];
    state.counters["coins_earned"] = bot.stats().coinsEarned;
    state.counters["stuck_events"] = bot.stats().stuckEvents;
    state.counters["objects_start"] = double(objectsBefore);
    state.counters["objects_end"] = double(f.engine().objectCount());
}
BENCHMARK(BM_GameSceneAutoplay)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kAutoplayFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace shoreline

BENCHMARK_MAIN();
