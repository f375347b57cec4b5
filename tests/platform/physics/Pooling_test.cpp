// Objects switched off and on again, as the pools do: a body comes back with the shape it has now, at rest,
// and its trigger contacts work again; a collider switched off sends exactly one exit per partner.
#include "PhysicsScene.h"

#include <algorithm>
#include <functional>

namespace shoreline::test {
namespace {

// What happens to a pooled cone while it waits switched off, and where the top of its box must be once it
// has settled on the ground again.
struct ParkCase {
    const char* name;
    std::function<void(GameObject& cone, BoxCollider& box)> whileParked;
    float restTop;
};

void PrintTo(const ParkCase& c, std::ostream* os) { *os << c.name; }

class PooledBody : public PhysicsScene, public ::testing::WithParamInterface<ParkCase> {};

TEST_P(PooledBody, ComesBackWithTodaysShapeAtRestAndTriggersAgain) {
    const ParkCase& c = GetParam();
    Ground();
    GameObject& zone = Object("Zone", {4.f, 0.5f, 0.f});
    AddBox(zone, {2.f, 1.f, 2.f}, true);
    TriggerRecorder& zoneLog = Record(zone);
    GameObject& cone = Object("Cone", {0.f, 0.25f, 0.f});
    Rigidbody& rb = AddBody(cone, BodyKind::Dynamic);
    BoxCollider& box = AddBox(cone, {0.4f, 0.5f, 0.4f});
    Steps(20);
    rb.SetVelocity({0.f, 0.f, 3.f}); // a speed that must not survive the pool

    cone.SetActive(false);
    EXPECT_EQ(world().bodyCount(), 0u);
    EXPECT_EQ(world().colliderCount(), 2u) << "ground and zone; the parked box is not in the world";
    EXPECT_EQ(rb.velocity(), glm::vec3(0.f)) << "a switched-off body reads as rest";
    RaycastHit hit;
    EXPECT_FALSE(world().Raycast({0.f, 3.f, 0.f}, {0.f, -1.f, 0.f}, 2.9f, hit)) << "nothing left to hit";
    c.whileParked(cone, box);
    Steps(5);

    // Taken out again, dropped into the zone.
    cone.transform().localPosition = {4.f, 0.8f, 0.f};
    cone.SetActive(true);
    Steps(1);
    EXPECT_EQ(zoneLog.enters, 1) << "the zone hears the cone that came back";
    EXPECT_EQ(world().bodyCount(), 1u);
    Steps(120);
    EXPECT_NEAR(box.bounds().center.y + box.bounds().extents.y, c.restTop, 0.03f);
    EXPECT_NEAR(cone.transform().position().z, 0.f, 0.05f) << "no speed carried over from before the park";
    EXPECT_NEAR(cone.transform().position().x, 4.f, 0.05f);

    cone.transform().localPosition = {-4.f, 1.f, 0.f};
    Steps(2);
    EXPECT_EQ(zoneLog.exits, 1);
}

INSTANTIATE_TEST_SUITE_P(Parks, PooledBody,
                         ::testing::Values(ParkCase{"Unchanged", [](GameObject&, BoxCollider&) {}, 0.5f},
                                           ParkCase{"Resized",
                                                    [](GameObject&, BoxCollider& box) {
                                                        box.size = {0.4f, 1.f, 0.4f};
                                                    },
                                                    1.f},
                                           ParkCase{"Rescaled",
                                                    [](GameObject& cone, BoxCollider&) {
                                                        cone.transform().localScale = {1.f, 2.f, 1.f};
                                                    },
                                                    1.f}),
                         [](const ::testing::TestParamInfo<ParkCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

// A car-like body of two child boxes: a child moved while the body is parked must be found where it is now
// (a kept compound would still have it where it was).
TEST_F(PhysicsScene, PooledCompoundComesBackWithItsChildrenWhereTheyAreNow) {
    GameObject& car = Object("Car", {0.f, 0.f, 0.f});
    AddBody(car, BodyKind::Kinematic);
    GameObject& front = Object("Front", {0.f, 0.f, 1.f}, 0, &car.transform());
    AddBox(front, {1.f, 1.f, 1.f});
    GameObject& back = Object("Back", {0.f, 0.f, -1.f}, 0, &car.transform());
    AddBox(back, {1.f, 1.f, 1.f});
    Steps(1);
    RaycastHit hit;
    auto hitsAt = [&](float z) {
        return world().Raycast({0.f, 5.f, z}, {0.f, -1.f, 0.f}, 10.f, hit) ? hit.collider->gameObject().name
                                                                           : std::string();
    };
    ASSERT_EQ(hitsAt(1.f), "Front");

    car.SetActive(false);
    Steps(1);
    car.SetActive(true);
    Steps(1);
    EXPECT_EQ(hitsAt(1.f), "Front") << "unchanged: back as it was";
    EXPECT_EQ(hitsAt(-1.f), "Back");

    car.SetActive(false);
    front.transform().localPosition = {0.f, 0.f, 3.f};
    car.SetActive(true);
    Steps(1);
    EXPECT_EQ(hitsAt(3.f), "Front");
    EXPECT_EQ(hitsAt(1.f), "");
    EXPECT_EQ(hitsAt(-1.f), "Back");
}

// A customer-like copy (kinematic body with its pickup volume) walks into the player, goes back to its
// pool, is put back as new by Reinstate (every handle in its tree renewed) and walks in again: the player
// must meet it exactly as it met a fresh copy, and the world must hold it once.
TEST_F(PhysicsScene, ReinstatedCopyMeetsThePlayerAsAFreshOneWould) {
    GameObject& original = Object("Customer", {}, 12);
    AddBody(original, BodyKind::Kinematic, false);
    AddSphere(original, 0.9f, true);
    original.SetActive(false);
    GameObject& player = Object("Player", {0.f, 0.f, 0.f}, 10);
    AddBody(player, BodyKind::Kinematic, false);
    AddBox(player, {0.6f, 1.8f, 0.6f});
    Record(player);

    GameObject& copy = engine.Instantiate(original, {6.f, 0.f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
    ReinstatePlan plan;
    for (int use = 0; use < 3; ++use) {
        SCOPED_TRACE("use " + std::to_string(use));
        copy.transform().localPosition = {6.f, 0.f, 0.f};
        copy.SetActive(true);
        Steps(2);
        EXPECT_TRUE(Take().empty()) << "still apart";
        EXPECT_EQ(world().bodyCount(), 2u);
        copy.transform().localPosition = {0.5f, 0.f, 0.f};
        Steps(2);
        EXPECT_EQ(Take(), (std::vector<std::string>{"enter Player Customer Untagged"}));
        ASSERT_EQ(world().triggerPairCount(), 1u);
        EXPECT_TRUE(world().AreTriggerPairOverlapping(*player.GetComponent<Collider>(),
                                                      *copy.GetComponent<Collider>()));
        copy.transform().localPosition = {6.f, 0.f, 0.f};
        Steps(2);
        EXPECT_EQ(Take(), (std::vector<std::string>{"exit Player Customer"}));

        // Back to the pool: it leaves inside the player this time, so the exit comes with the switch-off.
        copy.transform().localPosition = {0.5f, 0.f, 0.f};
        Steps(2);
        Take();
        copy.SetActive(false);
        EXPECT_EQ(Take(), (std::vector<std::string>{"exit Player Customer"}));
        EXPECT_EQ(world().triggerPairCount(), 0u);
        EXPECT_EQ(world().bodyCount(), 1u);
        ASSERT_TRUE(engine.Reinstate(copy, original, plan));
    }
}

// Two zones over the same three movers: switching one zone off sends exactly one exit per partner, to both
// sides, at that moment, and leaves the other zone's pairs alone.
enum class SwitchOff { DisableCollider, DeactivateObject, DestroyObject };

std::string SwitchOffName(const ::testing::TestParamInfo<SwitchOff>& info) {
    switch (info.param) {
    case SwitchOff::DisableCollider:
        return "DisableCollider";
    case SwitchOff::DeactivateObject:
        return "DeactivateObject";
    case SwitchOff::DestroyObject:
        return "DestroyObject";
    }
    return "Unknown";
}

class ZoneSwitchOff : public PhysicsScene, public ::testing::WithParamInterface<SwitchOff> {};

TEST_P(ZoneSwitchOff, OneExitPerPartnerAndTheOtherZoneUntouched) {
    GameObject& a = Object("A", {});
    BoxCollider& aBox = AddBox(a, {3.f, 2.f, 3.f}, true);
    Record(a);
    GameObject& b = Object("B", {0.2f, 0.f, 0.f});
    BoxCollider& bBox = AddBox(b, {3.f, 2.f, 3.f}, true);
    Record(b);
    std::vector<Collider*> movers;
    for (int i = 0; i < 3; ++i) {
        GameObject& m = Object("M" + std::to_string(i), {-0.8f + 0.8f * i, 0.f, 0.f});
        AddBody(m, BodyKind::Kinematic);
        movers.push_back(&AddBox(m, {0.3f, 0.3f, 0.3f}));
        Record(m);
    }
    Steps(2);
    ASSERT_EQ(world().triggerPairCount(), 6u);
    Take();

    switch (GetParam()) {
    case SwitchOff::DisableCollider:
        aBox.SetEnabled(false);
        break;
    case SwitchOff::DeactivateObject:
        a.SetActive(false);
        break;
    case SwitchOff::DestroyObject:
        Destroy(a);
        Steps(1);
        break;
    }
    std::vector<std::string> got = Take();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"exit A M0", "exit A M1", "exit A M2", "exit M0 A", "exit M1 A",
                                             "exit M2 A"}));
    EXPECT_EQ(world().triggerPairCount(), 3u);
    for (Collider* m : movers)
        EXPECT_TRUE(world().AreTriggerPairOverlapping(bBox, *m));
    Steps(3);
    EXPECT_TRUE(Take().empty()) << "no second exit, and nothing for the zone that stayed";

    if (GetParam() == SwitchOff::DestroyObject) return;
    if (GetParam() == SwitchOff::DisableCollider)
        aBox.SetEnabled(true);
    else
        a.SetActive(true);
    Steps(1);
    got = Take();
    EXPECT_EQ(std::count_if(got.begin(), got.end(),
                            [](const std::string& s) { return s.rfind("enter A ", 0) == 0; }),
              3)
        << "switched on again, the zone meets its three movers once more";
    EXPECT_EQ(world().triggerPairCount(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Ways, ZoneSwitchOff,
                         ::testing::Values(SwitchOff::DisableCollider, SwitchOff::DeactivateObject,
                                           SwitchOff::DestroyObject),
                         SwitchOffName);

} // namespace
} // namespace shoreline::test
