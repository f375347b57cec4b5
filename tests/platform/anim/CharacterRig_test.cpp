// The procedural humanoid rig on a small character fixture: walking swings the legs against each
// other, carrying lifts the arms forward, sitting bends the legs, and standing still settles.
#include "platform/anim/Animator.h"
#include "platform/anim/CharacterRig.h"
#include "platform/object/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <functional>

namespace shoreline {
namespace {

// Moves its object forward at a set speed, like a navigation agent would.
class Walker : public Component {
    SHORELINE_COMPONENT_TYPE(Walker)
public:
    float speed = 0.f;
    // Scaling by the frame time makes the distance covered in a second equal speed: 1.5 at 60
    // steps a second moves 0.025 per step, and measuredSpeed() is expected to come back to 1.5.
    void Update() override { transform().Translate(glm::vec3(0.f, 0.f, speed * Time::deltaTime())); }
};
SHORELINE_REGISTER_COMPONENT(Walker);

// Builds the smallest character the rig can pose. The root carries the motion and the rig, while
// the Animator sits on a child, so the tests steer through walker and animator and read the result
// from the limb transforms.
class CharacterRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        engine.BeginBatch();
        root = &engine.CreateGameObject("Customer");
        walker = &root->AddComponent<Walker>();
        GameObject& model = engine.CreateGameObject("Model", &root->transform());
        animator = &model.AddComponent<Animator>();
        // Head and arms hang on the body and the legs on the model, so lowering the body moves the
        // head and arms with it but not the legs.
        GameObject& body = Part("Body", &model, {0.f, 1.f, 0.f}, MeshShape::Capsule);
        Part("Head", &body, {0.f, 0.6f, 0.f}, MeshShape::Sphere);
        // Limbs sit at their joints with the mesh hanging below.
        Part("ArmL", &body, {-0.35f, 0.35f, 0.f}, MeshShape::Capsule);
        Part("ArmR", &body, {0.35f, 0.35f, 0.f}, MeshShape::Capsule);
        Part("LegL", &model, {-0.15f, 0.6f, 0.f}, MeshShape::Capsule);
        Part("LegR", &model, {0.15f, 0.6f, 0.f}, MeshShape::Capsule);
        rig = &root->AddComponent<CharacterRig>();
        engine.EndBatch();
    }
    // The mesh is 0.6 tall and shifted down by 0.3, so it spans from the joint to 0.6 below it.
    // Reach() measures at that same lower end.
    GameObject& Part(const char* name, GameObject* parent, glm::vec3 at, MeshShape shape) {
        GameObject& go = engine.CreateGameObject(name, &parent->transform());
        go.transform().localPosition = at;
        auto& mr = go.AddComponent<MeshRenderer>();
        mr.shape = shape;
        mr.size = {0.2f, 0.6f, 0.2f};
        mr.offset = {0.f, -0.3f, 0.f};
        return go;
    }
    // Forward (+Z, the character's facing) reach of a limb's hanging end, relative to its joint.
    float Reach(CharacterRig::Part p) const {
        const Transform* t = rig->part(p);
        // A limb swung forward by angle a reaches 0.6 * sin(a): 0 when hanging, 0.6 when level.
        // World z can stand for forward because no test turns the root.
        return (t->TransformPoint({0.f, -0.6f, 0.f}) - t->position()).z;
    }
    void Run(float seconds, const std::function<void()>& each = {}) {
        // Adding 0.5 rounds to the nearest frame, so float error cannot drop one: 1.5 s gives 90
        // steps and 1/60 s gives exactly one.
        for (int i = 0, n = int(seconds * 60.f + 0.5f); i < n; ++i) {
            engine.Step(1.f / 60.f);
            // Runs after the step, so the callback sees the finished pose of that frame.
            if (each) each();
        }
    }
    Engine engine;
    GameObject* root = nullptr;
    Walker* walker = nullptr;
    Animator* animator = nullptr;
    CharacterRig* rig = nullptr;
};

