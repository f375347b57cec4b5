// Frame step of the shipped beach with every block open and three helpers at work: 30 customers on the
// sand (the spawner's own plus walkers kept going between the entrance and the waiting point), every
// lane's queue kept full and its lessons running. Reports the median and 95th percentile of single frame
// steps; the goal is a median of at most 0.5 ms in the release build.
#include "cones/ConePool.h"
#include "fixtures/CustomerWalkers.h"
#include "helpers/HelperAI.h"
#include "helpers/HelperManager.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/CustomerDropPoint.h"
#include "lessons/CustomerSpawner.h"
#include "lessons/DrivingLane.h"
#include "lessons/DrivingLanesManager.h"
#include "lessons/IACustomer.h"
#include "map/MapManager.h"
#include "platform/app/GameSession.h"
#include "platform/base/Paths.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace shoreline {
namespace {

constexpr float kStep = 1.f / 60.f;
constexpr int kCustomers = 30;
constexpr int kFrames = 3000;

class HelpersAtWork {
public:
    HelpersAtWork() {
        m_dir = std::filesystem::temp_directory_path() /
                ("shoreline-helpers-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        session = std::make_unique<GameSession>(SessionOptions{m_dir, Paths::AssetsDir(), 1, 0});
        if (!session->Start()) error = session->error();
        for (int i = 0; i < 60 && error.empty(); ++i)
            session->Step(kStep);
        Engine& e = session->engine();
        auto* map = e.FindObjectOfType<MapManager>();
        m_manager = e.FindObjectOfType<HelperManager>();
        m_spawner = e.FindObjectOfType<CustomerSpawner>();
        m_lanes = e.FindObjectOfType<DrivingLanesManager>();
        if (error.empty() && (!map || !m_manager || !m_spawner || !m_lanes || !PlayerController::Instance()))
            error = "the beach lacks the map manager, the helpers, the spawner or the lanes";
        if (!error.empty()) return;
        map->DebugUnlockAllSurface();
        for (int i = 0; i < 3; ++i)
            m_manager->DebugHireNextHelper();
        for (int i = 0; i < 120; ++i)
            session->Step(kStep);
    }
    ~HelpersAtWork() {
        session.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Tops the beach up to 30 customers, fills every queue, and sets the cones of the lanes no helper can
    // fill (coloured lanes whose machine is not wired) so that every lane gives lessons.
    void BeforeFrame() {
        Engine& e = session->engine();
        const auto customers = e.FindObjectsOfType<IACustomer>();
        for (int i = static_cast<int>(customers.size()); i < kCustomers; ++i)
            SpawnWalker(static_cast<float>(i % 10) / 10.f);
        std::erase_if(m_walkers, [](const Ref<IACustomer>& c) { return !c; });
        for (const Ref<DrivingLane>& ref : m_lanes->m_AllLanesInLevel) {
            DrivingLane* lane = ref.Get();
            if (!lane || !lane->gameObject().activeInHierarchy()) continue;
            CustomerDropPoint* drop = lane->AssignedCustomerDropPoint();
            if (drop && !drop->HasReachedMaxCapacity()) {
                for (const Ref<IACustomer>& w : m_walkers) {
                    IACustomer* c = w.Get();
                    if (!c || !c->CanBePickedByHelper()) continue;
                    if (c->PickedByHelper(drop->transform()) && drop->Helper_AddCustomerInQueue(*c)) break;
                }
            }
            if (lane->GetDrivingLaneType() != DrivingLaneType::NORMAL && !lane->LaneHasHelperAssigned)
                SetOneCone(*lane);
        }
        std::erase_if(m_walkers, [](const Ref<IACustomer>& c) { return !c || !c->CanBePickedByHelper(); });
    }

    int Working() const {
        int n = 0;
        for (const HelperAI* h : session->engine().FindObjectsOfType<HelperAI>())
            n += h->GetCurrentHelperState() != HelperState::IDLE ? 1 : 0;
        return n;
    }

    std::unique_ptr<GameSession> session;
    std::string error;

private:
    void SpawnWalker(float t) {
        if (IACustomer* c = bench::SendWalker(*m_spawner, t)) m_walkers.emplace_back(*c);
    }

    void SetOneCone(DrivingLane& lane) {
        ConePlaceholder* slot = lane.Helper_GetEmptyConePlaceholder();
        ConePool* pool = ConePool::FromScene();
        if (!slot || slot->ConeInPlace() || !pool) return;
        if (IStackableItem* cone = pool->GetItemFromPool(slot->GetConeTypeRequired())) {
            cone->transform().SetPosition(slot->transform().position() + glm::vec3(0.f, 1.5f, 0.f));
            cone->gameObject().SetActive(true);
            slot->AddConeInPlace(*cone, false);
        }
    }

    std::filesystem::path m_dir;
    HelperManager* m_manager = nullptr;
    CustomerSpawner* m_spawner = nullptr;
    DrivingLanesManager* m_lanes = nullptr;
    std::vector<Ref<IACustomer>> m_walkers;
};

void BM_ThreeHelpersThirtyCustomersAllLanesBusy(benchmark::State& state) {
    HelpersAtWork w;
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    // A minute of play first, so the lanes are in their lessons and the helpers on their jobs.
    for (int i = 0; i < 3600; ++i) {
        w.BeforeFrame();
        w.session->Step(kStep);
    }
    std::vector<double> us;
    us.reserve(kFrames);
    int working = 0, customers = 0;
    for (auto _ : state) {
        w.BeforeFrame();
        const auto start = std::chrono::steady_clock::now();
        w.session->Step(kStep);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        working += w.Working();
        customers += static_cast<int>(w.session->engine().FindObjectsOfType<IACustomer>().size());
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p95_us"] = us[us.size() * 95 / 100];
    state.counters["max_us"] = us.back();
    state.counters["helpers_working"] = double(working) / double(us.size());
    state.counters["customers"] = double(customers) / double(us.size());
    state.counters["objects"] = double(w.session->engine().objectCount());
}
BENCHMARK(BM_ThreeHelpersThirtyCustomersAllLanesBusy)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace shoreline

BENCHMARK_MAIN();
