// Shot choice and blending: the brain follows the highest-priority live shot, blends with an ease when it
// changes, and honours the time scale unless told not to.
#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

namespace shoreline {
namespace {

// Steps a real Engine with two fixed shots and reads back the pose and field of view that the
// camera ends up with. The fixture starts with shot A live and B inactive, and the tests cause a
// switch by activating, deactivating or re-prioritising a shot. One Frame is a sixtieth of a
// second and a blend lasts one second, so progress can be counted in frames. The time scale is
// static, so it is put back after each test.
class CameraBrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        engine.BeginBatch();
        GameObject& camObject = engine.CreateGameObject("Main Camera");
        camObject.tag = "MainCamera";
        cam = &camObject.AddComponent<Camera>();
        brain = &camObject.AddComponent<CameraBrain>();
        // Shot A at x = 0 facing +Z with FOV 40; shot B at x = 10 facing +X with FOV 60.
        a = &MakeShot("ShotA", {0.f, 10.f, 0.f}, 0.f, 40.f, true);
        b = &MakeShot("ShotB", {10.f, 10.f, 0.f}, 90.f, 60.f, false);
        engine.EndBatch();
        // Lets the brain take shot A before the test body runs; without it the first switch to B
        // would cut instead of blend.
        Frame();
    }
    void TearDown() override { Time::timeScale = 1.f; }
    // The active state is set last, when the shot is already placed and has its field of view. The
    // yaw is in degrees about Y. The engine owns the object, so the reference holds only while
    // that object lives.
    VirtualCamera& MakeShot(const char* name, glm::vec3 pos, float yaw, float fov, bool active) {
        GameObject& go = engine.CreateGameObject(name);
        go.transform().localPosition = pos;
        go.transform().SetLocalEulerAngles({0.f, yaw, 0.f});
        VirtualCamera& v = go.AddComponent<VirtualCamera>();
        v.fieldOfView = fov;
        go.SetActive(active);
        return v;
    }
    void Frame() { engine.Step(1.f / 60.f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    glm::vec3 CamPos() const { return cam->transform().position(); }

    Engine engine;
    // These point into objects owned by the engine above and own nothing.
    Camera* cam = nullptr;
    CameraBrain* brain = nullptr;
    VirtualCamera* a = nullptr;
    VirtualCamera* b = nullptr;
};

TEST_F(CameraBrainTest, FirstShotCutsIn) {
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    // There was no earlier shot to blend from, hence the cut.
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(CamPos(), glm::vec3(0.f, 10.f, 0.f));
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40.f);
}

TEST_F(CameraBrainTest, SwitchBlendsPositionRotationAndFovWithAnEase) {
    b->gameObject().SetActive(true); // same priority, activated later: it wins
    struct Case {
        int frames; // since the switch, at 60 frames per second over a one second blend
        // The ease is 3t² - 2t³. At t = 0.25 that is 0.1875 - 0.03125 = 0.15625.
        float weight;
    };
    // Eased, not linear: a quarter of the time covers less than a quarter of the way.
    const Case cases[] = {{15, 0.15625f}, {15, 0.5f}, {15, 0.84375f}};
    // Each row adds its frames to those before, so the checks fall at 15, 30 and 45.
    int total = 0;
    for (const Case& c : cases) {
        Frames(c.frames);
        total += c.frames;
        EXPECT_EQ(brain->ActiveVirtualCamera(), b);
        EXPECT_TRUE(brain->IsBlending()) << total;
        // After 15 frames x is 1.5625, the field of view 43.125 and the yaw about 14.06 degrees.
        EXPECT_NEAR(CamPos().x, 10.f * c.weight, 1e-3f) << total << " frames";
        EXPECT_NEAR(cam->fieldOfView, 40.f + 20.f * c.weight, 1e-3f) << total << " frames";
        EXPECT_NEAR(cam->transform().eulerAngles().y, 90.f * c.weight, 0.05f) << total << " frames";
    }
    // The 60th frame completes the second, and the blend must report its end on that same frame.
    Frames(15);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(CamPos().x, 10.f, 1e-4f);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60.f);
}

