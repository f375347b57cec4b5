// The player's cone stack: slot order, capacity from the carry upgrade, taking by colour from the middle,
// the full marker and the carry pose.
#include "cones/ConeSceneFixture.h"

namespace shoreline::test {
namespace {

class PlayerStackTest : public ConeSceneTest {
protected:
    // Sets up one stack whose carry level is already bought when it starts. Levels begin at 1, so
    // the loop runs carryLevel - 1 times: level 3 takes two increments, level 1 none. The closing
    // frame has to come after the increments, because the stack reads the level in Start; Build(4,
    // 3) therefore gives 4 + 2 * 3 = 10.
    void Build(int startingCapacity, int carryLevel = 1) {
        Begin();
        pool = &MakePool();
        rig = MakeStack(startingCapacity);
        End();
        for (int level = 1; level < carryLevel; ++level)
            scene.upgrades->IncrementUpgradableLevel(Upgradable::STACK_CAPACITY);
        Frame(); // Start reads the level
    }
    // The cone starts away from the stack at (3, 0, 2), so a test can tell a cone in flight from
    // one that has landed. No frame runs here; the caller steps time itself. The returned
    // reference lets tests compare cones by identity, not just by colour.
    IStackableItem& Add(ConeType colour) {
        IStackableItem& cone = ActiveCone(*pool, colour, {3.f, 0.f, 2.f});
        rig.stack->AddItemInStack(cone);
        return cone;
    }
    // Local to the stack parent: slot 0 lies on the parent's origin and each further slot is one
    // kSlotHeight higher.
    glm::vec3 Slot(int i) const { return {0.f, static_cast<float>(i) * kSlotHeight, 0.f}; }
    // Raising the level is not enough for a running stack: the second call passes the new level on
    // to it. Build can leave that call out because its stack has not started yet.
    void BuyCarryLevel() {
        scene.upgrades->IncrementUpgradableLevel(Upgradable::STACK_CAPACITY);
        scene.getUpgrades->UpdateStackCapacityLevel();
    }

