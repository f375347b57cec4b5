// Coloured lanes: a convertor lane's slots take only the machine's colour from a mixed stack, a slot set to
// another colour is corrected, and a blue lane filled from a convertor gives its lessons and its cones back.
#include "cones/ConeSceneFixture.h"
#include "player/IdleArcadePlayer.h"

namespace shoreline::test {
namespace {

// Runs cones from a mixed stack into a lane's slots and checks which colours end up where. Build
// sets up the scene and counts the pool's cones, Carry loads the stack in a given order, and
// WalkOnto delivers the contact that places a cone. CarriedColours then reads back what is left,
// so a test can compare the slots with the stack. Build has to run first, because the other
// helpers use the pool, stack and player it sets.
class LaneColoursTest : public ConeSceneTest {
protected:
    void Build(DrivingLaneType type, std::vector<ConeType> slots, bool withConvertor = false) {
        Begin();
        pool = &MakePool({ConeType::ORANGE, ConeType::BLUE, ConeType::YELLOW});
        stack = MakeStack(8); // room for 10
        player = &stack.stack->gameObject().AddComponent<IdleArcadePlayer>();
        player->m_PlayerStackManager = stack.stack;
        lane = MakeLane(std::move(slots));
        // Set before End() and the first Frame(), so the lane has its type when its slots settle
        // on their colours; a test reads those colours straight after Build.
        lane.lane->m_DrivingLaneType = type;
        // Without the flag the rig stays default-constructed, so a test that uses the convertor
        // must pass true.
        if (withConvertor) convertor = MakeConvertor(ConeType::BLUE, 0.05f, 0.1f);
        End();
        Frame();
        // The baseline is counted before Carry takes cones out of the pool, so a later census can
        // be compared with an untouched scene.
        start = ConeCensus::Take(*pool);
    }
    void Carry(std::initializer_list<ConeType> colours) {
        for (ConeType c : colours)
            stack.stack->AddItemInStack(ActiveCone(*pool, c));
    }
    // The player's body walks onto the slot, as the physics contact would report it.
    void WalkOnto(ConePlaceholder& slot) { player->OnTriggerEnter(*slot.GetComponent<BoxCollider>()); }
    std::vector<ConeType> CarriedColours() const {
        std::vector<ConeType> out;
        for (const auto& ref : stack.stack->m_ActiveStackList)
            out.push_back(ref->GetConeType());
        return out;
    }

