// Walking agents must not touch the heap frame after frame: a counting allocator (operator new and
// Detour's allocator) watches the navigation step of a busy crowd.
#include "NavTestScene.h"
#include "fixtures/CountingAllocator.h"

#include <DetourAlloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
void* CountedDetourAlloc(size_t size, dtAllocHint) { return shoreline::test::CountedMalloc(size); }
} // namespace

using shoreline::test::g_allocations;

namespace shoreline::navtest {
namespace {

TEST_F(NavTest, WalkingAgentsAllocateNothingPerFrame) {
    dtAllocSetCustom(CountedDetourAlloc, std::free);
    Ground("Ground", {0.f, 0.f, 0.f}, {60.f, 60.f});
    Wall("Wall", {0.f, 0.f, 0.f}, {20.f, 2.f, 1.f});
    Build();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 30; ++i)
        agents.push_back(&Agent("A", {-20.f + (i % 6) * 8.f, 0.f, -20.f + (i / 6) * 8.f}));
    NavMeshAgent& player = Agent("Player", {0.f, 0.f, 10.f});
    auto frame = [&](int i) {
        // Followers re-aim every frame, the way customers trail the player.
        for (int k = 0; k < 5; ++k)
            agents[k]->SetDestination(player.transform().position());
        player.Move({std::sin(i * 0.05f) * 0.08f, 0.f, std::cos(i * 0.05f) * 0.08f});
        for (NavMeshAgent* a : agents)
            (void)a->remainingDistance();
        Time::BeginFrame(1.f / 60.f);
        World().Step(FramePhase::PostUpdate, 1.f / 60.f);
    };
    for (size_t k = 5; k < agents.size(); ++k)
        agents[k]->SetDestination({k % 2 ? 20.f : -20.f, 0.f, k % 3 ? 20.f : -20.f});
    for (int i = 0; i < 120; ++i)
        frame(i); // warm-up
    const long before = g_allocations.load();
    for (int i = 120; i < 240; ++i)
        frame(i);
    EXPECT_EQ(g_allocations.load() - before, 0);
    dtAllocSetCustom(nullptr, nullptr);
    int moving = 0;
    for (NavMeshAgent* a : agents)
        moving += IsMoving(*a) ? 1 : 0;
    EXPECT_GT(moving, 10) << "the crowd was really walking";
}

} // namespace
} // namespace shoreline::navtest
