// Player movement: speed from the catalogue and its cap, turning and walking, touch and key handling, the
// run flag and the stack's sway, and staying on the navigation surface.
#include "PlayerFixture.h"

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace shoreline::playertest {
namespace {

// Runs a built player in fixed steps of 1/60 s with simulated input, then reads the handler's
// speed, the body's transform, the animator's Run flag and the sway tween. Input is set before a
// Frame call and takes effect in that frame. Tests that buy upgrades call BuildUpgrades before
// BuildPlayer; the others have no catalogue and walk at base 6 plus level 1, which is 7 units per
// second. Loops over several cases replace the engine for each case so that nothing carries over.
TEST_F(PlayerTest, SpeedIsBasePlusCatalogueLevelCappedAtTwenty) {
    struct Row {
        float base;
        int level;
        float expected;
    };
    // Base plus level, cut at 20: 6 + 4 gives 10, 15 + 8 = 23 gives 20, and 19.5 + 1 = 20.5 gives
    // 20.
    const Row rows[] = {{6.f, 1, 7.f}, {6.f, 4, 10.f}, {15.f, 8, 20.f}, {19.5f, 1, 20.f}, {0.f, 1, 1.f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "base " << row.base << " level " << row.level);
        // The old engine is destroyed before the next is made, so two players or catalogues never
        // exist side by side.
        engine.reset();
        Time::Reset();
        engine = std::make_unique<Engine>();
        BuildUpgrades();
        // Levels start at 1, so reaching level 8 takes seven increments.
        for (int i = 1; i < row.level; ++i)
            upgrades->IncrementUpgradableLevel(Upgradable::PLAYER_SPEED);
        PlayerRig p = BuildPlayer(row.base);
        Frame();
        EXPECT_FLOAT_EQ(p.handler->m_MoveSpeed, row.expected);
        EXPECT_TRUE(p.controller->CanMove);
    }
}

TEST_F(PlayerTest, EachSpeedUpdateReplacesTheLastOne) {
    BuildUpgrades();
    PlayerRig p = BuildPlayer(6.f);
    Frame();
    ASSERT_FLOAT_EQ(p.handler->m_MoveSpeed, 7.f);

    upgrades->IncrementUpgradableLevel(Upgradable::PLAYER_SPEED);
    getUpgrades->UpdatePlayerSpeedLevel();
    EXPECT_FLOAT_EQ(p.handler->m_MoveSpeed, 8.f);

    // A running progression upgrade after the purchase: base plus its own delta, not on top of the level.
    p.controller->UpdatePlayerMoveSpeedBy(3.f);
    EXPECT_FLOAT_EQ(p.handler->m_MoveSpeed, 9.f);
    // 6 + 40 = 46 is cut to 20, so the cap holds on this path as well as for catalogue levels.
    p.controller->UpdatePlayerMoveSpeedBy(40.f);
    EXPECT_FLOAT_EQ(p.handler->m_MoveSpeed, 20.f);
}

TEST_F(PlayerTest, ReEnabledControllerStillHearsSpeedPurchases) {
    BuildUpgrades();
    PlayerRig p = BuildPlayer(6.f);
    Frame();
    p.controller->SetEnabled(false);
    // Bought while nobody listens: the level is now 2 but the speed stays 7 until the controller
    // is enabled again and works out 6 + 2.
    upgrades->IncrementUpgradableLevel(Upgradable::PLAYER_SPEED);
    getUpgrades->UpdatePlayerSpeedLevel();
    EXPECT_FLOAT_EQ(p.handler->m_MoveSpeed, 7.f) << "a disabled controller is not listening";

    p.controller->SetEnabled(true);
    EXPECT_FLOAT_EQ(p.handler->m_MoveSpeed, 8.f) << "catches up with what was bought meanwhile";
    upgrades->IncrementUpgradableLevel(Upgradable::PLAYER_SPEED);
    getUpgrades->UpdatePlayerSpeedLevel();
    EXPECT_FLOAT_EQ(p.handler->m_MoveSpeed, 9.f);

    // A re-enable recomputes the speed from what was bought (and earned, see the progression tests).
    p.controller->SetEnabled(false);
    // Nothing was bought in between, so the result must still be 6 + 3. A re-enable that added to
    // the current speed would show here.
    p.controller->SetEnabled(true);
    EXPECT_FLOAT_EQ(p.handler->m_MoveSpeed, 9.f);
}

TEST_F(PlayerTest, WalksAtMoveSpeedHoweverFarTheStickIsPushed) {
    const glm::vec2 sticks[] = {{0.f, 1.f}, {0.f, 0.5f}, {0.7f, 0.7f}, {-0.3f, 0.2f}};
    for (glm::vec2 stick : sticks) {
        SCOPED_TRACE(::testing::Message() << "stick " << stick.x << ", " << stick.y);
        engine.reset();
        Time::Reset();
        // Clears the stick of the previous case, which would otherwise still be pushed when the
        // new player starts.
        Input::State().Reset();
        engine = std::make_unique<Engine>();
        PlayerRig p = BuildPlayer(6.f); // no catalogue: level 1, speed 7
        Input::State().SetGamepadConnected(true, false);
        Input::State().SetGamepadStick(stick);
        float walked = 0.f;
        glm::vec3 last = p.body->transform().position();
        for (int i = 0; i < 60; ++i) {
            Frame();
            const glm::vec3 now = p.body->transform().position();
            // Adds up the length of each step instead of measuring start to end, because the
            // player curves while turning towards the stick and the straight distance would be
            // shorter than 7.
            walked += glm::length(now - last);
            last = now;
        }
        EXPECT_NEAR(walked, 7.f, 0.05f);
        // It ends up heading along the stick.
        const glm::vec3 want = glm::normalize(glm::vec3(stick.x, 0.f, stick.y));
        EXPECT_GT(glm::dot(p.body->transform().forward(), want), 0.999f);
    }
}

TEST_F(PlayerTest, StickStraightBehindTurnsAtRotationSpeedAndCurvesRound) {
    PlayerRig p = BuildPlayer(6.f, 90.f);
    Input::State().SetKey(KeyCode::S, true);
    glm::vec3 last = p.body->transform().position();
    for (int i = 1; i <= 150; ++i) {
        const glm::vec3 forwardBefore = p.body->transform().forward();
        Frame();
        const glm::vec3 now = p.body->transform().position();
        const glm::vec3 step = now - last;
        last = now;
        // Never backwards: every step goes along the heading, which only turns a little each frame.
        ASSERT_GT(glm::dot(glm::normalize(step), forwardBefore), 0.99f) << "frame " << i;
        // The sign is dropped since a stick straight behind may turn the player either way. 30
        // frames make 45 degrees, 60 make 90, and 120 complete the half turn, leaving 30 frames in
        // which the heading must hold.
        if (i == 30) {
            EXPECT_NEAR(std::abs(Yaw(p.body->transform())), 45.f, 1.f);
        }
        if (i == 60) {
            EXPECT_NEAR(std::abs(Yaw(p.body->transform())), 90.f, 1.f);
            // Speed 7 at 90 degrees per second traces a circle of radius 7 / (pi / 2), about 4.46,
            // which is how far forward a quarter turn reaches.
            EXPECT_GT(p.body->transform().position().z, 4.f) << "the curve goes forward first";
        }
    }
    // 2 s of turning at 90 degrees per second: now heading straight back and staying there.
    EXPECT_NEAR(std::abs(Yaw(p.body->transform())), 180.f, 0.5f);
}

TEST_F(PlayerTest, FingerWalksSwaysAndStopsOnLift) {
    PlayerRig p = BuildPlayer();
    Press();
    Frame();
    EXPECT_TRUE(p.controller->IsTouching());
    EXPECT_FALSE(p.animator->GetBool("Run")) << "touching without pushing is not walking";

    Drag({0.f, 1.f});
    Frames(10);
    EXPECT_TRUE(p.animator->GetBool("Run"));
    EXPECT_TRUE(Tweens::IsTweening("PoopStackRotation"));
    EXPECT_GT(p.body->transform().position().z, 0.5f);

    // Stick centred with the finger still down: standing, but still "walking" as far as the look goes.
    Drag({0.f, 0.f});
    // One frame lets the centred stick take effect before the resting position is recorded.
    Frame();
    const glm::vec3 standing = p.body->transform().position();
    Frames(20);
    EXPECT_EQ(p.body->transform().position(), standing);
    EXPECT_TRUE(p.animator->GetBool("Run"));
    EXPECT_TRUE(Tweens::IsTweening("PoopStackRotation"));

    Lift();
    Frame();
    EXPECT_FALSE(p.controller->IsTouching());
    EXPECT_FALSE(p.animator->GetBool("Run"));
    EXPECT_FALSE(Tweens::IsTweening("PoopStackRotation"));
    Frames(30);
    EXPECT_NEAR(p.stack->transform().localEulerAngles().z, 4.f, 0.01f) << "the stack settles at rest";
}

TEST_F(PlayerTest, StackSwaysBetweenPlusAndMinusFourDegrees) {
    PlayerRig p = BuildPlayer();
    Input::State().SetKey(KeyCode::W, true);
    float lowest = 90.f, highest = -90.f;
    for (int i = 0; i < 90; ++i) {
        Frame();
        float z = p.stack->transform().localEulerAngles().z;
        // Euler angles may come back as 0 to 360, so a tilt of -4 reads as 356 and has to be
        // brought back below zero.
        if (z > 180.f) z -= 360.f;
        lowest = std::min(lowest, z);
        highest = std::max(highest, z);
    }
    EXPECT_NEAR(lowest, -4.f, 0.2f);
    EXPECT_NEAR(highest, 4.f, 0.2f);
}

TEST_F(PlayerTest, DownAndUpInOneFrameLeavesThePlayerStanding) {
    PlayerRig p = BuildPlayer();
    Press();
    Drag({0.f, 1.f});
    // No frame runs between press and lift, so the controller first sees the input when the finger
    // is already up, although the pointer is still away from where it was pressed.
    Lift();
    Frame();
    EXPECT_FALSE(p.controller->IsTouching());
    EXPECT_FALSE(p.animator->GetBool("Run"));
    EXPECT_EQ(p.body->transform().position(), glm::vec3(0.f));
}

TEST_F(PlayerTest, KeysStandInForTheFinger) {
    PlayerRig p = BuildPlayer();
    Input::State().SetKey(KeyCode::D, true);
    Frames(30);
    EXPECT_TRUE(p.controller->IsTouching());
    EXPECT_TRUE(p.animator->GetBool("Run"));
    EXPECT_GT(p.body->transform().position().x, 1.f);

    Input::State().SetKey(KeyCode::D, false);
    Frame();
    EXPECT_FALSE(p.controller->IsTouching());
    EXPECT_FALSE(p.animator->GetBool("Run"));
    EXPECT_FALSE(Tweens::IsTweening("PoopStackRotation"));
}

TEST_F(PlayerTest, CanMoveFalseHoldsThePlayerButLiftStillStops) {
    PlayerRig p = BuildPlayer();
    Frame();
    p.controller->CanMove = false;
    Press();
    Drag({1.f, 0.f});
    Frames(20);
    // The touch is still tracked while movement is held, which is what lets the lift below be
    // noticed.
    EXPECT_TRUE(p.controller->IsTouching());
    EXPECT_EQ(p.body->transform().position(), glm::vec3(0.f));
    EXPECT_FALSE(p.animator->GetBool("Run"));

    Lift();
    Frame();
    EXPECT_FALSE(p.controller->IsTouching());
}

TEST_F(PlayerTest, AgentKeepsTheBodyOnTheSurfaceAtItsEdge) {
    engine->BeginBatch();
    GameObject& ground = engine->CreateGameObject("Ground");
    ground.transform().localPosition = {0.f, -0.25f, 0.f};
    ground.AddComponent<BoxCollider>().size = {10.f, 0.5f, 10.f};
    NavMeshSurface& surface = engine->CreateGameObject("Surface").AddComponent<NavMeshSurface>();
    engine->EndBatch();
    // Built once the batch is closed and before the agent is added, so the agent has a surface to
    // stand on. The ground's top is at y 0 and its edges at 5 units from the centre.
    surface.BuildNavMesh();
    ASSERT_TRUE(surface.hasData());

    PlayerRig p = BuildPlayer();
    // Without this the player would start with a quarter turn from +Z, drifting about 1.1 units in
    // z at this speed and failing the check on at.z.
    p.body->transform().SetEulerAngles({0.f, 90.f, 0.f}); // already facing +X
    NavMeshAgent& agent = p.body->AddComponent<NavMeshAgent>();
    p.handler->m_Agent = agent;
    ASSERT_TRUE(agent.isOnNavMesh());

    Input::State().SetKey(KeyCode::D, true); // 7 units per second for 3 s: far past the 5 m edge
    Frames(180);
    const glm::vec3 at = p.body->transform().position();
    EXPECT_GT(at.x, 3.5f) << "it walked up to the edge";
    EXPECT_LE(at.x, 5.f) << "and no further";
    EXPECT_NEAR(at.z, 0.f, 0.05f);
    EXPECT_NEAR(at.y, 0.f, 0.25f);

    // Letting go stops it where it stands, with no glide; so does centring the stick under a finger.
    Input::State().SetKey(KeyCode::D, false);
    // Walks back from the edge first, so that the standstill checked next comes from letting go
    // and not from the surface ending.
    Input::State().SetKey(KeyCode::A, true);
    Frames(30);
    Input::State().SetKey(KeyCode::A, false);
    Frame();
    glm::vec3 stopped = p.body->transform().position();
    Frames(30);
    EXPECT_NEAR(glm::length(p.body->transform().position() - stopped), 0.f, 0.01f);

    Press();
    Drag({0.f, -1.f});
    Frames(20);
    Drag({0.f, 0.f});
    Frame();
    stopped = p.body->transform().position();
    Frames(30);
    EXPECT_NEAR(glm::length(p.body->transform().position() - stopped), 0.f, 0.01f);
    EXPECT_TRUE(p.animator->GetBool("Run"));
}

} // namespace
} // namespace shoreline::playertest