TEST_F(CharacterRigTest, FindsEveryPartByNameUnderTheRoot) {
    for (int p = 0; p < CharacterRig::PartCount; ++p)
        EXPECT_NE(rig->part(CharacterRig::Part(p)), nullptr) << p;
}

TEST_F(CharacterRigTest, MovingSwingsTheLegsInOppositePhaseScaledBySpeed) {
    // Returns the widest reach of the left leg over 90 frames. The rig is not reset between calls,
    // so the second call starts from the gait the first one left.
    auto peakSwing = [&](float speed) {
        walker->speed = speed;
        float peak = 0.f;
        Run(1.5f, [&] {
            const float l = Reach(CharacterRig::LegL), r = Reach(CharacterRig::LegR);
            // When the legs pass each other both reaches are near zero and their signs tell
            // nothing, so only swings beyond about 5 degrees (0.05 of 0.6) are compared.
            if (std::abs(l) > 0.05f) {
                EXPECT_LT(l * r, 0.f) << "legs swing against each other";
            }
            peak = std::max(peak, std::abs(l));
        });
        return peak;
    };
    const float walk = peakSwing(1.5f);
    EXPECT_NEAR(rig->measuredSpeed(), 1.5f, 0.05f);
    const float run = peakSwing(6.f);
    EXPECT_GT(walk, 0.1f);
    EXPECT_GT(run, walk * 1.5f) << "a run swings wider than a walk";

    walker->speed = 0.f;
    Run(1.f);
    EXPECT_LT(std::abs(Reach(CharacterRig::LegL)), 0.03f) << "standing still settles the legs";
    EXPECT_LT(rig->gaitWeight(), 0.01f);
}

TEST_F(CharacterRigTest, WithPosingOffTheLimbsStayPutAndPosingAgainStartsWithoutASprint) {
    walker->speed = 4.f;
    // The switch is static and would carry over into other tests, so it has to be turned on again
    // below. Only EXPECT checks stand in between, and these do not leave the test early.
    CharacterRig::SetPosingEnabled(false);
    const glm::quat rest = rig->part(CharacterRig::LegL)->localRotation;
    Run(1.f);
    // Exact equality is meant: a limb that is not posed keeps the very same rotation, not one
    // close to it.
    EXPECT_EQ(rig->part(CharacterRig::LegL)->localRotation, rest) << "nothing drawn, nothing posed";
    EXPECT_EQ(rig->measuredSpeed(), 0.f);
    CharacterRig::SetPosingEnabled(true);
    Run(1.f / 60.f);
    // The 60 unposed frames covered 4 metres. Taken as the step of a single frame, that would read
    // as 4 * 60 = 240 metres a second.
    EXPECT_LT(rig->measuredSpeed(), 4.f) << "the metres walked unposed are not one frame's step";
    Run(1.f);
    EXPECT_NEAR(rig->measuredSpeed(), 4.f, 0.1f);
    EXPECT_GT(std::abs(Reach(CharacterRig::LegL)) + std::abs(Reach(CharacterRig::LegR)), 0.05f);
}

TEST_F(CharacterRigTest, RunBoolAnimatesEvenWhenHeldInPlace) {
    // The walker's speed stays 0, so the swing can come only from the flag and not from measured
    // motion.
    animator->SetBool("Run", true);
    float peak = 0.f;
    Run(1.f, [&] { peak = std::max(peak, std::abs(Reach(CharacterRig::LegL))); });
    EXPECT_GT(peak, 0.1f);
}

