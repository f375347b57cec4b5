// Haptics: single haptics only on devices that have them, and the paced stream of light haptics.
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "presentation/HapticManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace shoreline {
namespace {

class HapticManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::State().Reset();
        Haptics::ClearPlayed();
        engine = std::make_unique<Engine>();
        engine->BeginBatch();
        haptics = &engine->CreateGameObject("HapticManager").AddComponent<HapticManager>();
        engine->EndBatch();
    }
    void TearDown() override {
        engine.reset();
        Input::State().Reset();
        Haptics::ClearPlayed();
    }
    // After the input reset no haptics are supported, so tests that expect any to play call this
    // first.
    void WithRumble(bool rumble) { Input::State().SetGamepadConnected(true, rumble); }

    // Steps until the queue is empty; the game time of every light haptic played.
    std::vector<float> Drain(float dt, int maxFrames = 400) {
        std::vector<float> at;
        // The frame limit ends the loop if the queue never empties; the caller then sees a count
        // above zero instead of a hang.
        for (int i = 0; i < maxFrames && haptics->HapticCount() > 0; ++i) {
            const int before = Haptics::PlayedCount(HapticKind::LightImpact);
            engine->Step(dt);
            // Adds at most one time per frame, even if several haptics were played in it. Ten
            // times for ten requests therefore also shows that no frame played two.
            if (Haptics::PlayedCount(HapticKind::LightImpact) > before) at.push_back(Time::time());
        }
        return at;
    }

    std::unique_ptr<Engine> engine;
    HapticManager* haptics = nullptr;
};

TEST_F(HapticManagerTest, IsTheSceneInstance) {
    EXPECT_EQ(HapticManager::Instance(), haptics);
    EXPECT_FLOAT_EQ(haptics->m_MaxWaitTime, 0.065f);
}

TEST_F(HapticManagerTest, SingleHapticsPlayOnlyWhereSupported) {
    haptics->PlayHaptic(HapticKind::Success);
    // The request made without support is dropped, not kept: it is also missing from the list
    // checked after the gamepad connects.
    EXPECT_TRUE(Haptics::Played().empty());
    WithRumble(true);
    haptics->PlayHaptic(HapticKind::Success);
    haptics->PlayHaptic(HapticKind::LightImpact);
    EXPECT_EQ(Haptics::Played(), (std::vector<HapticKind>{HapticKind::Success, HapticKind::LightImpact}));
}

TEST_F(HapticManagerTest, ABurstBecomesASteadyStreamAtMostOnePerFrame) {
    struct Row {
        float frame;
        float minGap;
    };
    // Short frames: spaced by the wait time. Frames longer than it: one per frame.
    for (Row row : {Row{1.f / 60.f, 0.065f}, Row{0.1f, 0.1f}}) {
        SCOPED_TRACE(::testing::Message() << "frame " << row.frame);
        Haptics::ClearPlayed();
        WithRumble(true);
        for (int i = 0; i < 10; ++i)
            haptics->AddToContinuousHapticCount();
        const float start = Time::time();
        const std::vector<float> at = Drain(row.frame);
        ASSERT_EQ(at.size(), 10u);
        EXPECT_EQ(haptics->HapticCount(), 0);
        for (size_t i = 1; i < at.size(); ++i) {
            // At 60 frames a second the wait of 0.065 s ends between the third and fourth frame,
            // so the gap is four frames, about 0.067 s. With 0.1 s frames each frame is already
            // longer than the wait, and the gap is one frame. The small allowance covers float
            // rounding.
            EXPECT_GE(at[i] - at[i - 1], row.minGap - 1e-4f);
            EXPECT_LT(at[i] - at[i - 1], row.minGap + row.frame);
        }
        // The whole burst takes about nine gaps.
        EXPECT_NEAR(at.back() - start, 9.f * row.minGap + row.frame, 0.2f);
        // Let the stream rest before the next row.
        for (int i = 0; i < 10; ++i)
            engine->Step(row.frame);
    }
}

TEST_F(HapticManagerTest, FirstBurstStartsAtOnceALaterOneAfterTheWait) {
    WithRumble(true);
    haptics->AddToContinuousHapticCount();
    engine->Step(1.f / 60.f);
    EXPECT_EQ(Haptics::PlayedCount(HapticKind::LightImpact), 1) << "the scene's first request plays at once";
    for (int i = 0; i < 60; ++i)
        engine->Step(1.f / 60.f);
    EXPECT_FLOAT_EQ(haptics->HapticTimer(), 0.065f) << "the timer rests while nothing waits";

    haptics->AddToContinuousHapticCount();
    const float begin = Time::time();
    const std::vector<float> at = Drain(1.f / 60.f);
    ASSERT_EQ(at.size(), 1u);
    // After a rest the wait starts with the request, so this one plays on the fourth frame, about
    // 0.067 s later, and not on the first as the scene's opening request did.
    EXPECT_GE(at[0] - begin, 0.065f - 1e-4f);
    EXPECT_LT(at[0] - begin, 0.065f + 1.f / 60.f);
}

TEST_F(HapticManagerTest, WithoutHapticsRequestsAreStillConsumed) {
    for (int i = 0; i < 5; ++i)
        haptics->AddToContinuousHapticCount();
    // The returned times are of no use here, as nothing plays; the call only runs frames until the
    // queue is empty. Requests left waiting would pile up for as long as the device has no
    // haptics.
    Drain(1.f / 60.f);
    EXPECT_EQ(haptics->HapticCount(), 0);
    EXPECT_TRUE(Haptics::Played().empty());
}

} // namespace
} // namespace shoreline
