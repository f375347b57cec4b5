// The bot's choices on hand-made observations: the cases a whole-game run takes hours to reach.
#include "autoplay/AutoplayBrain.h"

#include <gtest/gtest.h>

namespace shoreline::test {
namespace {

// The player stands on a drop point with room, leading two customers.
BotObservation OnADropPoint(float time) {
    BotObservation obs;
    obs.time = time;
    obs.hasPlayer = true;
    obs.player = {5.f, 0.f, 5.f};
    obs.customersFollowing = 2;
    obs.customerCapacity = 2;
    obs.stackFull = true; // nothing to fetch: dropping is the only task
    obs.dropPoints.push_back({1, {5.f, 0.f, 5.f}, 0, 3});
    return obs;
}

float FlatDistance(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

TEST(AutoplayBrainTest, ADropPointThatStoppedTakingCustomersIsSteppedOffAndOnAgain) {
    AutoplayBrain brain;
    BotGoal goal;
    float t = 0.f;
    // Standing on the zone while nobody is taken: the bot waits a while, then steps off.
    for (; t < AutoplayBrain::kDropStallSeconds + 0.5f; t += 0.1f) {
        goal = brain.Decide(OnADropPoint(t));
        if (FlatDistance(goal.target, {5.f, 0.f, 5.f}) > 1.f) break;
        ASSERT_EQ(goal.state, BotState::DropCustomers);
    }
    EXPECT_GT(t, AutoplayBrain::kDropStallSeconds - 0.2f) << "stepped off before the drop point had a chance";
    ASSERT_GT(FlatDistance(goal.target, {5.f, 0.f, 5.f}), AutoplayBrain::kStepOffDistance - 0.1f)
        << "never stepped off a drop point that took nobody";
    EXPECT_EQ(brain.dropStalls(), 1);
    // Once off the zone, it walks back on, which starts a hand-over again.
    BotObservation off = OnADropPoint(t + 1.f);
    off.player = goal.target;
    goal = brain.Decide(off);
    EXPECT_LT(FlatDistance(goal.target, {5.f, 0.f, 5.f}), 0.01f);
    EXPECT_EQ(goal.state, BotState::DropCustomers);
}

TEST(AutoplayBrainTest, ADropPointThatKeepsTakingCustomersIsNotLeft) {
    AutoplayBrain brain;
    // One customer taken every three seconds: slower than the stall limit in total, never between two.
    for (float t = 0.f; t < 6.f; t += 0.1f) {
        BotObservation obs = OnADropPoint(t);
        obs.customersFollowing = t < 3.f ? 2 : 1;
        const BotGoal goal = brain.Decide(obs);
        ASSERT_LT(FlatDistance(goal.target, {5.f, 0.f, 5.f}), 0.01f) << "left at " << t << " s";
    }
    EXPECT_EQ(brain.dropStalls(), 0);
}

} // namespace
} // namespace shoreline::test
