// The lane queries that find work for helpers: the first lane in list order whose waiting customer needs
// cones, and a random lane that can take another customer; hidden lanes and lanes with a helper never count.
#include "cones/ConeSceneFixture.h"
#include "lessons/CustomerDropPoint.h"
#include "lessons/DrivingLanesManager.h"
#include "lessons/IACustomer.h"
#include "platform/base/Random.h"

#include <set>

namespace shoreline::test {
namespace {

// One table row. The defaults describe a visible, idle lane without cones or customers, so a row
// names only what differs.
struct LaneSetup {
    const char* name;
    bool shown = true;      // false: the lane's own object is inactive
    bool blockShown = true; // false: the map block above the lane is inactive
    bool helper = false;
    bool ready = false;
    // Written straight to the rig's car, so no drive has to run for it; queued customers go
    // through the drop point instead.
    bool carHasCustomer = false;
    int queued = 0;
};

// Turns a table of lane descriptions into a scene with one single-slot lane per row, each with its
// own block and drop point, and a manager that lists them. The rigs keep table order whatever the
// list order is, so tests address lanes by row index.
class DrivingLanesManagerTest : public ConeSceneTest {
protected:
    // Builds the lanes in table order; the manager lists them in `listOrder` (indices into the table).
    void Build(const std::vector<LaneSetup>& setups, std::vector<size_t> listOrder = {}) {
        Begin();
        pool = &MakePool({ConeType::ORANGE});
        for (const LaneSetup& s : setups) {
            // Each lane has its own parent, so a block can be hidden while the lane's own active
            // flag stays true.
            GameObject& block = engine->CreateGameObject(std::string("Block_") + s.name);
            LaneRig rig = MakeLane({ConeType::ORANGE});
            rig.lane->gameObject().name = s.name;
            rig.lane->transform().SetParent(&block.transform(), false);
            GameObject& dropObject = engine->CreateGameObject("DropPoint", &rig.lane->transform());
            rig.lane->m_CustomerDropPoint = &dropObject.AddComponent<CustomerDropPoint>();
            rigs.push_back(rig);
        }
        manager = &engine->CreateGameObject("DrivingLanesManager").AddComponent<DrivingLanesManager>();
        // An empty order means table order.
        if (listOrder.empty())
            for (size_t i = 0; i < setups.size(); ++i)
                listOrder.push_back(i);
        for (size_t i : listOrder)
            manager->m_AllLanesInLevel.emplace_back(rigs[i].lane);
        End();
        Frame();

        // Row states are applied after the first frame. Hiding comes last in each pass, so cones
        // and customers are added while the lane is still active.
        for (size_t i = 0; i < setups.size(); ++i) {
            const LaneSetup& s = setups[i];
            LaneRig& rig = rigs[i];
            // One cone is enough, as these lanes have a single slot.
            if (s.ready) {
                ConePlaceholder& slot = *rig.placeholders[0];
                slot.AddConeInPlace(ActiveCone(*pool, ConeType::ORANGE, {0.f, 1.f, 0.f}), false);
                ASSERT_TRUE(rig.lane->IsLaneReadyWithCones()) << s.name;
            }
            rig.car->hasCustomer = s.carHasCustomer;
            for (int q = 0; q < s.queued; ++q) {
                GameObject& go =
                    engine->CreateGameObject(std::string(s.name) + "_customer" + std::to_string(q));
                rig.lane->AssignedCustomerDropPoint()->Helper_AddCustomerInQueue(
                    go.AddComponent<IACustomer>());
            }
            // Checks the setup itself, so that a query can't give the expected answer merely
            // because a queue was not filled.
            ASSERT_EQ(rig.lane->AssignedCustomerDropPoint()->HasCustomersWaitingInQueue(), s.queued > 0)
                << s.name;
            rig.lane->LaneHasHelperAssigned = s.helper;
            rig.lane->gameObject().SetActive(s.shown);
            rig.lane->transform().parent()->gameObject().SetActive(s.blockShown);
        }
    }

