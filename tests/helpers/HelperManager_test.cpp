// The dispatcher on the test beach: hiring from the three helper upgrades at their posts (also after a
// restart, and never twice), and which idle helper gets which job in one round.
#include "helpers/HelperScene.h"

#include <fstream>
#include <sstream>

namespace shoreline::test {
namespace {

using S = HelperState;

// Boots a beach, hires helpers and checks where they stand and which job each one gets. The tests
// of single rounds switch the manager off and call CheckForHelpers themselves, so that one call is
// one round. QueueAt and WaitingCustomer prepare the work: a queue makes a lane want cones, and an
// unreserved waiting customer wants to be fetched. Both step the session, so they come after
// HoldDispatcher, or the running dispatcher could hand out jobs meanwhile. The last test hires in
// the shipped scene instead.
class HelperManagerTest : public HelperSceneTest {
protected:
    // A customer standing in the lane's queue, brought there as a helper would.
    IACustomer* QueueAt(DrivingLane& lane) {
        // This may step the game for up to a minute until somebody waits.
        IACustomer* c = WaitingCustomer();
        // Reserves the customer, so that a later WaitingCustomer call skips them and finds
        // somebody else.
        c->HasHelperAssigned = true;
        EXPECT_TRUE(c->PickedByHelper(player->transform()));
        EXPECT_TRUE(lane.AssignedCustomerDropPoint()->Helper_AddCustomerInQueue(*c));
        return c;
    }

