// Steady-state fixed steps allocate nothing: a small beach scene with sleeping cones, awake boxes,
// trigger zones and a player walking in and out of them. Bullet allocates its arrays, pools and shapes
// through its own allocator, not operator new, so that one is counted too.
#include "PhysicsScene.h"
#include "fixtures/CountingAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
using shoreline::test::g_allocations;
std::atomic<long> g_bulletAllocations{0}; // to show the hook is in place

void* BulletAlloc(size_t size) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return shoreline::test::CountedMalloc(size);
}
void* BulletAlignedAlloc(size_t size, int alignment) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return shoreline::test::CountedAlignedMalloc(size, static_cast<size_t>(alignment));
}
// Installed before any Bullet object exists and never removed, so every block is freed by the
// function that matches the one that allocated it.
const bool g_bulletHooked = [] {
    btAlignedAllocSetCustom(BulletAlloc, std::free);
    btAlignedAllocSetCustomAligned(BulletAlignedAlloc, std::free);
    return true;
}();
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
    ASSERT_TRUE(g_bulletHooked);
    EXPECT_GT(g_bulletAllocations.load(), 0) << "Bullet's allocations go through the counting hook";
    const int entersBefore = zones[3]->enters;
    const long before = g_allocations.load();
    for (int i = 0; i < 100; ++i, ++step) {
        walk(step);
        Steps(1);
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_GT(zones[3]->enters, entersBefore) << "the measured steps include trigger traffic";
}

} // namespace
} // namespace shoreline::test
