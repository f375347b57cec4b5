// Steady-state frames must not touch the heap: a counting global allocator watches 100 frames.
#include "fixtures/StressScene.h"
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Every form, so that no allocation slips past the count and ASan sees matching pairs.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace shoreline {
namespace {

TEST(SteadyStateTest, FramesOfABusySceneAllocateNothing) {
    Time::Reset();
    Engine engine;
    fixtures::BuildStressScene(engine);
    for (int i = 0; i < 120; ++i) engine.Step(1.f / 60.f); // warm-up: starts, first waits, list growth
    long before = g_allocations.load();
    for (int i = 0; i < 100; ++i) engine.Step(1.f / 60.f);
    EXPECT_EQ(g_allocations.load() - before, 0);
    auto* pulser = engine.FindObjectOfType<fixtures::Pulser>();
    ASSERT_NE(pulser, nullptr);
    EXPECT_GT(pulser->pulses, 10) << "the routines really ran";
    EXPECT_EQ(Tweens::ActiveCount(), 500) << "the tweens really ran";
}

} // namespace
} // namespace shoreline
