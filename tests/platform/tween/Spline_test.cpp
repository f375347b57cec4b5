// SplinePath's arc-length walk and SplineFollower driving an object to the end of a course.
#include "TweenTestSupport.h"

#include "platform/tween/SplineFollower.h"
#include "platform/tween/SplinePath.h"

#include <algorithm>
#include <vector>

namespace shoreline {
namespace {

// Builds spline courses from a few points and checks them by distance: first the path alone, asked
// for positions and tangents at given arc lengths, then a follower that an engine drives along it
// frame by frame. The two helpers put the path and the car on separate objects of the fixture's
// engine, and the car holds a pointer to its path. Straight courses give exact expectations,
// because distance there equals a coordinate, while the curved one is checked by bounds and
// sampling. A follower has to be started before game time moves it.
class SplineTest : public TweenFixture {
protected:
    // The points are local to the path's object, which `at` places, so Evaluate returns them
    // shifted by that position.
    SplinePath& MakePath(std::vector<glm::vec3> points, bool closed = false, glm::vec3 at = glm::vec3(0.f)) {
        GameObject& go = engine.CreateGameObject("path");
        go.transform().localPosition = at;
        SplinePath& path = go.AddComponent<SplinePath>();
        path.points = std::move(points);
        path.closed = closed;
        return path;
    }
    SplineFollower& MakeCar(SplinePath& path) {
        GameObject& go = engine.CreateGameObject("car");
        SplineFollower& f = go.AddComponent<SplineFollower>();
        f.SetPath(&path);
        return f;
    }
};

TEST_F(SplineTest, StraightLineIsMeasuredAndWalkedExactly) {
    // Uneven spacing of the points must not bend or stretch a straight course.
    SplinePath& path = MakePath({{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {7.f, 0.f, 0.f}, {10.f, 0.f, 0.f}});
    EXPECT_NEAR(path.Length(), 10.f, 1e-3f);
    // The samples fall in legs of length 1, 6 and 3 and on both ends, so a walk that gave each leg
    // equal weight would miss them.
    for (float d : {0.f, 0.5f, 2.5f, 6.f, 9.9f, 10.f}) {
        ExpectNear(path.Evaluate(d), {d, 0.f, 0.f});
        ExpectNear(path.Tangent(d), {1.f, 0.f, 0.f});
    }
    // Distances outside an open course clamp to its ends.
    ExpectNear(path.Evaluate(-3.f), {0.f, 0.f, 0.f});
    ExpectNear(path.Evaluate(50.f), {10.f, 0.f, 0.f});
}

TEST_F(SplineTest, EqualDistancesAreEvenlySpacedOnACurve) {
    SplinePath& path =
        MakePath({{0.f, 0.f, 0.f}, {4.f, 0.f, 1.f}, {5.f, 0.f, 6.f}, {0.5f, 0.f, 9.f}, {-3.f, 0.f, 4.f}});
    const float length = path.Length();
    // The straight legs add up to about 20.7, which is the lower bound for the curve's length.
    float polyline = 0.f;
    for (size_t i = 1; i < path.points.size(); ++i)
        polyline += glm::length(path.points[i] - path.points[i - 1]);
    EXPECT_GT(length, polyline) << "a curve through the points is longer than the straight legs";
    EXPECT_LT(length, polyline * 1.3f);

    constexpr int kSteps = 200;
    // Equal steps of arc length must give nearly equal chords. Each chord may differ from the step
    // by 1%, which leaves room for the bend inside a step.
    const float step = length / kSteps;
    float shortest = 1e9f, longest = 0.f;
    glm::vec3 prev = path.Evaluate(0.f);
    for (int i = 1; i <= kSteps; ++i) {
        const glm::vec3 p = path.Evaluate(step * static_cast<float>(i));
        const float chord = glm::length(p - prev);
        shortest = std::min(shortest, chord);
        longest = std::max(longest, chord);
        prev = p;
    }
    EXPECT_GT(shortest, step * 0.99f);
    EXPECT_LT(longest, step * 1.01f);
    ExpectNear(path.Evaluate(length), path.points.back());

    // The curve passes through every point it was given.
    for (const glm::vec3& point : path.points) {
        // With the length below 1.3 times the legs, 2001 samples lie at most 0.0135 apart, so one
        // falls within about 0.007 of each point, under the 0.01 limit.
        float nearest = 1e9f;
        for (int i = 0; i <= 2000; ++i)
            nearest = std::min(nearest, glm::length(path.Evaluate(length * i / 2000.f) - point));
        EXPECT_LT(nearest, 0.01f);
    }
}

TEST_F(SplineTest, ClosedPathRunsBackToItsStartAndFollowsItsObject) {
    SplinePath& path = MakePath({{0.f, 0.f, 0.f}, {4.f, 0.f, 0.f}, {4.f, 0.f, 4.f}, {0.f, 0.f, 4.f}}, true,
                                {10.f, 0.f, 0.f});
    // Three legs of 4 without the closing one; the closed course must exceed 12 + 4 = 16.
    const float open = 12.f;
    EXPECT_GT(path.Length(), open + 4.f) << "the closing leg is part of the course";
    ExpectNear(path.Evaluate(0.f), {10.f, 0.f, 0.f});
    ExpectNear(path.Evaluate(path.Length()), {10.f, 0.f, 0.f});
    // Moving the path's object moves the course.
    path.transform().localPosition = {0.f, 2.f, 0.f};
    ExpectNear(path.Evaluate(0.f), {0.f, 2.f, 0.f});
    path.points[0] = {-1.f, 0.f, 0.f};
    ExpectNear(path.Evaluate(0.f), {-1.f, 2.f, 0.f});
}

TEST_F(SplineTest, FollowerDrivesToTheEndFacingAlongThePathAndRaisesTheEndOnce) {
    SplinePath& path = MakePath({{0.f, 0.f, 0.f}, {10.f, 0.f, 0.f}});
    SplineFollower& car = MakeCar(path);
    car.followSpeed = 5.f;
    int ends = 0;
    car.onEndReached.Add(this, [&] { ++ends; });
    Seconds(0.5f);
    EXPECT_EQ(car.currentPosition(), 0.f) << "not following yet";

    car.StartFollowing();
    Seconds(1.f);
    EXPECT_NEAR(car.currentPosition(), 5.f, 1e-3f);
    ExpectNear(car.transform().position(), {5.f, 0.f, 0.f});
    ExpectNear(car.transform().forward(), {1.f, 0.f, 0.f});
    // At speed 5 the remaining 5 units take 1 s; the extra 0.1 s makes sure the end is passed.
    Seconds(1.1f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(car.follow);
    ExpectNear(car.transform().position(), {10.f, 0.f, 0.f});
    Seconds(1.f);
    EXPECT_EQ(ends, 1);

    // Rewinding places the car without raising anything; disabled, it stays put.
    car.SetCurrentPosition(0.f);
    ExpectNear(car.transform().position(), {0.f, 0.f, 0.f});
    car.SetEnabled(false);
    car.StartFollowing();
    Seconds(0.5f);
    EXPECT_EQ(car.currentPosition(), 0.f);
    EXPECT_EQ(ends, 1);
}

TEST_F(SplineTest, SpeedTweenedFromZeroAcceleratesTheFollower) {
    SplinePath& path = MakePath({{0.f, 0.f, 0.f}, {0.f, 0.f, 20.f}});
    SplineFollower& car = MakeCar(path);
    int ends = 0;
    car.onEndReached.Add(this, [&] { ++ends; });
    car.followSpeed = 0.f;
    car.StartFollowing();
    Tweens::Float([&] { return car.followSpeed; }, [&](float v) { car.followSpeed = v; }, 10.f, 2.f, &car)
        .SetEase(Ease::Linear);
    // The speed changes once a frame, so the sum over 120 frames comes to about 9.92 or 10.08,
    // depending on whether the car moves before or after the tween. That is why the tolerance is
    // 0.2.
    Seconds(2.f);
    // Linear acceleration from 0 to 10 over 2 s covers 10 units.
    EXPECT_NEAR(car.currentPosition(), 10.f, 0.2f);
    EXPECT_NEAR(car.followSpeed, 10.f, 1e-3f);
    // Ten units are left at speed 10, which takes 1 s plus a margin.
    Seconds(1.1f);
    EXPECT_EQ(ends, 1);
    ExpectNear(car.transform().position(), {0.f, 0.f, 20.f});
}

} // namespace
} // namespace shoreline
