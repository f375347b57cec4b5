// The activity progression: thresholds per level, running and carrying reported by the player and its
// stack, free levels added to the bought ones, the sliders across restarts, the banner, every key kept.
#include "core/CoreFixture.h"
#include "platform/anim/Animator.h"
#include "platform/data/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "player/Cone.h"
#include "player/MovementHandler.h"
#include "player/PlayerController.h"
#include "player/PlayerStackManager.h"
#include "upgrades/ProgresionUpgradesManager.h"
#include "upgrades/ProgressionTracker.h"

#include <gmock/gmock.h>

namespace shoreline {
namespace {

using Type = ProgresionUpgradesManager::ProgressionUpgradeType;
// Plays the progression HUD and a player rig frame by frame and checks the levels, sliders, speed,
// capacity and stored keys that result. Stick input makes the player run and a cone in its stack
// makes it carry; the tracker times both, the manager holds those times against its thresholds,
// and an award feeds back into move speed or stack capacity. Build has to come before a test
// touches the manager, the tracker or the rig. Tests that go on with them after Restart call Build
// again, and the settings carry levels and timers across.
constexpr float kStep = 1.f / 60.f;

// Build fills the pointers below. In a test that only calls Build(false), handler, player, stack
// and cone stay null, so Speed() must not be used there.
class ProgressionTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The input state is process-wide, so a stick still held by an earlier test would make
        // this test's player run from its first frame.
        Input::State().Reset();
    }
    void TearDown() override {
        Input::State().Reset();
        CoreTest::TearDown();
    }

    // The core, the progression prefab and a player rig: base speed 6, starting capacity 4.
    void Build(bool withPlayer = true) {
        // Parts made inside the batch wake together at EndBatch, so the fields set below, such as
        // the starting capacity, are in place by then.
        engine->BeginBatch();
        game = BuildGameScene(true);
        SceneLoader loader(Paths::AssetsDir());
        std::string error;
        GameObject* hud = loader.InstantiatePrefab(*engine, "progression_hud", nullptr, error);
        ASSERT_NE(hud, nullptr) << error;
        manager = hud->GetComponent<ProgresionUpgradesManager>();
        tracker = manager->ProgressionTracker();
        // The tests read the component's own defaults; the shipped prefab tunes them for the beach.
        const ProgresionUpgradesManager defaults;
        manager->m_RunningUpgradeDelta = defaults.m_RunningUpgradeDelta;
        manager->m_BaseCost_RUNNING = defaults.m_BaseCost_RUNNING;
        manager->m_BaseCost_STACKING = defaults.m_BaseCost_STACKING;
        manager->m_GrowthRate_Run = defaults.m_GrowthRate_Run;
        manager->m_GrowthRate_Stack = defaults.m_GrowthRate_Stack;
        if (withPlayer) {
            Joystick& stick = engine->CreateGameObject("Joystick").AddComponent<Joystick>();
            GameObject& body = engine->CreateGameObject("Player");
            handler = &body.AddComponent<MovementHandler>();
            handler->m_Joystick = &stick;
            Animator& animator = body.AddComponent<Animator>();
            GameObject& stackObject = engine->CreateGameObject("Stack", &body.transform());
            stack = &stackObject.AddComponent<PlayerStackManager>();
            stack->m_StackParent = stackObject.transform();
            stack->m_UpwardsDelta = 0.5f;
            stack->m_StartingCapacity = 4;
            player = &body.AddComponent<PlayerController>();
            player->m_MovementHandler = handler;
            player->m_PlayerStackManager = stack;
            player->m_PlayerAnimator = &animator;
            player->m_BaseMoveSpeed = 6.f;
            GameObject& coneObject = engine->CreateGameObject("Cone");
            // The cone is left loose in the scene; a test that needs carrying adds it to the stack
            // itself.
            cone = &coneObject.AddComponent<Cone>();
        }
        engine->EndBatch();
        Frame();
    }
    // Holds the stick fully forward for the given time, then centres it and plays one more frame.
    // That last frame is where the player sees the released stick and running ends, so callers can
    // check the stopped state straight away.
    void Run(float seconds) {
        Input::State().SetGamepadConnected(true, false);
        Input::State().SetGamepadStick({0.f, 1.f});
        Step(seconds);
        Input::State().SetGamepadStick({0.f, 0.f});
        Frame();
    }
    // The small margin absorbs rounding in the summed steps; without it a sum landing just under
    // the target would add a frame. Step(3.1f) plays 186 frames.
    void Step(float seconds) {
        for (float t = 0.f; t < seconds - 1e-4f; t += kStep)
            Frame(kStep);
    }
    // Reads the speed from the movement handler, so a check covers the controller handing its sum
    // on as well as the sum itself.
    float Speed() const { return handler->m_MoveSpeed; }
    Slider& SliderOf(Type type) {
        return *(type == Type::RUNNING ? manager->m_RunningSlider : manager->m_StackingSlider);
    }
    GameObject& Banner() { return manager->m_UpgradeRewardVFX->gameObject(); }

