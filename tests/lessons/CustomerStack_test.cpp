// The player's customer stack: capacity and marker, pickup order, hand-out, dropping everyone, clearing,
// and one haptic per pickup and hand-out.
#include "lessons/CustomerScene.h"

namespace shoreline::customertest {
namespace {

// Brings customers to the point where they can be picked, passes them to the player's trigger
// handler, and reads back the stack's count, list, full flag, marker, animator and haptics. The
// fixture lays the ground and the exit before each test; the test then builds the player, steps a
// frame and makes its customers, which itself steps the engine until each one waits. Except where
// a dropped customer walks back, no frame passes between the touches and the checks, so they see
// the direct effect of each call.
class CustomerStackTest : public CustomerTest {
protected:
    // The base SetUp has to run first: it creates the engine that the ground and the exit point
    // are made in.
    void SetUp() override {
        CustomerTest::SetUp();
        BuildGround();
        exit = Point("Exit", {-15.f, 0.f, 15.f});
    }
    // The customer starts on its own waiting point, so it has next to no way to walk but still
    // reaches WAITING through the normal states. At z = 6 it is out of the player's reach, and
    // only an explicit Touch picks it.
    IACustomer* Waiting(const std::string& name, float x) {
        return WaitingCustomer(name, {x, 0.f, 6.f}, Point(name + "Wait", {x, 0.f, 6.f}), exit);
    }
    Transform* exit = nullptr;
};

TEST_F(CustomerStackTest, CapacityIsStartingCapacityPlusOneAndTheFullStackShowsItsMarker) {
    PlayerRig player = Player({0.f, 0.f, 0.f}, 2);
    Frame();
    // A starting capacity of 2 gives room for 3, so the first two touches below leave the stack
    // open and the third fills it.
    EXPECT_EQ(player.customers->MaxStackCounter(), 3);
    std::vector<IACustomer*> waiting = {Waiting("A", -6.f), Waiting("B", -2.f), Waiting("C", 2.f),
                                        Waiting("D", 6.f)};

    for (int i = 0; i < 2; ++i) {
        Touch(player, *waiting[i]);
        EXPECT_FALSE(player.customers->HasReachedMaxLimit);
        EXPECT_FALSE(player.marker->activeSelf());
    }
    Touch(player, *waiting[2]);
    EXPECT_TRUE(player.customers->HasReachedMaxLimit);
    EXPECT_TRUE(player.marker->activeSelf());
    // The marker stands four steps of 0.5 up, one step more than the three customers carried, so y
    // = 2.
    EXPECT_EQ(player.marker->transform().localPosition, glm::vec3(0.f, 4 * 0.5f, 0.f));

    Touch(player, *waiting[3]);
    EXPECT_EQ(waiting[3]->GetCurrentState(), CustomerStates::WAITING) << "a fourth stays in the waiting area";
    EXPECT_EQ(player.customers->CurrentStackCounter(), 3);
    // Four lines match the four touches, not the three customers taken.
    EXPECT_EQ(CountLines("Picked Customer"), 4);
}

TEST_F(CustomerStackTest, HandsCustomersOutInPickupOrder) {
    PlayerRig player = Player({0.f, 0.f, 0.f}, 2);
    Frame();
    IACustomer* a = Waiting("A", 4.f);
    IACustomer* b = Waiting("B", -4.f);
    IACustomer* c = Waiting("C", 0.f);
    // C stands nearest to the player but is touched last, so handing out by distance instead of by
    // pickup order would return the wrong customer first.
    for (IACustomer* x : {a, b, c})
        Touch(player, *x);
    ASSERT_EQ(player.customers->m_ActiveStackList.size(), 3u);

    EXPECT_EQ(player.customers->GetCustomerFromStack(), a);
    EXPECT_FALSE(player.customers->HasReachedMaxLimit) << "one out of a full stack reopens it";
    EXPECT_FALSE(player.marker->activeSelf());
    EXPECT_EQ(player.customers->GetCustomerFromStack(), b);
    EXPECT_EQ(player.customers->GetCustomerFromStack(), c);
    EXPECT_EQ(player.customers->CurrentStackCounter(), 0);
    // An empty stack answers with null, and the counter must stay at 0 instead of going to -1.
    EXPECT_EQ(player.customers->GetCustomerFromStack(), nullptr);
    EXPECT_EQ(player.customers->CurrentStackCounter(), 0) << "an empty stack changes nothing";
}

TEST_F(CustomerStackTest, LeadingCustomersShowsInThePlayersPoseUntilTheLastIsHandedOut) {
    PlayerRig player = Player({0.f, 0.f, 0.f}, 2);
    Frame();
    IACustomer* a = Waiting("A", 4.f);
    IACustomer* b = Waiting("B", -4.f);
    EXPECT_FALSE(player.animator->GetBool(CustomerStackManager::kCustomerCarryParameter));
    Touch(player, *a);
    EXPECT_TRUE(player.animator->GetBool(CustomerStackManager::kCustomerCarryParameter));
    Touch(player, *b);
    ASSERT_EQ(player.customers->GetCustomerFromStack(), a);
    EXPECT_TRUE(player.animator->GetBool(CustomerStackManager::kCustomerCarryParameter)) << "b still follows";
    ASSERT_EQ(player.customers->GetCustomerFromStack(), b);
    EXPECT_FALSE(player.animator->GetBool(CustomerStackManager::kCustomerCarryParameter));
}

TEST_F(CustomerStackTest, AHandOutFromAFullStackLetsTheNextPickupIn) {
    // A starting capacity of 0 leaves room for one, so a alone fills the stack. The refused touch
    // leaves b waiting, and the same touch succeeds once a is handed out.
    PlayerRig player = Player({0.f, 0.f, 0.f}, 0);
    Frame();
    IACustomer* a = Waiting("A", 3.f);
    IACustomer* b = Waiting("B", -3.f);
    Touch(player, *a);
    Touch(player, *b);
    EXPECT_EQ(b->GetCurrentState(), CustomerStates::WAITING);
    player.customers->GetCustomerFromStack();
    Touch(player, *b);
    EXPECT_EQ(b->GetCurrentState(), CustomerStates::PICKED_UP);
    EXPECT_TRUE(player.customers->HasReachedMaxLimit);
}

TEST_F(CustomerStackTest, RemovingACustomerThatIsNotCarriedLeavesTheCountAlone) {
    PlayerRig player = Player({0.f, 0.f, 0.f}, 2);
    Frame();
    IACustomer* a = Waiting("A", 3.f);
    IACustomer* stranger = Waiting("B", -3.f);
    Touch(player, *a);
    // The count may only fall for a customer that is in the list; otherwise it would read 0 here
    // while a is still carried.
    player.customers->RemoveCustomerFromStack(*stranger);
    EXPECT_EQ(player.customers->CurrentStackCounter(), 1);
    player.customers->RemoveCustomerFromStack(*a);
    EXPECT_EQ(player.customers->CurrentStackCounter(), 0);
    EXPECT_TRUE(player.customers->m_ActiveStackList.empty());
}

TEST_F(CustomerStackTest, DroppingEveryoneSendsThemBackToBePickedAgain) {
    PlayerRig player = Player({0.f, 0.f, 0.f}, 1);
    Frame();
    IACustomer* a = Waiting("A", 3.f);
    IACustomer* b = Waiting("B", -3.f);
    Touch(player, *a);
    Touch(player, *b);
    ASSERT_TRUE(player.customers->HasReachedMaxLimit);
    player.animator->SetBool(CustomerStackManager::kCustomerCarryParameter, true);
    // 0.7 is neither off nor fully on, so any write to this weight during the drop would show in
    // the check below.
    player.animator->SetLayerWeight(1, 0.7f);
    // One of them is lifted off the ground and held by something.
    b->transform().SetParent(&player.body->transform(), true);
    // The lift comes after the parenting and is set in world space, leaving b a full unit up. The
    // drop has to undo both: detach it and put it back at height 0.
    b->transform().SetPosition(b->transform().position() + glm::vec3(0.f, 1.f, 0.f));

    player.customers->DropAllCustomersDown();
    for (IACustomer* x : {a, b}) {
        EXPECT_EQ(x->GetCurrentState(), CustomerStates::DROPPED_MIDWAY);
        EXPECT_TRUE(x->IsAvailableForPickup());
        EXPECT_EQ(x->transform().parent(), nullptr);
        EXPECT_NEAR(x->transform().position().y, 0.f, 1e-4f);
    }
    EXPECT_EQ(player.customers->CurrentStackCounter(), 0);
    EXPECT_FALSE(player.customers->HasReachedMaxLimit);
    EXPECT_FALSE(player.marker->activeSelf());
    EXPECT_FALSE(player.animator->GetBool(CustomerStackManager::kCustomerCarryParameter));
    EXPECT_FLOAT_EQ(player.animator->GetLayerWeight(1), 0.7f) << "the carry layer is the cone stack's too";

    // A dropped customer finds its way back to WAITING without being given a waiting point again.
    ASSERT_GT(RunUntil([&] { return a->GetCurrentState() == CustomerStates::WAITING; }, 10.f), 0.f);
    Touch(player, *a);
    EXPECT_EQ(a->GetCurrentState(), CustomerStates::PICKED_UP);
    EXPECT_EQ(a->GetFollowTransform(), &player.body->transform());
}

TEST_F(CustomerStackTest, ClearingForgetsTheCustomersWithoutTouchingThem) {
    PlayerRig player = Player({0.f, 0.f, 0.f}, 0);
    Frame();
    IACustomer* a = Waiting("A", 3.f);
    Touch(player, *a);
    player.animator->SetBool(CustomerStackManager::kCustomerCarryParameter, true);
    player.animator->SetLayerWeight(1, 1.f);
    player.customers->ClearStack();
    // Unlike a drop, clearing leaves the customer's own state as it was; only the player's side is
    // reset.
    EXPECT_EQ(a->GetCurrentState(), CustomerStates::PICKED_UP);
    EXPECT_EQ(player.customers->CurrentStackCounter(), 0);
    EXPECT_FALSE(player.customers->HasReachedMaxLimit);
    EXPECT_FALSE(player.marker->activeSelf());
    EXPECT_FALSE(player.animator->GetBool(CustomerStackManager::kCustomerCarryParameter));
    // Clearing also takes the carry layer down to 0, whereas dropping everyone leaves its weight
    // alone.
    EXPECT_FLOAT_EQ(player.animator->GetLayerWeight(1), 0.f);
}

TEST_F(CustomerStackTest, EachPickupAndHandOutQueuesOneLightHaptic) {
    PlayerRig player = Player({0.f, 0.f, 0.f}, 2);
    Frame();
    IACustomer* a = Waiting("A", 3.f);
    IACustomer* b = Waiting("B", -3.f);
    // The counter keeps running, so the test compares the difference: two pickups and one hand-out
    // make 3.
    const int before = haptics->HapticCount();
    Touch(player, *a);
    Touch(player, *b);
    player.customers->GetCustomerFromStack();
    EXPECT_EQ(haptics->HapticCount() - before, 3);
}

TEST_F(CustomerStackTest, APickupRaisesTheSharedPickedEventOnce) {
    PlayerRig player = Player({0.f, 0.f, 0.f}, 2);
    Frame();
    IACustomer* a = Waiting("A", 3.f);
    std::vector<IACustomer*> picked;
    // The event is shared by all customers and outlives the test, while the listener writes to a
    // local vector. It has to be removed before the test returns, so no ASSERT, which could return
    // early, may stand between Add and Remove.
    IACustomer::OnCustomerPickedByPlayerEvent.Add(this, [&](IACustomer& c) { picked.push_back(&c); });
    Touch(player, *a);
    // The second touch meets a customer already picked, so it must neither raise the event nor
    // count again.
    Touch(player, *a);
    IACustomer::OnCustomerPickedByPlayerEvent.Remove(this);
    EXPECT_EQ(picked, std::vector<IACustomer*>{a});
    EXPECT_EQ(player.customers->CurrentStackCounter(), 1);
}

} // namespace
} // namespace shoreline::customertest
