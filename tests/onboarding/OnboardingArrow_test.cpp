// The arrow at the player's feet: it follows the body, turns at most its rate toward the marker, and
// looks across the sand whatever the height of the marker.
#include "OnboardingFixture.h"

#include <glm/gtc/quaternion.hpp>

namespace shoreline::test {
namespace {

float Heading(const Transform& t) {
    const glm::vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST_F(OnboardingTest, ArrowFollowsTheBodyAndTurnsAtMostItsRate) {
    // Marker 0 stands at (0, 0, 20): due north, heading 0. Put the player north of it so it must turn 180.
    MovePlayer({0.f, 0.f, 40.f});
    tut.arrow->transform().SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f)); // facing north, away from the marker
    const float dt = 1.f / 60.f;
    Frame(dt);
    EXPECT_NEAR(glm::distance(tut.arrow->transform().position(), glm::vec3(0.f, 0.f, 40.f)), 0.f, 1e-4f);
    float turned = 0.f;
    float last = 0.f;
    int frames = 1;
    while (std::abs(std::abs(Heading(tut.arrow->transform())) - 180.f) > 0.01f && frames < 200) {
        const float h = Heading(tut.arrow->transform());
        float step = std::abs(h - last);
        if (step > 180.f) step = 360.f - step;
        EXPECT_LE(step, 500.f * dt + 0.01f) << "frame " << frames;
        turned += step;
        last = h;
        Frame(dt);
        ++frames;
    }
    // 180 degrees at 500 per second: 0.36 s, 22 frames of 1/60.
    EXPECT_NEAR(frames, 22, 1);
    EXPECT_NEAR(std::abs(Heading(tut.arrow->transform())), 180.f, 0.01f);
}

TEST_F(OnboardingTest, ArrowIgnoresHeightAndStaysLevel) {
    tut.stations[0]->transform().localPosition = {20.f, 8.f, 20.f}; // marker high up, north-east
    MovePlayer({0.f, -2.f, 0.f});
    Frames(60);
    const Transform& a = tut.arrow->transform();
    EXPECT_NEAR(Heading(a), 45.f, 0.01f);
    EXPECT_NEAR(a.forward().y, 0.f, 1e-5f) << "no tilt toward a marker above or below";
    EXPECT_NEAR(glm::distance(a.up(), glm::vec3(0.f, 1.f, 0.f)), 0.f, 1e-5f);
    EXPECT_NEAR(a.position().y, -2.f, 1e-5f);

    // The body walks: the arrow stays at its feet and keeps pointing at the marker.
    MovePlayer({40.f, -2.f, 0.f});
    Frames(60);
    EXPECT_NEAR(glm::distance(a.position(), glm::vec3(40.f, -2.f, 0.f)), 0.f, 1e-4f);
    EXPECT_NEAR(Heading(a), -45.f, 0.01f);
}

TEST_F(OnboardingTest, ArrowDoesNotMoveWhileNothingIsShown) {
    for (size_t i = 0; i < 6; ++i) {
        Visit(i);
        RunFor(1.1f);
    }
    ASSERT_FALSE(tut.manager->CanPoint());
    const glm::quat before = tut.arrow->transform().rotation();
    // Switched back on by hand (e.g. from the inspector): without a target it stays as it is.
    tut.arrow->SetActive(true);
    MovePlayer({5.f, 0.f, 5.f});
    Frames(10);
    EXPECT_NEAR(std::abs(glm::dot(before, tut.arrow->transform().rotation())), 1.f, 1e-5f);
}

} // namespace
} // namespace shoreline::test
