// World-space labels keep facing the way the game camera looks, whatever their parent does.
#include "core/GameManager.h"
#include "platform/anim/Billboard.h"
#include "platform/camera/Camera.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <memory>

namespace shoreline {
namespace {

TEST(BillboardTest, KeepsFacingTheCameraDirectionWhileItsParentTurns) {
    Time::Reset();
    Engine engine;
    engine.BeginBatch();
    GameObject& cameraObject = engine.CreateGameObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform().localPosition = {0.f, 16.f, -12.f};
    cameraObject.transform().SetEulerAngles({55.f, 10.f, 0.f});
    Camera& camera = cameraObject.AddComponent<Camera>();
    engine.CreateGameObject("GameManager").AddComponent<GameManager>().MainBrainCamera = camera;
    GameObject& station = engine.CreateGameObject("Station");
    station.transform().localPosition = {6.f, 0.f, 3.f};
    GameObject& label = engine.CreateGameObject("Label", &station.transform());
    label.transform().localPosition = {0.f, 2.f, 0.f};
    label.AddComponent<Billboard>();
    engine.EndBatch();

    // Read once, because the camera does not move during the test; only the station turns.
    const glm::vec3 look = cameraObject.transform().forward();
    for (float yaw : {0.f, 90.f, 200.f, -45.f}) {
        SCOPED_TRACE(yaw);
        // The angles are absolute, not added up, and the 15 degree roll tilts the label's parent
        // as well as turning it.
        station.transform().SetEulerAngles({0.f, yaw, 15.f});
        engine.Step(1.f / 60.f);
        // A dot product of 0.9999 allows about 0.8 degrees of error. One frame has to be enough to
        // catch up after each turn. Only the facing direction is checked, not any roll around it.
        EXPECT_GT(glm::dot(label.transform().forward(), look), 0.9999f);
    }
}

} // namespace
} // namespace shoreline