    ConePool* pool = nullptr;
    std::vector<LaneRig> rigs;
    DrivingLanesManager* manager = nullptr;
};

TEST_F(DrivingLanesManagerTest, CustomerWaitingIsTheFirstActiveUnreadyLaneWithoutHelperInListOrder) {
    // Rows 0 to 4 each miss one condition: hidden block, hidden lane, helper assigned, already
    // ready, no customer. Rows 5 and 6 both qualify, and the list puts 6 ahead of 5, so 6 is the
    // answer.
    Build({{.name = "HiddenBlockWithQueue", .blockShown = false, .queued = 2},
           {.name = "HiddenWithCarCustomer", .shown = false, .carHasCustomer = true},
           {.name = "HelperOnIt", .helper = true, .queued = 1},
           {.name = "ReadyWithCustomer", .ready = true, .carHasCustomer = true, .queued = 1},
           {.name = "NoCustomer"},
           {.name = "CarRidesItsCustomerBack", .carHasCustomer = true},
           {.name = "Queue", .queued = 1}},
          // Listed in another order than built: the list decides, not the scene.
          {0, 1, 2, 3, 4, 6, 5});
    DrivingLane* queue = rigs[6].lane;
    DrivingLane* carBack = rigs[5].lane;
    EXPECT_EQ(manager->GetLaneWithCustomerWaiting(), queue);

    // Assigning a helper takes a lane out of the search, so the answer moves on to row 5, which
    // has no queue and qualifies through its car alone.
    queue->LaneHasHelperAssigned = true;
    EXPECT_EQ(manager->GetLaneWithCustomerWaiting(), carBack)
        << "a car still holding its customer counts, and the lane is no longer ready";
    carBack->LaneHasHelperAssigned = true;
    EXPECT_EQ(manager->GetLaneWithCustomerWaiting(), nullptr);

    // The block is bought and shown: its lane is first in the list.
    rigs[0].lane->transform().parent()->gameObject().SetActive(true);
    // Row 0 had its queue of two all along; only the hidden block kept it out. Rows 5 and 6 still
    // have helpers.
    EXPECT_EQ(manager->GetLaneWithCustomerWaiting(), rigs[0].lane);
}

TEST_F(DrivingLanesManagerTest, NoCustomersPicksAtRandomAmongActiveLanesWithEmptyQueuesAndNoHelper) {
    // Only the last two rows are open. Row 4 is ready and its car is occupied, yet its queue is
    // empty, which is what this query looks at.
    Build({{.name = "Hidden", .shown = false},
           {.name = "HiddenBlock", .blockShown = false},
           {.name = "HelperOnIt", .helper = true},
           {.name = "Queue", .queued = 1},
           {.name = "ReadyAndDriving", .ready = true, .carHasCustomer = true},
           {.name = "Idle"}});
    // An empty reference in the middle of the list must be skipped, not returned or followed. Only
    // the manager's list shifts; the indices into rigs stay valid.
    manager->m_AllLanesInLevel.insert(manager->m_AllLanesInLevel.begin() + 2, Ref<DrivingLane>());
    const std::set<DrivingLane*> open = {rigs[4].lane, rigs[5].lane};

    // Seeding inside the helper makes every call start from the same random state, so equal seeds
    // must give equal sequences. With 64 draws over two lanes, an even choice practically can't
    // miss one.
    auto draw = [&](uint64_t seed) {
        Random::InitState(seed);
        std::vector<DrivingLane*> picks;
        for (int i = 0; i < 64; ++i)
            picks.push_back(manager->GetLaneWithNoCustomers());
        return picks;
    };
    const std::vector<DrivingLane*> picks = draw(7);
    EXPECT_EQ(std::set<DrivingLane*>(picks.begin(), picks.end()), open)
        << "every open lane is picked, and nothing else (a busy car does not count, only the queue)";
    EXPECT_EQ(draw(7), picks) << "the run's seed decides the choice";

    // With a single lane left, the choice no longer depends on the seed.
    rigs[5].lane->LaneHasHelperAssigned = true;
    Random::InitState(8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(manager->GetLaneWithNoCustomers(), rigs[4].lane);
    // Closes the last open lane, so the query has nothing to choose from and must return null.
    rigs[4].lane->gameObject().SetActive(false);
    EXPECT_EQ(manager->GetLaneWithNoCustomers(), nullptr);
}

} // namespace
} // namespace shoreline::test
