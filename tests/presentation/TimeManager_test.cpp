// The time scale: applied each frame with the physics step in proportion, the slow-motion eases and Z.
#include "core/DevMode.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "presentation/TimeManager.h"
#include "support/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <memory>

namespace shoreline {
namespace {

constexpr float kDt = 1.f / 60.f;

class TimeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputModule::Ensure();
        engine = std::make_unique<Engine>();
        manager = &engine->CreateGameObject("TimeManager").AddComponent<TimeManager>();
        Frame();
    }
    void TearDown() override { engine.reset(); }
    void Frame() { engine->Step(kDt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    std::unique_ptr<Engine> engine;
    TimeManager* manager = nullptr;
    test::TimeScope time;
    test::InputScope input;
    test::DevModeScope dev{true};
};

TEST_F(TimeManagerTest, TheTimerIsTheTimeScaleAndThePhysicsStepFollowsIt) {
    EXPECT_EQ(TimeManager::Instance(), manager);
    EXPECT_FLOAT_EQ(Time::timeScale, 1.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.02f);
    manager->m_Timer = 0.5f;
    Frame();
    EXPECT_FLOAT_EQ(Time::timeScale, 0.5f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.01f);
    // Someone else's write lasts one frame at most: the manager owns the scale.
    Time::timeScale = 3.f;
    Frame();
    EXPECT_FLOAT_EQ(Time::timeScale, 0.5f);
}

TEST_F(TimeManagerTest, HoldingZSlowsDownAndLettingGoEasesBack) {
    Input::State().SetKey(KeyCode::Z, true);
    Frame();
    EXPECT_TRUE(Tweens::IsTweening(TimeManager::kSlowTweenId));
    Frames(90); // the ease runs in game time, which slows down with it
    EXPECT_NEAR(manager->m_Timer, manager->m_SlowedDownTime, 1e-4f);
    EXPECT_NEAR(Time::timeScale, 0.5f, 1e-4f);
    EXPECT_NEAR(Time::fixedDeltaTime, 0.01f, 1e-5f);
    Input::State().SetKey(KeyCode::Z, false);
    Frame();
    EXPECT_FALSE(Tweens::IsTweening(TimeManager::kSlowTweenId));
    EXPECT_TRUE(Tweens::IsTweening(TimeManager::kResetTweenId));
    Frames(90);
    EXPECT_FLOAT_EQ(manager->m_Timer, 1.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.02f);
}

TEST_F(TimeManagerTest, ASlowMotionStopsAnEaseBackAndSlowsFromWhereItIs) {
    manager->m_Timer = 0.5f;
    manager->EndSlowDown(); // easing back toward 1
    Frames(10);
    const float partway = manager->m_Timer;
    ASSERT_GT(partway, 0.5f);
    ASSERT_LT(partway, 1.f);
    manager->SlowDownTimeFor();
    EXPECT_FALSE(Tweens::IsTweening(TimeManager::kResetTweenId));
    Frame();
    EXPECT_LT(manager->m_Timer, partway) << "heading down from the current value, not from 1";
    // 0.5 s down, 1 s held (game time), 0.5 s back up; all of it at under full speed.
    Frames(60);
    EXPECT_NEAR(manager->m_Timer, 0.5f, 1e-4f);
    Frames(200);
    EXPECT_FLOAT_EQ(manager->m_Timer, 1.f);
}

TEST_F(TimeManagerTest, TheNewestTimeManagerTakesTheSlot) {
    TimeManager& second = engine->CreateGameObject("TimeManager2").AddComponent<TimeManager>();
    EXPECT_EQ(TimeManager::Instance(), &second);
}

} // namespace
} // namespace shoreline
