// Cone placeholders: the placement flight and reward, the marker colours, the car's knock once per fill
// through a real trigger contact, and taking the cone back, also while a new one arrives.
#include "cones/ConeSceneFixture.h"

namespace shoreline::test {
namespace {

// The lesson car's cone contact: on touching a filled placeholder, push it away from the car.
class CarBumper : public Component {
    SHORELINE_COMPONENT_TYPE(CarBumper)
public:
    // One entry for each contact with a filled slot: the size tells how many there were, the value
    // how hard the cone was pushed.
    std::vector<float> velocityChanges;
    void OnTriggerEnter(Collider& other) override {
        if (other.gameObject().layer != 9) return;
        auto* placeholder = other.gameObject().GetComponent<ConePlaceholder>();
        if (!placeholder || !placeholder->HasConeInPlace()) return;
        Rigidbody* rb = placeholder->ConeInPlace()->GetRB();
        // The speed is read right before and after OnCarHit, so the push must change the velocity
        // at once and not at the next physics step.
        const glm::vec3 before = rb->velocity();
        // The direction runs from the car to the slot. The two positions must differ, as a zero
        // vector cannot be normalised.
        placeholder->OnCarHit(glm::normalize(placeholder->transform().position() - transform().position()));
        velocityChanges.push_back(glm::length(rb->velocity() - before));
    }
};

// Sets up a lane of placeholders over solid ground and counts the fills of the first one, slot.
// Place sends an active pool cone to that slot, and the tests then step through the flight,
// landing and take-back by time.
class ConePlaceholderTest : public ConeSceneTest {
protected:
    void Build(std::vector<ConeType> required = {ConeType::ORANGE}) {
        Begin();
        pool = &MakePool({ConeType::ORANGE, ConeType::BLUE});
        lane = MakeLane(required);
        GameObject& ground = engine->CreateGameObject("Ground");
        // The box is 1 high and centred at -0.5, so its top is at y 0. A landed cone is a free
        // body and would drop away without it.
        ground.transform().localPosition = {0.f, -0.5f, 0.f};
        ground.AddComponent<BoxCollider>().size = {100.f, 1.f, 100.f};
        End();
        Frame();
        slot = lane.placeholders[0];
        // Some tests call Build several times on the same fixture object, so the count has to be
        // reset here.
        fills = 0;
        slot->OnConeAddedDelegateEvent.Add(this, [this] { ++fills; });
    }
    IStackableItem& Place(bool byPlayer, ConeType colour = ConeType::ORANGE) {
        IStackableItem& cone = ActiveCone(*pool, colour, {4.f, 1.f, -2.f});
        // Later checks compare the scale with 1, so the cone has to start from exactly that.
        cone.transform().localScale = glm::vec3(1.f);
        slot->AddConeInPlace(cone, byPlayer);
        return cone;
    }
    glm::vec4 Marker() const { return lane.placeholders[0]->m_ColorSpriteRenderer->color; }

