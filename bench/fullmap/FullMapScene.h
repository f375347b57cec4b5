// The shipped beach at full size, kept busy for frame benchmarks: every block open, helpers hired, a set
// number of customers on the sand, a set number of cones alive, and the player walking from cash counter
// to cash counter so coins are paid, collected and in flight on several counters at once.
// Header-only so any bench program (step, render) can build the same scene; include it after benchmark.h.
#pragma once

#include "cash/CashCounter.h"
#include "cash/CurrencyItem.h"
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
#include "platform/nav/NavigationWorld.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "player/IStackableItem.h"
#include "player/PlayerController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace shoreline::bench {

struct FullMapOptions {
    int customers = 30;
    int cones = 400;
    int helpers = 3;
    // Where the walkers go. 0: all to the spawner's entrance and waiting point, as the game sends its own.
    // N: the spawner's route and N - 1 copies side by side along the beach, the walkers shared out, each
    // waiting on a spot of its own; N in step with the customers keeps the crowd at each route as it is.
    int routes = 0;
    uint64_t seed = 1;
    // A name for the data dir, so two scenes of one program never share one.
    std::string tag = "fullmap";
};

class FullMapScene {
public:
    static constexpr float kStep = 1.f / 60.f;

    explicit FullMapScene(FullMapOptions options) : m_options(std::move(options)) {
        m_dir = std::filesystem::temp_directory_path() /
                ("shoreline-" + m_options.tag + "-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        m_session =
            std::make_unique<GameSession>(SessionOptions{m_dir, Paths::AssetsDir(), m_options.seed, 0});
        if (!m_session->Start()) error = m_session->error();
        Input::State().SetGamepadConnected(true, false);
        for (int i = 0; i < 60 && error.empty(); ++i)
            m_session->Step(kStep); // boot, then the game's start
        if (!error.empty()) return;
        Engine& e = m_session->engine();
        auto* map = e.FindObjectOfType<MapManager>();
        auto* helpers = e.FindObjectOfType<HelperManager>();
        m_spawner = e.FindObjectOfType<CustomerSpawner>();
        m_lanesManager = e.FindObjectOfType<DrivingLanesManager>();
        m_pool = ConePool::FromScene();
        if (!map || !helpers || !m_spawner || !m_lanesManager || !m_pool || !PlayerController::Instance() ||
            m_spawner->m_CustomerPrefabs.empty() || !m_spawner->m_EntryPoint ||
            !m_spawner->m_SingleWaitPoint) {
            error = "the beach lacks the map manager, the helpers, the spawner, the lanes or the cone pool";
            return;
        }
        map->DebugUnlockAllSurface();
        for (int i = 0; i < m_options.helpers; ++i)
            helpers->DebugHireNextHelper();
        for (int i = 0; i < 120; ++i)
            m_session->Step(kStep); // the blocks pop in, the helpers walk out
        for (const Ref<DrivingLane>& ref : m_lanesManager->m_AllLanesInLevel)
            if (DrivingLane* lane = ref.Get(); lane && lane->gameObject().activeInHierarchy()) {
                m_lanes.push_back(LaneTimers{ref, 0.f, 0.f});
                if (lane->GetCashCounter()) m_counters.emplace_back(*lane->GetCashCounter());
            }
        if (m_lanes.empty() || m_counters.empty()) error = "no lane is open after the unlock";
        if (error.empty()) LayRoutes();
        m_walkers.reserve(static_cast<size_t>(m_options.customers) * 2);
        m_resting.reserve(static_cast<size_t>(m_options.cones));
    }

    ~FullMapScene() {
        Input::State().Reset();
        m_session.reset();
        std::filesystem::remove_all(m_dir);
    }
    FullMapScene(const FullMapScene&) = delete;
    FullMapScene& operator=(const FullMapScene&) = delete;

    GameSession& session() { return *m_session; }
    Engine& engine() { return m_session->engine(); }

    // Keeps the load where it was asked: tops customers and cones up now and then, feeds the lanes'
    // queues, sets cones on lanes no helper works, and steers the player along the cash counters.
    void BeforeFrame() {
        const float now = Time::time();
        if (m_frame++ % 30 == 0) TopUp();
        std::erase_if(m_walkers, [](const Ref<IACustomer>& c) { return !c || !c->CanBePickedByHelper(); });
        for (LaneTimers& t : m_lanes) {
            DrivingLane* lane = t.lane.Get();
            if (!lane) continue;
            CustomerDropPoint* drop = lane->AssignedCustomerDropPoint();
            if (drop && now >= t.nextHandOver && !drop->HasReachedMaxCapacity()) {
                t.nextHandOver = now + 1.f;
                for (const Ref<IACustomer>& w : m_walkers) {
                    IACustomer* c = w.Get();
                    if (c && c->CanBePickedByHelper() && c->PickedByHelper(drop->transform())) {
                        drop->Helper_AddCustomerInQueue(*c);
                        break;
                    }
                }
            }
            if (!lane->LaneHasHelperAssigned && now >= t.nextCone) {
                t.nextCone = now + 0.1f;
                SetOneCone(*lane);
            }
        }
        SteerPlayer(now);
    }

    void Step() {
        BeforeFrame();
        m_session->Step(kStep);
    }

    // What is on the beach now (walks the scene: call it outside timed frames).
    struct Census {
        int customers = 0, cones = 0, conesFallen = 0, coinsOnCounters = 0, currencyFlying = 0,
            helpersWorking = 0;
    };
    Census Count() {
        Census c;
        Engine& e = engine();
        c.customers = static_cast<int>(e.FindObjectsOfType<IACustomer>().size());
        c.currencyFlying = static_cast<int>(e.FindObjectsOfType<CurrencyItem>().size());
        for (const HelperAI* h : e.FindObjectsOfType<HelperAI>())
            c.helpersWorking += h->GetCurrentHelperState() != HelperState::IDLE ? 1 : 0;
        for (const Ref<CashCounter>& counter : m_counters)
            if (counter) c.coinsOnCounters += static_cast<int>(counter->CoinsOnCounter().size());
        for (ConeType type : {ConeType::ORANGE, ConeType::BLUE, ConeType::GREEN, ConeType::YELLOW})
            for (const Ref<IStackableItem>& cone : m_pool->Inventory(type))
                if (cone && !ConePool::IsFree(*cone)) {
                    ++c.cones;
                    if (cone->transform().position().y < -5.f) ++c.conesFallen;
                }
        return c;
    }

    int CountersWithCoins() const {
        int n = 0;
        for (const Ref<CashCounter>& counter : m_counters)
            n += counter && (!counter->CoinsOnCounter().empty() || counter->CoinsWaitingToFly() > 0) ? 1 : 0;
        return n;
    }

    const FullMapOptions& options() const { return m_options; }
    std::string error;

private:
    struct Route {
        glm::vec3 entry{0.f};
        std::vector<Ref<Transform>> spots;
    };
    struct LaneTimers {
        Ref<DrivingLane> lane;
        float nextHandOver = 0.f;
        float nextCone = 0.f;
    };

    void TopUp() {
        const Census now = Count();
        for (int i = now.customers; i < m_options.customers; ++i)
            SpawnWalker(static_cast<float>(i % 10) / 10.f);
        // Cones no station holds lie on the sand south of the stations, as knocked cones would.
        for (int i = now.cones; i < m_options.cones; ++i)
            LayRestingCone();
    }

    // A customer on its way from the entrance to the waiting point, from the spawner's pool as the
    // spawner's own are; with routes laid, each route takes its turn and each walker its own spot.
    void SpawnWalker(float t) {
        IACustomer* c = nullptr;
        if (m_routes.empty()) {
            c = SendWalker(*m_spawner, t);
        } else {
            const Route& r = m_routes[m_spawned % m_routes.size()];
            Transform* spot = r.spots[(m_spawned / m_routes.size()) % r.spots.size()].Get();
            ++m_spawned;
            c = m_spawner->TakeCustomer(0, glm::mix(r.entry, spot->position(), t));
            if (c) c->AssignWaitingPoint(spot, m_spawner->m_ExitPoint.Get());
        }
        if (c) m_walkers.emplace_back(*c);
    }

    // The spawner's route and copies of it moved east and west in 20 m steps, where both ends stand on the
    // surface and a path joins them; each with a 10 x 3 grid of waiting spots 2 m apart, from its waiting
    // point southwards, so a walker waits on a spot of its own instead of in a crowd round one point.
    void LayRoutes() {
        if (m_options.routes < 1) return;
        const glm::vec3 entry = m_spawner->m_EntryPoint->position();
        const glm::vec3 wait = m_spawner->m_SingleWaitPoint->position();
        const NavigationWorld& nav = engine().GetModule<NavigationWorld>();
        for (int step = 0; step <= 6 && static_cast<int>(m_routes.size()) < m_options.routes; ++step) {
            const float dx = 20.f * static_cast<float>((step + 1) / 2) * (step % 2 ? 1.f : -1.f);
            const glm::vec3 offset(dx, 0.f, 0.f);
            Route r;
            glm::vec3 w;
            if (!nav.SamplePosition(entry + offset, 0.5f, r.entry) ||
                !nav.SamplePosition(wait + offset, 0.5f, w) || !std::isfinite(nav.PathLength(r.entry, w)))
                continue;
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 10; ++col) {
                    glm::vec3 at;
                    const glm::vec3 want =
                        w + glm::vec3(-9.f + 2.f * static_cast<float>(col), 0.f, -2.f * row);
                    if (!nav.SamplePosition(want, 0.3f, at) || !std::isfinite(nav.PathLength(r.entry, at)))
                        continue;
                    GameObject& spot = engine().CreateGameObject("BenchWaitingSpot");
                    spot.transform().SetPosition(at);
                    r.spots.emplace_back(&spot.transform());
                }
            if (!r.spots.empty()) m_routes.push_back(std::move(r));
        }
        if (static_cast<int>(m_routes.size()) < m_options.routes)
            error = "no room on the beach for the routes";
    }