    test::GameScene game;
    ProgresionUpgradesManager* manager = nullptr;
    ProgressionTracker* tracker = nullptr;
    MovementHandler* handler = nullptr;
    PlayerController* player = nullptr;
    PlayerStackManager* stack = nullptr;
    Cone* cone = nullptr;
};

// Each case stores its levels and then rebuilds, so the manager picks them up as a restarted game
// would. For level 2 the threshold is 10 x 1.05 x 1.05 = 11.025 and the previous one is 10.5.
// Level 1 has a previous cost of 0 rather than 10, so the first slider starts from nothing.
TEST_F(ProgressionTest, ThresholdsGrowPerLevelAndTheFreePartsFollowTheLevels) {
    Build(false);
    struct Case {
        int level;
        float threshold, previous, speedDelta;
    };
    // 10 x 1.05^L seconds, counted from the start of the game; 0.5 speed per running level.
    const Case cases[] = {
        {1, 10.5f, 0.f, 0.5f},
        {2, 11.025f, 10.5f, 1.f},
        {3, 11.57625f, 11.025f, 1.5f},
        {10, 16.288946f, 15.513282f, 5.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Written before Restart, because the manager built afterwards takes its level from the
        // stored value.
        settings->SetInt("KEY_UPGRADE_LEVEL_SPRINTSPEED", c.level);
        settings->SetInt("KEY_UPGRADE_LEVEL_STACKING", c.level);
        Restart();
        Build(false);
        EXPECT_NEAR(manager->GetCostOfUpgradeFor(Type::RUNNING), c.threshold, 1e-3f);
        EXPECT_NEAR(manager->GetCostOfUpgradeFor(Type::STACKING), c.threshold, 1e-3f);
        EXPECT_NEAR(manager->GetPrviousLevelCostOf(Type::RUNNING), c.previous, 1e-3f);
        EXPECT_FLOAT_EQ(manager->GetRunningSpeedDelta(), c.speedDelta);
        EXPECT_EQ(manager->GetStackingCapacityDelta(), c.level);
        EXPECT_EQ(manager->m_Text_RunningLevel->text, "Lvl " + std::to_string(c.level));
        EXPECT_EQ(manager->m_Text_StackingLevel->text, "Lvl " + std::to_string(c.level));
    }
}

// The two runs sit on either side of the 10.5 s threshold: 10.4 s leaves level 1, and 0.3 s more
// brings about 10.7 s. The award comes on a frame that may overshoot the threshold by up to a step
// of 1/60 s, hence the 0.03 tolerance on the new slider span.
TEST_F(ProgressionTest, TenAndAHalfSecondsOfRunningAwardASpeedLevelOnTopOfTheBoughtOne) {
    Build();
    // Base 6 + bought level 1 + the free part of running level 1 (0.5).
    EXPECT_FLOAT_EQ(Speed(), 7.5f);
    EXPECT_FALSE(Banner().activeSelf());
    EXPECT_FLOAT_EQ(SliderOf(Type::RUNNING).maxValue, 10.5f);
    Run(10.4f);
    EXPECT_EQ(manager->RunningLevel(), 1);
    EXPECT_NEAR(SliderOf(Type::RUNNING).value, 10.4f, 0.05f);
    Run(0.3f);
    EXPECT_EQ(manager->RunningLevel(), 2);
    EXPECT_FLOAT_EQ(Speed(), 8.f) << "6 + bought 1 + free 2 x 0.5";
    EXPECT_TRUE(Banner().activeSelf());
    EXPECT_EQ(manager->m_UpgradeRewardNameText->text, "Running Speed");
    EXPECT_EQ(manager->m_Text_RunningLevel->text, "Lvl 2");
    EXPECT_EQ(settings->GetInt("KEY_UPGRADE_LEVEL_SPRINTSPEED"), 2);
    // The slider now spans the next threshold minus the time reached: about half a second.
    EXPECT_NEAR(SliderOf(Type::RUNNING).maxValue, 11.025f - 10.5f, 0.03f);
    EXPECT_EQ(manager->StackingLevel(), 1) << "running alone never fills the carrying slider";
    EXPECT_FLOAT_EQ(SliderOf(Type::STACKING).value, 0.f);

    // A purchase afterwards keeps the free part, and so does a restart.
    game.upgrades->IncrementUpgradableLevel(Upgradable::PLAYER_SPEED);
    game.getUpgrades->UpdatePlayerSpeedLevel();
    EXPECT_FLOAT_EQ(Speed(), 9.f);
    Step(3.1f);
    EXPECT_FALSE(Banner().activeSelf()) << "the banner hides 3 s after the award";
    Restart();
    Build();
    EXPECT_FLOAT_EQ(Speed(), 9.f);
    EXPECT_EQ(manager->m_Text_RunningLevel->text, "Lvl 2");
}

// Without the cap the speed would be 6 + 1 + 40 x 0.5 = 27.
TEST_F(ProgressionTest, SpeedStaysWithinTheCap) {
    settings->SetInt("KEY_UPGRADE_LEVEL_SPRINTSPEED", 40);
    Build();
    EXPECT_FLOAT_EQ(Speed(), PlayerController::kMaxMoveSpeed);
}

TEST_F(ProgressionTest, OnlyFramesThatTakeAStepCountAsRunning) {
    Build();
    Input::State().SetGamepadConnected(true, false);
    Input::State().SetGamepadStick({0.f, 1.f});
    Step(2.f);
    EXPECT_TRUE(tracker->IsRunning());
    // The stick stays held while movement is off, so of the 5 s of input only the first 2 s and
    // the last 1 s may count, which gives the 3 s expected below.
    player->CanMove = false;
    Step(2.f);
    EXPECT_FALSE(tracker->IsRunning());
    player->CanMove = true;
    Step(1.f);
    Input::State().SetGamepadStick({0.f, 0.f});
    Frame();
    EXPECT_FALSE(tracker->IsRunning());
    EXPECT_NEAR(tracker->GetSprintSpeedTimerValue(), 3.f, 0.05f);
    // Stopping stores both timers.
    EXPECT_NEAR(settings->GetFloat("KEY_PROGRESSION_SPRINTSPEED"), 3.f, 0.05f);
    // Nothing was carried here, yet the stacking key must exist, since a stop writes the two
    // timers together.
    EXPECT_TRUE(settings->HasKey("KEY_PROGRESSION_STACKCAPACITY"));
}

// Capacity is the starting 4, plus 2 per bought level, plus 1 per free level: 7 at first, 9 after
// the purchase and 10 after the award.
TEST_F(ProgressionTest, CarryingFillsTheStackingSliderAndRaisesTheCapacityOnTopOfTheBoughtLevel) {
    Build();
    EXPECT_EQ(stack->m_MaxStackCounter, 4 + 2 * 1 + 1) << "starting 4, bought level 1, free level 1";
    stack->AddItemInStack(*cone);
    EXPECT_TRUE(tracker->IsStacking());
    game.upgrades->IncrementUpgradableLevel(Upgradable::STACK_CAPACITY);
    game.getUpgrades->UpdateStackCapacityLevel();
    EXPECT_EQ(stack->m_MaxStackCounter, 4 + 2 * 2 + 1);
    // The player stands still here: carrying time runs as long as a cone is in the stack, and 10.6
    // s just passes the 10.5 s threshold.
    Step(10.6f);
    EXPECT_EQ(manager->StackingLevel(), 2);
    EXPECT_EQ(stack->m_MaxStackCounter, 4 + 2 * 2 + 2);
    EXPECT_EQ(manager->m_UpgradeRewardNameText->text, "Carry Capacity");
    EXPECT_EQ(settings->GetInt("KEY_UPGRADE_LEVEL_STACKING"), 2);
    EXPECT_EQ(manager->RunningLevel(), 1);
    stack->RemoveItemFromStack(*cone);
    EXPECT_FALSE(tracker->IsStacking());
    EXPECT_NEAR(settings->GetFloat("KEY_PROGRESSION_STACKCAPACITY"), 10.6f, 0.05f);
    // A stack switched off and on again takes what was earned meanwhile.
    stack->SetEnabled(false);
    // Awards the level directly instead of playing out the next threshold. The free level becomes
    // 3 while the stack is off, so enabling it has to bring the capacity to 4 + 4 + 3 = 11.
    manager->_HandleUpgrade(Type::STACKING);
    stack->SetEnabled(true);
    EXPECT_EQ(stack->m_MaxStackCounter, 4 + 2 * 2 + 3);
}

TEST_F(ProgressionTest, RunningAndCarryingFillBothSlidersInTheSameFrames) {
    Build();
    stack->AddItemInStack(*cone);
    Run(4.f);
    EXPECT_NEAR(SliderOf(Type::RUNNING).value, 4.f, 0.05f);
    // The closing frame of Run has the stick centred but the cone still in the stack, so carrying
    // may gain a little on running; 0.04 leaves room for two frames.
    EXPECT_NEAR(SliderOf(Type::STACKING).value, SliderOf(Type::RUNNING).value, 0.04f);
    EXPECT_TRUE(tracker->IsStacking()) << "standing still with cones is still carrying";
}

TEST_F(ProgressionTest, AfterAPauseAndARestartTheSliderStartsWhereTheTimeWas) {
    Build();
    Input::State().SetGamepadConnected(true, false);
    Input::State().SetGamepadStick({0.f, 1.f});
    Step(5.f);
    engine->SendApplicationPause(true); // still running: the pause alone stores the time
    Restart();
    Build();
    EXPECT_NEAR(tracker->GetSprintSpeedTimerValue(), 5.f, 0.05f);
    EXPECT_NEAR(SliderOf(Type::RUNNING).value, 5.f, 0.05f);
    EXPECT_FLOAT_EQ(SliderOf(Type::RUNNING).maxValue, 10.5f);
    // Past the first level, the slider spans from the last threshold to the next.
    Input::State().SetGamepadStick({0.f, 1.f});
    // On top of the restored 5 s this reaches about 10.8 s, past 10.5, so the award depends on the
    // time kept from before the restart.
    Step(5.8f);
    Input::State().SetGamepadStick({0.f, 0.f});
    Frame();
    ASSERT_EQ(manager->RunningLevel(), 2);
    Restart();
    Build();
    // After a restart the span is counted from the threshold itself and not from the frame of the
    // award, so it can be checked to 0.001. The value is then roughly 10.8 - 10.5 = 0.3.
    EXPECT_NEAR(SliderOf(Type::RUNNING).maxValue, 11.025f - 10.5f, 1e-3f);
    EXPECT_NEAR(SliderOf(Type::RUNNING).value, tracker->GetSprintSpeedTimerValue() - 10.5f, 1e-3f);
    EXPECT_FLOAT_EQ(Speed(), 8.f);
}

TEST_F(ProgressionTest, EveryKeyIsStoredWhenItShouldBe) {
    Build();
    stack->AddItemInStack(*cone);
    // 11 s lies between the thresholds 10.5 and 11.025; a slightly longer run would award a second
    // level and break the expected 2.
    Run(11.f); // running and carrying: both award once
    EXPECT_FALSE(tracker->IsRunning());
    // Focus loss and quit store both timers too; the levels were stored at their awards.
    engine->SendApplicationFocus(false);
    // Taken after the focus loss and before the quit, as the value the stored carrying time must
    // still match after the restart.
    const float carried = tracker->GetStackCapacityTimerValue();
    engine->SendApplicationQuit();
    Restart();
    const auto stored = SettingsOnDisk();
    EXPECT_EQ(IntIn(stored, "KEY_UPGRADE_LEVEL_SPRINTSPEED"), 2);
    EXPECT_EQ(IntIn(stored, "KEY_UPGRADE_LEVEL_STACKING"), 2);
    EXPECT_NEAR(settings->GetFloat("KEY_PROGRESSION_SPRINTSPEED"), 11.f, 0.05f);
    EXPECT_FLOAT_EQ(settings->GetFloat("KEY_PROGRESSION_STACKCAPACITY"), carried);
}

// The awards come at 0 s and 2 s. At 4 s the first hide would already have struck at 3 s, so a
// visible banner shows it was dropped; at 5.1 s the second hide, due at 5 s, has run.
TEST_F(ProgressionTest, ASecondAwardWithinThreeSecondsKeepsTheBannerUpUntilThreeSecondsAfterIt) {
    Build(false);
    manager->_HandleUpgrade(Type::RUNNING);
    Step(2.f);
    manager->_HandleUpgrade(Type::STACKING);
    EXPECT_EQ(manager->m_UpgradeRewardNameText->text, "Carry Capacity");
    Step(2.f);
    EXPECT_TRUE(Banner().activeSelf()) << "the first award's hide was cancelled";
    EXPECT_EQ(Banner().transform().localScale, glm::vec3(1.f)) << "grown back to full size";
    Step(1.1f);
    EXPECT_FALSE(Banner().activeSelf());
}

TEST_F(ProgressionTest, AGrowthRateOfOneAwardsOneLevelNotOneAFrame) {
    Build();
    // Set after Build, because Build puts the default growth rate back.
    manager->m_GrowthRate_Run = 1.f;
    // With growth 1 every threshold is 10 s, so after the first award the timer is already past
    // the next one, and comparing total time alone would award again on each frame. The level must
    // stop at 2, for a speed of 6 + 1 + 2 x 0.5 = 8.
    Run(20.f);
    EXPECT_EQ(manager->RunningLevel(), 2);
    EXPECT_FLOAT_EQ(Speed(), 8.f);
}

// The second stack is built on its own object and no controller refers to it. It still gets the
// bought level, 4 + 2 = 6, but not the free one that takes the player's own stack to 7, and a cone
// added to it must not start the carrying timer.
TEST_F(ProgressionTest, AStackThatIsNotThePlayersEarnsNothingAndGetsNoFreeCapacity) {
    Build();
    engine->BeginBatch();
    PlayerStackManager& other = engine->CreateGameObject("HelperStack").AddComponent<PlayerStackManager>();
    other.m_StackParent = other.transform();
    other.m_StartingCapacity = 4;
    GameObject& coneObject = engine->CreateGameObject("HelperCone");
    Cone& helperCone = coneObject.AddComponent<Cone>();
    engine->EndBatch();
    Frame();
    EXPECT_EQ(other.m_MaxStackCounter, 4 + 2 * 1);
    other.AddItemInStack(helperCone);
    EXPECT_FALSE(tracker->IsStacking());
}

} // namespace
} // namespace shoreline