    ConePool* pool = nullptr;
    LaneRig lane;
    ConePlaceholder* slot = nullptr;
    int fills = 0;
};

TEST_F(ConePlaceholderTest, AFillFliesTheConeOntoItsMarkAndPaysThePlayerOnceAtLanding) {
    struct Case {
        bool byPlayer;
        int coins;
    };
    // The same fill by the player and by a helper; only the player's pays the 3 coins.
    for (Case c : {Case{true, 3}, Case{false, 0}}) {
        SCOPED_TRACE(c.byPlayer ? "player" : "helper");
        TearDown();
        SetUp();
        Build();
        slot->m_MoneyRewardCount = 3;
        const int coinsBefore = Coins();
        IStackableItem& cone = Place(c.byPlayer);
        EXPECT_EQ(fills, 1) << "the lane hears of the fill at once";
        EXPECT_TRUE(slot->HasConeInPlace());
        EXPECT_EQ(cone.transform().parent(), &slot->transform());

        // About halfway through the flight. The cone started at y 1, so a height over 1.5 shows
        // that it flies in an arc.
        Seconds(0.15f);
        EXPECT_GT(cone.transform().position().y, 1.5f) << "it rises on its way";
        EXPECT_EQ(Coins(), coinsBefore) << "nothing is paid before landing";
        // While it flies the cone must stay kinematic, or gravity would pull it off its course.
        EXPECT_TRUE(cone.GetRB()->isKinematic);

        // Now 0.32 seconds after the fill, just past the landing and early enough to still see the
        // cone enlarged.
        Seconds(0.17f);
        const Transform& mark = *slot->m_Arrangement;
        EXPECT_NEAR(glm::distance(cone.transform().position(), mark.position()), 0.f, 0.05f);
        // A rotation can be written as a quaternion or as its negative, so the absolute value of
        // the dot product is compared with 1.
        EXPECT_NEAR(glm::abs(glm::dot(cone.transform().rotation(), mark.rotation())), 1.f, 1e-3f);
        EXPECT_EQ(Coins(), coinsBefore + c.coins);
        EXPECT_EQ(scene.mover->flights.size(), c.byPlayer ? 1u : 0u);
        if (c.byPlayer) {
            EXPECT_EQ(scene.mover->flights[0], "to COINS from Placeholder0 x3");
        }
        EXPECT_EQ(Marker(), slot->m_GreySprite);
        EXPECT_FALSE(cone.GetRB()->isKinematic) << "a landed cone is a free body";
        EXPECT_TRUE(static_cast<Cone&>(cone).m_Collider->enabled());
        EXPECT_GT(cone.transform().localScale.x, 1.01f) << "the landing pop";

        Seconds(0.5f);
        EXPECT_NEAR(cone.transform().localScale.x, 1.f, 1e-4f);
        EXPECT_EQ(Coins(), coinsBefore + c.coins) << "paid once";
    }
}

TEST_F(ConePlaceholderTest, TheMarkerShowsTheRequiredColourThenGreyAndGreenKeepsWhateverItShows) {
    // A colour set by the test, so that a marker left alone can be told from one that was painted.
    const glm::vec4 sentinel{0.1f, 0.2f, 0.3f, 1.f};
    struct Case {
        ConeType required;
        glm::vec4 ConePlaceholder::*original; // null: the marker keeps what it showed
    };
    for (Case c :
         {Case{ConeType::ORANGE, &ConePlaceholder::m_OrangeSprite},
          Case{ConeType::BLUE, &ConePlaceholder::m_BlueSprite},
          Case{ConeType::YELLOW, &ConePlaceholder::m_YellowSprite}, Case{ConeType::GREEN, nullptr}}) {
        SCOPED_TRACE(EnumName(c.required));
        TearDown();
        SetUp();
        // Built by hand instead of with Build, because the marker must have the test colour before
        // the first frame runs.
        Begin();
        pool = &MakePool({ConeType::ORANGE});
        lane = MakeLane({c.required});
        lane.placeholders[0]->m_ColorSpriteRenderer->color = sentinel;
        End();
        Frame();
        slot = lane.placeholders[0];
        const glm::vec4 original = c.original ? slot->*c.original : sentinel;
        EXPECT_EQ(Marker(), original);

        // The cone is orange whatever the slot requires, so the marker's colour can only come from
        // the slot.
        Place(true);
        EXPECT_EQ(Marker(), original) << "while the cone flies";
        Seconds(0.4f);
        EXPECT_EQ(Marker(), slot->m_GreySprite);
        slot->ReturnConeToPool();
        // A slot that requires green has no colour of its own to go back to, so its marker stays
        // grey after the take-back.
        EXPECT_EQ(Marker(), c.original ? original : slot->m_GreySprite);
        slot->OnCarClear();
        EXPECT_EQ(Marker(), slot->m_GreenSprite);
    }
}

TEST_F(ConePlaceholderTest, TheCarsTriggerPushesAPlacedConeOncePerFill) {
    Build();
    GameObject& car = engine->CreateGameObject("Car");
    car.transform().localPosition = {10.f, 0.5f, -4.f};
    car.AddComponent<Rigidbody>().isKinematic = true;
    auto& body = car.AddComponent<BoxCollider>();
    body.isTrigger = true;
    body.size = {1.5f, 1.f, 2.f};
    auto& bumper = car.AddComponent<CarBumper>();

    auto drivePast = [&] {
        // Moves 0.2 per frame from one side of the slot to the other. The box is 2 long, so it
        // overlaps the slot for several frames and cannot jump over it.
        for (float z = -4.f; z <= 4.f; z += 0.2f) {
            car.transform().SetPosition({10.f, 0.5f, z});
            Frame();
        }
        // Back outside the slot, with time for the contact to end; the next pass then causes a new
        // trigger enter.
        car.transform().SetPosition({10.f, 0.5f, -4.f});
        Seconds(0.1f);
    };

    drivePast();
    EXPECT_TRUE(bumper.velocityChanges.empty()) << "an empty slot is not a hit";

    IStackableItem& first = Place(true);
    Seconds(0.5f);
    drivePast();
    drivePast();
    ASSERT_EQ(bumper.velocityChanges.size(), 2u);
    // The push is an impulse, so the change in speed is the force divided by the cone's mass.
    EXPECT_NEAR(bumper.velocityChanges[0], ConePlaceholder::HIT_FORCE / first.GetRB()->mass, 0.01f);
    EXPECT_FLOAT_EQ(bumper.velocityChanges[1], 0.f) << "the second contact of the same fill pushes nothing";
    EXPECT_TRUE(slot->HasConeInPlace()) << "a knocked cone still counts";
    EXPECT_GT(first.transform().position().z, slot->transform().position().z) << "pushed away from the car";

    // A new fill can be knocked again.
    slot->ReturnConeToPool();
    // The take-back has to finish before the next fill; the cone is back in the pool after about a
    // quarter of a second.
    Seconds(0.3f);
    IStackableItem& second = Place(true);
    Seconds(0.5f);
    drivePast();
    ASSERT_EQ(bumper.velocityChanges.size(), 3u);
    EXPECT_NEAR(bumper.velocityChanges[2], ConePlaceholder::HIT_FORCE / second.GetRB()->mass, 0.01f);
}

TEST_F(ConePlaceholderTest, TakingTheConeBackShrinksItIntoThePoolUnderThisSlot) {
    Build();
    IStackableItem& cone = Place(true);
    Seconds(0.5f);
    slot->ReturnConeToPool();
    EXPECT_FALSE(slot->HasConeInPlace()) << "empty from the moment the take-back starts";
    // During the shrink the slot already reports itself empty but still points to the old cone.
    // Code that needs a placed cone must ask HasConeInPlace, not just check this pointer.
    EXPECT_EQ(slot->ConeInPlace(), &cone);
    Seconds(0.15f);
    EXPECT_LT(cone.transform().localScale.x, 0.9f);
    EXPECT_TRUE(cone.gameObject().activeSelf());
    Seconds(0.1f);
    EXPECT_TRUE(ConePool::IsFree(cone));
    // The scale is put back when the cone becomes free, so its next use does not start with a
    // shrunken cone.
    EXPECT_EQ(cone.transform().localScale, glm::vec3(1.f));
    EXPECT_EQ(cone.transform().parent(), &slot->transform());
    EXPECT_TRUE(cone.GetRB()->isKinematic);
    EXPECT_EQ(slot->ConeInPlace(), nullptr);

    // There is no cone left at this point, so the call must also work with a null one.
    slot->ReturnConeToPool();
    EXPECT_FALSE(slot->HasConeInPlace()) << "a take-back of an empty slot only resets it";
}

TEST_F(ConePlaceholderTest, AConePlacedDuringTheShrinkStaysWhileTheOldOneGoesToThePool) {
    Build();
    IStackableItem& old = Place(true);
    Seconds(0.5f);
    slot->ReturnConeToPool();
    // Still within the shrink, so the old cone is on its way out when the new one is placed.
    Seconds(0.1f);
    IStackableItem& fresh = Place(true, ConeType::ORANGE);
    Seconds(0.6f);
    EXPECT_TRUE(ConePool::IsFree(old));
    EXPECT_FALSE(ConePool::IsFree(fresh));
    EXPECT_TRUE(slot->HasConeInPlace());
    // The end of the old cone's shrink must not clear the slot, which belongs to the new cone by
    // then.
    EXPECT_EQ(slot->ConeInPlace(), &fresh);
    EXPECT_EQ(fills, 2);
}

TEST_F(ConePlaceholderTest, AConeTakenBackInMidFlightNeverLandsOrPays) {
    Build();
    const int coinsBefore = Coins();
    IStackableItem& cone = Place(true);
    // Well before the landing at about 0.3 seconds.
    Seconds(0.1f);
    slot->ReturnConeToPool();
    // Long enough for the landing to have happened if the take-back had not cancelled it.
    Seconds(0.6f);
    EXPECT_TRUE(ConePool::IsFree(cone));
    EXPECT_TRUE(cone.GetRB()->isKinematic);
    EXPECT_EQ(Coins(), coinsBefore);
    // The marker turns grey on landing, so any other colour shows that the cone never landed.
    EXPECT_NE(Marker(), slot->m_GreySprite);
}

} // namespace
} // namespace shoreline::test
