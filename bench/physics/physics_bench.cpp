// Cost of one fixed step of physics on a busy beach: 300 cone bodies on the sand, 60 trigger zones and
// a kinematic player walking through them. Goal: at most 0.5 ms per fixed step with 50 bodies awake.
// Also: a pooled cone taken out and put back (time and heap blocks per cycle, Bullet's own blocks included:
// it draws them through operator new), a zone with many cones in it switched off, and a step on a map of many
// static colliders where almost nothing moves.
#include "platform/object/Engine.h"
#include "platform/object/PhysicsLayers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/time/Time.h"

#include "fixtures/CountingAllocator.h"
#include "platform/physics/PhysicsMemory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace shoreline;
using shoreline::test::g_allocations;

// Counts trigger calls so that the dispatch is real work, as it is for the player's contact routing.
class ZoneCounter : public Component {
    SHORELINE_COMPONENT_TYPE(ZoneCounter)
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
};

struct BeachScene {
    Engine engine;
    std::vector<Rigidbody*> awake;
    GameObject* player = nullptr;
    int step = 0;

    explicit BeachScene(int awakeCount) {
        Time::Reset();
        engine.BeginBatch();
        GameObject& ground = engine.CreateGameObject("Ground");
        ground.transform().localPosition = {0.f, -0.5f, 0.f};
        ground.AddComponent<BoxCollider>().size = {120.f, 1.f, 120.f};
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 300; ++i) {
            GameObject& cone = engine.CreateGameObject("Cone");
            cone.layer = PhysicsLayer::Cone;
            cone.transform().localPosition = {-30.f + 2.f * (i % 30), 0.25f, -20.f + 2.f * (i / 30)};
            bodies.push_back(&cone.AddComponent<Rigidbody>());
            cone.AddComponent<BoxCollider>().size = {0.4f, 0.5f, 0.4f};
        }
        for (int i = 0; i < 60; ++i) {
            GameObject& zone = engine.CreateGameObject("Zone");
            zone.layer = i % 2 ? PhysicsLayer::ConePlaceholder : PhysicsLayer::ZoneTrigger;
            zone.transform().localPosition = {-30.f + 1.f * i, 0.5f, 5.f + 2.f * (i % 3)};
            auto& box = zone.AddComponent<BoxCollider>();
            box.size = {0.8f, 1.f, 0.8f};
            box.isTrigger = true;
            zone.AddComponent<ZoneCounter>();
        }
        player = &engine.CreateGameObject("Player");
        player->tag = "Player";
        player->transform().localPosition = {-32.f, 0.9f, 7.f};
        player->AddComponent<Rigidbody>().isKinematic = true;
        auto& capsule = player->AddComponent<CapsuleCollider>();
        capsule.radius = 0.35f;
        capsule.height = 1.8f;
        engine.EndBatch();

        // Cones stand still on their slots; the awake ones are the few being knocked about.
        for (int i = 0; i < 300; ++i) {
            if (i < awakeCount)
                awake.push_back(bodies[i]);
            else
                bodies[i]->Sleep();
        }
        for (int i = 0; i < 120; ++i)
            Step();
    }

    void Step() {
        // Back and forth through every zone, 0.1 m per step.
        const int phase = step++ % 1300;
        player->transform().localPosition.x =
            phase < 650 ? -32.f + 0.1f * phase : 33.f - 0.1f * (phase - 650);
        // Keep the awake set busy: a small push every second, as cars and the player would.
        if (step % 50 == 0)
            for (Rigidbody* rb : awake)
                rb->AddForce({0.f, 1.5f, 0.3f}, ForceMode::Impulse);
        for (Rigidbody* rb : awake)
            if (rb->IsSleeping()) rb->WakeUp();
        engine.Step(Time::fixedDeltaTime);
    }
};

void FixedStep(benchmark::State& state) {
    BeachScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        scene.Step();
    state.counters["bodies_awake"] = static_cast<double>(state.range(0));
}

BENCHMARK(FixedStep)
    ->Arg(50)
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->DisplayAggregatesOnly(true);

