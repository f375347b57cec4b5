// Steady-state fixed steps allocate nothing: a small beach scene with sleeping cones, awake boxes,
// trigger zones and a player walking in and out of them; nor do pooled objects going out and back in.
// Bullet's own allocator draws its blocks through operator new (PhysicsMemory), so they are counted too.
#include "PhysicsScene.h"
#include "fixtures/CountingAllocator.h"
#include "platform/physics/PhysicsMemory.h"

#include <algorithm>

namespace {
using shoreline::test::g_allocations;
} // namespace

namespace shoreline::test {
namespace {

TEST_F(PhysicsScene, SteadyStateStepsAllocateNothing) {
    Ground(30.f);
    for (int i = 0; i < 40; ++i) {
        GameObject& cone = Object("Cone", {-10.f + 2.f * (i % 10), 0.25f, -4.f + 2.f * (i / 10)});
        Rigidbody& rb = AddBody(cone, BodyKind::Dynamic);
        AddBox(cone, {0.4f, 0.5f, 0.4f});
        if (i >= 10) rb.Sleep();
    }
    std::vector<TriggerRecorder*> zones;
    for (int i = 0; i < 10; ++i) {
        GameObject& zone = Object("Zone", {-9.f + 2.f * i, 0.5f, 6.f}, 30);
        AddBox(zone, {1.f, 1.f, 1.f}, true);
        zones.push_back(&zone.AddComponent<TriggerRecorder>());
    }
    GameObject& player = Object("Player", {-12.f, 0.6f, 6.f});
    player.tag = "Player";
    AddBody(player, BodyKind::Kinematic);
    player.AddComponent<CapsuleCollider>().radius = 0.3f;

    // The player walks 20 m and back in 200 steps, through every zone each way.
    auto walk = [&](int step) {
        const int phase = step % 200;
        const float x = phase < 100 ? -12.f + 0.2f * phase : 8.f - 0.2f * (phase - 100);
        player.transform().localPosition.x = x;
    };
    int step = 0;
    for (; step < 400; ++step) {
        walk(step);
        Steps(1);
    }
    EXPECT_GT(PhysicsMemory::heapBlocks(), 0u) << "Bullet's blocks come through operator new";
    const int entersBefore = zones[3]->enters;
    const long before = g_allocations.load();
    for (int i = 0; i < 100; ++i, ++step) {
        walk(step);
        Steps(1);
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_GT(zones[3]->enters, entersBefore) << "the measured steps include trigger traffic";
}

// Cones and coins leave the world and come back all the time (pools): each time the broad phase
// frees and takes a proxy and tree nodes, and a pair cache entry per contact. After the first rounds
// that is all reuse.
TEST_F(PhysicsScene, PooledObjectsComingBackAllocateNothing) {
    Ground(30.f);
    std::vector<GameObject*> cones;
    for (int i = 0; i < 8; ++i) {
        GameObject& cone = Object("Cone", {-8.f + 2.f * i, 0.25f, 0.f});
        AddBody(cone, BodyKind::Dynamic);
        AddBox(cone, {0.4f, 0.5f, 0.4f});
        GameObject& pickup = Object("Pickup", {}, 0, &cone.transform());
        AddBox(pickup, {0.8f, 0.8f, 0.8f}, true);
        cones.push_back(&cone);
    }
    GameObject& zone = Object("Zone", {0.f, 0.5f, 0.f}, 30);
    AddBox(zone, {20.f, 1.f, 2.f}, true);
    auto& zoneLog = zone.AddComponent<TriggerRecorder>(); // counts only: a log line would allocate
    // Two cones at a time go to the pool and come back elsewhere, dropped onto the sand.
    auto round = [&](int r) {
        for (int k = 0; k < 2; ++k) {
            GameObject& cone = *cones[static_cast<size_t>((2 * r + k) % cones.size())];
            cone.SetActive(false);
            cone.transform().localPosition = {-8.f + 2.f * static_cast<float>((r + 3 * k) % 8), 0.6f, 0.f};
            cone.SetActive(true);
        }
        Steps(3);
    };
    int r = 0;
    for (; r < 40; ++r)
        round(r);
    const long before = g_allocations.load();
    const int entersBefore = zoneLog.enters;
    for (; r < 80; ++r)
        round(r);
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_GT(zoneLog.enters, entersBefore) << "the cones that came back were heard by the zone";
}

} // namespace
} // namespace shoreline::test
