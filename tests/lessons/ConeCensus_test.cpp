// The cone census: a whole loop of storage, stack, placeholders, lessons and take-back keeps every cone
// in exactly one place, and each kind of fault that loses or duplicates a cone is reported.
#include "cones/ConeSceneFixture.h"
#include "lessons/ConeCensusWatch.h"

namespace shoreline::test {
namespace {

// Counts where the pool's cones are and compares that count with an earlier one. Build gives the
// stack, the storage and the lane one shared pool, so a cone in any of them should be traceable to
// it. One test moves cones through a full loop and expects no problem at any step, one breaks the
// scene on purpose and expects a matching report, and the others cover pool growth and the running
// watch. Build must come before Census, which reads the pool.
class ConeCensusTest : public ConeSceneTest {
protected:
    void Build() {
        Begin();
        pool = &MakePool({ConeType::ORANGE, ConeType::BLUE});
        stack = MakeStack(4);
        storage = MakeStorage(6, 6);
        lane = MakeLane({ConeType::ORANGE, ConeType::ORANGE, ConeType::ORANGE});
        End();
        Frame();
    }
    ConeCensus Census() const { return ConeCensus::Take(*pool); }
    void ExpectConserved(const ConeCensus& before, const char* when) {
        ConeCensus now = Census();
        std::vector<std::string> problems = now.ProblemsSince(before);
        // The first problem is read only if there is one, because front() on an empty vector is
        // undefined.
        EXPECT_TRUE(problems.empty()) << when << ": " << (problems.empty() ? "" : problems.front()) << "\n"
                                      << now.Summary();
    }

public:
    // Public because the sabotage functions reach these members through a ConeCensusTest
    // reference, which a class derived from it may not do with protected members.
    ConePool* pool = nullptr;
    StackRig stack;
    StorageRig storage;
    LaneRig lane;
};

TEST_F(ConeCensusTest, AWholeLessonLoopKeepsEveryConeInExactlyOnePlace) {
    Build();
    const ConeCensus start = Census();
    EXPECT_EQ(start.Count(ConeType::ORANGE, ConePlace::STORAGE), 6);
    // The pool starts with 50 cones of each colour, and the storage has taken 6 orange ones: 50 -
    // 6 = 44.
    EXPECT_EQ(start.Count(ConeType::ORANGE, ConePlace::POOL), 44);
    EXPECT_EQ(start.Total(ConeType::BLUE), 50);

    storage.storage->BeginZoneInteraction();
    Seconds(0.5f);
    storage.storage->EndZoneInteraction();
    // All six stored cones have moved to the stack, and the storage is filling up from the pool
    // again.
    ASSERT_EQ(stack.stack->CurrentStackCounter(), 6);
    ExpectConserved(start, "after the hand-out and during the refill");

    for (ConePlaceholder* p : lane.placeholders) {
        IStackableItem* cone = stack.stack->GetItemFromStack(p->GetConeTypeRequired());
        ASSERT_NE(cone, nullptr);
        p->AddConeInPlace(*cone, true);
        // Checked before any frame runs, so the cone must already count once between leaving the
        // stack and landing.
        ExpectConserved(start, "while a cone flies onto its slot");
    }
    ASSERT_TRUE(lane.lane->IsLaneReadyWithCones());
    // Time for the last cones to land and the storage to fill up. Of the 50 orange cones, 3 are
    // then on placeholders, 3 on the stack and 6 in the storage.
    Seconds(1.5f);
    ConeCensus placed = Census();
    EXPECT_EQ(placed.Count(ConeType::ORANGE, ConePlace::PLACEHOLDER), 3);
    EXPECT_EQ(placed.Count(ConeType::ORANGE, ConePlace::STACK), 3);
    EXPECT_EQ(placed.Count(ConeType::ORANGE, ConePlace::STORAGE), 6) << "refilled";

    // A filled lane serves two lessons, so the cones are taken back only after the second drive.
    lane.lane->DebugAddCustomer();
    lane.lane->OnDriveComplete();
    lane.lane->DebugAddCustomer();
    lane.lane->OnDriveComplete();
    for (int i = 0; i < 30; ++i) {
        Frame();
        ExpectConserved(start, "during the take-back");
    }
    ConeCensus end = Census();
    EXPECT_EQ(end.Count(ConeType::ORANGE, ConePlace::PLACEHOLDER), 0);
    // The three placed cones are back in the pool; only the 6 in the storage and the 3 on the
    // stack are still out, which leaves 41.
    EXPECT_EQ(end.Count(ConeType::ORANGE, ConePlace::POOL), 50 - 6 - 3);
    EXPECT_EQ(end.Count(ConeType::ORANGE, ConePlace::FLIGHT), 0);
    EXPECT_TRUE(end.Verify(start));
}

// Each case rebuilds the scene, does one kind of damage and looks for a piece of text in the
// problems reported afterwards.
TEST_F(ConeCensusTest, ReportsEachWayOfLosingOrDuplicatingACone) {
    struct Case {
        const char* name;
        std::function<void(ConeCensusTest&)> sabotage;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"held by two holders",
         [](ConeCensusTest& t) {
             // The cone is added to the stack's list without leaving the storage, so two holders
             // claim it.
             t.stack.stack->m_ActiveStackList.push_back(t.storage.storage->ConesInStorage()[0]);
         },
         "and by stack"},
        {"held but free in the pool",
         [](ConeCensusTest& t) { t.storage.storage->ConesInStorage()[0]->gameObject().SetActive(false); },
         "free in the pool"},
        {"destroyed", [](ConeCensusTest& t) { Destroy(t.pool->Inventory(ConeType::BLUE)[3]->gameObject()); },
         "was destroyed"},
        {"not from the pool",
         [](ConeCensusTest& t) {
             // The copy looks like a pool cone but was never entered in the inventory. It is
             // switched on so that it does not pass for a free one.
             GameObject& stray = Instantiate(t.pool->Inventory(ConeType::BLUE)[0]->gameObject());
             stray.SetActive(true);
             t.stack.stack->m_ActiveStackList.emplace_back(stray.GetComponent<IStackableItem>());
         },
         "is not from the pool"},
        {"wrong colour",
         [](ConeCensusTest& t) {
             // Changes only the colour the cone itself carries; the pool still files it under
             // blue.
             static_cast<Cone&>(*t.pool->Inventory(ConeType::BLUE)[1]).m_ConeType = ConeType::YELLOW;
         },
         "pooled as BLUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once for this test, so the scene is taken down
        // first, and each case starts from undamaged cones.
        TearDown();
        SetUp();
        Build();
        const ConeCensus before = Census();
        ASSERT_TRUE(before.problems().empty());
        c.sabotage(*this);
        Frame();
        std::vector<std::string> problems = Census().ProblemsSince(before);
        ASSERT_FALSE(problems.empty());
        bool found = false;
        // One fault can lead to several problems, so the expected text may be in any of them.
        for (const std::string& p : problems)
            found = found || p.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << problems.front();
    }
}

TEST_F(ConeCensusTest, PoolGrowthByWholeBatchesIsNoLoss) {
    Build();
    const ConeCensus before = Census();
    // One more than the 50 blue cones in the pool, which forces it to add a second batch.
    for (int i = 0; i < 51; ++i)
        ActiveCone(*pool, ConeType::BLUE);
    ConeCensus after = Census();
    EXPECT_EQ(after.Total(ConeType::BLUE), 100);
    EXPECT_EQ(after.Count(ConeType::BLUE, ConePlace::FLIGHT), 51) << "active and held by nobody";
    // The blue total went from 50 to 100, yet a rise by a whole batch must not be reported.
    EXPECT_TRUE(after.ProblemsSince(before).empty());
}

TEST_F(ConeCensusTest, TheWatchStartsQuietlyAndThenReportsAFaultSeenInAnyFrameSince) {
    Build();
    EXPECT_EQ(ConeCensusWatch::DevCheck(), "") << "the first call only starts the watch";
    Seconds(0.5f);
    EXPECT_EQ(ConeCensusWatch::DevCheck(), "");
    // A fault that lasts one frame only is still reported later.
    IStackableItem& stored = *storage.storage->ConesInStorage()[0];
    // The storage still holds this cone, but an inactive cone counts as free in the pool.
    stored.gameObject().SetActive(false);
    Frame();
    // The scene is sound again when DevCheck is called, so the report can only come from what the
    // watch recorded frame by frame.
    stored.gameObject().SetActive(true);
    Seconds(0.5f);
    const std::string report = ConeCensusWatch::DevCheck();
    // The text stops before the total number of frames, so the check does not depend on how many
    // ran.
    EXPECT_NE(report.find("cone census broken in 1 of"), std::string::npos) << report;
    EXPECT_NE(report.find("free in the pool"), std::string::npos) << report;
}

} // namespace
} // namespace shoreline::test