    void LayRestingCone() {
        static constexpr ConeType kColours[] = {ConeType::ORANGE, ConeType::BLUE, ConeType::YELLOW};
        const int n = m_laid++;
        IStackableItem* cone = m_pool->GetItemFromPool(kColours[n % 3]);
        if (!cone) return;
        // Rows of 100, 1.2 m apart, from z = -20 southwards.
        const float x = -60.f + 1.2f * static_cast<float>(n % 100);
        const float z = -20.f - 1.2f * static_cast<float>(n / 100);
        cone->transform().SetParent(nullptr, false);
        cone->transform().SetPosition({x, 0.05f, z});
        cone->transform().SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        cone->transform().localScale = glm::vec3(1.f);
        cone->gameObject().SetActive(true);
        cone->ActivateRB();
        m_resting.emplace_back(*cone);
    }

    void SetOneCone(DrivingLane& lane) {
        if (lane.IsLaneReadyWithCones()) return;
        ConePlaceholder* slot = lane.Helper_GetEmptyConePlaceholder();
        if (!slot || slot->ConeInPlace()) return;
        if (IStackableItem* cone = m_pool->GetItemFromPool(slot->GetConeTypeRequired())) {
            cone->transform().SetPosition(slot->transform().position() + glm::vec3(0.f, 1.5f, 0.f));
            cone->gameObject().SetActive(true);
            slot->AddConeInPlace(*cone, false);
        }
    }

