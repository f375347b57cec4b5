// The drop point: one customer per second of standing into the queue, its label and meter, leaving early,
// the helpers' hand-over, and the front customer going to a free car while the rest move up.
#include "lessons/CarController.h"
#include "lessons/CustomerScene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/RadialMeter.h"

namespace shoreline::customertest {
namespace {

// Runs the drop point's queue against a player, helper customers and a car that the tests switch
// between busy and free. BuildDropPoint creates the drop point with its label, meter, slots and
// car; LeadCustomers and HelperCustomers then supply customers picked up by the player or by a
// helper. The player's customers enter the queue over time through BeginZoneInteraction, a
// helper's through Helper_AddCustomerInQueue. From there the front customer leaves for the car
// once it has reached its slot and the car is free.
class DropPointTest : public CustomerTest {
protected:
    // The argument sets only how many slots exist. The capacity is a separate number, 4 by
    // default, which a test changes itself if the two should match.
    void BuildDropPoint(int slots = 4) {
        engine->BeginBatch();
        GameObject& go = engine->CreateGameObject("DropPoint");
        go.transform().localPosition = {0.f, 0.f, 8.f};
        dropPoint = &go.AddComponent<CustomerDropPoint>();
        label = &engine->CreateGameObject("QueueLabel").AddComponent<Text>();
        GameObject& meterObject = engine->CreateGameObject("Meter");
        meter = &meterObject.AddComponent<RadialMeter>();
        meterHolder = &engine->CreateGameObject("Holder", &meterObject.transform());
        // The holder starts hidden, so a test that finds it active knows that the drop point
        // opened the meter.
        meterHolder->SetActive(false);
        fill = &engine->CreateGameObject("Fill", &meterHolder->transform()).AddComponent<Image>();
        meter->m_RadialTimerHolder = meterHolder->transform();
        meter->m_RadialFill = fill;
        dropPoint->m_QueueCapacityText = label;
        dropPoint->m_RadialMeter = meter;
        // The slots stand in a row 2 apart: with four of them, x is -6, -4, -2 and 0.
        for (int i = 0; i < slots; ++i)
            dropPoint->m_Arrangements.emplace_back(
                Point("Slot" + std::to_string(i), {-6.f + 2.f * i, 0.f, 14.f}));
        // A parked car that is busy until a test frees it.
        GameObject& carObject = engine->CreateGameObject("Car");
        car = &carObject.AddComponent<CarController>();
        car->IsCarAvailable = false;
        car->m_CarDoorPoint = Point("Door", {8.f, 0.f, 16.f});
        dropPoint->m_CarController = car;
        engine->EndBatch();
    }

    // The player standing on the drop point, leading `n` customers that were waiting near it.
    std::vector<IACustomer*> LeadCustomers(PlayerRig& player, int n) {
        Transform* exit = Point("Exit", {15.f, 0.f, -15.f});
        std::vector<IACustomer*> led;
        for (int i = 0; i < n; ++i) {
            // The waiting point is the customer's own position, so it is already where it should
            // wait.
            IACustomer* c =
                WaitingCustomer("Customer" + std::to_string(i), {-4.f + 4.f * i, 0.f, 3.f},
                                Point("Wait" + std::to_string(i), {-4.f + 4.f * i, 0.f, 3.f}), exit);
            // Contact with the player picks the customer up, so the order of these calls is the
            // order of the group.
            Touch(player, *c);
            led.push_back(c);
        }
        return led;
    }

    // `n` customers that were waiting near the drop point, each picked by a helper standing on it.
    std::vector<IACustomer*> HelperCustomers(int n) {
        Transform* exit = Point("HelperExit", {15.f, 0.f, -15.f});
        // The helper is just a point at the drop point's position; a customer needs only something
        // to follow.
        Transform* helper = Point("Helper", {0.f, 0.f, 8.f});
        std::vector<IACustomer*> picked;
        for (int i = 0; i < n; ++i) {
            IACustomer* c =
                WaitingCustomer("HelperCustomer" + std::to_string(i), {-4.f + 4.f * i, 0.f, 3.f},
                                Point("HelperWait" + std::to_string(i), {-4.f + 4.f * i, 0.f, 3.f}), exit);
            // The pick-up can be refused, so a customer that did not go to the helper shows up
            // here and not in a later check.
            EXPECT_TRUE(c->PickedByHelper(*helper));
            picked.push_back(c);
        }
        return picked;
    }

    Transform* Slot(int i) const { return dropPoint->m_Arrangements[i].Get(); }

