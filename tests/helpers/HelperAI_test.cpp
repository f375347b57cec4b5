// The helper's state machine on the test beach: every transition and what triggers it, as one table of
// jobs with the states they pass through, plus the answers to a refused pick, a station that goes away,
// a way that is blocked, and a storage that runs short.
#include "helpers/HelperScene.h"

namespace shoreline::test {
namespace {

// One row of the job table. The test calls `give` once, then `during` before each test for the end
// of the job, then compares the trail, and runs `check` last. `during` and `check` may be null.
struct StateCase {
    const char* name;
    // Hands the job out; returns the helper under test.
    std::function<void(HelperSceneTest&, HelperAI&)> give;
    // Runs after the job is given, each frame, until the helper is idle again.
    std::function<void(HelperSceneTest&, HelperAI&)> during;
    // Includes the IDLE before the job and the IDLE that ends it, so a full trail has at least two
    // entries.
    std::vector<HelperState> trail;
    std::function<void(HelperSceneTest&, HelperAI&)> check;
};

// The scene fixture gives the beach and its helpers; the parameter interface supplies the row
// through GetParam.
class HelperStatesTest : public HelperSceneTest, public ::testing::WithParamInterface<StateCase> {};

using S = HelperState;

// The customer job's reserving step, as the dispatcher does it.
IACustomer* Reserve(HelperSceneTest&, IACustomer* customer) {
    customer->HasHelperAssigned = true;
    return customer;
}

// Builds the expected list for a whole lane: 3 states to load, 10 for five drops, 3 to fetch more,
// 6 for three drops and 2 to finish, 24 in all.
std::vector<S> ConeTrail() {
    // 8 slots from a storage of 8: five cones, back for the other three, then a full lane.
    std::vector<S> t{S::IDLE, S::MOVE_TO_CONE_STORAGE, S::PICKUP_CONES};
    for (int i = 0; i < 5; ++i)
        t.insert(t.end(), {S::MOVE_TO_CONE_PLACEHOLDER, S::DROP_CONE});
    // After its last cone the helper enters the walking state once more with nothing to place, and
    // from there turns back to the storage.
    t.insert(t.end(), {S::MOVE_TO_CONE_PLACEHOLDER, S::MOVE_TO_CONE_STORAGE, S::PICKUP_CONES});
    for (int i = 0; i < 3; ++i)
        t.insert(t.end(), {S::MOVE_TO_CONE_PLACEHOLDER, S::DROP_CONE});
    // The same extra entry, but with no open slot left, so the job ends here instead of leading to
    // another load.
    t.insert(t.end(), {S::MOVE_TO_CONE_PLACEHOLDER, S::IDLE});
    return t;
}

// The result becomes part of the test's name, so each row's name must be unique and made of
// letters, digits or underscores, without spaces.
std::string CaseName(const ::testing::TestParamInfo<StateCase>& info) { return info.param.name; }

TEST_P(HelperStatesTest, PassesThroughItsStatesInOrderAndEndsAvailable) {
    const StateCase& c = GetParam();
    Boot();
    // With the dispatcher held, the job from `give` is the only one; a job of its own would add
    // states to the trail.
    HoldDispatcher();
    HelperAI* helper = Hire(1).at(0);
    ASSERT_EQ(helper->GetCurrentHelperState(), S::IDLE);
    ASSERT_TRUE(helper->IsAvailable);
    Seconds(0.5f);
    // Recording starts before the job is given, so that the trail begins with IDLE.
    const size_t trail = Record(*helper);
    c.give(*this, *helper);
    // A helper may be available only while it is idle. The condition also lets through a job that
    // has already ended by the time `give` returns.
    EXPECT_FALSE(helper->IsAvailable && helper->GetCurrentHelperState() != S::IDLE) << "busy while on a job";
    // The result is the time taken and is above zero only if the condition came true within the
    // limit.
    const float took = RunUntil(
        [&] {
            if (c.during) c.during(*this, *helper);
            // The helper is idle at the start too, so the state alone would end the wait at once;
            // a second trail entry proves that the job began.
            return Trail(trail).size() > 1 && helper->GetCurrentHelperState() == S::IDLE;
        },
        120.f);
    ASSERT_GT(took, 0.f) << "still in " << EnumName(helper->GetCurrentHelperState());
    std::string seen;
    for (S s : Trail(trail))
        seen += EnumName(s) + " ";
    EXPECT_EQ(Trail(trail), c.trail) << seen;
    EXPECT_TRUE(helper->IsAvailable);
    EXPECT_EQ(helper->m_AssignedDrivingLane.Get(), nullptr) << "never idle while holding a lane";
    EXPECT_FALSE(lane1->LaneHasHelperAssigned);
    // The row that destroys the second lane sets this pointer to null, and there is no flag left
    // to read then.
    if (lane2) {
        EXPECT_FALSE(lane2->LaneHasHelperAssigned);
    }
    // This holds for the jobs that are given up as well: a helper that had loaded cones must have
    // got rid of them before it is idle again.
    EXPECT_TRUE(helper->GetConesInStackList().empty());
    EXPECT_FALSE(helper->GetAnimator()->GetBool("Carry"));
    if (c.check) c.check(*this, *helper);
}

// The lambdas are only stored here. They run inside the test after Boot, when the scene objects
// they use exist.
const StateCase kCases[] = {
    {"ACustomerToAnEmptyQueue",
     [](HelperSceneTest& t, HelperAI& h) {
         IACustomer* customer = Reserve(t, t.WaitingCustomer());
         // With no car to take, the delivered customer is still in the queue when the check reads
         // it.
         t.lane1->m_CustomerDropPoint->m_CarController->IsCarAvailable = false;
         h.HelpCustomers(*t.lane1, t.lane1->AssignedCustomerDropPoint(), *customer);
         // The lane must be reserved as soon as the job is given, not when the helper arrives.
         EXPECT_TRUE(t.lane1->LaneHasHelperAssigned);
     },
     [](HelperSceneTest&, HelperAI& h) {
         // Only on this walk does the helper lead a customer, so the group and the animator flag
         // are tested in this state alone.
         if (h.GetCurrentHelperState() == S::MOVE_TO_CAR_DROP) {
             EXPECT_EQ(h.m_CustomerStackManager->CurrentStackCounter(), 1);
             EXPECT_TRUE(h.GetAnimator()->GetBool("CustomerCarry")) << "leads as the player does";
         }
     },
     {S::IDLE, S::MOVE_TO_CUSTOMER, S::PICKUP_CUSTOMER, S::MOVE_TO_CAR_DROP, S::DROP_CUSTOMER, S::IDLE},
     [](HelperSceneTest& t, HelperAI& h) {
         const auto& queue = t.lane1->AssignedCustomerDropPoint()->CustomerWaitingQueue();
         ASSERT_EQ(queue.size(), 1u);
         // The job ends when the customer is handed over; the customer may still be walking to its
         // place.
         EXPECT_EQ(queue[0]->GetCurrentState(), CustomerStates::MOVE_TO_DROPPOINT);
         EXPECT_EQ(h.m_CustomerStackManager->CurrentStackCounter(), 0);
         EXPECT_FALSE(h.GetAnimator()->GetBool("CustomerCarry"));
         // The trail has no MOVE_TO_IDLE, so the helper must still be near the stop point and not
         // at its post.
         EXPECT_LT(
             HelperSceneTest::Flat(h.transform().position(),
                                   t.lane1->AssignedCustomerDropPoint()->GetHelperStopPoint()->position()),
             2.5f)
             << "stays where the job ended";
     }},
    {"APickRefusedBecauseThePlayerTookTheCustomer",
     [](HelperSceneTest& t, HelperAI& h) {
         IACustomer* customer = Reserve(t, t.WaitingCustomer());
         h.HelpCustomers(*t.lane1, t.lane1->AssignedCustomerDropPoint(), *customer);
         // The player's body touches the customer before the helper gets there.
         t.player->OnTriggerEnter(*customer->m_PickupCollider);
         // The touch is called directly and takes effect at once, so the customer is already
         // following the player before the helper takes its first step.
         ASSERT_EQ(customer->GetFollowTransform(), &t.player->transform());
     },
     nullptr,
     {S::IDLE, S::MOVE_TO_CUSTOMER, S::PICKUP_CUSTOMER, S::IDLE},
     [](HelperSceneTest& t, HelperAI& h) {
         auto* group = t.player->CustomerStackManager();
         ASSERT_EQ(group->CurrentStackCounter(), 1) << "still the player's";
         IACustomer* customer = group->m_ActiveStackList[0].Get();
         EXPECT_EQ(customer->GetFollowTransform(), &t.player->transform());
         EXPECT_EQ(customer->GetCurrentState(), CustomerStates::PICKED_UP);
         // The helper still walks up and tries; the refusal is counted, and nobody is added to its
         // own group or to the lane's queue.
         EXPECT_EQ(h.PicksRefused(), 1);
         EXPECT_EQ(h.m_CustomerStackManager->CurrentStackCounter(), 0);
         EXPECT_TRUE(t.lane1->AssignedCustomerDropPoint()->CustomerWaitingQueue().empty());
     }},
    {"ACustomerThatLeftBeforeThePick",
     [](HelperSceneTest& t, HelperAI& h) {
         IACustomer* customer = Reserve(t, t.WaitingCustomer());
         h.HelpCustomers(*t.lane1, t.lane1->AssignedCustomerDropPoint(), *customer);
         // The customer goes away after the job was accepted. The helper must notice that at the
         // pick and count it as a refusal, just as when the player was faster.
         Destroy(customer->gameObject());
     },
     nullptr,
     {S::IDLE, S::MOVE_TO_CUSTOMER, S::PICKUP_CUSTOMER, S::IDLE},
     [](HelperSceneTest&, HelperAI& h) { EXPECT_EQ(h.PicksRefused(), 1); }},
    {"ConesUntilTheLaneIsFull",
     [](HelperSceneTest& t, HelperAI& h) { h.HelpConePlacement(*t.lane1, *t.storage); },
     [](HelperSceneTest&, HelperAI& h) {
         EXPECT_LE(h.GetConesInStackList().size(), static_cast<size_t>(HelperAI::MAX_CONES_CARRIED));
         // The counter and the stack must agree in every frame of the job, through pickups and
         // drops alike.
         EXPECT_EQ(h.ConeArrangementCounter(), static_cast<int>(h.GetConesInStackList().size()));
         // An empty stack is left out because the flag need not be set then; that it is off at the
         // end is tested for all rows.
         if (!h.GetConesInStackList().empty()) {
             EXPECT_TRUE(h.GetAnimator()->GetBool("Carry"));
         }
     },
     ConeTrail(),
     [](HelperSceneTest& t, HelperAI&) {
         EXPECT_EQ(t.FilledSlots(*t.lane1), 8);
         EXPECT_TRUE(t.lane1->IsLaneReadyWithCones());
     }},
    {"AnEmptyStorage",
     [](HelperSceneTest& t, HelperAI& h) {
         // Already standing at the storage, the helper has next to no way to walk and reaches the
         // pickup soon after the storage is emptied.
         t.Warp(h, t.storage->GetHelperPosition()->position());
         t.Seconds(0.2f);
         // Takes cones until the storage returns null, which is its answer when it has none to
         // give, and hides each one.
         while (IStackableItem* cone = t.storage->Helper_GiveCone())
             cone->gameObject().SetActive(false);
         h.HelpConePlacement(*t.lane1, *t.storage);
     },
     nullptr,
     {S::IDLE, S::MOVE_TO_CONE_STORAGE, S::PICKUP_CONES, S::IDLE},
     [](HelperSceneTest& t, HelperAI& h) {
         EXPECT_EQ(t.FilledSlots(*t.lane1), 0);
         EXPECT_LT(
             HelperSceneTest::Flat(h.transform().position(), t.storage->GetHelperPosition()->position()),
             2.5f)
             << "idle at the storage";
     }},
    {"ALaneClosedWhileWalking",
     [](HelperSceneTest& t, HelperAI& h) { h.HelpConePlacement(*t.lane2, *t.storage); },
     [](HelperSceneTest& t, HelperAI& h) {
         // Waits until the helper has loaded and is on its way, so it is carrying cones when the
         // lane closes. Testing activeSelf makes the closing happen only once.
         if (h.GetCurrentHelperState() == S::MOVE_TO_CONE_PLACEHOLDER && t.lane2->gameObject().activeSelf())
             t.lane2->gameObject().SetActive(false);
     },
     {S::IDLE, S::MOVE_TO_CONE_STORAGE, S::PICKUP_CONES, S::MOVE_TO_CONE_PLACEHOLDER, S::MOVE_TO_IDLE,
      S::IDLE},
     [](HelperSceneTest& t, HelperAI& h) {
         // Arrival is not exact: the helper may stop short by its stopping distance, and the
         // arrival tolerance comes on top of that.
         EXPECT_LT(HelperSceneTest::Flat(h.transform().position(), h.GetIdlePoint()->position()),
                   h.GetStoppingDistanceNormal() + h.m_ArrivalTolerance)
             << "back at its post";
         EXPECT_EQ(h.JobsGivenUpStationGone(), 1);
         t.lane2->gameObject().SetActive(true);
     }},
    {"ALaneDestroyedWhileWalking",
     [](HelperSceneTest& t, HelperAI& h) { h.HelpConePlacement(*t.lane2, *t.storage); },
     [](HelperSceneTest& t, HelperAI& h) {
         // The pointer is cleared right after Destroy, so that the next frame does not destroy the
         // lane again and the shared checks skip it.
         if (h.GetCurrentHelperState() == S::MOVE_TO_CONE_PLACEHOLDER && t.lane2) {
             Destroy(t.lane2->gameObject());
             t.lane2 = nullptr;
         }
     },
     {S::IDLE, S::MOVE_TO_CONE_STORAGE, S::PICKUP_CONES, S::MOVE_TO_CONE_PLACEHOLDER, S::MOVE_TO_IDLE,
      S::IDLE},
     nullptr},
    {"NoWayToTheStorage",
     [](HelperSceneTest& t, HelperAI& h) {
         // The storage's stand is moved far off the beach, where no path leads.
         t.storage->GetHelperPosition()->SetPosition({0.f, 0.f, -400.f});
         // The job is accepted although no path exists. The helper finds this out while in the
         // walking state and becomes idle where it stands, without a walk home.
         h.HelpConePlacement(*t.lane1, *t.storage);
     },
     nullptr,
     {S::IDLE, S::MOVE_TO_CONE_STORAGE, S::IDLE},
     [](HelperSceneTest& t, HelperAI& h) {
         // Unreachable stations are counted apart from stations that went away, so the two reasons
         // for giving up can be told from each other.
         EXPECT_EQ(h.JobsGivenUpUnreachable(), 1);
         EXPECT_EQ(h.UnreachableLane(), t.lane1) << "offered other lanes for a while";
     }},
};

// The prefix, the fixture and the row's name together give names such as
// Jobs/HelperStatesTest.PassesThroughItsStatesInOrderAndEndsAvailable/AnEmptyStorage.
INSTANTIATE_TEST_SUITE_P(Jobs, HelperStatesTest, ::testing::ValuesIn(kCases), CaseName);

class HelperAITest : public HelperSceneTest {};

TEST_F(HelperAITest, AStorageWithThreeConesGivesThreeAndAFilledSlotIsSkipped) {
    Boot();
    HoldDispatcher();
    HelperAI* helper = Hire(1).at(0);
    Warp(*helper, storage->GetHelperPosition()->position());
    Seconds(0.2f);
    ConePool* pool = ConePool::FromScene();
    const ConeCensus before = ConeCensus::Take(*pool);
    // Five of the eight cones are taken out, which leaves fewer than a full load. The result is
    // used without a null check, so the storage must hold at least five here.
    for (int i = 0; i < 5; ++i)
        storage->Helper_GiveCone()->gameObject().SetActive(false);
    ASSERT_EQ(storage->ConesInStorage().size(), 3u);
    helper->HelpConePlacement(*lane1, *storage);
    ASSERT_GT(RunUntil([&] { return helper->GetCurrentHelperState() == S::MOVE_TO_CONE_PLACEHOLDER; }, 5.f),
              0.f);
    // The helper sets off with what there is instead of waiting for a full load of five.
    EXPECT_EQ(helper->GetConesInStackList().size(), 3u);
    EXPECT_EQ(helper->ConeArrangementCounter(), 3);
    // Cones fly into the slots from the bottom.
    Seconds(0.3f);
    // The cone at index i belongs at arrangement i, so the order of the stack is also the order of
    // the places.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_LT(glm::distance(helper->GetConesInStackList()[i]->transform().localPosition,
                                helper->m_ConeArrangements[i]->localPosition),
                  0.01f);
    // The player fills the slot the helper walks to: the helper keeps its cone for the next one.
    ConePlaceholder* target = helper->m_AssignedConePlaceholder.Get();
    ASSERT_NE(target, nullptr);
    IStackableItem* players = pool->GetItemFromPool(target->GetConeTypeRequired());
    players->gameObject().SetActive(true);
    target->AddConeInPlace(*players, true);
    // Either event shows that the helper has dealt with the taken slot: it arrived there to drop,
    // or it chose another. The checks below must hold in both cases.
    ASSERT_GT(RunUntil(
                  [&] {
                      return helper->GetCurrentHelperState() == S::DROP_CONE ||
                             helper->m_AssignedConePlaceholder.Get() != target;
                  },
                  20.f),
              0.f);
    Seconds(0.1f);
    EXPECT_EQ(helper->GetConesInStackList().size(), 3u) << "kept its cone";
    EXPECT_NE(helper->m_AssignedConePlaceholder.Get(), target);
    // The player's cone and the helper's three fill only four slots, so the other four need at
    // least one more trip to the storage.
    ASSERT_GT(RunUntil([&] { return FilledSlots(*lane1) == 8 && helper->GetCurrentHelperState() == S::IDLE; },
                       90.f),
              0.f);
    const ConeCensus after = ConeCensus::Take(*pool);
    // Compares with the count taken at the start, so a cone that was lost or counted twice on the
    // way would show up here.
    EXPECT_TRUE(after.ProblemsSince(before).empty()) << after.Summary();
    EXPECT_EQ(after.Count(ConeType::ORANGE, ConePlace::PLACEHOLDER), 8);
}

