// Path steering: corners in order, overshot corners passed, a goal inside the turning circle walked away
// from first, and no circle at all for a body that turns at once.
#include "platform/nav/PathSteering.h"

#include <gtest/gtest.h>

namespace shoreline {
namespace {

PathSteering::Body At(glm::vec3 position, glm::vec3 forward = {0.f, 0.f, 1.f}, float turnDegrees = 360.f) {
    PathSteering::Body body;
    body.position = position;
    body.forward = forward;
    body.turnDegreesPerSecond = turnDegrees;
    return body;
}

void ExpectStick(glm::vec2 stick, glm::vec2 expected) {
    EXPECT_NEAR(stick.x, expected.x, 1e-4f);
    EXPECT_NEAR(stick.y, expected.y, 1e-4f);
}

TEST(PathSteeringTest, CornersAreTakenInOrderAndPassedWhenReachedOrOvershot) {
    // An L-shaped route: north 10 m, then east 10 m.
    const glm::vec3 goal{10.f, 0.f, 10.f};
    PathSteering steering;
    steering.SetPath({{0.f, 0.f, 0.f}, {0.f, 0.f, 10.f}, goal}, goal);
    ExpectStick(steering.Steer(At({0.f, 0.f, 0.f}), goal, 0.5f), {0.f, 1.f}); // towards the corner
    EXPECT_NEAR(steering.RemainingLength({0.f, 0.f, 0.f}, goal), 20.f, 1e-4f);
    // Beyond the corner along the first leg, never within its radius (and no turning circle to reach it
    // with): the corner is behind, so the goal is next.
    ExpectStick(steering.Steer(At({-1.f, 0.f, 11.f}, {0.f, 0.f, 1.f}, 0.f), goal, 0.5f),
                glm::normalize(glm::vec2(11.f, -1.f)));
    EXPECT_NEAR(steering.RemainingLength({-1.f, 0.f, 11.f}, goal), glm::length(glm::vec2(11.f, -1.f)), 1e-4f);
    // Within the arrival radius the stick is let go.
    ExpectStick(steering.Steer(At({9.8f, 0.f, 10.f}), goal, 0.5f), {0.f, 0.f});
}

TEST(PathSteeringTest, AGoalInsideTheTurningCircleIsWalkedAwayFromFirst) {
    // 7 m/s at 90 degrees a second turns on a circle of 4.5 m: a goal 2 m to the right is inside it.
    const glm::vec3 goal{2.f, 0.f, 0.f};
    PathSteering steering;
    ExpectStick(steering.Steer(At({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 90.f), goal, 0.5f), {0.f, 1.f});
    // A body that turns at once has no circle: it heads straight for the goal.
    ExpectStick(steering.Steer(At({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 0.f), goal, 0.5f), {1.f, 0.f});
    EXPECT_FLOAT_EQ(PathSteering::TurnRadius(At({}, {0.f, 0.f, 1.f}, 0.f)), 0.f);
}

} // namespace
} // namespace shoreline
