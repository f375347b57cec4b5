// Ray casts against layers and triggers, and the wheel pose built on them.
#include "PhysicsScene.h"

#include "platform/physics/WheelCollider.h"

#include <glm/gtc/constants.hpp>

namespace shoreline::test {
namespace {

// A floor (layer 0), a wall at x = 5 (layer 8) and a trigger zone at x = 2 (layer 30), seen from the origin.
class RaycastScene : public PhysicsScene {
protected:
    // Sizes are full extents, so the near faces seen from the origin lie at x = 5.5 - 0.5 = 5
    // (wall), 2 - 0.5 = 1.5 (zone) and 9.5 - 0.5 = 9 (far wall). The table's distances rest on
    // these.
    void SetUp() override {
        PhysicsScene::SetUp();
        Ground();
        GameObject& wall = Object("Wall", {5.5f, 1.f, 0.f}, 8);
        AddBox(wall, {1.f, 2.f, 4.f});
        GameObject& zone = Object("Zone", {2.f, 1.f, 0.f}, 30);
        AddBox(zone, {1.f, 2.f, 1.f}, true);
        GameObject& far = Object("FarWall", {9.5f, 1.f, 0.f}, 0);
        AddBox(far, {1.f, 2.f, 4.f});
    }
};

struct RayCase {
    const char* name;
    uint32_t mask;
    bool hitTriggers;
    float maxDistance;
    const char* expected; // object name, or "" for no hit
    float distance;
};

class RaycastTable : public RaycastScene, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastTable, FindsTheFirstAllowedSurface) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    // The direction has length 2 while distances are expected in world units: a result counted in
    // direction lengths would give 2.5 for the wall instead of 5.
    const bool found =
        world().Raycast({0.f, 1.f, 0.f}, {2.f, 0.f, 0.f}, c.maxDistance, hit, c.mask, c.hitTriggers);
    // On an expected miss the test returns here, so hit is not read and the row's distance has no
    // effect.
    if (std::string(c.expected).empty()) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->gameObject().name, c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The ray starts at x = 0 and runs along +X, so the hit's x equals its distance.
    EXPECT_NEAR(hit.point.x, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.f, 1e-3f);
}

// A set mask bit lets its layer through: ~(1u << 8) drops only the wall's layer, so the ray goes
// on to the far wall at 9. A trigger needs both its bit and hitTriggers.
INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastTable,
    ::testing::Values(RayCase{"AllLayers", ~0u, false, 100.f, "Wall", 5.f},
                      RayCase{"TriggersWhenAsked", ~0u, true, 100.f, "Zone", 1.5f},
                      RayCase{"WallLayerMasked", ~(1u << 8), false, 100.f, "FarWall", 9.f},
                      RayCase{"OnlyTriggerLayer", 1u << 30, true, 100.f, "Zone", 1.5f},
                      RayCase{"OnlyTriggerLayerWithoutTriggers", 1u << 30, false, 100.f, "", 0.f},
                      RayCase{"TooShort", ~0u, false, 4.9f, "", 0.f}),
    [](const ::testing::TestParamInfo<RayCase>& testCase) { return std::string(testCase.param.name); });