    // Three seconds on each counter's collection spot, then on to the next; a walk that has not arrived
    // after eight seconds (an obstacle in the way) ends with a hop onto the spot.
    void SteerPlayer(float now) {
        PlayerController* player = PlayerController::Instance();
        CashCounter* counter = m_counters[m_counterIndex % m_counters.size()].Get();
        if (!player || !counter) return;
        // The collection side of the desk, away from where customers pay.
        const glm::vec3 spot = counter->transform().TransformPoint({0.f, 0.f, 1.6f});
        glm::vec3 d = spot - player->transform().position();
        const glm::vec2 flat(d.x, d.z);
        const float len = glm::length(flat);
        if (len < 0.5f) {
            if (m_arrivedAt < 0.f) m_arrivedAt = now;
            Input::State().SetGamepadStick(glm::vec2(0.f));
        } else {
            Input::State().SetGamepadStick(flat / len);
            if (now - m_leftAt > 8.f && m_arrivedAt < 0.f) {
                player->transform().SetPosition({spot.x, player->transform().position().y, spot.z});
                m_arrivedAt = now;
            }
        }
        if (m_arrivedAt >= 0.f && now - m_arrivedAt > 3.f) {
            ++m_counterIndex;
            m_arrivedAt = -1.f;
            m_leftAt = now;
        }
    }

    FullMapOptions m_options;
    std::filesystem::path m_dir;
    std::unique_ptr<GameSession> m_session;
    CustomerSpawner* m_spawner = nullptr;
    DrivingLanesManager* m_lanesManager = nullptr;
    ConePool* m_pool = nullptr;
    std::vector<LaneTimers> m_lanes;
    std::vector<Ref<CashCounter>> m_counters;
    std::vector<Ref<IACustomer>> m_walkers;
    std::vector<Ref<IStackableItem>> m_resting;
    std::vector<Route> m_routes; // none: the spawner's own route and waiting point
    size_t m_spawned = 0;
    size_t m_counterIndex = 0;
    float m_arrivedAt = -1.f, m_leftAt = 0.f;
    int m_laid = 0;
    long m_frame = 0;
};

} // namespace shoreline::bench