TEST_F(CameraBrainTest, PriorityDecidesBeforeRecency) {
    // A keeps the default priority, which has to be above 5 for this test to mean anything.
    b->priority = 5;
    b->gameObject().SetActive(true);
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), a) << "a later but lower shot does not take over";
    EXPECT_FALSE(brain->IsBlending());
    // B is not activated again, so the brain must compare priorities on each frame and not just
    // when a shot appears.
    b->priority = 20;
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), b) << "raising the priority is enough";
    EXPECT_TRUE(brain->IsBlending());
}

TEST_F(CameraBrainTest, DeactivatingTheLiveShotBlendsBackFromWhereTheCameraIs) {
    b->gameObject().SetActive(true);
    Frames(30); // halfway to B: x = 5
    b->gameObject().SetActive(false);
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_TRUE(brain->IsBlending());
    // The new blend starts at x = 5, not at B's 10. One frame in, the eased weight is only about
    // 0.0008, so x is still about 4.996.
    EXPECT_NEAR(CamPos().x, 5.f, 0.05f) << "no jump when a blend is interrupted";
    // The way back takes a full second again, although only half the distance is left.
    Frames(60);
    EXPECT_NEAR(CamPos().x, 0.f, 1e-4f);
    EXPECT_FALSE(brain->IsBlending());
}

TEST_F(CameraBrainTest, BlendRunsInGameTimeUnlessToldOtherwise) {
    Time::timeScale = 0.5f;
    b->gameObject().SetActive(true);
    Frames(30);
    // BlendProgress is the plain share of time, not the eased weight, which would be 0.15625 here.
    EXPECT_NEAR(brain->BlendProgress(), 0.25f, 1e-3f)
        << "half a second of real time is a quarter of game time";
    // Changed in mid-blend: the progress so far is kept, and 15 frames at full speed add another
    // 0.25.
    brain->ignoreTimeScale = true;
    Frames(15);
    EXPECT_NEAR(brain->BlendProgress(), 0.5f, 1e-3f);
}

TEST_F(CameraBrainTest, ZeroBlendTimeCuts) {
    brain->defaultBlendTime = 0.f;
    b->gameObject().SetActive(true);
    Frame();
    EXPECT_FALSE(brain->IsBlending());
    // Compared exactly: a blend of no length must leave no trace of A in the position.
    EXPECT_EQ(CamPos(), glm::vec3(10.f, 10.f, 0.f));
}

TEST_F(CameraBrainTest, ShotFollowsAndLooksAtItsTargets) {
    engine.BeginBatch();
    GameObject& player = engine.CreateGameObject("Player");
    engine.EndBatch();
    a->follow = &player.transform();
    a->lookAt = &player.transform();
    player.transform().localPosition = {4.f, 0.f, 4.f};
    Frame();
    // The target at (4, 0, 4) plus a default offset of (0, 15, -12). The shot's own position no
    // longer counts once it follows something.
    EXPECT_EQ(CamPos(), glm::vec3(4.f, 15.f, -8.f)) << "default offset above and behind";
    const glm::vec3 toPlayer = glm::normalize(glm::vec3(0.f, -15.f, 12.f));
    const glm::vec3 forward = cam->transform().forward();
    EXPECT_NEAR(glm::dot(forward, toPlayer), 1.f, 1e-5f);
    // The direction test alone would let the camera turn about its own axis, so the right vector
    // is checked as well.
    EXPECT_NEAR(cam->transform().right().y, 0.f, 1e-5f) << "no roll";
    EXPECT_GT(cam->transform().right().x, 0.99f) << "+X stays on the right";

    // The player moves during the frame; the camera is placed after, in LateUpdate.
    player.transform().localPosition = {-6.f, 0.f, 1.f};
    Frame();
    // The whole offset is there after one frame, so following has no lag.
    EXPECT_EQ(CamPos(), glm::vec3(-6.f, 15.f, -11.f));
}

