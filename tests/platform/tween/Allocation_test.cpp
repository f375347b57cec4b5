// Counts heap allocations: once warm, starting, running and finishing tweens and sequences allocates nothing.
#include "TweenTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}

// Replaces the global allocator for this test program only.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The standard library's temporary buffers (stable_sort) come through the nothrow forms.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace shoreline {
namespace {

class AllocationTest : public TweenFixture {
protected:
    // One round of what the game does all the time: coins hop onto a counter and a meter pops in.
    void Round() {
        for (int i = 0; i < 40; ++i) {
            Transform& coin = *coins[i];
            Tweens::MoveX(coin, 2.f, 0.2f).SetEase(Ease::InOutSine).SetId("CoinHop");
            Tweens::MoveZ(coin, 1.f, 0.2f).SetEase(Ease::InOutSine);
            Tweens::MoveY(coin, 4.f, 0.1f).SetEase(Ease::InOutSine).OnComplete([this, i] {
                Tweens::MoveY(*coins[i], 0.f, 0.1f).OnComplete([this] { ++landed; });
            });
        }
        Tweens::Kill(*coins[0]);
        Tweens::Sequence()
            .Append(Tweens::Scale(*holder, 1.2f, 0.1f))
            .Append(Tweens::Scale(*holder, 0.8f, 0.1f))
            .AppendCallback([this] { ++landed; })
            .SetId("PopIn");
        Tweens::PunchScale(*holder, glm::vec3(0.5f), 0.15f, 2).SetUpdate(true);
        Frames(2);
        Tweens::IsTweening("CoinHop");
        Tweens::Kill("PopIn", true);
        Frames(20);
    }
    void SetUp() override {
        TweenFixture::SetUp();
        for (auto& c : coins)
            c = &Make("coin");
        holder = &Make("holder");
    }
    Transform* coins[40] = {};
    Transform* holder = nullptr;
    int landed = 0;
};

TEST_F(AllocationTest, SteadyStateTweensAllocateNothing) {
    Round();
    Round();
    ASSERT_EQ(Tweens::ActiveCount(), 0);
    const int landedBefore = landed;
    const long before = g_allocations.load();
    Round();
    const long allocations = g_allocations.load() - before;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(landed - landedBefore, 39 + 1) << "the round really ran";
}

} // namespace
} // namespace shoreline