TEST_F(CharacterRigTest, CarryPoseLiftsBothArmsForward) {
    struct Case {
        const char* what;
        std::function<void(Animator&)> set;
    };
    // Three separate ways to ask for the same pose, each of which must be enough alone.
    const Case cases[] = {
        {"Carry bool", [](Animator& a) { a.SetBool("Carry", true); }},
        {"CustomerCarry bool", [](Animator& a) { a.SetBool("CustomerCarry", true); }},
        {"layer 1 weight", [](Animator& a) { a.SetLayerWeight(1, 1.f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before leaves its own switch on, so all three are cleared and the arms get 36
        // frames to drop before the next one is tried.
        animator->SetBool("Carry", false);
        animator->SetBool("CustomerCarry", false);
        animator->SetLayerWeight(1, 0.f);
        Run(0.6f);
        EXPECT_LT(std::abs(Reach(CharacterRig::ArmL)), 0.1f) << "arms hang when nothing is carried";
        c.set(*animator);
        walker->speed = 4.f; // carrying while running keeps the arms up
        Run(0.6f);
        // 0.55 of a possible 0.6 means the arm is raised at least 66 degrees from hanging.
        EXPECT_GT(Reach(CharacterRig::ArmL), 0.55f);
        EXPECT_GT(Reach(CharacterRig::ArmR), 0.55f);
        // The next case first checks that the arms hang, and it should do so on a character
        // standing still.
        walker->speed = 0.f;
    }
}

TEST_F(CharacterRigTest, HalfLayerWeightGivesAHalfRaisedCarry) {
    animator->SetLayerWeight(1, 0.5f);
    Run(1.f);
    EXPECT_NEAR(rig->carryWeight(), 0.5f, 0.01f);
    // The bounds stand for about 19 and 56 degrees, so neither a hanging arm nor a fully raised
    // one passes.
    EXPECT_GT(Reach(CharacterRig::ArmL), 0.2f);
    EXPECT_LT(Reach(CharacterRig::ArmL), 0.5f);
}

TEST_F(CharacterRigTest, SeatedOrDrivingBendsTheLegsForwardAndStopsTheGait) {
    for (const char* param : {"Seated", "Drive"}) {
        SCOPED_TRACE(param);
        animator->SetBool(param, true);
        walker->speed = 5.f; // a car carries the customer along
        Run(0.8f);
        EXPECT_GT(Reach(CharacterRig::LegL), 0.55f);
        EXPECT_GT(Reach(CharacterRig::LegR), 0.55f);
        EXPECT_LT(rig->gaitWeight(), 0.01f);
        // Cleared before the next parameter, so that each pose is reached from standing and by its
        // own flag.
        animator->SetBool(param, false);
        walker->speed = 0.f;
        Run(1.f);
        EXPECT_LT(Reach(CharacterRig::LegL), 0.05f);
    }
}

// A seated character sits on its origin: the hips come down by the legs' rest height, the head
// with them (hung on the body, it is not lowered twice), and standing up brings them back.
TEST_F(CharacterRigTest, SeatedLowersTheHipsOntoTheSeatOnce) {
    const float headStanding = rig->part(CharacterRig::Head)->position().y;
    const float hipStanding = rig->part(CharacterRig::LegL)->position().y;
    // The leg joint sits at 0.6 in a model at height 0. The numbers below rest on this, so the
    // test stops here if it does not hold.
    ASSERT_NEAR(hipStanding, 0.6f, 1e-4f);
    EXPECT_NEAR(rig->SeatDrop(), 0.6f, 1e-4f);
    animator->SetBool("Seated", true);
    Run(1.f);
    EXPECT_NEAR(rig->part(CharacterRig::LegL)->position().y - root->transform().position().y, 0.f, 0.01f);
    // The head stands at 1 + 0.6 = 1.6 and should sit at 1.0. Lowering it once with the body and
    // once more by itself would make the difference 1.2.
    EXPECT_NEAR(headStanding - rig->part(CharacterRig::Head)->position().y, 0.6f, 0.01f);
    EXPECT_NEAR(rig->part(CharacterRig::Body)->position().y, 1.f - 0.6f, 0.05f);
    animator->SetBool("Seated", false);
    Run(1.f);
    EXPECT_NEAR(rig->part(CharacterRig::Head)->position().y, headStanding, 0.02f);
}

} // namespace
} // namespace shoreline