// A pool of cones on a floor: each iteration puts one cone away and takes another out, as the cone pool
// does when lanes reset and the storage refills, then steps once.
void BM_PoolCycle(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    engine.BeginBatch();
    GameObject& ground = engine.CreateGameObject("Ground");
    ground.transform().localPosition = {0.f, -0.5f, 0.f};
    ground.AddComponent<BoxCollider>().size = {60.f, 1.f, 60.f};
    std::vector<GameObject*> cones;
    for (int i = 0; i < 64; ++i) {
        GameObject& cone = engine.CreateGameObject("Cone");
        cone.layer = PhysicsLayer::Cone;
        cone.transform().localPosition = {-16.f + 2.f * (i % 16), 0.25f, -4.f + 2.f * (i / 16)};
        cone.AddComponent<Rigidbody>();
        cone.AddComponent<BoxCollider>().size = {0.4f, 0.5f, 0.4f};
        GameObject& pickup = engine.CreateGameObject("Pickup", &cone.transform());
        auto& zone = pickup.AddComponent<SphereCollider>();
        zone.radius = 0.6f;
        zone.isTrigger = true;
        cones.push_back(&cone);
    }
    engine.EndBatch();
    for (GameObject* c : cones)
        if (c != cones[0]) c->SetActive(false);
    for (int i = 0; i < 10; ++i)
        engine.Step(Time::fixedDeltaTime);
    size_t next = 1;
    GameObject* out = cones[0];
    long blocks = 0, bulletBlocks = 0, cycles = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        const size_t bulletBefore = PhysicsMemory::heapBlocks();
        out->SetActive(false);
        out = cones[next];
        next = (next + 1) % cones.size();
        out->transform().localPosition = {0.f, 0.25f, 0.f};
        out->SetActive(true);
        engine.Step(Time::fixedDeltaTime);
        blocks += g_allocations.load() - before;
        bulletBlocks += static_cast<long>(PhysicsMemory::heapBlocks() - bulletBefore);
        ++cycles;
    }
    const double n = cycles ? static_cast<double>(cycles) : 1.0;
    state.counters["heap_blocks_per_cycle"] = static_cast<double>(blocks) / n;
    state.counters["of_them_bullet"] = static_cast<double>(bulletBlocks) / n;
}
BENCHMARK(BM_PoolCycle)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A big zone holding Arg cones switched off and on again, with 400 unrelated pairs in the world.
void BM_ZoneSwitchOff(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    engine.BeginBatch();
    auto cone = [&](glm::vec3 at) {
        GameObject& c = engine.CreateGameObject("Cone");
        c.transform().localPosition = at;
        c.AddComponent<Rigidbody>().isKinematic = true;
        c.AddComponent<BoxCollider>().size = {0.4f, 0.5f, 0.4f};
    };
    GameObject& zone = engine.CreateGameObject("Zone");
    auto& box = zone.AddComponent<BoxCollider>();
    box.size = {10.f, 2.f, 10.f};
    box.isTrigger = true;
    zone.AddComponent<ZoneCounter>();
    const int inside = static_cast<int>(state.range(0));
    for (int i = 0; i < inside; ++i)
        cone({-4.f + 0.5f * (i % 16), 0.f, -4.f + 0.5f * (i / 16)});
    // Elsewhere: 200 small zones, each with two cones in it.
    for (int i = 0; i < 200; ++i) {
        GameObject& z = engine.CreateGameObject("Small");
        z.transform().localPosition = {20.f + 2.f * (i % 20), 0.f, 2.f * (i / 20)};
        auto& b = z.AddComponent<BoxCollider>();
        b.size = {1.f, 1.f, 1.f};
        b.isTrigger = true;
        cone(z.transform().localPosition + glm::vec3(0.2f, 0.f, 0.f));
        cone(z.transform().localPosition - glm::vec3(0.2f, 0.f, 0.f));
    }
    engine.EndBatch();
    engine.Step(Time::fixedDeltaTime);
    for (auto _ : state) {
        box.SetEnabled(false);
        state.PauseTiming();
        box.SetEnabled(true);
        engine.Step(Time::fixedDeltaTime);
        state.ResumeTiming();
    }
    state.counters["pairs"] = static_cast<double>(PhysicsWorld::Get().triggerPairCount());
}
BENCHMARK(BM_ZoneSwitchOff)
    ->Arg(1)
    ->Arg(64)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A whole map's worth of static colliders (Arg of them) with ten awake bodies and a walking player: the
// step should cost what moves, not what stands.
void BM_StaticMapStep(benchmark::State& state) {
    Time::Reset();
    Engine engine;
    engine.BeginBatch();
    const int statics = static_cast<int>(state.range(0));
    GameObject& ground = engine.CreateGameObject("Ground");
    ground.transform().localPosition = {0.f, -0.5f, 0.f};
    ground.AddComponent<BoxCollider>().size = {400.f, 1.f, 400.f};
    for (int i = 0; i < statics; ++i) {
        GameObject& block = engine.CreateGameObject("Block");
        GameObject& part = engine.CreateGameObject("Part", &block.transform());
        block.transform().localPosition = {-190.f + 4.f * (i % 96), 0.f, -190.f + 4.f * (i / 96)};
        part.transform().localPosition = {0.f, 0.5f, 0.f};
        auto& b = part.AddComponent<BoxCollider>();
        b.size = {1.f, 1.f, 1.f};
        b.isTrigger = i % 3 == 0;
    }
    std::vector<Rigidbody*> awake;
    for (int i = 0; i < 10; ++i) {
        GameObject& c = engine.CreateGameObject("Cone");
        c.transform().localPosition = {2.f + 2.f * i, 0.25f, 2.f};
        awake.push_back(&c.AddComponent<Rigidbody>());
        c.AddComponent<BoxCollider>().size = {0.4f, 0.5f, 0.4f};
    }
    GameObject& player = engine.CreateGameObject("Player");
    player.transform().localPosition = {-30.f, 0.9f, -2.f};
    player.AddComponent<Rigidbody>().isKinematic = true;
    player.AddComponent<CapsuleCollider>().radius = 0.35f;
    engine.EndBatch();
    int step = 0;
    for (auto _ : state) {
        player.transform().localPosition.x = -30.f + 0.05f * static_cast<float>(step % 1200);
        if (++step % 50 == 0)
            for (Rigidbody* rb : awake)
                rb->AddForce({0.f, 1.f, 0.f}, ForceMode::Impulse);
        engine.Step(Time::fixedDeltaTime);
    }
}
BENCHMARK(BM_StaticMapStep)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
