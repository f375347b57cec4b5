// Counts heap allocations: once warm, delayed calls and routines started in play allocate nothing.
#include "fixtures/CountingAllocator.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Engine.h"
#include "platform/time/Routine.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

namespace shoreline {
namespace {

using test::g_allocations;

class Caller : public Component {
    SHORELINE_COMPONENT_TYPE(Caller)
public:
    int hops = 0;
    int calls = 0;
    Routine Hop() {
        co_await WaitForSeconds{0.1f};
        ++hops;
    }
};
SHORELINE_REGISTER_COMPONENT(Caller);

TEST(RoutineAllocationTest, DelayedCallsAndRoutinesStartedInPlayAllocateNothingOnceWarm) {
    Time::Reset();
    Engine engine;
    Caller& caller = engine.CreateGameObject("caller").AddComponent<Caller>();
    // What the game does: calls named longer than a short string keeps inside, holding a reference to
    // something of the scene as well as a pointer, and one call cancelled before it runs.
    auto round = [&] {
        for (int i = 0; i < 8; ++i) {
            const Ref<Caller> self(caller);
            caller.Invoke(
                "ConeLandedOnItsPlaceholder",
                [self, &caller] {
                    if (self) ++caller.calls;
                },
                0.1f);
            caller.StartCoroutine(caller.Hop());
        }
        caller.Invoke(
            "DisableUpgradeRewardBanner", [&caller] { caller.calls += 100; }, 0.1f);
        caller.CancelInvoke("DisableUpgradeRewardBanner");
        for (int f = 0; f < 4; ++f)
            engine.Step(0.1f);
    };
    round();
    round();
    const int calls = caller.calls, hops = caller.hops;
    const long before = g_allocations.load();
    round();
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_EQ(caller.calls - calls, 8) << "every call ran once, the cancelled one not";
    EXPECT_EQ(caller.hops - hops, 8);
    EXPECT_FALSE(caller.IsInvoking("ConeLandedOnItsPlaceholder"));
}

} // namespace
} // namespace shoreline
