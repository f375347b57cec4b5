// Shared fixture for the tween tests: an engine stepped at 60 frames a second and objects to move.
#pragma once

#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace shoreline {

class TweenFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override { Time::Reset(); }
    void TearDown() override { Time::Reset(); }

    Transform& Make(const std::string& name, glm::vec3 position = glm::vec3(0.f)) {
        Transform& t = engine.CreateGameObject(name).transform();
        t.localPosition = position;
        return t;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Step(kFrame);
    }
    // Whole frames covering the given seconds of game time.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

    Engine engine;
};

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace shoreline
