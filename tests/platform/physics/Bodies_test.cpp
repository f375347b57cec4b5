// Rigid bodies: forces and impulses, kinematic toggles, resting on the ground, sleep, constraints.
#include "PhysicsScene.h"

#include <glm/gtc/epsilon.hpp>

namespace shoreline::test {
namespace {

// Puts rigid bodies through a PhysicsScene and compares velocity, pose and sleep state with values
// worked out by hand. Tables with one row for each case cover impulses, torques and constraints;
// single tests cover falling, kinematic toggles, sleep, teleporting, compound shapes, and the
// debug and bounds queries. The numbers rest on a fixed step of 0.02 s. Calls that act at once are
// checked before the next step, while forces show only after it.
struct ImpulseCase {
    float mass;
    ForceMode mode;
    glm::vec3 push;
    glm::vec3 expectedVelocity; // after the call, before any step
};

class ImpulseTable : public PhysicsScene, public ::testing::WithParamInterface<ImpulseCase> {};

TEST_P(ImpulseTable, ChangesVelocityAtOnce) {
    const ImpulseCase& c = GetParam();
    GameObject& go = Object("Cone", {0.f, 5.f, 0.f});
    // The last argument switches gravity off, so the push is the only thing that can change the
    // velocity.
    Rigidbody& rb = AddBody(go, BodyKind::Dynamic, false);
    rb.mass = c.mass;
    AddBox(go, {0.5f, 1.f, 0.5f});
    Steps(1);
    // Starts with a speed along z so that the push has to add to it and not replace it. On 4 kg,
    // (0, 2, -4) gives a change of (0, 0.5, -1), which cancels the 1 m/s and leaves (0, 0.5, 0).
    rb.SetVelocity({0.f, 0.f, 1.f});
    rb.AddForce(c.push, c.mode);
    // Read before any step: both modes in the table take effect inside AddForce.
    const glm::vec3 v = rb.velocity();
    EXPECT_NEAR(v.x, c.expectedVelocity.x, 1e-4f);
    EXPECT_NEAR(v.y, c.expectedVelocity.y, 1e-4f);
    EXPECT_NEAR(v.z, c.expectedVelocity.z, 1e-4f);
    Steps(1);
    EXPECT_NEAR(glm::length(rb.velocity() - c.expectedVelocity), 0.f, 1e-3f) << "no drag, no gravity";
}

// Names are picked by row index, so this array must keep the same order and length as the rows of
// the table below.
std::string ImpulseName(const ::testing::TestParamInfo<ImpulseCase>& info) {
    static const char* names[] = {"ImpulseOnOneKilo", "ImpulseOnTwoAndAHalfKilos",
                                  "ImpulseUpAndBackOnFourKilos", "VelocityChangeIgnoresTheMass"};
    return names[info.index];
}

// An impulse is divided by the mass: 10 on 1 kg adds 10 m/s, on 2.5 kg it adds 4 m/s. A velocity
// change is added as it is, so 3 stays 3 on a 4 kg body.
INSTANTIATE_TEST_SUITE_P(
    Modes, ImpulseTable,
    ::testing::Values(ImpulseCase{1.f, ForceMode::Impulse, {10.f, 0.f, 0.f}, {10.f, 0.f, 1.f}},
                      ImpulseCase{2.5f, ForceMode::Impulse, {10.f, 0.f, 0.f}, {4.f, 0.f, 1.f}},
                      ImpulseCase{4.f, ForceMode::Impulse, {0.f, 2.f, -4.f}, {0.f, 0.5f, 0.f}},
                      ImpulseCase{4.f, ForceMode::VelocityChange, {3.f, 0.f, 0.f}, {3.f, 0.f, 1.f}}),
    ImpulseName);

// Spin from a torque: an impulse changes the angular velocity at once by the inverse inertia times it,
// a force does the same over one fixed step; the inertia of a solid box is m/12 (b² + c²) about each
// axis, of a solid sphere 2/5 m r². Torques about a principal axis, so the spin keeps its axis.
struct TorqueCase {
    const char* name;
    bool sphere;
    glm::vec3 size; // box size; x is the sphere's radius
    float mass;
    ForceMode mode;
    glm::vec3 torque;
    glm::vec3 expectedSpin; // after the call for impulse modes, after one step for force modes
    // Defaults to no constraint, so only the row with a frozen axis has to name one.
    int constraints = RigidbodyConstraints::None;
};

class TorqueTable : public PhysicsScene, public ::testing::WithParamInterface<TorqueCase> {};

TEST_P(TorqueTable, ChangesAngularVelocityByInverseInertia) {
    const TorqueCase& c = GetParam();
    GameObject& go = Object("Coin", {0.f, 5.f, 0.f});
    Rigidbody& rb = AddBody(go, BodyKind::Dynamic, false);
    rb.mass = c.mass;
    // Damping would take away a little spin in each step, and the checks after the first and
    // second step allow only 1e-4.
    rb.angularDrag = 0.f;
    rb.constraints = c.constraints;
    if (c.sphere)
        go.AddComponent<SphereCollider>().radius = c.size.x;
    else
        AddBox(go, c.size);
    Steps(1);
    ASSERT_LT(glm::length(rb.angularVelocity()), 1e-6f);
    rb.AddTorque(c.torque, c.mode);
    // Impulse and VelocityChange act inside the call; Force and Acceleration wait for the next
    // step, so the spin is still expected to be zero right after the call.
    const bool atOnce = c.mode == ForceMode::Impulse || c.mode == ForceMode::VelocityChange;
    const glm::vec3 now = rb.angularVelocity();
    const glm::vec3 expectedNow = atOnce ? c.expectedSpin : glm::vec3(0.f);
    EXPECT_LT(glm::length(now - expectedNow), 1e-4f) << now.x << " " << now.y << " " << now.z;
    Steps(1);
    const glm::vec3 after = rb.angularVelocity();
    EXPECT_LT(glm::length(after - c.expectedSpin), 1e-4f) << after.x << " " << after.y << " " << after.z;
    // A second step with no new torque: if the torque were kept, the 10 N·m row would go from 0.12
    // to 0.24 rad/s.
    Steps(1);
    EXPECT_LT(glm::length(rb.angularVelocity() - c.expectedSpin), 1e-4f) << "a torque lasts one step";
    EXPECT_LT(glm::length(rb.velocity()), 1e-6f) << "a torque does not move the centre";
}

// Box about x: I = 2/12 · (4 + 9) = 13/6, so an impulse of 1 gives 6/13 rad/s. About z: I = 5/6,
// and 3 gives 3.6. Force about y: 10 / (5/3) · 0.02 = 0.12. Sphere: I = 2/5 · 4 · 0.25 = 0.4, so
// an impulse of 2 gives 5, and a force of 3 gives 0.15 after one step. Acceleration skips the
// inertia: 5 · 0.02 = 0.1.
INSTANTIATE_TEST_SUITE_P(Modes, TorqueTable,
                         ::testing::Values(
                             // Box 1 x 2 x 3, 2 kg: Ixx = 13/6, Iyy = 5/3, Izz = 5/6.
                             TorqueCase{"BoxImpulseX",
                                        false,
                                        {1.f, 2.f, 3.f},
                                        2.f,
                                        ForceMode::Impulse,
                                        {1.f, 0.f, 0.f},
                                        {6.f / 13.f, 0.f, 0.f}},
                             TorqueCase{"BoxImpulseZ",
                                        false,
                                        {1.f, 2.f, 3.f},
                                        2.f,
                                        ForceMode::Impulse,
                                        {0.f, 0.f, 3.f},
                                        {0.f, 0.f, 3.6f}},
                             TorqueCase{"BoxForceY",
                                        false,
                                        {1.f, 2.f, 3.f},
                                        2.f,
                                        ForceMode::Force,
                                        {0.f, 10.f, 0.f},
                                        {0.f, 10.f / (5.f / 3.f) * 0.02f, 0.f}},
                             // Sphere r = 0.5, 4 kg: I = 0.4.
                             TorqueCase{"SphereImpulseY",
                                        true,
                                        {0.5f, 0.f, 0.f},
                                        4.f,
                                        ForceMode::Impulse,
                                        {0.f, 2.f, 0.f},
                                        {0.f, 5.f, 0.f}},
                             TorqueCase{"SphereForceX",
                                        true,
                                        {0.5f, 0.f, 0.f},
                                        4.f,
                                        ForceMode::Force,
                                        {3.f, 0.f, 0.f},
                                        {3.f / 0.4f * 0.02f, 0.f, 0.f}},
                             // Mass ignored.
                             TorqueCase{"BoxAcceleration",
                                        false,
                                        {1.f, 2.f, 3.f},
                                        2.f,
                                        ForceMode::Acceleration,
                                        {0.f, 0.f, 5.f},
                                        {0.f, 0.f, 0.1f}},
                             TorqueCase{"SphereVelocityChange",
                                        true,
                                        {0.5f, 0.f, 0.f},
                                        4.f,
                                        ForceMode::VelocityChange,
                                        {0.f, 2.f, 0.f},
                                        {0.f, 2.f, 0.f}},
                             TorqueCase{"FrozenAxisIgnoresIt",
                                        false,
                                        {1.f, 2.f, 3.f},
                                        2.f,
                                        ForceMode::Impulse,
                                        {1.f, 0.f, 0.f},
                                        {0.f, 0.f, 0.f},
                                        RigidbodyConstraints::FreezeRotationX}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PhysicsScene, ForceActsOverOneFixedStep) {
    GameObject& go = Object("Box", {});
    Rigidbody& rb = AddBody(go, BodyKind::Dynamic, false);
    rb.mass = 2.f;
    AddBox(go, {1.f, 1.f, 1.f});
    Steps(1);
    rb.AddForce({100.f, 0.f, 0.f}); // 50 m/s² for 0.02 s
    // AddForce without a mode only stores the force; the velocity moves when the step integrates
    // it.
    EXPECT_FLOAT_EQ(rb.velocity().x, 0.f);
    Steps(1);
    EXPECT_NEAR(rb.velocity().x, 1.f, 1e-4f);
    Steps(1);
    EXPECT_NEAR(rb.velocity().x, 1.f, 1e-4f) << "a force lasts one step";
}

TEST_F(PhysicsScene, ImpulseOnKinematicBodyIsIgnored) {
    GameObject& go = Object("Carried", {});
    Rigidbody& rb = AddBody(go, BodyKind::Kinematic);
    AddBox(go, {1.f, 1.f, 1.f});
    Steps(1);
    rb.AddForce({10.f, 0.f, 0.f}, ForceMode::Impulse);
    Steps(2);
    // Exact equality is possible because a kinematic body follows its transform, and nothing here
    // moves that.
    EXPECT_EQ(go.transform().position(), glm::vec3(0.f));
}

TEST_F(PhysicsScene, DynamicBoxFallsAndRestsOnGround) {
    Ground();
    GameObject& box = Object("Box", {0.f, 3.f, 0.f});
    Rigidbody& rb = AddBody(box, BodyKind::Dynamic);
    AddBox(box, {1.f, 1.f, 1.f});
    // Ten steps are 0.2 s. With gravity near 9.8 m/s² that is about 2 m/s and a drop of about 0.2
    // m, well past both limits.
    Steps(10);
    EXPECT_LT(box.transform().position().y, 3.f - 0.1f);
    EXPECT_LT(rb.velocity().y, -1.f);
    Steps(140);
    // The ground's surface is at height 0, so a box 1 m high rests with its centre at 0.5.
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(rb.velocity()), 0.f, 0.05f);
    // Sleep sets in only after a body has been still for a while, hence the further 3 s before the
    // check.
    Steps(150);
    EXPECT_TRUE(rb.IsSleeping()) << "a body at rest goes to sleep";
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsScene, KinematicToggleKeepsPoseAndStartsAtRest) {
    Ground();
    GameObject& cone = Object("Cone", {1.f, 4.f, 2.f});
    cone.transform().SetEulerAngles({0.f, 30.f, 0.f});
    Rigidbody& rb = AddBody(cone, BodyKind::Dynamic);
    AddBox(cone, {0.4f, 0.8f, 0.4f});
    Steps(15);
    const glm::vec3 p = cone.transform().position();
    const glm::quat q = cone.transform().rotation();
    ASSERT_LT(p.y, 3.9f);

    // Switched in mid-fall: the pose must hold where it is, and the falling speed must be dropped.
    rb.SetIsKinematic(true);
    EXPECT_TRUE(rb.isKinematic);
    Steps(10);
    EXPECT_LT(glm::length(cone.transform().position() - p), 1e-4f);
    // The absolute value is needed because q and -q describe the same rotation.
    EXPECT_GT(std::abs(glm::dot(cone.transform().rotation(), q)), 1.f - 1e-5f);
    EXPECT_LT(glm::length(rb.velocity()), 1e-4f);

    // A kinematic body goes where its transform goes, e.g. when carried on a stack.
    cone.transform().localPosition = {0.f, 2.f, 0.f};
    Steps(1);
    EXPECT_LT(glm::length(rb.position() - glm::vec3(0.f, 2.f, 0.f)), 1e-4f);

    // The jump above covered more than 2 m in a single 0.02 s step, which as a speed is over 100
    // m/s. Handing that on would fling the cone away when it turns dynamic.
    rb.SetIsKinematic(false);
    EXPECT_LT(glm::length(rb.velocity()), 1e-4f) << "the carried speed is not kept";
    EXPECT_LT(glm::length(rb.position() - glm::vec3(0.f, 2.f, 0.f)), 1e-4f);
    Steps(5);
    EXPECT_LT(cone.transform().position().y, 2.f - 0.01f) << "dynamic again: falls";
}

TEST_F(PhysicsScene, SleepingBodyWaitsUntilWoken) {
    GameObject& go = Object("Cone", {0.f, 5.f, 0.f});
    Rigidbody& rb = AddBody(go, BodyKind::Dynamic);
    AddBox(go, {1.f, 1.f, 1.f});
    // Put to sleep before the first step. Gravity is on, so staying at exactly 5 m shows that a
    // sleeping body is not moved.
    rb.Sleep();
    Steps(20);
    EXPECT_TRUE(rb.IsSleeping());
    EXPECT_FLOAT_EQ(go.transform().position().y, 5.f);
    rb.AddForce({0.f, 0.f, 3.f}, ForceMode::Impulse);
    // The impulse wakes the body inside the call, without waiting for a step.
    EXPECT_FALSE(rb.IsSleeping());
    Steps(10);
    EXPECT_LT(go.transform().position().y, 5.f - 0.1f);
    EXPECT_GT(go.transform().position().z, 0.5f);
}

TEST_F(PhysicsScene, KinematicBodyPushesSleepingBox) {
    Ground();
    GameObject& cone = Object("Cone", {0.f, 0.25f, 0.f});
    Rigidbody& rb = AddBody(cone, BodyKind::Dynamic);
    AddBox(cone, {0.5f, 0.5f, 0.5f});
    rb.Sleep();
    GameObject& player = Object("Player", {-2.f, 0.5f, 0.f});
    AddBody(player, BodyKind::Kinematic);
    AddBox(player, {0.6f, 1.f, 0.6f});
    // Forty moves of 0.05 m take the player from -2 to 0. Its front face, 0.3 m ahead of its
    // centre, meets the cone's near face at -0.25 and ends at 0.3, so a cone that was asleep has
    // to be woken and pushed along.
    for (int i = 0; i < 40; ++i) {
        player.transform().localPosition.x += 0.05f;
        Steps(1);
    }
    EXPECT_GT(cone.transform().position().x, 0.2f);
}

// The two flags are the expected outcome for a body that is both under gravity and given a spin.
struct ConstraintCase {
    int constraints;
    bool canFall;
    bool canSpin;
};

class ConstraintTable : public PhysicsScene, public ::testing::WithParamInterface<ConstraintCase> {};

TEST_P(ConstraintTable, FrozenAxesStayPut) {
    GameObject& go = Object("Box", {0.f, 5.f, 0.f});
    Rigidbody& rb = AddBody(go, BodyKind::Dynamic);
    rb.constraints = GetParam().constraints;
    AddBox(go, {1.f, 1.f, 1.f});
    Steps(1);
    // A spin of 3 rad/s over ten steps turns the box by about 0.6 rad. The quaternion's dot
    // product with the identity is the cosine of half that angle, about 0.955, clearly below the
    // 0.999 that counts as unturned.
    rb.SetAngularVelocity({0.f, 3.f, 0.f});
    Steps(10);
    // Compared with the flag and not just asserted, so a free axis must move as surely as a frozen
    // one must stay.
    EXPECT_EQ(go.transform().position().y < 4.9f, GetParam().canFall);
    EXPECT_EQ(std::abs(glm::dot(go.transform().rotation(), glm::quat(1.f, 0.f, 0.f, 0.f))) < 0.999f,
              GetParam().canSpin);
}

// Goes by row index as well: the order must match the constraint rows below.
std::string ConstraintName(const ::testing::TestParamInfo<ConstraintCase>& info) {
    static const char* names[] = {"None", "FreezePositionY", "FreezeRotation", "FreezeAll"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Constraints, ConstraintTable,
                         ::testing::Values(ConstraintCase{RigidbodyConstraints::None, true, true},
                                           ConstraintCase{RigidbodyConstraints::FreezePositionY, false, true},
                                           ConstraintCase{RigidbodyConstraints::FreezeRotation, true, false},
                                           ConstraintCase{RigidbodyConstraints::FreezeAll, false, false}),
                         ConstraintName);

TEST_F(PhysicsScene, MovingADynamicBodyByHandTeleportsIt) {
    GameObject& go = Object("Box", {});
    Rigidbody& rb = AddBody(go, BodyKind::Dynamic, false);
    AddBox(go, {1.f, 1.f, 1.f});
    Steps(1);
    // Writes the transform directly, and the next step must take the body there. Gravity is off,
    // so the position can be checked to 1e-4.
    go.transform().localPosition = {3.f, 1.f, 0.f};
    Steps(1);
    EXPECT_LT(glm::length(rb.position() - glm::vec3(3.f, 1.f, 0.f)), 1e-4f);
    // The opposite direction: the body is told to move, and the transform has to follow after the
    // step.
    rb.MovePosition({-2.f, 0.f, 0.f});
    Steps(1);
    EXPECT_LT(glm::length(go.transform().position() - glm::vec3(-2.f, 0.f, 0.f)), 1e-4f);
}

// Colliders below a body join it: an offset child collider rests on the ground where it is, not at the body.
TEST_F(PhysicsScene, ChildCollidersFormOneBody) {
    Ground();
    GameObject& car = Object("Car", {0.f, 2.f, 0.f});
    Rigidbody& rb = AddBody(car, BodyKind::Dynamic);
    // Keeps the car level, so its resting height depends only on the lowest shape and not on a
    // tilt from the bumper out in front.
    rb.constraints = RigidbodyConstraints::FreezeRotation;
    auto& chassis = AddBox(car, {2.f, 0.5f, 4.f});
    chassis.center = {0.f, 1.f, 0.f};
    GameObject& bumper = Object("Bumper", {0.f, 1.f, 2.5f}, 0, &car.transform());
    AddBox(bumper, {2.f, 0.5f, 1.f});
    Steps(150);
    // Both boxes are centred 1 m above the car's origin and are 0.5 m high, so their undersides
    // lie 0.75 m above it. With those at ground level the origin itself is at -0.75.
    EXPECT_NEAR(car.transform().position().y, -0.75f, 0.03f) << "the lowest shape's bottom at 0";
    // The bumper's collider adds no body of its own, and the ground has none. The three colliders
    // are the ground, the chassis and the bumper.
    EXPECT_EQ(world().bodyCount(), 1u);
    EXPECT_EQ(world().colliderCount(), 3u);
}

TEST_F(PhysicsScene, DebugShapesDescribeEveryCollider) {
    GameObject& zone = Object("Zone", {1.f, 2.f, 3.f}, 30);
    AddBox(zone, {2.f, 1.f, 4.f}, true);
    GameObject& player = Object("Player", {}, 8);
    AddBody(player, BodyKind::Kinematic);
    auto& cap = player.AddComponent<CapsuleCollider>();
    cap.radius = 0.4f;
    cap.height = 1.8f;
    // Scaled on x alone: the radius takes the larger cross-axis scale, 0.4 · 2 = 0.8, while the
    // height follows y and stays at 1.8.
    player.transform().localScale = {2.f, 1.f, 1.f};
    Steps(1);
    std::vector<DebugShape> shapes;
    world().DebugShapes(shapes);
    ASSERT_EQ(shapes.size(), 2u);
    // Picks the shapes by kind, so the test does not depend on the order in which the world lists
    // them.
    const DebugShape& box = shapes[0].kind == DebugShape::Kind::Box ? shapes[0] : shapes[1];
    const DebugShape& capsule = shapes[0].kind == DebugShape::Kind::Box ? shapes[1] : shapes[0];
    EXPECT_EQ(box.position, glm::vec3(1.f, 2.f, 3.f));
    EXPECT_EQ(box.size, glm::vec3(2.f, 1.f, 4.f));
    EXPECT_EQ(box.layer, 30);
    EXPECT_TRUE(box.isTrigger);
    // The zone has a collider but no Rigidbody, unlike the player, whose shape must report a body
    // and its kinematic state.
    EXPECT_FALSE(box.hasBody);
    EXPECT_EQ(capsule.kind, DebugShape::Kind::Capsule);
    EXPECT_FLOAT_EQ(capsule.size.x, 0.8f) << "radius follows the wider cross axis";
    EXPECT_FLOAT_EQ(capsule.size.y, 1.8f);
    EXPECT_TRUE(capsule.hasBody);
    EXPECT_TRUE(capsule.kinematic);
}

TEST_F(PhysicsScene, BoundsCoverRotatedShapes) {
    GameObject& go = Object("Crate", {0.f, 1.f, 0.f});
    auto& box = AddBox(go, {2.f, 2.f, 2.f});
    go.transform().SetEulerAngles({0.f, 45.f, 0.f});
    // Asked for without a single step, so the bounds have to reflect the rotation just set. A half
    // size of 1 turned by 45 degrees reaches cos 45° + sin 45° = √2, about 1.414, along x, which
    // is why 1.4 is inside and 1.5 outside.
    const Bounds b = box.bounds();
    EXPECT_NEAR(b.extents.x, std::sqrt(2.f), 1e-4f);
    EXPECT_NEAR(b.extents.y, 1.f, 1e-4f);
    EXPECT_TRUE(b.Contains({1.4f, 1.f, 0.f}));
    EXPECT_FALSE(b.Contains({1.5f, 1.f, 0.f}));
    glm::vec3 c, h;
    glm::quat q;
    // Gives the box in its own axes: the half size stays 1 and the turn is reported separately in
    // the quaternion, whereas the bounds above grow with the rotation.
    box.GetWorldBox(c, q, h);
    EXPECT_EQ(h, glm::vec3(1.f));
    EXPECT_GT(std::abs(glm::dot(q, go.transform().rotation())), 1.f - 1e-6f);
}

} // namespace
} // namespace shoreline::test