    ConePool* pool = nullptr;
    StackRig rig;
};

// One distance covers all three axes, so the tolerance of 1e-3 holds for the combined error. The
// message prints only the actual position, a.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what) {
    EXPECT_NEAR(glm::distance(a, b), 0.f, 1e-3f)
        << what << " at (" << a.x << ", " << a.y << ", " << a.z << ")";
}

TEST_F(PlayerStackTest, CapacityIsStartingCapacityPlusTwoPerCarryLevel) {
    struct Case {
        int starting, level, capacity;
    };
    // Traced by the rule: 4 + 2 * 1 = 6, 4 + 2 * 3 = 10 and 0 + 2 * 2 = 4. Level 1 already adds
    // two, so a starting capacity of 0 still leaves room.
    for (Case c : {Case{4, 1, 6}, Case{4, 3, 10}, Case{0, 2, 4}}) {
        SCOPED_TRACE("starting " + std::to_string(c.starting) + ", level " + std::to_string(c.level));
        // Each row needs a fresh scene, or upgrade levels from the row before would add up. The
        // test framework runs SetUp before the first row and TearDown after the last, so the pairs
        // stay balanced.
        TearDown();
        SetUp();
        Build(c.starting, c.level);
        EXPECT_EQ(rig.stack->m_MaxStackCounter, c.capacity);
    }
}

TEST_F(PlayerStackTest, ItemsFlyIntoSlotsBottomUpAndTheStackTurnsFullAtCapacity) {
    Build(4); // capacity 6
    std::vector<IStackableItem*> cones;
    // No frame runs between this reading and the check below, so none of the requests are played
    // off in between and the difference is exactly the number of adds.
    const int hapticsBefore = Haptics().HapticCount();
    for (int i = 0; i < 5; ++i)
        cones.push_back(&Add(ConeType::ORANGE));
    EXPECT_FALSE(rig.stack->HasReachedMaxLimit);
    EXPECT_FALSE(rig.marker->activeSelf());
    cones.push_back(&Add(ConeType::BLUE));
    EXPECT_EQ(Haptics().HapticCount() - hapticsBefore, 6) << "one light haptic per item";
    EXPECT_TRUE(rig.stack->HasReachedMaxLimit);
    EXPECT_TRUE(rig.marker->activeSelf());
    // Six items fill slots 0 to 5, the next free slot is 6, and the marker sits at 7: its slot is
    // the item count plus one.
    ExpectNear(rig.marker->transform().localPosition, Slot(7),
               "the marker sits one slot above the next free one");
    EXPECT_TRUE(rig.animator->GetBool("Carry"));
    EXPECT_FLOAT_EQ(rig.animator->GetLayerWeight(1), 1.f);

    // Mid-flight the cone hops above its slot before it drops in.
    Seconds(0.1f);
    // This cone's slot is at height 0, so a height above 4 can only come from the hop.
    EXPECT_GT(cones[0]->transform().localPosition.y, 4.f);
    Seconds(0.2f);
    ASSERT_EQ(rig.stack->CurrentStackCounter(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The list index is the slot number, with the bottom item at index 0.
        EXPECT_EQ(rig.stack->m_ActiveStackList[i].Get(), cones[i]);
        EXPECT_EQ(cones[i]->transform().parent(), rig.stack->m_StackParent.Get());
        ExpectNear(cones[i]->transform().localPosition, Slot(i), "slot");
        // A quaternion and its negative are the same rotation, hence the absolute value: a result
        // of 1 means the cone has no rotation relative to the stack.
        EXPECT_NEAR(glm::abs(glm::dot(cones[i]->transform().localRotation, glm::quat(1, 0, 0, 0))), 1.f,
                    1e-4f);
    }

    // Blue is the top item, so nothing has to move down; five of six remain, which clears the full
    // flag and hides the marker in the same call.
    EXPECT_EQ(rig.stack->GetItemFromStack(ConeType::BLUE), cones[5]);
    EXPECT_FALSE(rig.stack->HasReachedMaxLimit);
    EXPECT_FALSE(rig.marker->activeSelf());
}

TEST_F(PlayerStackTest, TakingByColourTakesTheTopMostMatchAndClosesTheGapAtOnce) {
    Build(4);
    IStackableItem& bottom = Add(ConeType::ORANGE);
    IStackableItem& middle = Add(ConeType::BLUE);
    IStackableItem& top = Add(ConeType::ORANGE);
    // Longer than a flight, so the cones rest in slots 0, 1 and 2 before anything is taken.
    Seconds(0.4f);

    EXPECT_EQ(rig.stack->GetItemFromStack(ConeType::GREEN), nullptr);
    EXPECT_EQ(rig.stack->CurrentStackCounter(), 3) << "a colour the stack lacks changes nothing";

    EXPECT_EQ(rig.stack->GetItemFromStack(ConeType::BLUE), &middle);
    // No frame has run: the top cone is already one slot lower.
    ExpectNear(top.transform().localPosition, Slot(1), "top cone moved down");
    ExpectNear(bottom.transform().localPosition, Slot(0), "bottom cone");
    EXPECT_EQ(middle.transform().parent(), rig.stack->m_StackParent.Get())
        << "the taker re-parents it, not the stack";
    EXPECT_EQ(rig.stack->CurrentStackCounter(), 2);

    // With two matches left, the upper one comes out first: the search runs from the top down.
    EXPECT_EQ(rig.stack->GetItemFromStack(ConeType::ORANGE), &top);
    EXPECT_EQ(rig.stack->GetItemFromStack(ConeType::ORANGE), &bottom);
    EXPECT_EQ(rig.stack->GetItemFromStack(ConeType::ORANGE), nullptr) << "empty stack";
    EXPECT_FALSE(rig.animator->GetBool("Carry"));
    EXPECT_FLOAT_EQ(rig.animator->GetLayerWeight(1), 0.f);
}

TEST_F(PlayerStackTest, ItemsStillFlyingInLandInTheirNewSlotAfterARemovalBelowThem) {
    Build(4);
    Add(ConeType::BLUE);
    IStackableItem& second = Add(ConeType::ORANGE);
    IStackableItem& third = Add(ConeType::ORANGE);
    // Short enough that the cones are still in the air when the one below them is taken.
    Seconds(0.05f);
    ASSERT_NE(rig.stack->GetItemFromStack(ConeType::BLUE), nullptr);
    Seconds(0.4f);
    // A flight that kept the slot it set out for would end in slot 1 here, and the third cone in
    // slot 2.
    ExpectNear(second.transform().localPosition, Slot(0), "second cone");
    ExpectNear(third.transform().localPosition, Slot(1), "third cone");
}

TEST_F(PlayerStackTest, ACapacityPurchaseWhileFullKeepsTheStackFullUntilAnItemLeaves) {
    Build(4);
    for (int i = 0; i < 6; ++i)
        Add(ConeType::ORANGE);
    ASSERT_TRUE(rig.stack->HasReachedMaxLimit);

    BuyCarryLevel();
    EXPECT_EQ(rig.stack->m_MaxStackCounter, 8);
    // Six of eight is below the limit, yet the flag stays set: a purchase changes the capacity
    // without re-evaluating fullness. Removing an item does that, leaving five of eight.
    EXPECT_TRUE(rig.stack->HasReachedMaxLimit);
    EXPECT_TRUE(rig.marker->activeSelf());

    ASSERT_NE(rig.stack->GetItemFromStack(ConeType::ORANGE), nullptr);
    EXPECT_FALSE(rig.stack->HasReachedMaxLimit);
    Add(ConeType::ORANGE);
    Add(ConeType::ORANGE);
    EXPECT_FALSE(rig.stack->HasReachedMaxLimit) << "7 of 8";
    Add(ConeType::ORANGE);
    EXPECT_TRUE(rig.stack->HasReachedMaxLimit);

    // A disabled stack no longer follows purchases; enabled again, it does.
    rig.stack->SetEnabled(false);
    BuyCarryLevel();
    EXPECT_EQ(rig.stack->m_MaxStackCounter, 8);
    rig.stack->SetEnabled(true);
    BuyCarryLevel();
    // Two levels separate this from the 8 above: one bought while the stack was off and one after
    // it came back on, so 8 + 2 + 2 = 12.
    EXPECT_EQ(rig.stack->m_MaxStackCounter, 12);
}

TEST_F(PlayerStackTest, ReEnabledStackTakesTheCapacityBoughtWhileItWasOff) {
    Build(4);
    ASSERT_EQ(rig.stack->m_MaxStackCounter, 6);
    rig.stack->SetEnabled(false);
    BuyCarryLevel();
    EXPECT_EQ(rig.stack->m_MaxStackCounter, 6) << "off: not listening";
    rig.stack->SetEnabled(true);
    EXPECT_EQ(rig.stack->m_MaxStackCounter, 8) << "the level bought meanwhile counts at once";
    BuyCarryLevel();
    EXPECT_EQ(rig.stack->m_MaxStackCounter, 10) << "and it listens again";
}

TEST_F(PlayerStackTest, AddingPastTheCapacityIsAcceptedAndTheMarkerRisesWithTheCount) {
    Build(0); // capacity 2
    Add(ConeType::ORANGE);
    Add(ConeType::ORANGE);
    Add(ConeType::ORANGE);
    EXPECT_EQ(rig.stack->CurrentStackCounter(), 3);
    // Three items in a stack for two: the marker follows the real count, 3 + 1 = 4, and is not
    // held at the capacity.
    ExpectNear(rig.marker->transform().localPosition, Slot(4), "marker");
}

TEST_F(PlayerStackTest, ClearingForgetsOrHidesItemsAndDropsTheCarryPose) {
    struct Case {
        const char* name;
        bool entire;
        bool itemsActive;
        float layerWeight;
    };
    // ClearStack only lets go of its items: they stay active and keep their parent.
    // ClearEntireStack deactivates and unparents them. Both clear the Carry flag, but only
    // ClearStack brings the layer weight back to 0.
    for (Case c : {Case{"ClearStack", false, true, 0.f}, Case{"ClearEntireStack", true, false, 1.f}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Build(0);
        IStackableItem& a = Add(ConeType::ORANGE);
        IStackableItem& b = Add(ConeType::BLUE);
        // Two items fill a capacity of 2, so the flag, the marker and the pose are all on and the
        // checks after clearing have something to see change.
        ASSERT_TRUE(rig.stack->HasReachedMaxLimit);
        if (c.entire)
            rig.stack->ClearEntireStack();
        else
            rig.stack->ClearStack();
        EXPECT_EQ(rig.stack->CurrentStackCounter(), 0);
        EXPECT_TRUE(rig.stack->m_ActiveStackList.empty());
        EXPECT_FALSE(rig.stack->HasReachedMaxLimit);
        EXPECT_FALSE(rig.marker->activeSelf());
        EXPECT_FALSE(rig.animator->GetBool("Carry"));
        EXPECT_FLOAT_EQ(rig.animator->GetLayerWeight(1), c.layerWeight);
        for (IStackableItem* item : {&a, &b}) {
            EXPECT_EQ(item->gameObject().activeSelf(), c.itemsActive);
            EXPECT_EQ(item->transform().parent() == nullptr, c.entire);
        }
    }
}

} // namespace
} // namespace shoreline::test
