// Driving lanes: readiness once every placeholder is filled, the lessons label, starting the car for a
// seated customer, and the cone take-back at 0.1 s intervals after the second lesson.
#include "cones/ConeSceneFixture.h"

namespace shoreline::test {
namespace {

// Works on one lane with three slots (orange, blue, orange) and one pool. Tests fill slots through
// Fill, run lessons through Drive and read the outcome from the lane, its label and the rig's car,
// which counts the drives started. Nothing here may be used before the scene is built.
class DrivingLaneTest : public ConeSceneTest {
protected:
    // The closing Frame gives the lane its first frame before a test touches it. The test that
    // needs cones in place earlier repeats these steps by hand.
    void Build() {
        Begin();
        pool = &MakePool({ConeType::ORANGE, ConeType::BLUE});
        rig = MakeLane({ConeType::ORANGE, ConeType::BLUE, ConeType::ORANGE});
        End();
        Frame();
    }
    // The slot counts as filled when this returns, although the cone may still be on its way; it
    // is returned so that a test can look at its body.
    IStackableItem& Fill(size_t i) {
        ConePlaceholder& p = *rig.placeholders[i];
        IStackableItem& cone = ActiveCone(*pool, p.GetConeTypeRequired(), {0.f, 1.f, 0.f});
        p.AddConeInPlace(cone, false);
        return cone;
    }
    void FillAll() {
        for (size_t i = 0; i < rig.placeholders.size(); ++i)
            Fill(i);
    }
    // One whole lesson with no game time passing, since the end of the drive is reported by hand.
    // Two calls on a ready lane take the label from 2/2 to 0/2.
    void Drive() {
        rig.lane->AddCustomerToLane({});
        rig.lane->OnDriveComplete();
    }
    const std::string& Label() const { return rig.label->text; }