    ConePool* pool = nullptr;
    StackRig stack;
    IdleArcadePlayer* player = nullptr;
    LaneRig lane;
    ConvertorRig convertor;
    ConeCensus start;
};

TEST_F(LaneColoursTest, ConvertorLanesTakeOnlyTheirColourFromAMixedStack) {
    using C = ConeType;
    struct Case {
        DrivingLaneType type;
        C colour;
    };
    for (const Case& c : {Case{DrivingLaneType::CONVERTOR_BLUE, C::BLUE},
                          Case{DrivingLaneType::CONVERTOR_YELLOW, C::YELLOW}}) {
        SCOPED_TRACE(EnumName(c.type));
        // Each case needs a scene of its own. The framework has already called SetUp once, so the
        // first pass drops that unused scene, and the last one is left for the framework to tear
        // down. Pointers from the previous case are stale until Build sets them again.
        TearDown();
        SetUp();
        Build(c.type, {c.colour, c.colour, c.colour});
        const C other = c.colour == C::BLUE ? C::YELLOW : C::BLUE;
        // For the blue lane this is orange, blue, yellow, orange, blue: the first two slots take
        // the blues, the third finds none, and orange, yellow, orange stay behind.
        Carry({C::ORANGE, c.colour, other, C::ORANGE, c.colour});
        WalkOnto(*lane.placeholders[0]);
        WalkOnto(*lane.placeholders[1]);
        WalkOnto(*lane.placeholders[2]);
        EXPECT_TRUE(lane.placeholders[0]->HasConeInPlace());
        EXPECT_TRUE(lane.placeholders[1]->HasConeInPlace());
        EXPECT_FALSE(lane.placeholders[2]->HasConeInPlace()) << "only two cones of the colour were carried";
        EXPECT_EQ(CarriedColours(), (std::vector<C>{C::ORANGE, other, C::ORANGE}))
            << "the rest keep their order";
        for (ConePlaceholder* p : {lane.placeholders[0], lane.placeholders[1]})
            EXPECT_EQ(p->ConeInPlace()->GetConeType(), c.colour);
        // Two of three slots are filled, and a partly filled lane must not count as ready.
        EXPECT_FALSE(lane.lane->IsLaneReadyWithCones());
        Seconds(1.f);
        EXPECT_EQ(Coins(), 2) << "each of the player's placements pays once";
    }
}

TEST_F(LaneColoursTest, ASlotAskingForAnotherColourOnAConvertorLaneTakesTheLanesColour) {
    Build(DrivingLaneType::CONVERTOR_YELLOW, {ConeType::YELLOW, ConeType::ORANGE, ConeType::BLUE});
    for (ConePlaceholder* p : lane.placeholders) {
        EXPECT_EQ(p->GetConeTypeRequired(), ConeType::YELLOW);
        EXPECT_EQ(p->m_ColorSpriteRenderer->color, p->m_YellowSprite)
            << "its marker shows yellow from the start";
    }
    bool warned = false;
    // The text is searched for inside each line, so a prefix or suffix in the log does not matter.
    // Only the orange slot's warning is looked for, not the blue one's.
    for (const std::string& line : LogLines())
        warned = warned || line.find("asks for ORANGE on a CONVERTOR_YELLOW lane") != std::string::npos;
    EXPECT_TRUE(warned);

    // A normal lane keeps each slot's own colour.
    TearDown();
    SetUp();
    Build(DrivingLaneType::NORMAL, {ConeType::ORANGE, ConeType::BLUE});
    EXPECT_EQ(lane.placeholders[1]->GetConeTypeRequired(), ConeType::BLUE);
}

TEST_F(LaneColoursTest, ABlueLaneFilledFromTheConvertorGivesTwoLessonsAndItsBlueConesBack) {
    Build(DrivingLaneType::CONVERTOR_BLUE, {ConeType::BLUE, ConeType::BLUE, ConeType::BLUE}, true);
    // The yellow cone is the control: the convertor must take the three oranges and leave it on
    // the stack.
    Carry({ConeType::ORANGE, ConeType::ORANGE, ConeType::ORANGE, ConeType::YELLOW});
    convertor.drop->BeginZoneInteraction();
    Seconds(0.2f);
    convertor.drop->EndZoneInteraction();
    Seconds(1.5f);
    ASSERT_EQ(convertor.machine->ConesInPickupZone().size(), 3u);
    convertor.pickup->BeginZoneInteraction();
    Seconds(0.3f);
    convertor.pickup->EndZoneInteraction();
    // The yellow cone never left the stack, so it comes first and the three collected blues follow
    // it.
    ASSERT_EQ(CarriedColours(),
              (std::vector<ConeType>{ConeType::YELLOW, ConeType::BLUE, ConeType::BLUE, ConeType::BLUE}));
    for (ConePlaceholder* p : lane.placeholders)
        WalkOnto(*p);
    EXPECT_TRUE(lane.lane->IsLaneReadyWithCones());
    EXPECT_EQ(CarriedColours(), (std::vector<ConeType>{ConeType::YELLOW}));
    Seconds(0.5f);
    // Completion is called directly, so both lessons end without waiting for the car to finish a
    // drive.
    for (int lesson = 0; lesson < 2; ++lesson) {
        lane.lane->AddCustomerToLane({});
        lane.lane->OnDriveComplete();
    }
    EXPECT_EQ(lane.label->text, "0/2");
    // Gives the released cones time to get back before they are counted; a census taken too early
    // could find them on their way.
    Seconds(1.f);
    const ConeCensus end = ConeCensus::Take(*pool);
    EXPECT_TRUE(end.ProblemsSince(start).empty()) << end.Summary();
    EXPECT_EQ(end.Count(ConeType::BLUE, ConePlace::PLACEHOLDER), 0);
    EXPECT_EQ(end.Count(ConeType::BLUE, ConePlace::POOL), 50) << "the blue cones went back to the pool";
    EXPECT_EQ(end.Count(ConeType::ORANGE, ConePlace::POOL), 50) << "and so did the oranges they came from";
    EXPECT_EQ(lane.car->drivesStarted, 2);
}

} // namespace
} // namespace shoreline::test
