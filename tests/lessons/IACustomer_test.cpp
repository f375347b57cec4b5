// The customer's state machine: each state's entry actions, the transitions its own arrival causes, the
// picker it follows, paying, and never walking for ever.
#include "lessons/CustomerScene.h"

#include <optional>

namespace shoreline::customertest {
namespace {

using S = CustomerStates;

// What one entry action leaves behind. An unset field means "not touched": the test primes it to a value
// the action would never write and expects it unchanged.
struct EntryCase {
    // The state the test enters; it also names the test case and is printed on failure.
    S state;
    // Differs from state when the entry action itself moves on: DROP_MONEY without a counter ends
    // in RETURN_TO_EXIT within the same call.
    S endsIn;
    std::optional<bool> agentEnabled, run, drive, collider, available;
    std::optional<float> stoppingDistance, speed;
    // Not optional, because it is compared in every row; only PICKED_UP expects true.
    bool helperAssigned = false;
};

// GoogleTest finds this by argument lookup and prints the state's name on failure instead of the
// raw bytes of the row.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << EnumName(c.state); }

class CustomerEntryActions : public CustomerTest, public ::testing::WithParamInterface<EntryCase> {};

// Primes each observed field, makes one ChangeState call and compares at once. No frame runs in
// between, so everything seen comes from the entry action and not from later updates.
TEST_P(CustomerEntryActions, RunOnceOnEnteringTheState) {
    const EntryCase& c = GetParam();
    BuildGround();
    IACustomer* customer = Customer("Customer", {0.f, 0.f, 0.f});
    // Three different distances, so the value found on the agent tells which one the state chose:
    // 1.5 for waiting, 0.3 for normal walking, 1 for the exit.
    customer->m_SDWaitPoint = 1.5f;
    customer->m_SDNormal = 0.3f;
    customer->m_SDExit = 1.f;
    NavMeshAgent& agent = *customer->m_AIAgent;
    Animator& animator = *customer->m_Animator;
    Collider& collider = *customer->m_PickupCollider;
    // Matches no distance or speed in the table, so finding it afterwards shows that the field was
    // not written.
    constexpr float kUntouched = 77.f;

    // Flags start at the opposite of what the row expects: run = true primes false, run = false
    // primes true. An unset field primes true, and the check below expects that true to survive.
    agent.SetEnabled(!c.agentEnabled.value_or(false));
    animator.SetBool("Run", !c.run.value_or(false));
    animator.SetBool("Drive", !c.drive.value_or(false));
    collider.SetEnabled(!c.collider.value_or(false));
    agent.stoppingDistance = kUntouched;
    agent.speed = kUntouched;

    customer->ChangeState(c.state);

    EXPECT_EQ(customer->GetCurrentState(), c.endsIn);
    EXPECT_EQ(agent.enabled(), c.agentEnabled.value_or(true));
    EXPECT_EQ(animator.GetBool("Run"), c.run.value_or(true));
    EXPECT_EQ(animator.GetBool("Drive"), c.drive.value_or(true));
    EXPECT_EQ(collider.enabled(), c.collider.value_or(true));
    // Availability is not primed, so an unset field here means "expected false" rather than
    // "untouched".
    EXPECT_EQ(customer->IsAvailableForPickup(), c.available.value_or(false));
    EXPECT_FLOAT_EQ(agent.stoppingDistance, c.stoppingDistance.value_or(kUntouched));
    EXPECT_FLOAT_EQ(agent.speed, c.speed.value_or(kUntouched));
    EXPECT_EQ(customer->HasHelperAssigned, c.helperAssigned);
}

// Rows: state, ends in, agent, run, drive, collider, available, stopping distance, speed, helper assigned.
INSTANTIATE_TEST_SUITE_P(
    Table, CustomerEntryActions,
    ::testing::Values(
        EntryCase{S::MOVE_TO_WAITING_QUEUE, S::MOVE_TO_WAITING_QUEUE, {}, true, {}, {}, {}, 1.5f, {}},
        EntryCase{S::WAITING, S::WAITING, {}, false, {}, true, true, {}, {}},
        EntryCase{S::PICKED_UP, S::PICKED_UP, {}, {}, {}, false, false, 4.f, 10.f, true},
        EntryCase{S::DROPPED_MIDWAY, S::DROPPED_MIDWAY, {}, true, {}, {}, true, 1.5f, {}},
        EntryCase{S::DROPPED_IN_CAR, S::DROPPED_IN_CAR, {}, {}, {}, {}, {}, {}, {}},
        EntryCase{S::DROPPED_IN_WAITPOINT, S::DROPPED_IN_WAITPOINT, {}, {}, {}, {}, {}, {}, {}},
        EntryCase{S::MOVE_TO_DROPPOINT, S::MOVE_TO_DROPPOINT, {}, true, {}, {}, {}, 0.3f, 5.f},
        EntryCase{S::WAITING_IN_DROPPOINT, S::WAITING_IN_DROPPOINT, false, false, {}, {}, {}, {}, {}},
        EntryCase{S::MOVE_TO_CAR, S::MOVE_TO_CAR, true, true, {}, {}, {}, {}, {}},
        EntryCase{S::DRIVING, S::DRIVING, false, {}, true, false, {}, {}, {}},
        // Without a counter the customer has nowhere to pay and turns straight to the exit.
        EntryCase{S::RETURN_TO_LANE, S::RETURN_TO_EXIT, true, true, false, {}, {}, 1.f, {}},
        EntryCase{S::DROP_MONEY, S::RETURN_TO_EXIT, {}, true, {}, {}, {}, 1.f, {}},
        EntryCase{S::RETURN_TO_EXIT, S::RETURN_TO_EXIT, {}, true, {}, {}, {}, 1.f, {}}),
    [](const auto& testCase) { return EnumName(testCase.param.state); });

TEST_F(CustomerTest, ChangingToTheCurrentStateRunsNothing) {
    BuildGround();
    IACustomer* customer = Customer("Customer", {0.f, 0.f, 0.f});
    customer->ChangeState(S::WAITING);
    // Undoes by hand what entering WAITING did, so a second run of the entry action would show as
    // Run cleared and the collider enabled again.
    customer->m_Animator->SetBool("Run", true);
    customer->m_PickupCollider->SetEnabled(false);
    customer->ChangeState(S::WAITING);
    EXPECT_TRUE(customer->m_Animator->GetBool("Run"));
    EXPECT_FALSE(customer->m_PickupCollider->enabled());
}

TEST_F(CustomerTest, ExitDestroysTheCustomerAtTheEndOfTheFrame) {
    BuildGround();
    IACustomer* customer = Customer("Customer", {0.f, 0.f, 0.f});
    // The raw pointer must not be used once the object is destroyed; the reference can still be
    // asked and then reads as empty.
    Ref<IACustomer> ref(customer);
    customer->ChangeState(S::EXIT);
    // Destruction is deferred: the customer is still there right after the state change and goes
    // only with the frame.
    EXPECT_TRUE(ref);
    Frame();
    EXPECT_FALSE(ref);
}

TEST_F(CustomerTest, WalksToTheWaitingPointAndWaitsThereOpenForPickup) {
    BuildGround();
    PlayerRig player = Player({10.f, 0.f, 10.f});
    Transform* waitPoint = Point("Wait", {6.f, 0.f, 0.f});
    Transform* exit = Point("Exit", {-15.f, 0.f, 0.f});
    IACustomer* customer = Customer("Customer", {-6.f, 0.f, 0.f});
    customer->AssignWaitingPoint(waitPoint, exit);

    EXPECT_EQ(customer->GetCurrentState(), S::MOVE_TO_WAITING_QUEUE);
    EXPECT_EQ(customer->GetWaitingPoint(), waitPoint);
    EXPECT_EQ(customer->GetExitPoint(), exit);
    // The player is the follow target from the start, before anyone has picked the customer up.
    EXPECT_EQ(customer->GetFollowTransform(), &player.body->transform());
    EXPECT_LT(Flat(customer->m_AIAgent->destination(), waitPoint->position()), 0.1f);
    EXPECT_FALSE(customer->IsAvailableForPickup());

    // Start and wait point are 12 m apart, so arriving in under two seconds would mean it was
    // moved there rather than walking.
    const float took = RunUntil([&] { return customer->GetCurrentState() == S::WAITING; }, 10.f);
    ASSERT_GT(took, 2.f) << "it walks there first";
    // The agent halts at its stopping distance rather than on the point; 0.2 m allows for the last
    // step.
    EXPECT_LE(Flat(customer->transform().position(), waitPoint->position()), customer->m_SDWaitPoint + 0.2f);
    EXPECT_TRUE(customer->IsAvailableForPickup());
    EXPECT_TRUE(customer->m_PickupCollider->enabled());
    EXPECT_FALSE(customer->m_Animator->GetBool("Run"));
}

TEST_F(CustomerTest, PickedByThePlayerItTrailsThePlayerAndStopsShort) {
    BuildGround();
    PlayerRig player = Player({0.f, 0.f, 0.f});
    IACustomer* customer = WaitingCustomer("Customer", {4.f, 0.f, 4.f}, Point("Wait", {4.f, 0.f, 4.f}),
                                           Point("Exit", {-15.f, 0.f, 0.f}));
    // Enters the state directly, with no touch and no helper, so the follow target remains the
    // player.
    customer->ChangeStateToPickedUp();
    ASSERT_EQ(customer->GetCurrentState(), S::PICKED_UP);

    // The player walks away at 6 m/s; the customer keeps up and ends about m_SDPlayerFollow away, idle.
    Transform& body = player.body->transform();
    // 180 steps of 0.1 m take the player 18 m away in about three seconds, too far for the
    // customer to end up close by without following.
    for (int i = 0; i < 180; ++i) {
        body.SetPosition(body.position() + glm::vec3(-0.1f, 0.f, 0.f));
        Frame();
        // The limit is wider than one 0.1 m step, so a destination set from the previous frame's
        // position still passes.
        EXPECT_LT(Flat(customer->m_AIAgent->destination(), body.position()), 0.15f) << "destination follows";
    }
    // Run going off is the sign that it has stopped; the state stays PICKED_UP, so it is still
    // being led.
    const float took = RunUntil([&] { return !customer->m_Animator->GetBool("Run"); }, 5.f);
    ASSERT_GT(took, 0.f) << "it stops once close enough";
    const float gap = Flat(customer->transform().position(), body.position());
    EXPECT_LE(gap, customer->m_SDPlayerFollow + 0.3f);
    // The lower bound catches a customer that runs right up to the player instead of keeping its
    // distance.
    EXPECT_GE(gap, customer->m_SDPlayerFollow - 1.f);
    EXPECT_EQ(customer->GetCurrentState(), S::PICKED_UP);
}

TEST_F(CustomerTest, AHelperPicksACustomerStillOnItsWayAndNeverOneThePlayerLeads) {
    BuildGround();
    PlayerRig player = Player({0.f, 0.f, 0.f});
    Transform* helper = Point("Helper", {-8.f, 0.f, -8.f});
    Transform* waitPoint = Point("Wait", {10.f, 0.f, 0.f});
    Transform* exit = Point("Exit", {-15.f, 0.f, 0.f});
    std::vector<IACustomer*> picked;
    // The event belongs to the class, not to one customer, and the handler holds the local list by
    // reference, so it has to be removed before the list goes out of scope.
    IACustomer::OnCustomerPickedByPlayerEvent.Add(this, [&](IACustomer& c) { picked.push_back(&c); });

    IACustomer* walking = Customer("Walking", {-5.f, 0.f, 0.f});
    walking->AssignWaitingPoint(waitPoint, exit);
    // After five frames most of the 15 m is still ahead, so the pick happens before WAITING is
    // reached.
    Frames(5);
    EXPECT_TRUE(walking->PickedByHelper(*helper));
    EXPECT_EQ(walking->GetCurrentState(), S::PICKED_UP);
    EXPECT_EQ(walking->GetFollowTransform(), helper);
    EXPECT_TRUE(walking->HasHelperAssigned);
    // Despite the event's name, a helper's pick raises it too, and exactly once.
    EXPECT_EQ(picked, std::vector<IACustomer*>{walking});

    // The player leads this one; a helper arriving late gets nothing and raises nothing.
    IACustomer* led = WaitingCustomer("Led", {3.f, 0.f, 3.f}, Point("Wait2", {3.f, 0.f, 3.f}), exit);
    // Picks through contact with the player, where other tests call the state change directly.
    Touch(player, *led);
    ASSERT_EQ(led->GetCurrentState(), S::PICKED_UP);
    // Drops what was recorded so far, so that anything in the list afterwards comes from the
    // refused pick.
    picked.clear();
    EXPECT_FALSE(led->PickedByHelper(*helper)) << "the helper learns that its pick was refused";
    EXPECT_EQ(led->GetFollowTransform(), &player.body->transform());
    EXPECT_TRUE(picked.empty());
    IACustomer::OnCustomerPickedByPlayerEvent.Remove(this);
}

TEST_F(CustomerTest, DroppedMidwayWalksBackAndOpensItsPickupVolumeOnlyOnArrival) {
    BuildGround();
    PlayerRig player = Player({0.f, 0.f, 0.f});
    Transform* waitPoint = Point("Wait", {8.f, 0.f, 0.f});
    IACustomer* customer =
        WaitingCustomer("Customer", {8.f, 0.f, 0.f}, waitPoint, Point("Exit", {-15.f, 0.f, 0.f}));
    customer->ChangeStateToPickedUp();
    Transform& body = player.body->transform();
    // The player ends at x = -12, 20 m from the wait point, which draws the customer far enough
    // away for the walk back to mean something.
    for (int i = 0; i < 120; ++i) {
        body.SetPosition(body.position() + glm::vec3(-0.1f, 0.f, 0.f));
        Frame();
    }
    ASSERT_GT(Flat(customer->transform().position(), waitPoint->position()), 6.f);

    // PICKED_UP switched the collider off and this state leaves it off, though the customer
    // already reports itself available. WAITING switches it on again, so the volume stays closed
    // during the walk back.
    customer->ChangeState(S::DROPPED_MIDWAY);
    EXPECT_TRUE(customer->IsAvailableForPickup());
    EXPECT_FALSE(customer->m_PickupCollider->enabled());
    EXPECT_TRUE(customer->m_Animator->GetBool("Run"));
    ASSERT_GT(RunUntil([&] { return customer->GetCurrentState() == S::WAITING; }, 10.f), 0.f);
    EXPECT_LE(Flat(customer->transform().position(), waitPoint->position()), customer->m_SDWaitPoint + 0.2f);
    EXPECT_TRUE(customer->m_PickupCollider->enabled());
    // Entering PICKED_UP sets this even when the player does the picking, and neither the drop nor
    // the return to WAITING clears it.
    EXPECT_TRUE(customer->HasHelperAssigned) << "never reserved for a helper again";
}

TEST_F(CustomerTest, PaysAtTheCounterAfterTurningToTheExitThenLeaves) {
    BuildGround();
    engine->BeginBatch();
    GameObject& counterObject = engine->CreateGameObject("Counter");
    auto& counter = counterObject.AddComponent<FakeCashCounter>();
    engine->EndBatch();
    counter.standHere = Point("PayHere", {6.f, 0.f, 6.f});
    Transform* exit = Point("Exit", {-12.f, 0.f, 6.f});
    IACustomer* customer = Customer("Customer", {0.f, 0.f, 0.f});
    // Only the exit matters here, so there is no waiting point.
    customer->AssignWaitingPoint(nullptr, exit);
    Ref<IACustomer> ref(customer);
    // Starts from the state of a customer in the car: Drive set and agent disabled. The checks
    // after the counter is assigned then show that RETURN_TO_LANE reverses both.
    customer->ChangeState(S::DRIVING);
    customer->m_AIAgent->SetEnabled(false);

    // With a counter the customer stays in RETURN_TO_LANE and walks to pay; without one, the table
    // above has it turn to the exit at once. The 7 must reach the counter as the payment's count.
    customer->AssignCashCounter(&counter, 7);
    EXPECT_EQ(customer->GetCurrentState(), S::RETURN_TO_LANE);
    EXPECT_FALSE(customer->m_Animator->GetBool("Drive"));
    EXPECT_TRUE(customer->m_AIAgent->enabled());
    ASSERT_GT(RunUntil([&] { return !counter.payments.empty(); }, 10.f), 0.f);
    ASSERT_EQ(counter.payments.size(), 1u);
    const FakeCashCounter::Payment& paid = counter.payments[0];
    EXPECT_EQ(paid.count, 7);
    EXPECT_LE(Flat(paid.at, counter.standHere->position()), customer->m_SDNormal + 0.2f)
        << "coins at its feet";
    // The fake notes the payer's state during the payment call, so the change to RETURN_TO_EXIT
    // has to come before the counter is called, not after.
    EXPECT_EQ(paid.payerState, S::RETURN_TO_EXIT) << "already turned to the exit";
    EXPECT_TRUE(paid.payerRunning);

    ASSERT_GT(RunUntil([&] { return !ref; }, 15.f), 0.f) << "walks out and is destroyed";
    // Checked again once the customer is gone: the walk out must not pay a second time.
    EXPECT_EQ(counter.payments.size(), 1u);
}

TEST_F(CustomerTest, ManyCustomersSentToOneWaitingPointAllEndUpWaiting) {
    BuildGround();
    Transform* waitPoint = Point("Wait", {0.f, 0.f, 0.f});
    Transform* exit = Point("Exit", {-15.f, 0.f, 0.f});
    std::vector<IACustomer*> crowd;
    for (int i = 0; i < 8; ++i) {
        // Starts are 3 m apart along one line, from x = -12 to x = 9, so the customers reach the
        // point from different sides and at different times.
        IACustomer* c = Customer("Customer" + std::to_string(i), {-12.f + 3.f * i, 0.f, 12.f});
        c->m_SDWaitPoint = 0.3f; // far less room than the crowd needs
        c->AssignWaitingPoint(waitPoint, exit);
        crowd.push_back(c);
    }
    // Eight customers can't all stand within 0.3 m of one point, so becoming WAITING can't depend
    // on reaching the stopping distance alone.
    const float took = RunUntil(
        [&] {
            return std::all_of(crowd.begin(), crowd.end(),
                               [](IACustomer* c) { return c->GetCurrentState() == S::WAITING; });
        },
        30.f);
    EXPECT_GT(took, 0.f) << "a customer kept from the point by the others still becomes available";
    // Bounds the tolerance: one that gives up must still be near the point, not somewhere along
    // the way.
    for (IACustomer* c : crowd)
        EXPECT_LT(Flat(c->transform().position(), waitPoint->position()), 5.f) << c->gameObject().name;
}

TEST_F(CustomerTest, AQueueWhoseDropPointVanishedIsLeftForTheExit) {
    BuildGround();
    engine->BeginBatch();
    GameObject& dropObject = engine->CreateGameObject("DropPoint");
    auto& dropPoint = dropObject.AddComponent<CustomerDropPoint>();
    engine->EndBatch();
    IACustomer* customer = Customer("Customer", {0.f, 0.f, 0.f});
    Transform* exit = Point("Exit", {-10.f, 0.f, 0.f});
    Transform* slot = Point("Slot", {5.f, 0.f, 0.f});
    customer->AssignWaitingPoint(nullptr, exit);
    // Sends the customer to its slot 5 m away in MOVE_TO_DROPPOINT, with the drop point still
    // alive.
    customer->AddToWaitingQueue(slot, dropPoint);
    Destroy(dropObject);
    // Lets the deferred destruction happen while the customer is still walking, so it finds the
    // drop point gone when it arrives.
    Frame();
    ASSERT_GT(RunUntil([&] { return customer->GetCurrentState() != S::MOVE_TO_DROPPOINT; }, 10.f), 0.f);
    EXPECT_EQ(customer->GetCurrentState(), S::RETURN_TO_EXIT);
    EXPECT_LT(Flat(customer->transform().position(), slot->position()), 2.f) << "it got to its slot first";
    // The place, not only the state: it walks to the exit and is destroyed there, not on its slot.
    Ref<IACustomer> alive(*customer);
    // Copied on every check, because the customer can't be asked for its position once destroyed;
    // the last value is where it was shortly before it went. Slot and exit are 15 m apart, so the
    // 2 m limit can't confuse them.
    glm::vec3 last = customer->transform().position();
    ASSERT_GT(RunUntil(
                  [&] {
                      if (IACustomer* c = alive.Get()) last = c->transform().position();
                      return !alive;
                  },
                  30.f),
              0.f);
    EXPECT_LT(Flat(last, exit->position()), 2.f);
}

} // namespace
} // namespace shoreline::customertest
