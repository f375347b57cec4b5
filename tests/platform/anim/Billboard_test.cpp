// Billboards face the way the camera looks after every frame, whatever their parents do, and also
// when the camera itself moves in LateUpdate.
#include "platform/anim/Billboard.h"
#include "platform/camera/Camera.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

namespace shoreline {
namespace {

// Turns its object a little every frame, in LateUpdate like a camera brain.
class Spinner : public Component {
    SHORELINE_COMPONENT_TYPE(Spinner)
public:
    glm::vec3 degreesPerFrame{0.f, 7.f, 0.f};
    void LateUpdate() override {
        // Multiplying on the right turns the object about its own axes, so the step follows
        // whatever tilt it already has.
        transform().localRotation = transform().localRotation * glm::quat(glm::radians(degreesPerFrame));
    }
};
SHORELINE_REGISTER_COMPONENT(Spinner);

class BillboardTest : public ::testing::Test {
protected:
    // Time is shared by the whole process, so each test starts its clock afresh.
    void SetUp() override { Time::Reset(); }
    void ExpectFacing(const Transform& label, const Transform& cam) {
        // For unit vectors 0.9999 allows an error of about 0.8 degrees.
        EXPECT_GT(glm::dot(label.forward(), cam.forward()), 0.9999f)
            << "label forward " << label.forward().x << "," << label.forward().y << "," << label.forward().z;
        // Matching forwards alone would still pass a label rolled about its line of sight, so its
        // right axis must be level too.
        EXPECT_NEAR(label.right().y, 0.f, 1e-4f) << "labels stay level";
    }
    Engine engine;
};

TEST_F(BillboardTest, FollowsItsCameraTargetWhileTheParentSpins) {
    engine.BeginBatch();
    GameObject& cam = engine.CreateGameObject("Cam");
    cam.transform().SetEulerAngles({35.f, 20.f, 0.f});
    cam.AddComponent<Spinner>().degreesPerFrame = {0.f, 3.f, 0.f};
    GameObject& parent = engine.CreateGameObject("Car");
    // Turning about two axes tilts the car, so cancelling only its yaw would not keep the label
    // level.
    parent.AddComponent<Spinner>().degreesPerFrame = {0.f, 11.f, 4.f};
    GameObject& label = engine.CreateGameObject("Label", &parent.transform());
    label.transform().localPosition = {0.f, 2.f, 0.f};
    label.AddComponent<Billboard>().m_CamTarget = &cam.transform();
    engine.EndBatch();
    for (int i = 0; i < 20; ++i) {
        // Checked after every step, because a label one frame behind the camera's 3 degree turn
        // would score cos 3 = 0.9986 and fail. The camera also rolls as it turns about its pitched
        // up axis, so copying its rotation would break the level check.
        engine.Step(1.f / 60.f);
        ExpectFacing(label.transform(), cam.transform());
    }
    EXPECT_NEAR(
        glm::length(label.transform().position() - parent.transform().TransformPoint({0.f, 2.f, 0.f})), 0.f,
        1e-4f)
        << "turning never moves the label";
}

TEST_F(BillboardTest, WithoutATargetFacesTheMainCamera) {
    engine.BeginBatch();
    GameObject& cam = engine.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>();
    cam.transform().localPosition = {0.f, 12.f, -10.f};
    cam.transform().SetEulerAngles({50.f, -15.f, 0.f});
    GameObject& label = engine.CreateGameObject("Label");
    // m_CamTarget stays unset, so the billboard has to find the tagged camera itself.
    label.AddComponent<Billboard>();
    engine.EndBatch();
    engine.Step(1.f / 60.f);
    ExpectFacing(label.transform(), cam.transform());
}

} // namespace
} // namespace shoreline
