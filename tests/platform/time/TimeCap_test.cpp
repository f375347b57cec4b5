// A long frame (a stall, a breakpoint, a slow load) advances the game by maximumDeltaTime at most, and
// runs only that much worth of fixed steps: no burst of hundreds of physics steps, no backlog after it.
#include "platform/data/FieldRegistry.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shoreline {
namespace {

class StepCounter : public Component {
    SHORELINE_COMPONENT_TYPE(StepCounter)
public:
    int fixedSteps = 0;
    float lastDelta = -1.f;
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override { lastDelta = Time::deltaTime(); }
};
SHORELINE_REGISTER_COMPONENT(StepCounter);

struct CapCase {
    const char* name;
    float fixedDeltaTime;
    float maximumDeltaTime;
    float timeScale;
    float frameSeconds; // each stalled frame's real length
};

class TimeCapTest : public ::testing::TestWithParam<CapCase> {
protected:
    void SetUp() override { Time::Reset(); }
    void TearDown() override { Time::Reset(); }
    Engine engine;
};

TEST_P(TimeCapTest, StalledFramesAdvanceTheGameByTheCapOnly) {
    const CapCase& c = GetParam();
    Time::fixedDeltaTime = c.fixedDeltaTime;
    Time::maximumDeltaTime = c.maximumDeltaTime;
    Time::timeScale = c.timeScale;
    StepCounter& counter = engine.CreateGameObject("counter").AddComponent<StepCounter>();
    for (int i = 0; i < 5; ++i)
        engine.Step(1.f / 60.f);

    const float cap = c.maximumDeltaTime * c.timeScale; // game seconds one frame may advance
    const int stalls = 10;
    const float timeBefore = Time::time();
    const int stepsBefore = counter.fixedSteps;
    for (int i = 0; i < stalls; ++i) {
        SCOPED_TRACE("stall " + std::to_string(i));
        const float before = Time::time();
        const int steps = counter.fixedSteps;
        engine.Step(c.frameSeconds);
        EXPECT_NEAR(counter.lastDelta, cap, 1e-6f) << "Update sees the capped frame";
        EXPECT_NEAR(Time::time() - before, cap, 1e-5f);
        // The cap's worth, plus at most the one step a previous frame left over.
        EXPECT_LE((counter.fixedSteps - steps) * c.fixedDeltaTime, cap + c.fixedDeltaTime * 1.001f);
    }
    EXPECT_NEAR(Time::time() - timeBefore, stalls * cap, 1e-4f);
    const int steps = counter.fixedSteps - stepsBefore;
    EXPECT_NEAR(steps * c.fixedDeltaTime, stalls * cap, c.fixedDeltaTime * 1.001f)
        << "fixed steps keep pace with the capped game time, not with the real time";
    EXPECT_LE(std::abs(Time::fixedTime() - Time::time()), c.fixedDeltaTime * 1.001f);

    // Nothing owed afterwards: the next ordinary frame is ordinary.
    const int stepsAtEnd = counter.fixedSteps;
    engine.Step(1.f / 60.f);
    EXPECT_NEAR(counter.lastDelta, c.timeScale / 60.f, 1e-6f);
    EXPECT_LE((counter.fixedSteps - stepsAtEnd) * c.fixedDeltaTime,
              c.timeScale / 60.f + c.fixedDeltaTime * 1.001f);
}

INSTANTIATE_TEST_SUITE_P(Caps, TimeCapTest,
                         ::testing::Values(CapCase{"Defaults", 0.02f, 0.1f, 1.f, 5.f},
                                           CapCase{"FineFixedStep", 0.005f, 0.1f, 1.f, 2.f},
                                           CapCase{"TighterCap", 0.02f, 0.05f, 1.f, 1.f},
                                           CapCase{"CapNotAMultipleOfTheStep", 0.02f, 0.07f, 1.f, 0.5f},
                                           CapCase{"DoubleSpeed", 0.02f, 0.1f, 2.f, 3.f},
                                           CapCase{"HalfSpeed", 0.02f, 0.1f, 0.5f, 1.f}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A frame just under the cap is not cut, and a frame over it is cut to exactly the cap.
TEST(TimeCap, OnlyFramesLongerThanTheCapAreCut) {
    Time::Reset();
    Time::BeginFrame(0.09f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.09f);
    Time::BeginFrame(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    Time::BeginFrame(0.11f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    Time::maximumDeltaTime = 1.f / 3.f;
    Time::timeScale = 3.f;
    Time::BeginFrame(60.f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.f);
    EXPECT_FLOAT_EQ(Time::time(), 0.09f + 0.1f + 0.1f + 1.f);
    Time::Reset();
}

} // namespace
} // namespace shoreline
