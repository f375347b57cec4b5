// Recording a session and replaying it: the window's side of each frame (input, uneven frame times, focus,
// pause, window size) comes back exactly, from the player data the run started with, and a game that no
// longer plays the same is caught at the next checkpoint.
#include "platform/app/AppControls.h"
#include "platform/app/AppFixture.h"
#include "platform/app/Recorder.h"
#include "platform/app/Replayer.h"
#include "platform/base/Screen.h"

#include <gtest/gtest.h>

#include <functional>

namespace shoreline::test {
namespace {

class ReplayTest : public AppFixture {
protected:
    void TearDown() override {
        ResetProcessState();
        AppFixture::TearDown();
    }
    // What a process-wide window would leave behind for the next run.
    static void ResetProcessState() {
        Input::State().Reset();
        Screen::SetSize(1280, 720, 1.f);
        AppControls::SetPaused(false);
        Time::timeScale = 1.f;
    }

    // 150 frames of a run as a window would give them; returns the final state hash.
    uint64_t Record() {
        std::filesystem::create_directories(options.dataDir);
        {
            SettingsStore saved(options.dataDir / "settings.sqlite");
            saved.SetInt("COINS", 7);
            saved.Save();
        }
        std::string error;
        auto recorder = Recorder::Open(file, options.dataDir, options.assetsDir, options.seed, false, error);
        EXPECT_TRUE(recorder) << error;
        if (!recorder) return 0;
        GameSession session(options);
        EXPECT_TRUE(session.Start()) << session.error();
        recorder->Attach(session, nullptr);
        InputState& input = Input::State();
        for (int i = 0; i < 150; ++i) {
            if (i == 50) input.SetPointer({100.f, 100.f}, true);
            if (i == 55) input.SetPointerPosition({160.f, 180.f});
            if (i == 60) input.SetPointer({160.f, 180.f}, false);
            if (i == 70) input.SetKey(KeyCode::W, true);
            if (i == 71) input.SetKey(KeyCode::W, false);
            if (i == 80) {
                recorder->OnAppEvent(AppEvent::FocusLost);
                session.SetFocus(false);
                AppControls::SetPaused(true);
            }
            if (i == 95) AppControls::SetPaused(false);
            if (i == 130) {
                recorder->OnAppEvent(AppEvent::FocusGained);
                session.SetFocus(true);
            }
            if (i == 100) Screen::SetSize(800, 600, 2.f);
            const float dt = 0.01f + 0.002f * float(i % 5);
            recorder->BeforeStep(dt);
            session.Step(dt);
            recorder->AfterStep(session);
        }
        recorder->End(session);
        session.Quit();
        ResetProcessState();
        return recorder->finalHash();
    }

    // Replays the file; `meddle` runs after each frame, as a game that changed would.
    std::unique_ptr<Replayer> Replay(const std::function<void(Engine&, size_t frame)>& meddle = {}) {
        std::string error;
        int status = 0;
        auto replayer = Replayer::Open(file, root / "replay-data", options.assetsDir, error, status);
        EXPECT_TRUE(replayer) << error;
        if (!replayer) return nullptr;
        SessionOptions o = options;
        o.dataDir = replayer->dataDir();
        o.seed = replayer->header().seed;
        GameSession session(o);
        EXPECT_TRUE(session.Start()) << session.error();
        replayer->Attach(session, nullptr);
        size_t frame = 0;
        while (!replayer->Done()) {
            session.Step(replayer->BeforeStep(session));
            if (meddle) meddle(session.engine(), ++frame);
            if (!replayer->AfterStep(session)) break;
        }
        replayer->End(session);
        GameObject* hero = session.engine().FindByPath("Hero");
        EXPECT_NE(hero, nullptr);
        if (hero && !meddle) {
            // The replay saw what the run saw: the press, its drag and the focus coming back.
            const ComponentType* type = ComponentRegistry::Get().Find("Probe");
            const Component& probe = *hero->GetComponent<Probe>();
            EXPECT_EQ(std::get<int>(type->FindState("presses")->read(probe)), 1);
            EXPECT_NEAR(std::get<float>(type->FindState("dragged")->read(probe)), 100.f, 0.01f);
            EXPECT_TRUE(std::get<bool>(type->FindState("focused")->read(probe)));
            EXPECT_EQ(session.settings().GetInt("COINS"), 7);
            EXPECT_EQ(Screen::width(), 800);
        }
        session.Quit();
        return replayer;
    }

    std::filesystem::path file = std::filesystem::temp_directory_path() / "unused";
    void SetUp() override {
        AppFixture::SetUp();
        file = root / "run.rec";
    }
};

TEST_F(ReplayTest, ARecordedSessionReplaysToTheSameState) {
    const uint64_t recorded = Record();
    auto replayer = Replay();
    ASSERT_TRUE(replayer);
    EXPECT_FALSE(replayer->diverged()) << replayer->divergence();
    EXPECT_EQ(replayer->finalHash(), recorded);
    EXPECT_NE(recorded, 0u);
}

TEST_F(ReplayTest, AGameThatPlaysDifferentlyIsStoppedAtTheNextCheckpoint) {
    Record();
    auto replayer = Replay([](Engine& engine, size_t frame) {
        if (frame == 70) engine.FindByPath("Crate")->transform().localPosition.z += 0.5f;
    });
    ASSERT_TRUE(replayer);
    EXPECT_TRUE(replayer->diverged());
    EXPECT_NE(replayer->divergence().find("at frame 120: object Crate differ"), std::string::npos)
        << replayer->divergence();
}

} // namespace
} // namespace shoreline::test
