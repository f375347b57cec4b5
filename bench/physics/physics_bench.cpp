// Cost of one fixed step of physics on a busy beach: 300 cone bodies on the sand, 60 trigger zones and
// a kinematic player walking through them. Goal: at most 0.5 ms per fixed step with 50 bodies awake.
#include "platform/object/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace shoreline;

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
            cone.layer = 10;
            cone.transform().localPosition = {-30.f + 2.f * (i % 30), 0.25f, -20.f + 2.f * (i / 30)};
            bodies.push_back(&cone.AddComponent<Rigidbody>());
            cone.AddComponent<BoxCollider>().size = {0.4f, 0.5f, 0.4f};
        }
        for (int i = 0; i < 60; ++i) {
            GameObject& zone = engine.CreateGameObject("Zone");
            zone.layer = i % 2 ? 9 : 30;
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

} // namespace

BENCHMARK_MAIN();
