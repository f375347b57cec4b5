// The convertor machine: conversion timing and counts, capacities from the linked zone, full zones and
// their indicators, the player's drop and pickup zones with mixed stacks, the helpers' operations, and
// every cone accounted for throughout.
#include "cones/ConeSceneFixture.h"

#include <functional>

namespace shoreline::test {
namespace {

// Build() gives each test a settled scene and a first cone count, and ExpectConserved() compares
// later counts with that one. Cones are brought in by HelperDrops() or Carry(), straight from the
// pool.
class ConvertorTest : public ConeSceneTest {
protected:
    void Build(float moveTime, float cleaningTime, int stackStartingCapacity = 10) {
        Begin();
        // Orange goes in and blue comes out; yellow is the colour this machine neither takes nor
        // makes.
        pool = &MakePool({ConeType::ORANGE, ConeType::BLUE, ConeType::YELLOW});
        stack = MakeStack(stackStartingCapacity);
        rig = MakeConvertor(ConeType::BLUE, moveTime, cleaningTime);
        End();
        Frame();
        // Taken after the first frame, when the scene has started, and before any cone is handed
        // out. Later counts are measured against it.
        start = ConeCensus::Take(*pool);
    }
    ConvertorMachine& M() const { return *rig.machine; }
    // Leaves out the cone inside the machine, which is GetActiveBottle(). Eleven cones dropped
    // into an idle machine therefore give 10 waiting.
    int Waiting() const { return static_cast<int>(M().ConesInDropZone().size()); }
    int Converted() const { return static_cast<int>(M().ConesInPickupZone().size()); }
    int Carried() const { return stack.stack->CurrentStackCounter(); }
    // All the drops happen in the same frame. A full drop zone refuses the cone and leaves it
    // active where it is, so n should not exceed the room left.
    void HelperDrops(int n, ConeType colour = ConeType::ORANGE) {
        for (int i = 0; i < n; ++i)
            M().Helper_DropBottleInMachine(ActiveCone(*pool, colour));
    }
    // Puts the cones on the stack directly, without a supplier or an interval. The caller keeps
    // within the stack's room.
    void Carry(std::initializer_list<ConeType> colours) {
        for (ConeType c : colours)
            stack.stack->AddItemInStack(ActiveCone(*pool, c));
    }
    std::vector<ConeType> CarriedColours() const {
        std::vector<ConeType> out;
        for (const auto& ref : stack.stack->m_ActiveStackList)
            out.push_back(ref->GetConeType());
        return out;
    }
    void ExpectConserved(const char* when) {
        const ConeCensus now = ConeCensus::Take(*pool);
        const std::vector<std::string> problems = now.ProblemsSince(start);
        EXPECT_TRUE(problems.empty()) << when << ": " << (problems.empty() ? "" : problems.front()) << "\n"
                                      << now.Summary();
    }
    // Frames until `done` holds; false after `seconds`.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        // The condition is tested before each frame, so one that already holds costs no game time;
        // the last line tests once more after the final frame.
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    ConePool* pool = nullptr;
    StackRig stack;
    ConvertorRig rig;
    ConeCensus start;
};

TEST_F(ConvertorTest, ConvertsOneConeEveryTwoMovesAndACleaningAndAccountsForEveryCone) {
    // With these numbers a cone takes 2 x 0.25 + 1 = 1.5 s from entering to landing.
    constexpr float move = 0.25f, clean = 1.f, period = 2 * move + clean;
    Build(move, clean);
    const int orangeFreeBefore = start.Count(ConeType::ORANGE, ConePlace::POOL);
    HelperDrops(1);
    EXPECT_EQ(rig.label->text, "0/10") << "an idle machine takes the first cone at once";
    ASSERT_NE(M().GetActiveBottle(), nullptr);
    EXPECT_EQ(M().GetActiveBottle()->GetConeType(), ConeType::ORANGE);
    EXPECT_EQ(M().GetConvertorState(), ConvertorMachine::ConvertorState::MOVING_IN);
    // The machine is busy with the first cone, so these two have to wait and appear in the text.
    HelperDrops(2);
    EXPECT_EQ(rig.label->text, "2/10");
    const float dropped = Time::time();

    std::vector<float> landed;
    bool sawFill = false, sawMeter = false, sawBlueInside = false;
    // Three periods of 1.5 s and one second more, 5.5 s, so a fourth landing would be noticed too.
    for (int i = 0; i < static_cast<int>((3 * period + 1.f) / kDt); ++i) {
        Frame();
        const float t = Time::time() - dropped;
        // Records one time per landed cone, even if two were to land in the same frame.
        while (static_cast<int>(landed.size()) < Converted())
            landed.push_back(t);
        // The time since the drop is not wrapped per cycle, so this looks at the first cone only.
        // Converting lasts from 0.25 to 1.25 s, and the margin of 0.1 s keeps frame rounding at
        // both ends out of the check.
        if (t > move + 0.1f && t < move + clean - 0.1f) {
            sawFill = sawFill || rig.animator->GetBool("Fill");
            sawMeter = sawMeter || rig.meterHolder->activeSelf();
            EXPECT_EQ(M().GetConvertorState(), ConvertorMachine::ConvertorState::CONVERTING);
        }
        // The first cone's way out, from 1.25 to 1.5 s, again with a margin. The animation must be
        // off by then, and the cone inside must already be the blue one.
        if (t > move + clean + 0.05f && t < period - 0.05f) {
            EXPECT_FALSE(rig.animator->GetBool("Fill"));
            sawBlueInside = M().GetActiveBottle() && M().GetActiveBottle()->GetConeType() == ConeType::BLUE;
        }
        ExpectConserved("while converting");
    }
    EXPECT_TRUE(sawFill);
    EXPECT_TRUE(sawMeter);
    EXPECT_TRUE(sawBlueInside) << "the converted cone leaves the machine as a new blue cone";
    // The cones are due at 1.5, 3.0 and 4.5 s. Frame rounding adds up from cycle to cycle, so the
    // tolerance grows from two frames for the first cone to four for the third.
    ASSERT_EQ(landed.size(), 3u);
    // Each stage ends on a frame boundary, so each cycle may be a frame short or long.
    for (size_t i = 0; i < landed.size(); ++i)
        EXPECT_NEAR(landed[i], period * static_cast<float>(i + 1), static_cast<float>(i + 2) * kDt + 1e-4f)
            << "cone " << i;
    EXPECT_FALSE(M().IsConverting());
    EXPECT_EQ(Waiting(), 0);
    EXPECT_EQ(rig.label->text, "0/10");
    EXPECT_FALSE(rig.meterHolder->activeSelf());

    const ConeCensus end = ConeCensus::Take(*pool);
    // Three oranges were taken from the pool for the drops. The free count is back where it
    // started only if each of them was returned on conversion.
    EXPECT_EQ(end.Count(ConeType::ORANGE, ConePlace::POOL), orangeFreeBefore) << "oranges back in the pool";
    // Finished cones on the pickup slots still count as the machine's until someone takes them.
    EXPECT_EQ(end.Count(ConeType::BLUE, ConePlace::MACHINE), 3);
    for (int i = 0; i < 3; ++i) {
        const IStackableItem& cone = *M().ConesInPickupZone()[static_cast<size_t>(i)];
        EXPECT_EQ(cone.GetConeType(), ConeType::BLUE);
        EXPECT_TRUE(cone.gameObject().activeInHierarchy());
        EXPECT_EQ(cone.transform().parent(), M().m_Parent.Get());
        EXPECT_NEAR(
            glm::distance(cone.transform().position(), rig.pickupSlots[static_cast<size_t>(i)]->position()),
            0.f, 1e-3f)
            << "converted cone " << i << " on pickup slot " << i;
    }
}

TEST_F(ConvertorTest, BothZonesHoldTenPerLevelAndTheTextFollowsTheCapacity) {
    // A cleaning time of 5 s keeps the first cone inside for the whole test, so the number waiting
    // changes only through drops.
    Build(0.1f, 5.f);
    EXPECT_EQ(M().MaxDropCapacity(), 10);
    EXPECT_EQ(M().MaxPickupCapacity(), 10);
    // One goes inside and ten wait, which fills the zone exactly.
    HelperDrops(11);
    EXPECT_EQ(rig.label->text, "10/10");
    EXPECT_FALSE(M().HasSpaceInDropZone());
    EXPECT_TRUE(rig.dropMax->activeSelf());
    // Put at a spot of its own, so that a refused drop which moved the cone would show.
    IStackableItem& extra = ActiveCone(*pool, ConeType::ORANGE, {3.f, 0.f, 3.f});
    M().Helper_DropBottleInMachine(extra);
    EXPECT_EQ(Waiting(), 10) << "a full drop zone ignores a helper's cone";
    EXPECT_EQ(extra.transform().position(), glm::vec3(3.f, 0.f, 3.f)) << "the helper keeps it as it was";

    rig.zone->Buy();
    EXPECT_EQ(M().MaxDropCapacity(), 20);
    EXPECT_EQ(M().MaxPickupCapacity(), 20);
    // The text is renewed by the purchase notice itself; no frame has passed since.
    EXPECT_EQ(rig.label->text, "10/20");
    EXPECT_FALSE(rig.dropMax->activeSelf()) << "an upgrade hides the indicator";
    // The cone refused before is offered again and now fits, as the eleventh of 20.
    M().Helper_DropBottleInMachine(extra);
    EXPECT_EQ(rig.label->text, "11/20");
}

TEST_F(ConvertorTest, AFullPickupZoneShowsItsIndicatorAndPausesUntilAConeIsTaken) {
    Build(0.05f, 0.1f);
    // Ten cones fill the pickup zone at level 1, and the eleventh shows whether the machine stops.
    // At 0.2 s a cone the ten need about 2 s.
    HelperDrops(11);
    ASSERT_TRUE(RunUntil([&] { return Converted() == 9 && M().IsConverting(); }, 5.f));
    EXPECT_FALSE(rig.pickupMax->activeSelf()) << "nine waiting and one inside: not full yet";
    ASSERT_TRUE(RunUntil([&] { return Converted() == 10; }, 1.f));
    // Five times what one cone needs, so a machine that did not pause would have converted the
    // eleventh.
    Seconds(1.f);
    EXPECT_TRUE(rig.pickupMax->activeSelf());
    // The sign is lifted about 4 above the tenth slot, which has index 9, so that it stands clear
    // of the cones.
    EXPECT_GT(rig.pickupMax->transform().position().y, rig.pickupSlots[9]->position().y + 3.9f);
    EXPECT_FALSE(M().IsConverting());
    EXPECT_EQ(Waiting(), 1) << "the eleventh cone waits";
    ExpectConserved("paused");

    IStackableItem* taken = M().GetBottleFromPickupList();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(Converted(), 9);
    EXPECT_FALSE(rig.pickupMax->activeSelf());
    EXPECT_TRUE(M().IsConverting()) << "taking a cone makes room and restarts the machine";
    // The waiting cone went inside during the call that took the finished one.
    EXPECT_EQ(Waiting(), 0);
    taken->gameObject().SetActive(false); // given back to the pool by whoever took it
}

TEST_F(ConvertorTest, ACapacityUpgradeWhilePausedStartsNothingUntilTheNextDropOrPickup) {
    for (bool resumeByDrop : {true, false}) {
        SCOPED_TRACE(resumeByDrop ? "resumed by a drop" : "resumed by a pickup");
        TearDown();
        SetUp();
        Build(0.05f, 0.1f);
        HelperDrops(11);
        ASSERT_TRUE(RunUntil([&] { return Converted() == 10; }, 5.f));
        Seconds(0.5f);
        ASSERT_EQ(Waiting(), 1);
        // The pickup zone now has room for 20, but the purchase does not start the machine. It
        // looks for work when a cone is dropped or taken, which the two cases below try in turn.
        rig.zone->Buy();
        Seconds(0.5f);
        EXPECT_FALSE(M().IsConverting());
        EXPECT_EQ(Converted(), 10);
        if (resumeByDrop)
            HelperDrops(1);
        else
            M().Helper_GetFilledDrinkFromMachine()->gameObject().SetActive(false);
        EXPECT_TRUE(M().IsConverting());
    }
}

TEST_F(ConvertorTest, HelperOperationsAndTheHelperReadyCount) {
    Build(0.05f, 0.1f);
    EXPECT_EQ(M().GetHelperDropPoint(), M().m_HelperDropPosition->position());
    EXPECT_EQ(M().GetHelperPickupPoint(), M().m_HelperPickupPosition->position());
    EXPECT_EQ(M().Helper_GetFilledDrinkFromMachine(), nullptr) << "an empty pickup zone gives nothing";
    HelperDrops(4);
    ASSERT_TRUE(RunUntil([&] { return Converted() == 4; }, 3.f));
    EXPECT_TRUE(M().HasBottleAvailableForPickup());
    // One finished cone is enough for HasBottleAvailableForPickup(), but the helper's check wants
    // five, so the count is tried on both sides of that limit.
    EXPECT_FALSE(M().HasConesAvailableForHelper()) << "four are not enough for a helper";
    HelperDrops(1);
    ASSERT_TRUE(RunUntil([&] { return Converted() == 5; }, 1.f));
    EXPECT_TRUE(M().HasConesAvailableForHelper());

    // A helper dropping five into a busy machine moves the text up by five.
    TearDown();
    SetUp();
    Build(0.05f, 5.f);
    // One goes inside and two wait. The cleaning time of 5 s keeps it so, and the five dropped
    // next bring the waiting cones to seven.
    HelperDrops(3);
    ASSERT_EQ(rig.label->text, "2/10");
    HelperDrops(5);
    EXPECT_EQ(rig.label->text, "7/10");
    // The top converted cone comes first.
    TearDown();
    SetUp();
    Build(0.05f, 0.1f);
    HelperDrops(2);
    ASSERT_TRUE(RunUntil([&] { return Converted() == 2; }, 2.f));
    // The cone finished last is at the end of the list, and cones are taken from that end.
    const IStackableItem* top = M().ConesInPickupZone().back().Get();
    EXPECT_EQ(M().Helper_GetFilledDrinkFromMachine(), top);
    EXPECT_EQ(Converted(), 1);
}

TEST_F(ConvertorTest, TheDropZoneTakesOnlyOrangeFromAMixedStackAndStopsUntilThePlayerReEnters) {
    Build(0.1f, 5.f);
    using C = ConeType;
    Carry({C::ORANGE, C::BLUE, C::ORANGE, C::YELLOW, C::ORANGE});
    Seconds(0.5f);
    rig.drop->BeginZoneInteraction();
    std::vector<float> dropTimes;
    int lastCarried = Carried();
    // 30 frames are half a second, enough for three drops and for the transfer to find no more
    // orange and switch itself off.
    for (int i = 0; i < 30; ++i) {
        Frame();
        if (Carried() != lastCarried) dropTimes.push_back(Time::time());
        lastCarried = Carried();
    }
    EXPECT_EQ(CarriedColours(), (std::vector<C>{C::BLUE, C::YELLOW})) << "the others keep their order";
    ASSERT_EQ(dropTimes.size(), 3u);
    for (size_t i = 1; i < dropTimes.size(); ++i)
        EXPECT_GE(dropTimes[i] - dropTimes[i - 1], ConvertorDropZone::TIME_DROP_CONE);
    EXPECT_FALSE(rig.drop->IsTransferring()) << "no orange left: the transfer is off";
    // One orange is inside and two wait. The sum does not depend on how far the machine has got,
    // as nothing is finished within the 5 s of cleaning.
    EXPECT_EQ(Waiting() + (M().GetActiveBottle() ? 1 : 0), 3);

    Carry({C::ORANGE});
    Seconds(0.5f);
    EXPECT_EQ(Carried(), 3) << "still standing there, but off until re-entering";
    // No frame is needed between leaving and entering; the entry alone turns the transfer on
    // again.
    rig.drop->EndZoneInteraction();
    rig.drop->BeginZoneInteraction();
    Seconds(0.1f);
    EXPECT_EQ(CarriedColours(), (std::vector<C>{C::BLUE, C::YELLOW}));
    ExpectConserved("after the drops");
}

TEST_F(ConvertorTest, APlayerCarryingOnlyYellowGivesNothingToAnOrangeMachine) {
    Build(0.1f, 1.f);
    Carry({ConeType::YELLOW, ConeType::YELLOW});
    rig.drop->BeginZoneInteraction();
    Seconds(0.3f);
    EXPECT_EQ(Carried(), 2);
    EXPECT_EQ(Waiting(), 0);
    // Checked as well as the waiting cones, because an idle machine takes a cone straight inside
    // and the waiting count would stay at 0.
    EXPECT_EQ(M().GetActiveBottle(), nullptr);
    EXPECT_FALSE(rig.drop->IsTransferring());
}

TEST_F(ConvertorTest, AFullDropZoneStopsThePlayersTransferWithTheRestStillCarried) {
    Build(0.1f, 5.f); // room for 12
    for (int i = 0; i < 12; ++i)
        Carry({ConeType::ORANGE});
    ASSERT_TRUE(stack.stack->HasReachedMaxLimit);
    rig.drop->BeginZoneInteraction();
    Seconds(1.f);
    // Of the 12 carried, one goes inside and ten wait, which leaves one on the stack.
    EXPECT_EQ(Waiting(), 10);
    EXPECT_NE(M().GetActiveBottle(), nullptr);
    EXPECT_EQ(Carried(), 1);
    EXPECT_TRUE(rig.dropMax->activeSelf());
    EXPECT_FALSE(rig.drop->IsTransferring());
    ExpectConserved("drop zone full");
}

TEST_F(ConvertorTest, ThePickupZoneFillsTheStackAndKeepsTryingWhileThePlayerStays) {
    Build(0.05f, 0.1f, 2); // room for 4
    // Six for a stack with room for four, so two must remain in the machine when the stack is
    // full.
    HelperDrops(6);
    ASSERT_TRUE(RunUntil([&] { return Converted() == 6; }, 5.f));
    Seconds(0.5f);
    rig.pickup->BeginZoneInteraction();
    std::vector<float> picks;
    int last = 0;
    for (int i = 0; i < 60; ++i) {
        Frame();
        if (Carried() != last) picks.push_back(Time::time());
        last = Carried();
    }
    ASSERT_EQ(picks.size(), 4u);
    for (size_t i = 1; i < picks.size(); ++i)
        EXPECT_GT(picks[i] - picks[i - 1], ConvertorPickupZone::TIME_PICKINGUP_FILLED_BOTTLES);
    EXPECT_TRUE(stack.stack->HasReachedMaxLimit);
    EXPECT_EQ(Converted(), 2);
    // Unlike the drop zone's transfer, which switches itself off, the pickup zone keeps the player
    // registered when the stack is full, so it can go on as soon as there is room.
    EXPECT_TRUE(rig.pickup->HasPlayerAvailable());
    for (ConeType c : CarriedColours())
        EXPECT_EQ(c, ConeType::BLUE);

    // Room made while standing there is filled without stepping out.
    IStackableItem* placed = stack.stack->GetItemFromStack(ConeType::BLUE);
    ASSERT_NE(placed, nullptr);
    // Deactivating gives the cone back to the pool, as a placed cone would otherwise still count
    // as in use.
    placed->gameObject().SetActive(false);
    Seconds(0.2f);
    EXPECT_EQ(Carried(), 4);
    EXPECT_EQ(Converted(), 1);

    rig.pickup->EndZoneInteraction();
    stack.stack->GetItemFromStack(ConeType::BLUE)->gameObject().SetActive(false);
    Seconds(0.5f);
    EXPECT_EQ(Carried(), 3) << "nothing after leaving";
    EXPECT_FALSE(rig.pickup->HasPlayerAvailable());
}

TEST_F(ConvertorTest, AStackFullOfMixedColoursTradesItsOrangeForBlue) {
    Build(0.05f, 0.1f, 2); // room for 4
    using C = ConeType;
    Carry({C::ORANGE, C::YELLOW, C::ORANGE, C::BLUE});
    // These oranges come from the helper side, so the player's mixed stack is untouched while
    // three blues are made.
    HelperDrops(3);
    ASSERT_TRUE(RunUntil([&] { return Converted() == 3; }, 3.f));
    ASSERT_TRUE(stack.stack->HasReachedMaxLimit);

    rig.pickup->BeginZoneInteraction();
    Seconds(0.3f);
    EXPECT_EQ(Converted(), 3) << "a full stack takes nothing";
    rig.pickup->EndZoneInteraction();

    rig.drop->BeginZoneInteraction();
    // The two oranges leave the stack, and yellow and blue keep their order, which frees two
    // places.
    Seconds(0.3f);
    rig.drop->EndZoneInteraction();
    EXPECT_EQ(CarriedColours(), (std::vector<C>{C::YELLOW, C::BLUE}));

    rig.pickup->BeginZoneInteraction();
    Seconds(0.3f);
    rig.pickup->EndZoneInteraction();
    EXPECT_EQ(CarriedColours(), (std::vector<C>{C::YELLOW, C::BLUE, C::BLUE, C::BLUE}));
    // Two of the three blues fitted on the stack. The one left and the two made from the traded
    // oranges bring the zone back to three.
    ASSERT_TRUE(RunUntil([&] { return Converted() == 3; }, 3.f)) << "the two oranges were converted";
    ExpectConserved("after trading");
}

TEST_F(ConvertorTest, AMachineSwitchedOffMidConversionFinishesItWhenSwitchedOnAgain) {
    struct Case {
        const char* name;
        float offAfter;
    };
    // With moves of 0.1 s and a cleaning of 1 s, moving in lasts until 0.1 s, converting until 1.1
    // s and moving out until 1.2 s, so each time falls within its stage.
    for (const Case& c : {Case{"moving in", 0.05f}, Case{"converting", 0.5f}, Case{"moving out", 1.15f}}) {
        for (bool wholeObject : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (wholeObject ? ", object off" : ", component off"));
            TearDown();
            SetUp();
            Build(0.1f, 1.f);
            // The first cone is caught in the stage under test and the second waits, so the
            // machine must also go on to the next cone after it is switched on.
            HelperDrops(2);
            Seconds(c.offAfter);
            if (wholeObject)
                M().gameObject().SetActive(false);
            else
                M().SetEnabled(false);
            Seconds(2.f);
            // A hidden machine's cones count as free in the pool, as a hidden storage's do.
            if (!wholeObject) ExpectConserved("while off");
            if (wholeObject)
                M().gameObject().SetActive(true);
            else
                M().SetEnabled(true);
            // Two full conversions take 2.4 s, so 4 s is enough even if the interrupted one starts
            // over.
            ASSERT_TRUE(RunUntil([&] { return Converted() == 2; }, 4.f)) << "stuck after switching on";
            // Extra time in which a stage that had been started twice would show up as a third
            // cone or a machine still busy.
            Seconds(0.5f);
            EXPECT_FALSE(M().IsConverting());
            EXPECT_EQ(Converted(), 2);
            ExpectConserved("after switching on");
        }
    }
}

} // namespace
} // namespace shoreline::test