    // Null until the scene is built; Fill dereferences it unchecked.
    ConePool* pool = nullptr;
    LaneRig rig;
};

TEST_F(DrivingLaneTest, TheLaneIsReadyWithTwoLessonsOnceEveryPlaceholderHasACone) {
    Build();
    EXPECT_EQ(Label(), "0/2");
    EXPECT_EQ(rig.lane->Helper_GetEmptyConePlaceholder(), rig.placeholders[0]);
    // Filling 0 and 2 leaves the gap in the middle, so two cones of three must not count as ready.
    Fill(0);
    Fill(2);
    EXPECT_FALSE(rig.lane->IsLaneReadyWithCones());
    EXPECT_EQ(rig.lane->Helper_GetEmptyConePlaceholder(), rig.placeholders[1])
        << "first empty slot in lane order";
    EXPECT_EQ(Label(), "0/2");
    Fill(1);
    EXPECT_TRUE(rig.lane->IsLaneReadyWithCones());
    EXPECT_EQ(Label(), "2/2");
    EXPECT_EQ(rig.lane->Helper_GetEmptyConePlaceholder(), nullptr);
    EXPECT_EQ(rig.car->drivesStarted, 0) << "no customer, no drive";
}

TEST_F(DrivingLaneTest, ALaneFilledBeforeItsFirstFrameKeepsItsLessonsAndStillTakesTheConesBack) {
    Begin();
    pool = &MakePool({ConeType::ORANGE, ConeType::BLUE});
    rig = MakeLane({ConeType::ORANGE, ConeType::BLUE, ConeType::ORANGE});
    End();
    FillAll(); // awake, not started yet
    Frame();
    EXPECT_TRUE(rig.lane->IsLaneReadyWithCones());
    EXPECT_EQ(Label(), "2/2");
    Drive();
    Drive();
    EXPECT_EQ(Label(), "0/2");
    EXPECT_FALSE(rig.lane->IsLaneReadyWithCones());
    // Long enough for all three take-backs, due at 0, 0.1 and 0.2 s.
    Seconds(1.f);
    for (ConePlaceholder* p : rig.placeholders)
        EXPECT_FALSE(p->HasConeInPlace());
}

TEST_F(DrivingLaneTest, ASeatedCustomerDrivesTheMomentTheLastConeIsAddedBeforeItLands) {
    Build();
    Fill(0);
    Fill(1);
    rig.lane->AddCustomerToLane({});
    EXPECT_TRUE(rig.lane->HasCustomerWaiting());
    Seconds(1.f);
    EXPECT_EQ(rig.car->drivesStarted, 0) << "the customer stays seated while cones are missing";
    IStackableItem& last = Fill(2);
    // No frame runs after Fill, so adding the cone must itself start the drive.
    EXPECT_EQ(rig.car->drivesStarted, 1);
    EXPECT_TRUE(last.GetRB()->isKinematic) << "the last cone is still on its way";
}

TEST_F(DrivingLaneTest, TwoLessonsThenEveryConeGoesBackOnePerTenthInPlaceholderOrder) {
    Build();
    FillAll();
    Seconds(0.5f);
    // Noted while the slots still hold them; once emptied, the slots can't tell which cones to
    // look for in the pool.
    std::vector<IStackableItem*> cones;
    for (ConePlaceholder* p : rig.placeholders)
        cones.push_back(p->ConeInPlace());

    rig.lane->AddCustomerToLane({});
    EXPECT_EQ(rig.car->drivesStarted, 1) << "a ready lane starts at once";
    rig.lane->OnDriveComplete();
    EXPECT_EQ(Label(), "1/2");
    EXPECT_TRUE(rig.lane->IsLaneReadyWithCones());
    EXPECT_FALSE(rig.lane->HasCustomerWaiting());
    for (ConePlaceholder* p : rig.placeholders)
        EXPECT_TRUE(p->HasConeInPlace());

    rig.lane->AddCustomerToLane({});
    EXPECT_EQ(rig.car->drivesStarted, 2);
    rig.lane->OnDriveComplete();
    EXPECT_EQ(Label(), "0/2");
    EXPECT_FALSE(rig.lane->IsLaneReadyWithCones());
    // The count drops to zero with the second lesson, while later slots still hold cones, so
    // refills count from one.
    EXPECT_EQ(rig.lane->ConesAddedInLane(), 0);

    // Game time at which each slot counted as empty.
    std::vector<float> emptied(rig.placeholders.size(), -1.f);
    const float start = Time::time();
    for (int f = 0; f < 40; ++f) {
        // Sampled before each frame, so a slot emptied inside OnDriveComplete reads exactly 0. One
        // that is not emptied keeps -1 and fails below.
        for (size_t i = 0; i < emptied.size(); ++i)
            if (emptied[i] < 0.f && !rig.placeholders[i]->HasConeInPlace()) emptied[i] = Time::time() - start;
        Frame();
    }
    EXPECT_FLOAT_EQ(emptied[0], 0.f) << "the first cone goes back at once";
    // Emptying shows only at frame steps, hence one frame of tolerance.
    EXPECT_NEAR(emptied[1], 0.1f, kDt + 1e-3f);
    EXPECT_NEAR(emptied[2], 0.2f, kDt + 1e-3f);
    for (IStackableItem* cone : cones)
        EXPECT_TRUE(ConePool::IsFree(*cone));
    EXPECT_EQ(rig.lane->Helper_GetEmptyConePlaceholder(), rig.placeholders[0]);
}

TEST_F(DrivingLaneTest, AnEmptiedSlotCanBeRefilledDuringTheTakeBackAndCountsTowardTheNextReadiness) {
    Build();
    FillAll();
    Seconds(0.5f);
    Drive();
    Drive();
    ASSERT_FALSE(rig.placeholders[0]->HasConeInPlace());
    ASSERT_TRUE(rig.placeholders[1]->HasConeInPlace()) << "not reached yet";
    EXPECT_EQ(rig.lane->Helper_GetEmptyConePlaceholder(), rig.placeholders[0]);
    Fill(0);
    EXPECT_EQ(rig.lane->ConesAddedInLane(), 1);
    // Runs past the 0.2 s the old cones need, so a take-back that still included slot 0 would
    // show.
    Seconds(0.5f);
    EXPECT_TRUE(rig.placeholders[0]->HasConeInPlace()) << "the new cone is not taken back";
    Fill(1);
    Fill(2);
    EXPECT_TRUE(rig.lane->IsLaneReadyWithCones());
    EXPECT_EQ(Label(), "2/2");
}

TEST_F(DrivingLaneTest, ADisabledLaneIgnoresFills) {
    Build();
    rig.lane->SetEnabled(false);
    Fill(0);
    EXPECT_EQ(rig.lane->ConesAddedInLane(), 0);
    rig.lane->SetEnabled(true);
    // Gives 1, not 2: the fill missed while disabled is not made up on enabling.
    Fill(1);
    EXPECT_EQ(rig.lane->ConesAddedInLane(), 1);
}

} // namespace
} // namespace shoreline::test
