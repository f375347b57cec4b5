// Camera math: which way is right on screen, GL clip depth, world <-> screen round trips, picking rays,
// and which camera is the main one.
#include "platform/base/Screen.h"
#include "platform/camera/Camera.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "support/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shoreline {
namespace {

// Checks camera projection against points whose screen place can be worked out by hand, then
// checks that the reverse mappings lead back to the same points. Each test makes its cameras
// through the fixture, which fixes the window at 1280 by 720, so the pixel values hold only for
// that size unless a test sets another. The last test leaves geometry aside and follows which
// camera counts as main while cameras are added, switched off and destroyed.
void ExpectVec(glm::vec3 actual, glm::vec3 expected, float tol, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tol) << what;
    EXPECT_NEAR(actual.y, expected.y, tol) << what;
    EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

class CameraTest : public ::testing::Test {
protected:
    test::TimeScope time;
    test::ScreenScope screen{1280, 720};
    Camera& MakeCamera(const char* name, const char* tag = "Untagged") {
        engine.BeginBatch();
        GameObject& go = engine.CreateGameObject(name);
        go.tag = tag;
        Camera& c = go.AddComponent<Camera>();
        engine.EndBatch();
        return c;
    }
    // Declared after the two scopes, so it is built after them and destroyed before them.
    Engine engine;
};

TEST_F(CameraTest, KnownPointsLandWhereThePlayerSeesThem) {
    Camera& cam = MakeCamera("Cam");
    // About 4.66 units up and, with the 16:9 aspect, 8.29 to the side.
    const float up = 10.f * std::tan(glm::radians(25.f)); // half of the 50 degree view at depth 10
    const float side = up * 1280.f / 720.f;
    struct Case {
        const char* what;
        glm::vec3 world;
        // Pixels count from the bottom-left corner. z is the depth along the view direction, not
        // the distance: the corner point is about 13.8 away but has depth 10.
        glm::vec3 screen;
    };
    const Case cases[] = {
        {"straight ahead", {0.f, 0.f, 10.f}, {640.f, 360.f, 10.f}},
        {"top edge", {0.f, up, 10.f}, {640.f, 720.f, 10.f}},
        {"+X is the right edge", {side, 0.f, 10.f}, {1280.f, 360.f, 10.f}},
        {"bottom-left corner", {-side, -up, 10.f}, {0.f, 0.f, 10.f}},
        {"behind has negative depth", {0.f, 0.f, -5.f}, {640.f, 360.f, -5.f}},
    };
    for (const Case& c : cases)
        ExpectVec(cam.WorldToScreenPoint(c.world), c.screen, 1e-2f, c.what);
}

TEST_F(CameraTest, MatricesAreGlClipSpaceWithTheMirroredZ) {
    Camera& cam = MakeCamera("Cam");
    cam.transform().localPosition = {5.f, 2.f, 1.f};
    // The offset from the camera is (1, 0, 5). View space flips z, so 5 ahead becomes -5.
    const glm::vec4 view = cam.ViewMatrix() * glm::vec4(6.f, 2.f, 6.f, 1.f); // right of and ahead of it
    EXPECT_NEAR(view.x, 1.f, 1e-5f);
    EXPECT_NEAR(view.z, -5.f, 1e-5f) << "looking down -Z in view space";
    for (auto [depth, ndcZ] : {std::pair{cam.nearClipPlane, -1.f}, std::pair{cam.farClipPlane, 1.f}}) {
        // The point lies on the view axis, so only its depth decides the result: -1 on the near
        // plane and 1 on the far plane.
        const glm::vec4 clip = cam.ViewProjectionMatrix() * glm::vec4(5.f, 2.f, 1.f + depth, 1.f);
        EXPECT_NEAR(clip.z / clip.w, ndcZ, 1e-4f) << "depth " << depth;
    }
}

TEST_F(CameraTest, WorldScreenRoundTripsAtSeveralWindowSizes) {
    Camera& cam = MakeCamera("Cam");
    cam.transform().localPosition = {3.f, 10.f, -12.f};
    cam.transform().SetLocalEulerAngles({40.f, 20.f, 0.f});
    const glm::vec3 points[] = {
        {0.f, 0.f, 0.f},  {5.f, 0.f, 5.f},   {-8.f, 1.f, 20.f},
        {3.f, 2.f, -4.f}, {30.f, 0.f, 60.f}, {-2.f, 12.f, 0.f},
    };
    for (glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(800, 600)}) {
        // The camera is not told of the new size; it has to take the aspect from Screen.
        Screen::SetSize(size.x, size.y);
        for (const glm::vec3& p : points) {
            const glm::vec3 s = cam.WorldToScreenPoint(p);
            ASSERT_GT(s.z, 0.f) << "fixture points are in front";
            ExpectVec(cam.ScreenToWorldPoint(s), p, 1e-3f, "round trip");
            // The picking ray through that pixel passes through the point.
            const Ray ray = cam.ScreenPointToRay(glm::vec2(s));
            EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
            // This finds the ray's closest point to p, which equals p only if the ray passes
            // through it. It relies on the unit length checked just before.
            const float along = glm::dot(p - ray.origin, ray.direction);
            ExpectVec(ray.GetPoint(along), p, 1e-3f, "on the ray");
        }
    }
}

TEST_F(CameraTest, CentreRayStartsOnTheNearPlaneAlongForward) {
    Camera& cam = MakeCamera("Cam");
    cam.transform().SetLocalEulerAngles({0.f, 90.f, 0.f}); // facing +X
    const Ray ray = cam.ScreenPointToRay({640.f, 360.f});
    // The ray starts on the near plane, not at the camera's own position.
    ExpectVec(ray.origin, {cam.nearClipPlane, 0.f, 0.f}, 1e-4f, "origin");
    ExpectVec(ray.direction, {1.f, 0.f, 0.f}, 1e-4f, "direction");
    // Icons at the top of the HUD map to world points above the view's centre line.
    EXPECT_GT(cam.ScreenToWorldPoint({640.f, 700.f, 50.f}).y, 0.f);
}

TEST_F(CameraTest, MainPrefersTheTaggedActiveCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& plain = MakeCamera("Plain");
    EXPECT_EQ(Camera::main(), &plain) << "untagged is the fallback";
    Camera& tagged = MakeCamera("Main", "MainCamera");
    Camera& second = MakeCamera("Second", "MainCamera");
    EXPECT_EQ(Camera::main(), &tagged) << "the first tagged one";
    tagged.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &second);
    // Disabling the component must rule a camera out just as deactivating its object does.
    second.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &plain);
    engine.Destroy(plain.gameObject());
    engine.Step(1.f / 60.f);
    // The two tagged cameras still exist, but neither may be chosen, so the result is null.
    EXPECT_EQ(Camera::main(), nullptr);
}

} // namespace
} // namespace shoreline