TEST_F(CameraBrainTest, ShotAimsAtTheTargetPlusItsLookAtOffset) {
    engine.BeginBatch();
    GameObject& player = engine.CreateGameObject("Player");
    engine.EndBatch();
    player.transform().localPosition = {4.f, 0.f, 4.f};
    a->follow = &player.transform();
    a->lookAt = &player.transform();
    a->lookAtOffset = {0.f, 3.f, 5.f};
    Frame();
    EXPECT_EQ(CamPos(), glm::vec3(4.f, 15.f, -8.f)) << "the look-at offset does not move the camera";
    // The aim point is the target (4, 0, 4) plus the offset (0, 3, 5).
    const glm::vec3 aim = glm::normalize(glm::vec3(4.f, 3.f, 9.f) - CamPos());
    EXPECT_NEAR(glm::dot(cam->transform().forward(), aim), 1.f, 1e-5f);
    EXPECT_NEAR(cam->transform().right().y, 0.f, 1e-5f) << "no roll";

    // The offset stays in world axes while the target moves.
    player.transform().localPosition = {-6.f, 0.f, 1.f};
    Frame();
    const glm::vec3 moved = glm::normalize(glm::vec3(-6.f, 3.f, 6.f) - CamPos());
    EXPECT_NEAR(glm::dot(cam->transform().forward(), moved), 1.f, 1e-5f);
}

TEST_F(CameraBrainTest, BlendBetweenLookAtOffsetsPassesHalfway) {
    // Both shots stand at the same spot over the same target and differ only in where they aim:
    // A level ahead of the camera, B straight to its right.
    engine.BeginBatch();
    GameObject& target = engine.CreateGameObject("Target");
    engine.EndBatch();
    target.transform().localPosition = {0.f, 0.f, 0.f};
    for (VirtualCamera* v : {a, b}) {
        v->follow = &target.transform();
        v->lookAt = &target.transform();
        v->followOffset = {0.f, 10.f, 0.f};
        // An equal field of view leaves the aim as the only thing that blends.
        v->fieldOfView = 50.f;
    }
    a->lookAtOffset = {0.f, 10.f, 8.f};
    b->lookAtOffset = {8.f, 10.f, 0.f};
    // Puts the camera in A's new pose first, so that the blend starts from there and not from the
    // pose left by SetUp.
    Frame();
    EXPECT_NEAR(cam->transform().eulerAngles().y, 0.f, 0.05f);
    b->gameObject().SetActive(true);
    Frames(30);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(brain->BlendProgress(), 0.5f, 1e-3f);
    EXPECT_EQ(CamPos(), glm::vec3(0.f, 10.f, 0.f));
    // Half the time is also half the way, as the ease gives 0.5 at t = 0.5; the yaws are 0 and 90.
    EXPECT_NEAR(cam->transform().eulerAngles().y, 45.f, 0.05f) << "halfway between the two aims";
    // The view must swing level about Y, without dipping on the way.
    EXPECT_NEAR(cam->transform().forward().y, 0.f, 1e-5f);
    Frames(30);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(glm::dot(cam->transform().forward(), glm::vec3(1.f, 0.f, 0.f)), 1.f, 1e-5f);
}

TEST_F(CameraBrainTest, NoLiveShotLeavesTheCameraWhereItIs) {
    a->gameObject().SetActive(false);
    Frame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
    EXPECT_EQ(CamPos(), glm::vec3(0.f, 10.f, 0.f));
    // A full frame passed with no live shot, so B has nothing to blend from.
    b->gameObject().SetActive(true);
    Frame();
    EXPECT_EQ(CamPos(), glm::vec3(10.f, 10.f, 0.f)) << "after a gap the next shot cuts in";
}

} // namespace
} // namespace shoreline
