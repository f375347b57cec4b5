// Frame cost of the cone loop at rest: a full storage, a full player stack the storage keeps offering to,
// and the whole pool (four colours of 50) waiting inactive.
#include "cones/ConePool.h"
#include "cones/ConeStorage.h"
#include "platform/anim/Animator.h"
#include "platform/base/Paths.h"
#include "platform/object/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/time/Time.h"
#include "player/Cone.h"
#include "player/PlayerStackManager.h"
#include "presentation/HapticManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace shoreline {
namespace {

// Builds a small cone scene in its own engine: a pool with one template per colour, a player whose
// stack holds 20 cones, and a storage with 24 slots. The constructor wires everything inside one
// batch, steps once, fills the stack from the pool and lets it settle for a second. The benchmark
// then only has to check that both ends are full and time further steps.
struct ConeScene {
    ConeScene() {
        // The process id in the name keeps two runs at the same time from sharing, and deleting,
        // one directory.
        dir =
            std::filesystem::temp_directory_path() / ("shoreline-bench-cones-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Set before the engine exists, so whatever it creates finds this directory and not the
        // player's own data.
        Paths::SetDataDir(dir);
        Time::Reset();
        engine = std::make_unique<Engine>();
        Engine& e = *engine;
        // Components are added first and their fields filled in afterwards; all of that wiring is
        // done before EndBatch and the first step.
        e.BeginBatch();
        e.CreateGameObject("HapticManager").AddComponent<HapticManager>();
        GameObject& ground = e.CreateGameObject("Ground");
        // With a height of 1, a centre at y -0.5 puts the top face at y 0.
        ground.transform().localPosition = {0.f, -0.5f, 0.f};
        ground.AddComponent<BoxCollider>().size = {100.f, 1.f, 100.f};

        GameObject& templates = e.CreateGameObject("Templates");
        // Switched off before the cones are parented under it, so the templates serve as prefabs
        // and take no part in the scene.
        templates.SetActive(false);
        GameObject& poolGo = e.CreateGameObject("ConePool");
        auto& pool = poolGo.AddComponent<ConePool>();
        pool.m_Parent = &e.CreateGameObject("PooledCones").transform();
        for (ConeType colour : {ConeType::ORANGE, ConeType::BLUE, ConeType::GREEN, ConeType::YELLOW}) {
            GameObject& t = e.CreateGameObject("Cone", &templates.transform());
            auto& rb = t.AddComponent<Rigidbody>();
            rb.isKinematic = true;
            auto& box = t.AddComponent<BoxCollider>();
            box.size = {0.45f, 0.75f, 0.45f};
            box.SetEnabled(false);
            auto& body = e.CreateGameObject("Body", &t.transform()).AddComponent<MeshRenderer>();
            body.shape = MeshShape::Cone;
            auto& cone = t.AddComponent<Cone>();
            cone.m_RB = &rb;
            cone.m_Collider = &box;
            cone.m_ConeType = colour;
            ConePool::Config config;
            config.ConePrefab = Ref<IStackableItem>(cone);
            config.ConeType = colour;
            pool.m_Configs.push_back(config);
        }

        GameObject& player = e.CreateGameObject("Player");
        player.AddComponent<Animator>();
        GameObject& stackParent = e.CreateGameObject("StackParent", &player.transform());
        stack = &player.AddComponent<PlayerStackManager>();
        stack->m_StackParent = &stackParent.transform();
        stack->m_UpwardsDelta = 0.5f;
        stack->m_StartingCapacity = 18; // capacity 20 at carry level 1
        stack->m_MaxText = &e.CreateGameObject("MaxText", &stackParent.transform());

        GameObject& storageGo = e.CreateGameObject("ConeStorage");
        GameObject& parent = e.CreateGameObject("Cones", &storageGo.transform());
        storage = &storageGo.AddComponent<ConeStorage>();
        storage->m_StartingCapacity = 24;
        storage->m_ConeParent = &parent.transform();
        // One slot for each cone of the capacity, four to a row: slot 23 lands in column 3, row 5,
        // at x 2.1 and z 3.5. Change this count together with m_StartingCapacity and the 24 the
        // benchmark checks.
        for (int i = 0; i < 24; ++i) {
            GameObject& slot = e.CreateGameObject("Slot", &parent.transform());
            slot.transform().localPosition = {static_cast<float>(i % 4) * 0.7f, 0.f,
                                              static_cast<float>(i / 4) * 0.7f};
            storage->m_Arrangements.emplace_back(slot.transform());
        }
        e.EndBatch();
        e.Step(1.f / 60.f);

        // Fill the stack from the pool, let the cones settle, then stand in the storage.
        for (int i = 0; i < 20; ++i) {
            // Cones are switched on here, before they join the stack. Twenty of them match the
            // stack's capacity.
            IStackableItem* cone = pool.GetItemFromPool(ConeType::BLUE);
            cone->gameObject().SetActive(true);
            stack->AddItemInStack(*cone);
        }
        for (int i = 0; i < 60; ++i)
            e.Step(1.f / 60.f);
        storage->BeginZoneInteraction();
    }
    // The engine goes first, so nothing it owns is still alive when the directory is deleted. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    ~ConeScene() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    std::unique_ptr<Engine> engine;
    // Both point at components the engine owns, so they are valid only as long as it is.
    PlayerStackManager* stack = nullptr;
    ConeStorage* storage = nullptr;
};

// The scene is built before the loop, so setup and settling stay out of the measured time.
void BM_FullStorageAndFullStackFrame(benchmark::State& state) {
    ConeScene scene;
    // If either one had room left, cones would still be moving and the figure would not be the
    // cost at rest, so the run reports an error instead.
    if (!scene.stack->HasReachedMaxLimit || scene.storage->ConesInStorage().size() != 24) {
        state.SkipWithError("the fixture is not full");
        return;
    }
    for (auto _ : state) {
        // Re-entering each frame keeps the storage testing its hand-out conditions, as a player standing
        // there and stepping in and out would.
        scene.storage->BeginZoneInteraction();
        scene.engine->Step(1.f / 60.f);
    }
    // A fixed figure, not a count read from the pool.
    state.counters["cones"] = 200;
}
BENCHMARK(BM_FullStorageAndFullStackFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace shoreline

BENCHMARK_MAIN();
