// The radial meter: pop-in, one timed circle, closing, and reopening with an empty fill.
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "presentation/RadialMeter.h"

#include <gtest/gtest.h>

#include <memory>

namespace shoreline {
namespace {

// Opens, fills and closes the meter, and reads the result from the holder's scale and the image's
// fill amount. The fixture nests the image in a hidden holder under the station and hands both to
// the meter before the first frame. The pop-in and the circle run separately: closing stops the
// pop at once but lets the fill run on until the next opening empties it.
class RadialMeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        engine = std::make_unique<Engine>();
        engine->BeginBatch();
        GameObject& station = engine->CreateGameObject("Station");
        meter = &station.AddComponent<RadialMeter>();
        holder = &engine->CreateGameObject("RadialTimer", &station.transform());
        fill = &engine->CreateGameObject("Fill", &holder->transform()).AddComponent<Image>();
        fill->fillMethod = ImageFill::Radial360;
        // Starts partly filled, so a reading of 0 after opening shows that the meter emptied it.
        fill->fillAmount = 0.7f;
        holder->SetActive(false);
        meter->m_RadialTimerHolder = holder->transform();
        meter->m_RadialFill = fill;
        engine->EndBatch();
        Frame();
    }
    void TearDown() override { engine.reset(); }

    void Frame() { engine->Step(1.f / 60.f); }
    // Steps to the given seconds after `from`.
    void RunTo(float from, float seconds) {
        // The tolerance absorbs rounding in the summed steps. Six steps of 1/60 may add up to
        // slightly less than 0.1, and without it a seventh would run.
        while (Time::time() - from < seconds - 1e-4f)
            Frame();
    }
    float Scale() const { return holder->transform().localScale.x; }

    std::unique_ptr<Engine> engine;
    RadialMeter* meter = nullptr;
    GameObject* holder = nullptr;
    Image* fill = nullptr;
};

TEST_F(RadialMeterTest, OpensWithAPopWhileTheCircleFillsOverItsTime) {
    EXPECT_EQ(meter->GetRadialMeterHolder(), &holder->transform());
    meter->OpenRadialTimer();
    meter->CirculateRadialTimer(1.f);
    EXPECT_TRUE(holder->activeSelf());
    EXPECT_EQ(Scale(), 0.f);
    EXPECT_EQ(fill->fillAmount, 0.f);
    EXPECT_TRUE(Tweens::IsTweening(RadialMeter::kFillTweenId));

    const float t0 = Time::time();
    // The pop is read after 6, 12 and 15 steps: above full size, below it, then settled.
    RunTo(t0, 0.1f);
    EXPECT_NEAR(Scale(), 1.2f, 0.03f);
    RunTo(t0, 0.2f);
    EXPECT_NEAR(Scale(), 0.8f, 0.03f);
    RunTo(t0, 0.25f);
    EXPECT_NEAR(Scale(), 1.f, 0.03f);
    RunTo(t0, 0.5f);
    EXPECT_NEAR(fill->fillAmount, 0.5f, 0.02f) << "linear";
    EXPECT_EQ(Scale(), 1.f);
    RunTo(t0, 1.f);
    EXPECT_NEAR(fill->fillAmount, 1.f, 1e-3f);
    // RunTo may stop a hair short of the full second, so one more frame is needed before the fill
    // can be exactly 1 and the tween gone.
    Frame();
    EXPECT_EQ(fill->fillAmount, 1.f);
    EXPECT_FALSE(Tweens::IsTweening(RadialMeter::kFillTweenId));
    EXPECT_TRUE(holder->activeSelf()) << "completion is the station's call, not the meter's";
}

TEST_F(RadialMeterTest, ClosingHalfwayHidesAndReopeningShowsAnEmptyFill) {
    meter->OpenRadialTimer();
    meter->CirculateRadialTimer(1.f);
    const float t0 = Time::time();
    RunTo(t0, 0.5f);
    meter->CloseRadialTimer();
    EXPECT_FALSE(holder->activeSelf());
    // Six frames are 0.1 s, which would bring a linear fill from 0.5 to about 0.6.
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_GT(fill->fillAmount, 0.5f) << "the fill runs on unseen";

    meter->OpenRadialTimer();
    EXPECT_TRUE(holder->activeSelf());
    EXPECT_EQ(fill->fillAmount, 0.f);
    // Half a second is longer than the 0.4 s the old circle had left, so it would show here if it
    // still ran.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(fill->fillAmount, 0.f) << "the old circle was stopped, not resumed";
}

TEST_F(RadialMeterTest, EachCircleRestartsFromEmpty) {
    meter->OpenRadialTimer();
    meter->CirculateRadialTimer(2.f);
    const float t0 = Time::time();
    RunTo(t0, 1.f);
    ASSERT_NEAR(fill->fillAmount, 0.5f, 0.02f);
    // Starts while the first circle still has a second to go; both would write the same fill if
    // the first were not replaced.
    meter->CirculateRadialTimer(0.5f);
    EXPECT_EQ(fill->fillAmount, 0.f);
    const float t1 = Time::time();
    RunTo(t1, 0.25f);
    // A frame is 1/30 of this half-second circle, about 0.033, hence the wider tolerance.
    EXPECT_NEAR(fill->fillAmount, 0.5f, 0.04f);
    RunTo(t1, 0.5f);
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.f);
}

TEST_F(RadialMeterTest, ClosingStopsThePopIn) {
    meter->OpenRadialTimer();
    Frame();
    meter->CloseRadialTimer();
    const float frozen = Scale();
    // Twenty frames outlast the quarter-second pop, so a pop still running would have changed the
    // scale.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(Scale(), frozen);
    EXPECT_FALSE(Tweens::IsTweening(holder->transform()));
}

} // namespace
} // namespace shoreline