    CustomerDropPoint* dropPoint = nullptr;
    CarController* car = nullptr;
    Text* label = nullptr;
    RadialMeter* meter = nullptr;
    GameObject* meterHolder = nullptr;
    Image* fill = nullptr;
};

// Starts the zone interaction by hand and checks the queue shortly before and just after every
// full second, then lets the customers walk to their slots.
TEST_F(DropPointTest, HandsOverOneCustomerPerSecondIntoTheNextSlot) {
    BuildGround();
    PlayerRig player = Player({0.f, 0.f, 8.f}, 3);
    BuildDropPoint();
    std::vector<IACustomer*> led = LeadCustomers(player, 3);
    EXPECT_EQ(label->text, "0/4");

    dropPoint->BeginZoneInteraction();
    EXPECT_TRUE(meterHolder->activeSelf()) << "the meter opens";
    for (int second = 1; second <= 3; ++second) {
        Seconds(0.95f);
        // Just short of each second the queue must still have its old size: in the second round,
        // one customer.
        EXPECT_EQ(dropPoint->CustomerWaitingQueue().size(), static_cast<size_t>(second - 1)) << "not before";
        Seconds(0.05f);
        Frame(); // the frame times add up to a hair under a second
        ASSERT_EQ(dropPoint->CustomerWaitingQueue().size(), static_cast<size_t>(second));
        IACustomer* c = led[second - 1];
        EXPECT_EQ(dropPoint->CustomerWaitingQueue().back().Get(), c) << "first picked, first handed over";
        EXPECT_EQ(c->GetCurrentState(), CustomerStates::MOVE_TO_DROPPOINT);
        // Slots are handed out in queue order, so the first customer gets slot 0.
        EXPECT_EQ(c->GetQueueDropPoint(), Slot(second - 1));
        EXPECT_EQ(c->GetAssignedDropPoint(), dropPoint);
        EXPECT_EQ(label->text, std::to_string(second) + "/4");
        // A customer handed over leaves the player's group at the same moment: after the first
        // second, two of three remain.
        EXPECT_EQ(player.customers->CurrentStackCounter(), 3 - second);
    }
    EXPECT_EQ(CountLines("Added customer in queue"), 3);
    EXPECT_FALSE(meterHolder->activeSelf()) << "nobody left to hand over: the meter stays hidden";
    EXPECT_FALSE(dropPoint->HasPlayerAvailable());

    // They walk to their slots and stand there with the agent off.
    ASSERT_GT(RunUntil(
                  [&] {
                      return std::all_of(led.begin(), led.end(), [](IACustomer* c) {
                          return c->GetCurrentState() == CustomerStates::WAITING_IN_DROPPOINT;
                      });
                  },
                  15.f),
              0.f);
    for (int i = 0; i < 3; ++i) {
        // The agent halts at its stopping distance from the slot and not on it, so that distance
        // plus 0.5 is allowed. Only the distance along the ground counts.
        EXPECT_LE(Flat(led[i]->transform().position(), Slot(i)->position()), led[i]->m_SDNormal + 0.5f);
        EXPECT_FALSE(led[i]->m_AIAgent->enabled());
    }
}

TEST_F(DropPointTest, AFullQueueShowsNoMeterAndTakesNobody) {
    BuildGround();
    PlayerRig player = Player({0.f, 0.f, 8.f}, 3);
    BuildDropPoint(2);
    // Lowered along with the number of slots, so the queue is full when both are taken.
    dropPoint->m_StartingQueueCapacity = 2;
    Frame();
    std::vector<IACustomer*> led = LeadCustomers(player, 3);
    dropPoint->BeginZoneInteraction();
    // Enough for two customers at one per second; the third stays with the player.
    Seconds(2.1f);
    ASSERT_EQ(dropPoint->CustomerWaitingQueue().size(), 2u);
    EXPECT_TRUE(dropPoint->HasReachedMaxCapacity());
    EXPECT_EQ(label->text, "2/2");

    // Leaves and comes back, to show that a new visit to a full queue does not open the meter
    // either.
    dropPoint->EndZoneInteraction();
    dropPoint->BeginZoneInteraction();
    EXPECT_FALSE(meterHolder->activeSelf());
    Seconds(2.f);
    EXPECT_EQ(dropPoint->CustomerWaitingQueue().size(), 2u);
    // The customer who found no place keeps following the player, in the same state as before.
    EXPECT_EQ(led[2]->GetCurrentState(), CustomerStates::PICKED_UP);
    EXPECT_EQ(player.customers->CurrentStackCounter(), 1);
}

TEST_F(DropPointTest, LeavingBeforeTheSecondIsUpCountsForNothing) {
    BuildGround();
    PlayerRig player = Player({0.f, 0.f, 8.f}, 3);
    BuildDropPoint();
    LeadCustomers(player, 1);
    dropPoint->BeginZoneInteraction();
    // Two stays of 0.9 seconds add up to 1.8, so a count that carried over would hand a customer
    // over during the second one.
    Seconds(0.9f);
    dropPoint->EndZoneInteraction();
    EXPECT_FALSE(meterHolder->activeSelf());
    Seconds(0.5f);
    dropPoint->BeginZoneInteraction();
    Seconds(0.9f);
    EXPECT_TRUE(dropPoint->CustomerWaitingQueue().empty()) << "the count starts again from zero";
    // Now 1.05 seconds into the second stay, which completes the full second.
    Seconds(0.15f);
    EXPECT_EQ(dropPoint->CustomerWaitingQueue().size(), 1u) << "a full second after coming back";
}

TEST_F(DropPointTest, EnteringWithNobodyFollowingStartsNothing) {
    BuildGround();
    Player({0.f, 0.f, 8.f});
    BuildDropPoint();
    Frame();
    dropPoint->BeginZoneInteraction();
    // The player is in the zone, but one with an empty group does not count as available.
    EXPECT_FALSE(dropPoint->HasPlayerAvailable());
    EXPECT_FALSE(meterHolder->activeSelf());
}

// Fills the queue while the car is busy, frees the car, and follows what the hand-over does to the
// rest of the queue.
TEST_F(DropPointTest, TheFrontCustomerGoesToTheFreeCarAndTheRestMoveUp) {
    BuildGround();
    PlayerRig player = Player({0.f, 0.f, 8.f}, 3);
    BuildDropPoint();
    std::vector<IACustomer*> led = LeadCustomers(player, 3);
    dropPoint->BeginZoneInteraction();
    // Three hand-overs at one per second, with a little to spare.
    Seconds(3.1f);
    ASSERT_GT(RunUntil(
                  [&] {
                      return std::all_of(led.begin(), led.end(), [](IACustomer* c) {
                          return c->GetCurrentState() == CustomerStates::WAITING_IN_DROPPOINT;
                      });
                  },
                  15.f),
              0.f);
    ASSERT_EQ(dropPoint->CustomerWaitingQueue().size(), 3u) << "the car is busy";

    car->IsCarAvailable = true;
    // Called by hand after freeing the car: this is the drop point's signal to send the next
    // customer.
    dropPoint->OnCustomerLeave();
    // The car is taken as soon as the customer is sent, not when it arrives, so a second customer
    // cannot be sent to it.
    EXPECT_FALSE(car->IsCarAvailable);
    EXPECT_EQ(car->AssignedCustomer(), led[0]);
    EXPECT_EQ(led[0]->GetCurrentState(), CustomerStates::MOVE_TO_CAR);
    // The agent was switched off while the customer stood in its slot and has to be on again for
    // the walk.
    EXPECT_TRUE(led[0]->m_AIAgent->enabled());
    ASSERT_EQ(dropPoint->CustomerWaitingQueue().size(), 2u);
    // The counter for the next free slot falls with the queue; otherwise the next arrival would
    // leave a gap.
    EXPECT_EQ(dropPoint->ArrangementCounter(), 2);
    EXPECT_EQ(label->text, "2/4");
    Seconds(0.35f);
    for (int i = 0; i < 2; ++i) {
        IACustomer* c = led[i + 1];
        // A tolerance of 0.05 is far tighter than the stopping distance of a walk, so moving up
        // must bring the customer right onto the slot.
        EXPECT_LT(glm::distance(c->transform().position(), Slot(i)->position()), 0.05f)
            << "moved up one slot";
        EXPECT_EQ(c->GetQueueDropPoint(), Slot(i));
        // Moving up does not change the state, so the new front customer can go to the car as soon
        // as it is free.
        EXPECT_EQ(c->GetCurrentState(), CustomerStates::WAITING_IN_DROPPOINT);
    }
}

// Puts a distant customer at the front with two nearby ones behind it, and checks that the queue
// keeps its order although the others arrive first.
TEST_F(DropPointTest, AFrontCustomerStillWalkingBlocksTheCarAndThoseBehindAreRetargeted) {
    BuildGround();
    Player({0.f, 0.f, 8.f}, 3); // the drop point looks for the player's group
    BuildDropPoint();
    // The car is free from the start, so only the front customer's walk can hold up the queue.
    car->IsCarAvailable = true;
    // The first customer is far away, so the others reach their slots first.
    IACustomer* far = WaitingCustomer("Far", {16.f, 0.f, -16.f}, Point("FarWait", {16.f, 0.f, -16.f}),
                                      Point("Exit", {15.f, 0.f, -15.f}));
    std::vector<IACustomer*> near = HelperCustomers(2);
    // Joins first and so takes slot 0, although it has the longest way to go.
    EXPECT_TRUE(dropPoint->Helper_AddCustomerInQueue(*far));
    for (IACustomer* c : near)
        EXPECT_TRUE(dropPoint->Helper_AddCustomerInQueue(*c));
    ASSERT_GT(RunUntil(
                  [&] {
                      return near[0]->GetCurrentState() == CustomerStates::WAITING_IN_DROPPOINT &&
                             near[1]->GetCurrentState() == CustomerStates::WAITING_IN_DROPPOINT;
                  },
                  10.f),
              0.f);
    ASSERT_EQ(far->GetCurrentState(), CustomerStates::MOVE_TO_DROPPOINT);
    EXPECT_TRUE(car->IsCarAvailable) << "the walking front customer holds the queue";
    EXPECT_EQ(car->AssignedCustomer(), nullptr);

    // Nobody calls OnCustomerLeave here: the front customer's arrival at its slot is enough to
    // send it on to the car.
    ASSERT_GT(RunUntil([&] { return car->AssignedCustomer() == far; }, 20.f), 0.f);
    EXPECT_EQ(far->GetCurrentState(), CustomerStates::MOVE_TO_CAR);
    Seconds(0.35f);
    // These two stood in slots 1 and 2 and have moved to 0 and 1.
    EXPECT_LT(glm::distance(near[0]->transform().position(), Slot(0)->position()), 0.05f);
    EXPECT_LT(glm::distance(near[1]->transform().position(), Slot(1)->position()), 0.05f);
}

TEST_F(DropPointTest, HelperHandOverIntoAFullQueueChangesNothing) {
    BuildGround();
    Player({0.f, 0.f, 8.f}, 3); // the drop point looks for the player's group
    BuildDropPoint(1);
    dropPoint->m_StartingQueueCapacity = 1;
    Frame();
    std::vector<IACustomer*> led = HelperCustomers(2);
    EXPECT_TRUE(dropPoint->Helper_AddCustomerInQueue(*led[0]));
    EXPECT_FALSE(dropPoint->Helper_AddCustomerInQueue(*led[0]));
    EXPECT_EQ(dropPoint->CustomerWaitingQueue().size(), 1u) << "one place per customer";
    // A refusal returns false and leaves the customer picked up, so the helper still has it.
    EXPECT_FALSE(dropPoint->Helper_AddCustomerInQueue(*led[1]));
    EXPECT_EQ(dropPoint->CustomerWaitingQueue().size(), 1u);
    EXPECT_EQ(led[1]->GetCurrentState(), CustomerStates::PICKED_UP);
    EXPECT_EQ(label->text, "1/1");
}

// Offers the drop point a customer that belongs to the player and checks that group, state, follow
// target and queue are as before.
TEST_F(DropPointTest, AHelperHandOverNeverTakesACustomerOutOfThePlayersGroup) {
    BuildGround();
    PlayerRig player = Player({0.f, 0.f, 8.f}, 3);
    BuildDropPoint();
    Frame();
    std::vector<IACustomer*> led = LeadCustomers(player, 2);
    // A helper that arrives with a customer the player has taken meanwhile is refused.
    EXPECT_FALSE(dropPoint->Helper_AddCustomerInQueue(*led[0]));
    EXPECT_EQ(player.customers->CurrentStackCounter(), 2);
    // Checks the entry itself besides the count, so a customer taken out and replaced would be
    // noticed.
    EXPECT_EQ(player.customers->m_ActiveStackList[0].Get(), led[0]);
    EXPECT_EQ(led[0]->GetCurrentState(), CustomerStates::PICKED_UP);
    EXPECT_EQ(led[0]->GetFollowTransform(), &player.body->transform());
    EXPECT_TRUE(dropPoint->CustomerWaitingQueue().empty());
    EXPECT_EQ(label->text, "0/4");
    // A helper's own customer joins.
    std::vector<IACustomer*> helpers = HelperCustomers(1);
    EXPECT_TRUE(dropPoint->Helper_AddCustomerInQueue(*helpers[0]));
    EXPECT_EQ(helpers[0]->GetCurrentState(), CustomerStates::MOVE_TO_DROPPOINT);
    EXPECT_EQ(player.customers->CurrentStackCounter(), 2);
}

// Keeps the default capacity of 4 but builds only two slots, so three customers may join and one
// has no slot of its own.
TEST_F(DropPointTest, ALargerQueueThanItsSlotsStacksTheRestOnTheLastSlot) {
    BuildGround();
    Player({0.f, 0.f, 8.f}, 3); // the drop point looks for the player's group
    BuildDropPoint(2);
    std::vector<IACustomer*> led = HelperCustomers(3);
    for (IACustomer* c : led)
        dropPoint->Helper_AddCustomerInQueue(*c);
    ASSERT_EQ(dropPoint->CustomerWaitingQueue().size(), 3u);
    // The third customer would need slot 2, which does not exist, so it shares slot 1. The
    // capacity alone decides who may join.
    EXPECT_EQ(led[2]->GetQueueDropPoint(), Slot(1));
}

} // namespace
} // namespace shoreline::customertest