TEST_F(HelperAITest, LeftOverConesGoBackToThePoolWhenTheLaneIsFull) {
    Boot();
    HoldDispatcher();
    HelperAI* helper = Hire(1).at(0);
    ConePool* pool = ConePool::FromScene();
    // The player has filled all but two slots.
    for (size_t i = 0; i < 6; ++i) {
        ConePlaceholder* slot = lane1->m_ConePlaceholdersInLane[i].Get();
        IStackableItem* cone = pool->GetItemFromPool(slot->GetConeTypeRequired());
        cone->gameObject().SetActive(true);
        slot->AddConeInPlace(*cone, true);
    }
    // Taken after the player's six cones are in place, so only what the helper does from here on
    // can make a difference.
    const ConeCensus before = ConeCensus::Take(*pool);
    const size_t trail = Record(*helper);
    helper->HelpConePlacement(*lane1, *storage);
    ASSERT_GT(
        RunUntil([&] { return Trail(trail).size() > 1 && helper->GetCurrentHelperState() == S::IDLE; }, 60.f),
        0.f);
    EXPECT_EQ(FilledSlots(*lane1), 8);
    EXPECT_TRUE(helper->GetConesInStackList().empty());
    const ConeCensus after = ConeCensus::Take(*pool);
    EXPECT_TRUE(after.ProblemsSince(before).empty()) << after.Summary();
    EXPECT_EQ(after.Count(ConeType::ORANGE, ConePlace::FLIGHT), 0) << "the three left over are free again\n"
                                                                   << after.Summary();
    // Two open slots mean two drops, although the helper loads five cones. The two iterators come
    // from separate calls, which works only while Trail returns a reference to one stored list.
    EXPECT_EQ(std::count(Trail(trail).begin(), Trail(trail).end(), S::DROP_CONE), 2);
}

} // namespace
} // namespace shoreline::test