// No step runs between a change and the next cast, so the query has to see it at once. The crate's
// face at 2.5 comes before the wall; the zone at 1.5 is nearer still, so the default arguments
// must skip triggers.
TEST_F(RaycastScene, SeesCollidersAddedThisFrameAndForgetsRemovedOnes) {
    GameObject& crate = Object("Crate", {3.f, 1.f, 0.f});
    auto& box = AddBox(crate, {1.f, 1.f, 1.f});
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0.f, 1.f, 0.f}, {1.f, 0.f, 0.f}, 100.f, hit));
    EXPECT_EQ(hit.collider, &box);
    box.SetEnabled(false);
    ASSERT_TRUE(world().Raycast({0.f, 1.f, 0.f}, {1.f, 0.f, 0.f}, 100.f, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Wall");
}

TEST_F(RaycastScene, DownOntoGroundHasUpNormal) {
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({-3.f, 2.f, 1.f}, {0.f, -1.f, 0.f}, 10.f, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Ground");
    EXPECT_NEAR(hit.distance, 2.f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);
}

// A car whose wheels sit at its corners; the car's own body must not hold its wheels up.
class WheelScene : public PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        Ground();
        car = &Object("Car", {0.f, 0.35f, 0.f});
        AddBody(*car, BodyKind::Kinematic);
        // With the car at 0.35 the box spans y 0.15 to 1.15, so the axle height of 0.35 lies
        // within it.
        AddBox(*car, {1.6f, 1.f, 3.f}).center = {0.f, 0.3f, 0.f}; // reaches below the axles
        GameObject& w = Object("WheelFL", {-0.8f, 0.f, 1.f}, 0, &car->transform());
        wheel = &w.AddComponent<WheelCollider>();
        wheel->radius = 0.35f;
        wheel->suspensionDistance = 0.2f;
    }
    GameObject* car = nullptr;
    WheelCollider* wheel = nullptr;
};

TEST_F(WheelScene, SpinsByDistanceOverRadius) {
    Steps(1);
    const float distance = glm::pi<float>() * 0.35f * 0.5f; // a quarter turn
    // Each move adds a tenth of the turn, so the angle has to add up over steps: 0.55 travelled /
    // 0.35 radius = 1.57 rad.
    for (int i = 0; i < 10; ++i) {
        car->transform().localPosition.z += distance / 10.f;
        Steps(1);
    }
    EXPECT_NEAR(wheel->spinAngle(), glm::half_pi<float>(), 1e-3f);
    glm::vec3 pos;
    glm::quat rot;
    wheel->GetWorldPose(pos, rot);
    // A forward roll turns the wheel's top toward +Z.
    const glm::vec3 top = rot * glm::vec3(0.f, 1.f, 0.f);
    EXPECT_NEAR(top.z, 1.f, 1e-3f);
    EXPECT_NEAR(top.y, 0.f, 1e-3f);

    for (int i = 0; i < 10; ++i) {
        car->transform().localPosition.z -= distance / 10.f;
        Steps(1);
    }
    EXPECT_NEAR(wheel->spinAngle(), 0.f, 1e-3f) << "rolling back unwinds";
}

TEST_F(WheelScene, SpinFollowsTheCarHeading) {
    car->transform().SetEulerAngles({0.f, 90.f, 0.f}); // forward is now +X
    Steps(1);
    // The yaw carries the wheel from about (-0.8, 1) to (1, 0.8) in XZ, which may add spin of its
    // own. Only the difference from here on is checked: 0.35 forward / 0.35 radius = 1 rad.
    const float before = wheel->spinAngle(); // turning on the spot moved the wheel too
    car->transform().localPosition.x += 0.35f;
    car->transform().localPosition.z += 5.f; // sideways slide: no roll
    Steps(1);
    EXPECT_NEAR(wheel->spinAngle() - before, 1.f, 1e-3f);
}

TEST_F(WheelScene, PoseRestsOnGroundOrHangsAtFullTravel) {
    glm::vec3 pos;
    glm::quat rot;
    // Reach is suspension 0.2 + radius 0.35 = 0.55. The ground is met at 0.45, so the wheel drops
    // only 0.1, to 0.35.
    car->transform().localPosition.y = 0.45f; // axle 0.45 above ground: within reach 0.55
    Steps(1);
    wheel->GetWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, 0.35f, 1e-3f) << "centre one radius above the ground";
    EXPECT_NEAR(pos.x, -0.8f, 1e-4f);
    EXPECT_NEAR(pos.z, 1.f, 1e-4f);

    // The ground is now 2 below the axle, beyond reach, so the centre hangs at 2 - 0.2 = 1.8.
    car->transform().localPosition.y = 2.f;
    Steps(1);
    wheel->GetWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, 1.8f, 1e-3f) << "nothing below within reach: full suspension travel";
}

} // namespace
} // namespace shoreline::test
