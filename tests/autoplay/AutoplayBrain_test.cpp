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

float FlatDistance(glm::vec3 a, glm::vec3 b) {
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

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

// A player with nothing to do but what each test adds: no stock, no customers, a full stack so the
// storage does not call.
BotObservation Quiet(float time) {
    BotObservation obs;
    obs.time = time;
    obs.hasPlayer = true;
    obs.player = {0.f, 0.f, 0.f};
    obs.stackFull = true;
    obs.customerCapacity = 2;
    return obs;
}

TEST(AutoplayBrainTest, TheSameTaskAgainTakesItsNextTarget) {
    // Two counters with coins: once the first is empty the second is walked to, not the empty one.
    AutoplayBrain brain;
    BotObservation obs = Quiet(0.f);
    obs.counters = {{1, {2.f, 0.f, 0.f}, 3}, {2, {20.f, 0.f, 0.f}, 2}};
    BotGoal goal = brain.Decide(obs);
    ASSERT_EQ(goal.state, BotState::CollectCash);
    EXPECT_EQ(goal.targetId, 1u) << "the fuller counter first";
    obs.time = 1.f;
    obs.counters[0].coins = 0;
    goal = brain.Decide(obs);
    EXPECT_EQ(goal.state, BotState::CollectCash);
    EXPECT_TRUE(goal.hasTarget);
    EXPECT_EQ(goal.targetId, 2u);

    // A tutorial marker that gives way to the next one: the next is walked to.
    BotObservation tour = Quiet(0.f);
    tour.marker = {true, 10, {5.f, 0.f, 5.f}};
    goal = brain.Decide(tour);
    ASSERT_EQ(goal.state, BotState::FollowTutorial);
    tour.time = 1.f;
    tour.marker = {true, 11, {-7.f, 0.f, 3.f}};
    goal = brain.Decide(tour);
    EXPECT_EQ(goal.state, BotState::FollowTutorial);
    EXPECT_TRUE(goal.hasTarget);
    EXPECT_LT(FlatDistance(goal.target, {-7.f, 0.f, 3.f}), 0.01f);
}

TEST(AutoplayBrainTest, AMarkerThatCannotBeReachedIsLeftForAWhile) {
    AutoplayBrain brain;
    BotObservation obs = Quiet(0.f);
    obs.marker = {true, 10, {50.f, 0.f, 50.f}};
    for (float t = 0.f; t < AutoplayBrain::kMarkerPatience + 1.f; t += 0.5f) {
        obs.time = t;
        brain.Decide(obs);
    }
    EXPECT_EQ(brain.state(), BotState::Idle);
    EXPECT_EQ(brain.markersLeft(), 1);
    obs.time += AutoplayBrain::kMarkerRestSeconds;
    EXPECT_EQ(brain.Decide(obs).state, BotState::FollowTutorial) << "tried again after its rest";
}

TEST(AutoplayBrainTest, ABlockIsPaidByStandingOnItsTriggerAndGivenUpWhenThePriceStops) {
    AutoplayBrain brain;
    BotObservation obs = Quiet(0.f);
    obs.coins = 300;
    obs.blockOffers = {{5, {8.f, 0.f, 0.f}, 250, 0}};
    BotGoal goal = brain.Decide(obs);
    ASSERT_EQ(goal.state, BotState::BuyBlock);
    EXPECT_LT(FlatDistance(goal.target, {8.f, 0.f, 0.f}), 0.01f);
    // Walking there takes its time without any give-up.
    for (float t = 0.f; t < 10.f; t += 0.5f) {
        obs.time = t;
        ASSERT_EQ(brain.Decide(obs).state, BotState::BuyBlock) << t;
    }
    // On the trigger the price goes down, then stops (the payment ended): given up, not stood on for ever.
    obs.player = {8.f, 0.f, 0.f};
    float t = 10.f;
    for (int price = 250; price > 150; price -= 20, t += 0.1f) {
        obs.time = t;
        obs.blockOffers[0].price = price;
        ASSERT_EQ(brain.Decide(obs).state, BotState::BuyBlock);
    }
    for (; t < 10.f + AutoplayBrain::kPayStallSeconds + 2.f; t += 0.1f) {
        obs.time = t;
        brain.Decide(obs);
    }
    EXPECT_NE(brain.state(), BotState::BuyBlock);
    EXPECT_EQ(brain.purchaseStalls(), 1);

    // With buying off, the offer is never walked to.
    AutoplayBrain loopOnly(AutoplayBrain::Options{false, true});
    EXPECT_NE(loopOnly.Decide(Quiet(0.f)).state, BotState::BuyBlock);
    BotObservation rich = Quiet(0.f);
    rich.coins = 5000;
    rich.blockOffers = {{5, {8.f, 0.f, 0.f}, 250, 0}};
    EXPECT_NE(loopOnly.Decide(rich).state, BotState::BuyBlock);
}

// Standing on the open shop with coins for the speed row.
BotObservation AtTheShop(float time, bool open, bool interactable) {
    BotObservation obs = Quiet(time);
    obs.coins = 200;
    obs.blockOffers = {{5, {30.f, 0.f, 0.f}, 900, 0}};
    obs.player = {-20.f, 0.f, 10.f};
    obs.shop.present = true;
    obs.shop.id = 77;
    obs.shop.position = {-20.f, 0.f, 10.f};
    obs.shop.open = open;
    BotObservation::ShopRow speed;
    speed.upgradable = Upgradable::PLAYER_SPEED;
    speed.price = 116;
    speed.interactable = interactable;
    speed.button = {640.f, 420.f};
    BotObservation::ShopRow helper;
    helper.upgradable = Upgradable::HELPER;
    helper.price = 300;
    helper.button = {640.f, 320.f};
    obs.shop.rows = {speed, helper};
    return obs;
}

TEST(AutoplayBrainTest, TheShopRowIsBoughtByTappingItsButton) {
    AutoplayBrain brain;
    int taps = 0;
    glm::vec2 at(0.f);
    for (float t = 0.f; t < 1.f; t += 1.f / 60.f) {
        const BotGoal goal = brain.Decide(AtTheShop(t, t > 0.5f, true));
        ASSERT_EQ(goal.state, BotState::Shop);
        EXPECT_LT(FlatDistance(goal.target, {-20.f, 0.f, 10.f}), 0.01f) << "stays on the shop's zone";
        if (goal.tap) {
            ++taps;
            at = goal.tapAt;
            EXPECT_GT(t, 0.5f) << "tapped before the popup was up";
        }
    }
    // One tap, then a pause for the level to show: not a tap every frame.
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(at, glm::vec2(640.f, 420.f));

    // Bought: the speed row now costs more than the plan allows; the shop is left.
    BotObservation after = AtTheShop(1.1f, true, true);
    after.shop.rows[0].price = 460;
    EXPECT_NE(brain.Decide(after).state, BotState::Shop);
}

TEST(AutoplayBrainTest, AShopOpenedWhileCoinsWereShortIsSteppedOffAndOnAgain) {
    // The popup checks its buttons as it opens: one opened short of coins keeps its row off.
    AutoplayBrain brain;
    BotGoal goal;
    float t = 0.f;
    for (; t < AutoplayBrain::kShopStallSeconds + 1.f; t += 0.1f) {
        goal = brain.Decide(AtTheShop(t, true, false));
        ASSERT_FALSE(goal.tap);
        if (FlatDistance(goal.target, {-20.f, 0.f, 10.f}) > 1.f) break;
    }
    ASSERT_GT(FlatDistance(goal.target, {-20.f, 0.f, 10.f}), AutoplayBrain::kStepOffDistance - 0.1f)
        << "stood for ever on a shop whose button stays off";
    BotObservation off = AtTheShop(t + 1.f, false, false);
    off.player = goal.target;
    goal = brain.Decide(off);
    EXPECT_LT(FlatDistance(goal.target, {-20.f, 0.f, 10.f}), 0.01f) << "walks back on to open it again";
}

// A blue lane of four slots, all empty, a blue convertor and the orange storage.
BotObservation BlueLane(float time) {
    BotObservation obs = Quiet(time);
    obs.stackFull = false;
    obs.storages = {{1, {-8.f, 0.f, -3.f}, ConeType::ORANGE, 20, false}};
    for (int i = 0; i < 4; ++i)
        obs.emptyPlaceholders.push_back({static_cast<BotObservation::Id>(10 + i),
                                         {45.f + static_cast<float>(i), 0.f, 40.f},
                                         ConeType::BLUE});
    obs.slots[static_cast<size_t>(ConeType::BLUE)] = 4;
    BotObservation::Convertor m;
    m.id = 50;
    m.makes = ConeType::BLUE;
    m.position = m.dropZone = {40.f, 0.f, 20.f};
    m.pickupZone = {44.f, 0.f, 20.f};
    m.dropCapacity = 10;
    obs.convertors = {m};
    return obs;
}

TEST(AutoplayBrainTest, BlueSlotsAreFilledThroughTheConvertor) {
    struct Case {
        const char* what;
        int orange, blue, dropped, ready;
        bool converting;
        BotState expect;
        glm::vec3 at;
    };
    const glm::vec3 storage(-8.f, 0.f, -3.f), drop(40.f, 0.f, 20.f), pickup(44.f, 0.f, 20.f);
    const Case cases[] = {
        {"nothing anywhere: orange cones from the storage", 0, 0, 0, 0, false, BotState::FetchCones, storage},
        {"orange on the back: into the machine", 6, 0, 0, 0, false, BotState::FeedConvertor, drop},
        {"blue ready: fetched", 0, 0, 0, 4, false, BotState::FetchConverted, pickup},
        {"blue ready and orange carried: the blue first", 3, 0, 0, 2, false, BotState::FetchConverted,
         pickup},
        {"blue on the back: onto the lane", 0, 2, 0, 0, false, BotState::PlaceCones, {45.f, 0.f, 40.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoplayBrain brain;
        BotObservation obs = BlueLane(0.f);
        obs.carried[static_cast<size_t>(ConeType::ORANGE)] = c.orange;
        obs.carried[static_cast<size_t>(ConeType::BLUE)] = c.blue;
        obs.convertors[0].dropped = c.dropped;
        obs.convertors[0].ready = c.ready;
        obs.convertors[0].converting = c.converting;
        const BotGoal goal = brain.Decide(obs);
        EXPECT_EQ(goal.state, c.expect) << BotStateName(goal.state);
        EXPECT_LT(FlatDistance(goal.target, c.at), 0.01f);
    }

    // Enough in the machine for the lane and a set in reserve: no more orange is fetched for it.
    AutoplayBrain brain;
    BotObservation full = BlueLane(0.f);
    full.convertors[0].dropped = 7;
    full.convertors[0].converting = true;
    full.stackFull = false;
    full.storages[0].cones = 20;
    const BotGoal goal = brain.Decide(full);
    EXPECT_NE(goal.state, BotState::FeedConvertor);
    EXPECT_TRUE(goal.state != BotState::FetchCones || FlatDistance(goal.target, storage) < 0.01f);
}

TEST(AutoplayBrainTest, AZoneThatStopsHandingOverIsSteppedOffAndOnAgain) {
    // Both zones act only from the moment the player walks in: the convertor's drop zone stays off after
    // a walk-in with no orange cone, the storage after a walk-in while it was empty and refilling.
    struct Case {
        const char* what;
        BotState state;
        glm::vec3 zone;
        float stallSeconds;
        int storageCones; // while standing; the storage is refilled from the first frame on
    };
    const Case cases[] = {
        {"convertor drop zone",
         BotState::FeedConvertor,
         {40.f, 0.f, 20.f},
         AutoplayBrain::kFeedStallSeconds,
         0},
        {"storage refilled", BotState::FetchCones, {-8.f, 0.f, -3.f}, AutoplayBrain::kFetchStallSeconds, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoplayBrain brain;
        BotGoal goal;
        float t = 0.f;
        for (; t < c.stallSeconds + 1.f; t += 0.1f) {
            BotObservation obs = BlueLane(t);
            obs.player = c.zone;
            if (c.state == BotState::FeedConvertor) obs.carried[static_cast<size_t>(ConeType::ORANGE)] = 5;
            obs.storages[0].cones = c.storageCones;
            obs.storages[0].refilling = c.storageCones == 0;
            goal = brain.Decide(obs);
            ASSERT_EQ(goal.state, c.state) << BotStateName(goal.state);
            if (FlatDistance(goal.target, c.zone) > 1.f) break;
        }
        EXPECT_GT(t, c.stallSeconds - 0.2f);
        EXPECT_GT(FlatDistance(goal.target, c.zone), AutoplayBrain::kStepOffDistance - 0.1f)
            << "stood there for ever";
    }

    // A storage still empty is waited at, not left: its refill is on the way.
    AutoplayBrain brain;
    for (float t = 0.f; t < 5.f; t += 0.1f) {
        BotObservation obs = BlueLane(t);
        obs.player = {-8.f, 0.f, -3.f};
        obs.storages[0].cones = 0;
        obs.storages[0].refilling = true;
        const BotGoal goal = brain.Decide(obs);
        ASSERT_EQ(goal.state, BotState::FetchCones);
        ASSERT_LT(FlatDistance(goal.target, {-8.f, 0.f, -3.f}), 0.01f) << t;
    }
}

// Leading two learners, with a drop point that has room at the far side of the beach.
BotObservation Leading(float time) {
    BotObservation obs = Quiet(time);
    obs.customersFollowing = 2;
    obs.dropPoints = {{3, {-30.f, 0.f, 0.f}, 0, 4}};
    return obs;
}

TEST(AutoplayBrainTest, LearnersInTowAreSeatedBeforeAnyOtherWork) {
    // Every other task can last minutes with helpers at work: learners trailing the player that long are
    // what a player would see as a fault.
    struct Case {
        const char* what;
        void (*add)(BotObservation&);
    };
    const Case cases[] = {
        {"coins on a counter",
         [](BotObservation& o) {
             o.counters = {{1, {2.f, 0.f, 0.f}, 30}};
         }},
        {"a block paid for in hand",
         [](BotObservation& o) {
             o.coins = 300;
             o.blockOffers = {{5, {8.f, 0.f, 0.f}, 250, 0}};
         }},
        {"cones on the back for an empty slot",
         [](BotObservation& o) {
             o.carried[static_cast<size_t>(ConeType::ORANGE)] = 3;
             o.emptyPlaceholders = {{10, {4.f, 0.f, 0.f}, ConeType::ORANGE}};
         }},
        {"orange cones for a convertor",
         [](BotObservation& o) {
             o = BlueLane(o.time);
             o.customersFollowing = 2;
             o.dropPoints = {{3, {-30.f, 0.f, 0.f}, 0, 4}};
             o.carried[static_cast<size_t>(ConeType::ORANGE)] = 6;
         }},
        {"a tutorial marker",
         [](BotObservation& o) {
             o.marker = {true, 10, {6.f, 0.f, 6.f}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoplayBrain brain;
        BotObservation obs = Leading(0.f);
        c.add(obs);
        const BotGoal goal = brain.Decide(obs);
        EXPECT_EQ(goal.state, BotState::DropCustomers) << BotStateName(goal.state);
        EXPECT_EQ(goal.targetId, 3u);

        // With every queue full the other work goes on; learners are walked over once a seat opens.
        AutoplayBrain waiting;
        BotObservation full = obs;
        full.dropPoints[0].queued = 4;
        EXPECT_NE(waiting.Decide(full).state, BotState::DropCustomers);
        full.time = 1.f;
        full.dropPoints[0].queued = 3;
        EXPECT_EQ(waiting.Decide(full).state, BotState::DropCustomers);
    }
}

TEST(AutoplayBrainTest, LearnersWhoJoinOnTheWayEndAPurchase) {
    // Walking to a block's trigger the player crosses the waiting crowd and two learners join: the
    // payment waits until they are at the drop point.
    AutoplayBrain brain;
    BotObservation obs = Quiet(0.f);
    obs.coins = 300;
    obs.blockOffers = {{5, {8.f, 0.f, 0.f}, 250, 0}};
    obs.dropPoints = {{3, {-30.f, 0.f, 0.f}, 0, 4}};
    ASSERT_EQ(brain.Decide(obs).state, BotState::BuyBlock);
    obs.time = 1.f;
    obs.customersFollowing = 2;
    EXPECT_EQ(brain.Decide(obs).state, BotState::DropCustomers);
    obs.time = 2.f;
    obs.customersFollowing = 0;
    EXPECT_EQ(brain.Decide(obs).state, BotState::BuyBlock) << "the purchase is taken up again";
}

TEST(AutoplayBrainTest, ADropPointThatNeverTakesItsLearnersIsLeftForAWhile) {
    // Learners come first, so a queue that shows a seat and never takes anyone would hold the player
    // there for good, coins piling up on the counters.
    AutoplayBrain brain;
    BotObservation obs = Leading(0.f);
    obs.player = obs.dropPoints[0].position;
    obs.counters = {{1, {2.f, 0.f, 0.f}, 30}};
    float t = 0.f;
    for (; t < AutoplayBrain::kDropPatience + 5.f && brain.state() != BotState::CollectCash; t += 0.1f) {
        obs.time = t;
        const BotGoal goal = brain.Decide(obs);
        if (goal.state == BotState::DropCustomers) obs.player = goal.target; // it walks where it aims
    }
    EXPECT_EQ(brain.state(), BotState::CollectCash);
    EXPECT_GT(t, AutoplayBrain::kDropPatience - 0.5f) << "left before the patience ran out";
    EXPECT_GT(brain.dropStalls(), 1) << "stepped off and on first";
    obs.time = t + AutoplayBrain::kDropRestSeconds + 1.f;
    EXPECT_EQ(brain.Decide(obs).state, BotState::DropCustomers) << "tried again after its rest";

    // A queue that takes one now and then keeps the player, however long the whole drop lasts.
    AutoplayBrain slow;
    BotObservation more = Leading(0.f);
    more.player = more.dropPoints[0].position;
    more.customersFollowing = 8;
    more.counters = obs.counters;
    for (float u = 0.f; u < 2.f * AutoplayBrain::kDropPatience; u += 0.1f) {
        more.time = u;
        more.customersFollowing = 8 - static_cast<int>(u / (AutoplayBrain::kDropPatience / 2.f));
        const BotGoal goal = slow.Decide(more);
        ASSERT_EQ(goal.state, BotState::DropCustomers) << "left at " << u << " s";
        more.player = goal.target;
    }
}

} // namespace
} // namespace shoreline::test
