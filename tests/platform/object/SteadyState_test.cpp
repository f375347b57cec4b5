// Steady-state frames must not touch the heap: a counting global allocator watches 100 frames.
#include "fixtures/CountingAllocator.h"
#include "fixtures/StressScene.h"
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>

using shoreline::test::g_allocations;

namespace shoreline {
namespace {

TEST(SteadyStateTest, FramesOfABusySceneAllocateNothing) {
    Time::Reset();
    Engine engine;
    fixtures::BuildStressScene(engine);
    for (int i = 0; i < 120; ++i)
        engine.Step(1.f / 60.f); // warm-up: starts, first waits, list growth
    long before = g_allocations.load();
    for (int i = 0; i < 100; ++i)
        engine.Step(1.f / 60.f);
    EXPECT_EQ(g_allocations.load() - before, 0);
    auto* pulser = engine.FindObjectOfType<fixtures::Pulser>();
    ASSERT_NE(pulser, nullptr);
    EXPECT_GT(pulser->pulses, 10) << "the routines really ran";
    EXPECT_EQ(Tweens::ActiveCount(), 500) << "the tweens really ran";
}

} // namespace
} // namespace shoreline
