// The spawner: the first customer within a second, one per drawn interval up to the cap, a place freed per
// pick of a counted customer, and the helpers' reservations.
#include "lessons/CustomerScene.h"
#include "lessons/CustomerSpawner.h"

namespace shoreline::customertest {
namespace {

// Runs a real spawner over a walkable ground, stepping frames, and checks when customers appear,
// how many places they hold and how helpers reserve them. Each test builds the ground first, then
// the spawner with its cap and interval, and only then lets time pass. Two counts are compared
// throughout: the live customers in the engine, and the spawner's own queue count. They part after
// a pick, because a picked customer stays alive but no longer holds a place.
class SpawnerTest : public CustomerTest {
protected:
    CustomerSpawner* Spawner(int cap, glm::vec2 interval = {2.f, 3.f}) {
        CustomerSpawner& spawner = SpawnerOfOneTemplate([&](CustomerSpawner& s) {
            s.m_EntryPoint = Point("Entry", {-10.f, 0.f, 10.f});
            s.m_SingleWaitPoint = Point("Wait", {5.f, 0.f, 0.f});
            s.m_ExitPoint = Point("Exit", {10.f, 0.f, 10.f});
            s.m_RandomSpawnTime = interval;
            s.m_MaxQueueCapacity = cap;
        });
        return &spawner;
    }
    // Spawned customers are the live ones (the template is inactive).
    std::vector<IACustomer*> Spawned() const { return engine->FindObjectsOfType<IACustomer>(); }
};

TEST_F(SpawnerTest, SpawnsUpToTheCapOnePerDrawnIntervalThenWaitsForAPick) {
    BuildGround();
    // The player stands about eleven units from the waiting point, well away from the customers'
    // walk, so only the picks made by the test take anyone.
    PlayerRig player = Player({0.f, 0.f, -10.f});
    CustomerSpawner* spawner = Spawner(3, {2.f, 3.f});

    std::vector<float> spawnTimes;
    size_t seen = 0;
    // Fifteen seconds outlast the slowest filling of the cap: 1 + 3 + 3 = 7 s for three customers,
    // which leaves eight more in which a wrong fourth would show.
    for (int i = 0; i < 60 * 15; ++i) {
        Frame();
        if (Spawned().size() != seen) {
            seen = Spawned().size();
            spawnTimes.push_back(Time::time());
        }
    }
    ASSERT_EQ(spawnTimes.size(), 3u);
    EXPECT_LE(spawnTimes[0], 1.f + kDt) << "the first interval is drawn in [0, 1]";
    for (size_t i = 1; i < spawnTimes.size(); ++i) {
        // Spawns are only seen on whole frames, so the bounds are widened by a frame or two: at
        // least 2 - 1/60 s, at most 3 + 2/60 s.
        EXPECT_GE(spawnTimes[i] - spawnTimes[i - 1], 2.f - kDt);
        EXPECT_LE(spawnTimes[i] - spawnTimes[i - 1], 3.f + 2 * kDt);
    }
    EXPECT_EQ(spawner->CustomersInQueue(), 3);
    EXPECT_FALSE(spawner->CanSpawn());

    for (IACustomer* c : Spawned()) {
        EXPECT_EQ(c->GetWaitingPoint(), spawner->m_SingleWaitPoint.Get()) << "one waiting point for all";
        EXPECT_EQ(c->GetExitPoint(), spawner->m_ExitPoint.Get());
        EXPECT_NE(c->GetCurrentState(), CustomerStates::IDLE);
    }

    // A pick frees one place: exactly one more customer, a full drawn interval after the pick.
    IACustomer* first = spawner->CustomersWaitingList().front().Get();
    first->ChangeStateToPickedUp();
    player.customers->AAddCustomerInStack(*first);
    EXPECT_EQ(spawner->CustomersInQueue(), 2);
    const float pickedAt = Time::time();
    const float next = spawner->TimeToSpawnNextCustomer();
    // The picked customer is still alive, so the new one makes four live customers while the queue
    // is back at three.
    ASSERT_GT(RunUntil([&] { return Spawned().size() == 4; }, 5.f), 0.f);
    EXPECT_NEAR(Time::time() - pickedAt, next, 2 * kDt);
    // Six seconds are twice the longest interval, enough for a second extra customer to appear if
    // the pick had freed more than one place.
    Seconds(6.f);
    EXPECT_EQ(Spawned().size(), 4u);
}

TEST_F(SpawnerTest, ANewCustomerAppearsAtTheEntranceUnturned) {
    BuildGround();
    CustomerSpawner* spawner = Spawner(1);
    spawner->m_EntryPoint->SetEulerAngles({0.f, 90.f, 0.f});
    ASSERT_GT(RunUntil([&] { return !Spawned().empty(); }, 2.f), 0.f);
    IACustomer* c = Spawned().front();
    EXPECT_LT(Flat(c->transform().position(), spawner->m_EntryPoint->position()), 0.5f);
    EXPECT_EQ(c->GetCurrentState(), CustomerStates::MOVE_TO_WAITING_QUEUE);
    EXPECT_TRUE(c->gameObject().activeInHierarchy());
    // The template sits under an inactive root; the copy has to be active and outside that root,
    // or it would never be seen.
    EXPECT_EQ(c->transform().parent(), nullptr);
}

class SpawnerSmallCap : public SpawnerTest, public ::testing::WithParamInterface<int> {};

// A cap of 0 behaves like a cap of 1. The first customer is there within a second, and the
// remaining four seconds hold about eight more intervals of 0.5 s in which a second could wrongly
// come.
TEST_P(SpawnerSmallCap, StillSpawnsExactlyOne) {
    BuildGround();
    CustomerSpawner* spawner = Spawner(GetParam(), {0.5f, 0.5f});
    Seconds(5.f);
    EXPECT_EQ(Spawned().size(), 1u);
    EXPECT_EQ(spawner->CustomersInQueue(), 1);
}

INSTANTIATE_TEST_SUITE_P(Caps, SpawnerSmallCap, ::testing::Values(0, 1),
                         [](const auto& testCase) { return "Cap" + std::to_string(testCase.param); });

TEST_F(SpawnerTest, APickAgainOfADroppedCustomerFreesNoSecondPlace) {
    BuildGround();
    PlayerRig player = Player({0.f, 0.f, -10.f});
    CustomerSpawner* spawner = Spawner(2, {0.5f, 0.5f});
    Seconds(3.f);
    ASSERT_EQ(spawner->CustomersInQueue(), 2);
    IACustomer* c = spawner->CustomersWaitingList().front().Get();
    c->ChangeStateToPickedUp();
    player.customers->AAddCustomerInStack(*c);
    Seconds(1.f);
    // The pick left one counted customer, so a third came half a second later: three alive, two
    // counted.
    ASSERT_EQ(Spawned().size(), 3u);
    ASSERT_EQ(spawner->CustomersInQueue(), 2);

    player.customers->DropAllCustomersDown();
    c->ChangeStateToPickedUp();
    player.customers->AAddCustomerInStack(*c);
    // Freeing a place again here would drop the count to 1, and a fourth customer would follow
    // within the next three seconds.
    EXPECT_EQ(spawner->CustomersInQueue(), 2) << "counted once, freed once";
    Seconds(3.f);
    EXPECT_EQ(Spawned().size(), 3u) << "the waiting area stays within its cap";
}

TEST_F(SpawnerTest, HelpersReserveTheOldestUnreservedCustomers) {
    BuildGround();
    PlayerRig player = Player({0.f, 0.f, -10.f});
    CustomerSpawner* spawner = Spawner(3, {0.5f, 0.5f});
    EXPECT_EQ(spawner->GetAvailableCustomer(), nullptr) << "nobody there yet";
    Seconds(3.f);
    ASSERT_EQ(spawner->CustomersWaitingList().size(), 3u);
    IACustomer* oldest = spawner->CustomersWaitingList()[0].Get();
    IACustomer* second = spawner->CustomersWaitingList()[1].Get();

    // This call is not a plain getter: it marks the customer it returns as reserved, so the next
    // call moves on to the following one.
    EXPECT_EQ(spawner->GetAvailableCustomer(), oldest);
    EXPECT_TRUE(oldest->HasHelperAssigned);
    EXPECT_EQ(spawner->GetAvailableCustomer(), second);
    EXPECT_EQ(spawner->CustomersWaitingList().size(), 3u) << "reserved customers stay listed until picked";

    // The player may still take a reserved customer; it leaves the list.
    ASSERT_GT(RunUntil([&] { return oldest->GetCurrentState() == CustomerStates::WAITING; }, 10.f), 0.f);
    Touch(player, *oldest);
    EXPECT_EQ(oldest->GetCurrentState(), CustomerStates::PICKED_UP);
    EXPECT_EQ(spawner->CustomersWaitingList().front().Get(), second);

    // Called only for its effect: it reserves the third customer, the last one still free.
    spawner->GetAvailableCustomer();
    EXPECT_EQ(spawner->GetAvailableCustomer(), nullptr) << "every listed customer is reserved";
}

} // namespace
} // namespace shoreline::customertest