    // Reads the whole event log from the data folder; a file that cannot be opened gives an empty
    // string, which fails the searches for an event.
    std::string Analytics() const {
        std::ifstream in(dataDir / "analytics.jsonl");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(HelperManagerTest, HiredHelpersStandAtTheirPostsAndAreBackAfterARestart) {
    Boot();
    EXPECT_TRUE(Helpers().empty()) << "nobody is hired at first";
    Hire(1);
    ASSERT_EQ(Helpers().size(), 1u);
    HelperAI* one = manager->HelperONE();
    ASSERT_NE(one, nullptr);
    Transform* post = session->engine().FindByPath("Helpers/PostONE")
                          ? &session->engine().FindByPath("Helpers/PostONE")->transform()
                          : nullptr;
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(one->GetIdlePoint(), post);
    EXPECT_LT(Flat(one->transform().position(), post->position()), 0.5f);
    EXPECT_TRUE(one->IsAvailable);
    EXPECT_EQ(one->GetCurrentHelperState(), S::IDLE);
    EXPECT_NE(Analytics().find("Helper_HELPER 1"), std::string::npos) << Analytics();
    // A second notice of the same upgrade spawns nobody new.
    GetUpgrades::Instance()->UpdateHelperLevel();
    // Counts the helpers in the scene instead of asking the manager's slots, so a surplus helper
    // that no slot points to would show up too.
    EXPECT_EQ(session->engine().FindObjectsOfType<HelperAI>().size(), 1u);
    Seconds(1.f);
    // Ends the session but keeps dataDir, from which the next Boot restores the hire. The pointers
    // taken so far, such as one and post, are dead from here on.
    Quit();

    Boot();
    ASSERT_NE(manager->HelperONE(), nullptr) << "hired in the last session";
    EXPECT_EQ(manager->HelperTWO(), nullptr);
    EXPECT_EQ(manager->HelperTHREE(), nullptr);
    EXPECT_LT(Flat(manager->HelperONE()->transform().position(),
                   session->engine().FindByPath("Helpers/PostONE")->transform().position()),
              0.5f);
    // Slot one is filled from the save, so these two hires go to slots two and three.
    Hire(2);
    ASSERT_NE(manager->HelperTWO(), nullptr);
    ASSERT_NE(manager->HelperTHREE(), nullptr);
    EXPECT_LT(Flat(manager->HelperTHREE()->transform().position(),
                   session->engine().FindByPath("Helpers/PostTHREE")->transform().position()),
              0.5f);
    EXPECT_FALSE(manager->DebugHireNextHelper()) << "three slots only";
    EXPECT_EQ(session->engine().FindObjectsOfType<HelperAI>().size(), 3u);
    const std::string events = Analytics();
    EXPECT_NE(events.find("Helper_HELPER 2"), std::string::npos);
    EXPECT_NE(events.find("Helper_HELPER 3"), std::string::npos);
}

TEST_F(HelperManagerTest, ConesGoFirstToALaneWhereCustomersWaitAndACustomerJobEndsTheRound) {
    Boot();
    HoldDispatcher();
    // The vector follows the slots ONE, TWO, THREE, so helpers[0] is the helper of the first slot.
    std::vector<HelperAI*> helpers = Hire(3);
    // The queue stands at lane2 on purpose: a dispatcher that simply took the first lane would
    // send the cones to lane1 and fail below.
    IACustomer* queued = QueueAt(*lane2);
    (void)queued;
    IACustomer* waiting = WaitingCustomer();
    ASSERT_FALSE(lane1->AssignedCustomerDropPoint()->HasCustomersWaitingInQueue());

    // One round, traced: helper 0 gets cones for lane2, helper 1 fetches the waiting customer for
    // lane1, and there the round stops, before helper 2 is asked.
    manager->CheckForHelpers();
    EXPECT_EQ(helpers[0]->GetCurrentHelperState(), S::MOVE_TO_CONE_STORAGE);
    EXPECT_EQ(helpers[0]->m_AssignedDrivingLane.Get(), lane2);
    EXPECT_EQ(helpers[1]->GetCurrentHelperState(), S::MOVE_TO_CUSTOMER);
    EXPECT_EQ(helpers[1]->m_AssignedDrivingLane.Get(), lane1) << "the lane with an empty queue";
    EXPECT_EQ(helpers[1]->m_AssignedCustomer.Get(), waiting);
    EXPECT_TRUE(waiting->HasHelperAssigned);
    EXPECT_EQ(helpers[2]->GetCurrentHelperState(), S::IDLE) << "waits for the next round";
    EXPECT_TRUE(helpers[2]->IsAvailable);

    // Both lanes are taken now and nobody else waits: the third stays idle.
    manager->CheckForHelpers();
    EXPECT_EQ(helpers[2]->GetCurrentHelperState(), S::IDLE);
}

TEST_F(HelperManagerTest, TwoLanesShortOfConesGetTwoHelpersInOneRound) {
    Boot();
    HoldDispatcher();
    std::vector<HelperAI*> helpers = Hire(3);
    QueueAt(*lane1);
    QueueAt(*lane2);
    // A cone job does not end the round as a customer job does, so both lanes are served by this
    // single call.
    manager->CheckForHelpers();
    EXPECT_EQ(helpers[0]->m_AssignedDrivingLane.Get(), lane1);
    EXPECT_EQ(helpers[1]->m_AssignedDrivingLane.Get(), lane2);
    EXPECT_EQ(helpers[0]->GetCurrentHelperState(), S::MOVE_TO_CONE_STORAGE);
    EXPECT_EQ(helpers[1]->GetCurrentHelperState(), S::MOVE_TO_CONE_STORAGE);
    EXPECT_EQ(helpers[2]->GetCurrentHelperState(), S::IDLE);
}

TEST_F(HelperManagerTest, WithNothingToDoHelpersStayIdleAtTheirPosts) {
    Boot();
    // The dispatcher stays on here: its own rounds must find no job during the three seconds.
    std::vector<HelperAI*> helpers = Hire(2);
    // No customer waits (the spawner is off) and no lane has anybody queued.
    spawner->SetEnabled(false);
    Seconds(3.f);
    for (HelperAI* h : helpers) {
        EXPECT_EQ(h->GetCurrentHelperState(), S::IDLE);
        EXPECT_LT(Flat(h->transform().position(), h->GetIdlePoint()->position()), 0.5f);
    }
}

TEST_F(HelperManagerTest, AHelperThatCannotReachALaneIsGivenAnotherOne) {
    Boot();
    HoldDispatcher();
    // With a single helper, the job for the second lane cannot go to anybody else.
    std::vector<HelperAI*> helpers = Hire(1);
    QueueAt(*lane1);
    QueueAt(*lane2);
    // Lane1's cones cannot be fetched while its slots lie where no path goes.
    const glm::vec3 stand = storage->GetHelperPosition()->position();
    storage->GetHelperPosition()->SetPosition({0.f, 0.f, -400.f});
    manager->CheckForHelpers();
    ASSERT_EQ(helpers[0]->m_AssignedDrivingLane.Get(), lane1);
    // RunUntil steps before it asks, so success is at least one step (1/60 s) and a timeout is -1;
    // comparing with 0 tells them apart.
    ASSERT_GT(RunUntil([&] { return helpers[0]->GetCurrentHelperState() == S::IDLE; }, 10.f), 0.f);
    EXPECT_EQ(helpers[0]->UnreachableLane(), lane1);
    storage->GetHelperPosition()->SetPosition(stand);
    // Lane1 still has its queue and was the first choice a round ago, so getting lane2 shows that
    // the remembered lane is passed over.
    manager->CheckForHelpers();
    EXPECT_EQ(helpers[0]->m_AssignedDrivingLane.Get(), lane2) << "takes another job instead";
    // The whole dispatcher, left running, fills lane2 and later comes back for lane1.
    manager->SetEnabled(true);
    // The limit includes the cooldown because lane1 may stay barred that long before its 8 slots
    // can be filled.
    ASSERT_GT(RunUntil([&] { return FilledSlots(*lane1) == 8 && FilledSlots(*lane2) == 8; },
                       helpers[0]->m_UnreachableLaneCooldown + 120.f),
              0.f);
}

} // namespace
} // namespace shoreline::test

namespace shoreline::test {
namespace {

// The shipped beach: the dispatcher is in the scene with its posts at the upgrade counter.
TEST(ShippedBeach, TheDispatcherHiresAtTheUpgradeCountersPosts) {
    // Declared outside the inner block, so the folder is removed only after the session using it
    // is gone.
    const TempDir dir("helpers-beach");
    {
        GameSession session(SessionOptions{dir.path(), Paths::AssetsDir(), 3, 0});
        ASSERT_TRUE(session.Start()) << session.error();
        // 90 steps of 1/60 s give the game scene 1.5 s to load and start.
        for (int i = 0; i < 90; ++i)
            session.Step(1.f / 60.f);
        auto* manager = session.engine().FindObjectOfType<HelperManager>();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->m_HelperPrefab.Get(), nullptr);
        EXPECT_FALSE(manager->m_HelperPrefab->gameObject().activeSelf()) << "the template is never a helper";
        const char* posts[] = {"UpgradeCounter/Content/HelperPost1", "UpgradeCounter/Content/HelperPost2",
                               "UpgradeCounter/Content/HelperPost3"};
        // Compares the transforms themselves, so another object at the same spot would not pass.
        EXPECT_EQ(manager->m_HelperONEPosition.Get(), &session.engine().FindByPath(posts[0])->transform());
        EXPECT_EQ(manager->m_HelperTWOPosition.Get(), &session.engine().FindByPath(posts[1])->transform());
        EXPECT_EQ(manager->m_HelperTHREEPosition.Get(), &session.engine().FindByPath(posts[2])->transform());
        EXPECT_NE(manager->m_ConeStorage.Get(), nullptr);
        EXPECT_NE(manager->m_CustomerSpawner.Get(), nullptr);
        EXPECT_NE(manager->m_DrivingLanesManager.Get(), nullptr);
        ASSERT_TRUE(manager->DebugHireNextHelper());
        ASSERT_NE(manager->HelperONE(), nullptr);
        EXPECT_LT(glm::distance(manager->HelperONE()->transform().position(),
                                manager->m_HelperONEPosition->position()),
                  0.5f);
        // The inactive template must not be counted as a second helper.
        EXPECT_EQ(session.engine().FindObjectsOfType<HelperAI>().size(), 1u);
    }
}

} // namespace
} // namespace shoreline::test