namespace shoreline::test {
namespace {

TEST_F(HelperSceneTest, ABlueLaneIsFilledThroughTheConvertorRoundTrip) {
    Boot();
    HoldDispatcher();
    HelperAI* helper = Hire(1).at(0);
    auto* lane3 = At<DrivingLane>("Lane3");
    auto* machine = At<ConvertorMachine>("BlueConvertor");
    ASSERT_TRUE(lane3 && machine);
    ASSERT_EQ(lane3->GetDrivingLaneType(), DrivingLaneType::CONVERTOR_BLUE);
    ConePool* pool = ConePool::FromScene();
    const ConeCensus before = ConeCensus::Take(*pool);
    const size_t trail = Record(*helper);
    // Zero means not seen yet; the listener below fills each value once.
    size_t droppedInMachine = 0, pickedUp = 0;
    helper->m_HelperStateManager->OnHelperStateChanged.Add(this, [&](S s) {
        // One is added so that even an empty drop zone leaves a nonzero mark, and later waits do
        // not overwrite the first.
        if (s == S::WAIT_FOR_CONVERTOR && droppedInMachine == 0)
            droppedInMachine = machine->ConesInDropZone().size() + 1;
        // Read on entering the first walk to the lane, before a drop can shrink the stack.
        if (s == S::MOVE_TO_CONE_PLACEHOLDER && pickedUp == 0)
            pickedUp = helper->GetConesInStackList().size();
    });
    // The machine is assigned before the job, because the way to a blue lane leads through it.
    helper->AssigneConvertorMachine(machine);
    helper->HelpConePlacement(*lane3, *storage);
    ASSERT_GT(RunUntil([&] { return Trail(trail).size() > 1 && helper->GetCurrentHelperState() == S::IDLE; },
                       180.f),
              0.f)
        << "still in " << EnumName(helper->GetCurrentHelperState());
    // Compares the first trip up to its first drop; the later trips are covered by the counts
    // below.
    const std::vector<S> first(Trail(trail).begin(), Trail(trail).begin() + 10);
    EXPECT_EQ(first,
              (std::vector<S>{S::IDLE, S::MOVE_TO_CONE_STORAGE, S::PICKUP_CONES, S::MOVE_TO_CONVERTOR_DROP,
                              S::DROP_IN_CONVERTOR, S::WAIT_FOR_CONVERTOR, S::MOVE_TO_CONVERTOR_PICKUP,
                              S::PICKUP_CONVERTOR, S::MOVE_TO_CONE_PLACEHOLDER, S::DROP_CONE}));
    EXPECT_GT(droppedInMachine, 0u);
    EXPECT_EQ(pickedUp, 5u) << "a full load of converted cones";
    EXPECT_EQ(FilledSlots(*lane3), 8);
    for (const auto& slot : lane3->m_ConePlaceholdersInLane)
        EXPECT_EQ(slot->ConeInPlace()->GetConeType(), ConeType::BLUE);
    // Eight slots at five cones a load take two pickups, 5 and 3, so the helper must not wait for
    // a second full load.
    EXPECT_EQ(std::count(Trail(trail).begin(), Trail(trail).end(), S::PICKUP_CONVERTOR), 2)
        << "five, then the last three although fewer than five were ready";
    EXPECT_FALSE(lane3->LaneHasHelperAssigned);
    const ConeCensus after = ConeCensus::Take(*pool);
    // The balance must also hold across the machine, where cones go in and blue ones come out.
    EXPECT_TRUE(after.ProblemsSince(before).empty()) << after.Summary();
    EXPECT_EQ(after.Count(ConeType::BLUE, ConePlace::PLACEHOLDER), 8);
    // The listener refers to this function's locals, so it has to be removed before they go out of
    // scope.
    helper->m_HelperStateManager->OnHelperStateChanged.Remove(this);
}

} // namespace
} // namespace shoreline::test
