// Camera shots: temporary switches in real time, overlapping ones sharing one switch-back, and permanent
// ones.
#include "platform/camera/VirtualCamera.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "presentation/CameraManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace shoreline {
namespace {

constexpr float kDt = 1.f / 60.f;

class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Time::timeScale = 1.f;
        engine = std::make_unique<Engine>();
        engine->BeginBatch();
        for (Cameras c : {Cameras::DefaultCamera, Cameras::BlueConvertorCamera,
                          Cameras::BlueFIrstLessonCamera, Cameras::YellowConvertorCamera}) {
            GameObject& go = engine->CreateGameObject(EnumName(c));
            shots[c] = &go.AddComponent<VirtualCamera>();
            go.SetActive(c == Cameras::DefaultCamera);
        }
        manager = &engine->CreateGameObject("CameraManager").AddComponent<CameraManager>();
        for (auto& [c, vcam] : shots)
            manager->m_Configs.push_back({vcam, c});
        engine->EndBatch();
        Frame();
    }
    void TearDown() override {
        engine.reset();
        Time::timeScale = 1.f;
    }
    void Frame() { engine->Step(kDt); }
    // Steps real time; the game time runs at the current time scale.
    void Seconds(float s) {
        for (int i = 0, n = static_cast<int>(s / kDt + 0.5f); i < n; ++i)
            Frame();
    }
    // The shots whose cameras are live, by their objects' active flags.
    int LiveCount() {
        int n = 0;
        for (auto& [c, vcam] : shots)
            n += vcam->gameObject().activeSelf() ? 1 : 0;
        return n;
    }
    bool Live(Cameras c) { return shots[c]->gameObject().activeSelf(); }

    std::unique_ptr<Engine> engine;
    std::map<Cameras, VirtualCamera*> shots;
    CameraManager* manager = nullptr;
};

TEST_F(CameraManagerTest, StartsOnTheDefaultShotWithoutSwitching) {
    EXPECT_EQ(CameraManager::Instance(), manager);
    EXPECT_EQ(manager->CurrentCamera(), Cameras::DefaultCamera);
    EXPECT_EQ(LiveCount(), 1);
}

TEST_F(CameraManagerTest, ATemporaryShotReturnsAfterItsSecondsOfRealTimeAtAnyTimeScale) {
    Time::timeScale = 0.5f;
    manager->SwitchCameraTemporary(Cameras::BlueConvertorCamera, 2.f);
    EXPECT_TRUE(Live(Cameras::BlueConvertorCamera));
    EXPECT_FALSE(Live(Cameras::DefaultCamera));
    EXPECT_TRUE(manager->HasPendingSwitchBack());
    Seconds(1.9f);
    EXPECT_EQ(manager->CurrentCamera(), Cameras::BlueConvertorCamera) << "game time is only 0.95 s here";
    Seconds(0.2f);
    EXPECT_EQ(manager->CurrentCamera(), Cameras::DefaultCamera);
    EXPECT_TRUE(Live(Cameras::DefaultCamera));
    EXPECT_EQ(LiveCount(), 1);
    EXPECT_FALSE(manager->HasPendingSwitchBack());
}

// Two switches within the first one's 2 s: the view returns to the shot from before the first, 2 s after
// the second. Each switch restoring its own start shot would leave the first temporary shot live for good.
TEST_F(CameraManagerTest, OverlappingTemporaryShotsReturnToTheShotBeforeTheFirst) {
    manager->SwitchCameraTemporary(Cameras::BlueConvertorCamera, 2.f);
    Seconds(1.f);
    manager->SwitchCameraTemporary(Cameras::BlueFIrstLessonCamera, 2.f);
    manager->SwitchCameraTemporary(Cameras::YellowConvertorCamera, 2.f);
    EXPECT_EQ(LiveCount(), 1);
    Seconds(1.5f);
    EXPECT_EQ(manager->CurrentCamera(), Cameras::YellowConvertorCamera) << "the latest shot holds its 2 s";
    Seconds(0.6f);
    EXPECT_EQ(manager->CurrentCamera(), Cameras::DefaultCamera);
    EXPECT_EQ(LiveCount(), 1);
    Seconds(3.f);
    EXPECT_EQ(manager->CurrentCamera(), Cameras::DefaultCamera) << "no second switch-back follows";
}

TEST_F(CameraManagerTest, APermanentSwitchIsNotUndoneByAPendingSwitchBack) {
    manager->SwitchCameraTemporary(Cameras::BlueConvertorCamera, 2.f);
    manager->SwitchCameraPermanent(Cameras::YellowConvertorCamera);
    Seconds(3.f);
    EXPECT_EQ(manager->CurrentCamera(), Cameras::YellowConvertorCamera);
    EXPECT_EQ(LiveCount(), 1);
    // A temporary shot from there returns to it.
    manager->SwitchCameraTemporary(Cameras::BlueFIrstLessonCamera, 1.f);
    Seconds(1.1f);
    EXPECT_EQ(manager->CurrentCamera(), Cameras::YellowConvertorCamera);
}

TEST_F(CameraManagerTest, AShotWithoutACameraOrTheCurrentShotChangesNothing) {
    manager->m_Configs.erase(manager->m_Configs.begin() + 1); // no BlueConvertorCamera any more
    engine->Destroy(shots[Cameras::BlueConvertorCamera]->gameObject());
    shots.erase(Cameras::BlueConvertorCamera);
    Frame();
    manager->SwitchCameraTemporary(Cameras::BlueConvertorCamera, 2.f);
    EXPECT_FALSE(manager->HasPendingSwitchBack());
    manager->SwitchCameraTemporary(Cameras::DefaultCamera, 1.f);
    EXPECT_TRUE(Live(Cameras::DefaultCamera)) << "switching to the live shot keeps it live";
    Seconds(1.2f);
    EXPECT_EQ(manager->CurrentCamera(), Cameras::DefaultCamera);
    EXPECT_EQ(LiveCount(), 1);
}

} // namespace
} // namespace shoreline
