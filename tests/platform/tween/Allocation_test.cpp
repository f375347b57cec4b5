// Counts heap allocations: once warm, starting, running and finishing tweens and sequences allocates nothing.
#include "TweenTestSupport.h"
#include "fixtures/CountingAllocator.h"

using shoreline::test::g_allocations;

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
            // Captures as the game's do (references and a value): more than std::function keeps inside.
            Tweens::MoveY(coin, 4.f, 0.1f)
                .SetEase(Ease::InOutSine)
                .OnComplete([this, self = Ref<Transform>(coin), stack = Ref<Transform>(holder), y = 0.f] {
                    if (!stack) return;
                    Tweens::MoveY(self, y, 0.1f).OnComplete([this, self] {
                        if (self) ++landed;
                    });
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
    // Paths as the game starts them, from a braced list of points: a hop per coin onto a counter and a
    // curved swing into a stack.
    void Paths(bool curved) {
        for (int i = 0; i < 6; ++i)
            Tweens::Path(*coins[i], {glm::vec3(0.f, 1.f, 0.f), glm::vec3(static_cast<float>(i), 0.f, 2.f)},
                         0.1f);
        if (curved)
            Tweens::LocalPath(*holder,
                              {glm::vec3(0.f, 1.f, 0.f), glm::vec3(1.f, 2.f, 0.f), glm::vec3(2.f, 1.f, 1.f),
                               glm::vec3(3.f, 0.f, 0.f), glm::vec3(3.f, 0.f, 3.f)},
                              0.1f, PathType::CatmullRom);
        Frames(10);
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

namespace shoreline {
namespace {

TEST_F(AllocationTest, PathsFromABracedListAllocateNothingOnceWarm) {
    // Warm with straight paths only, then with plain tweens only: the counted paths must find room neither
    // in the slots plain tweens left nor in what straight paths needed, for a curve of more points.
    Paths(false);
    Round();
    const long before = g_allocations.load();
    Paths(true);
    const long allocations = g_allocations.load() - before;
    EXPECT_EQ(allocations, 0);
    ExpectNear(coins[5]->position(), {5.f, 0.f, 2.f});
    ExpectNear(holder->localPosition, {3.f, 0.f, 3.f});
}

} // namespace
} // namespace shoreline
