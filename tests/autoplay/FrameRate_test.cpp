// The first loop of the shipped game scene played by the bot at several frame rates, steady and uneven, while
// the run is recorded as `--record` does: the same game must come out at 1000 FPS as at 20.
#include "autoplay/AutoplayDriver.h"
#include "autoplay/RunWatcher.h"
#include "cash/CoinPickup.h"
#include "core/CurrencyManager.h"
#include "core/GameSDK.h"
#include "lessons/DrivingLane.h"
#include "platform/app/GameSession.h"
#include "platform/app/Recorder.h"
#include "platform/base/Paths.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "support/ScopedGlobals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace shoreline::test {
namespace {

constexpr float kRecordedSeconds = 10.f;

struct FrameTimes {
    const char* name;
    // Frame times, repeated in turn.
    std::vector<float> dts;
};

void PrintTo(const FrameTimes& times, std::ostream* out) { *out << times.name; }

std::string Join(const std::vector<WatchBreak>& breaks) {
    std::string out;
    for (const WatchBreak& b : breaks)
        out += b.Line() + "\n";
    return out;
}

class FrameRate : public ::testing::TestWithParam<FrameTimes> {
protected:
    void TearDown() override {
        if (recorder && session) recorder->End(*session);
        watch.reset();
        driver.reset();
        session.reset();
    }

    void Boot() {
        std::string error;
        recorder = Recorder::Open(dir / "run.rec", dir.path(), Paths::AssetsDir(), 1, false, error);
        ASSERT_TRUE(recorder) << error;
        session = std::make_unique<GameSession>(SessionOptions{dir.path(), Paths::AssetsDir(), 1, 0});
        ASSERT_TRUE(session->Start()) << session->error();
        // What the game's `--record` reads at each checkpoint.
        recorder->Attach(*session, &GameSDK::ExistingSaveFile);
        driver = std::make_unique<AutoplayDriver>(AutoplayBrain::Options{false, false});
        watch = std::make_unique<RunWatcher>();
        int sceneFrames = 0;
        while (sceneFrames < 2 && Time::time() < 5.f) {
            Frame();
            ASSERT_FALSE(session->failed()) << session->error();
            if (session->engine().FindObjectOfType<DrivingLane>()) ++sceneFrames;
        }
        ASSERT_EQ(sceneFrames, 2) << "the game scene did not load";
        ASSERT_TRUE(watch->Attach(*session)) << "the game scene lacks its lane, counter, ledger or cone pool";
    }

    void Frame() {
        const std::vector<float>& dts = GetParam().dts;
        const float dt = dts[m_next++ % dts.size()];
        driver->BeforeFrame(*session);
        const bool recording = Time::time() < kRecordedSeconds;
        if (recording) recorder->BeforeStep(dt);
        session->Step(dt);
        driver->AfterFrame(*session);
        if (recording) recorder->AfterStep(*session);
        // Checkpoints matter most while the boot scene shows; past the pouch they only cost time. The
        // recorder stays, as its input tap does.
        if (recording && Time::time() >= kRecordedSeconds) recorder->End(*session);
        if (watch->Attached()) watch->AfterFrame();
    }

    void PlayUntil(float time) {
        while (Time::time() < time && !session->failed())
            Frame();
        ASSERT_FALSE(session->failed()) << session->error();
    }

    InputScope input;
    TempDir dir{"framerate"};
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<AutoplayDriver> driver;
    std::unique_ptr<RunWatcher> watch;

private:
    size_t m_next = 0;
};

TEST_P(FrameRate, TheFirstLoopEarnsTheSameAtAnyFrameRate) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    PlayUntil(75.f);
    ASSERT_NE(CoinPickup::Ledger(), nullptr) << "the scene's hub lost its ledger";
    // At 60 FPS the bot takes the pouch at 4 s and has four lessons paid by 75 s.
    EXPECT_TRUE(watch->breaks.empty()) << Join(watch->breaks);
    EXPECT_GE(watch->firstCoinTime, 0.f) << driver->Summary();
    EXPECT_LT(watch->firstCoinTime, 10.f);
    EXPECT_GE(watch->paid, 3) << driver->Summary();
    // Lesson coins reached the ledger, not only the pouch.
    EXPECT_GE(watch->earned, watch->pouchValue + 2 * watch->LanePrice()) << driver->Summary();
    std::printf("%s: pouch %d, lane price %d, %s\n", GetParam().name, watch->pouchValue, watch->LanePrice(),
                driver->Summary().c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FrameRate,
    ::testing::Values(FrameTimes{"Fps1000", {1.f / 1000.f}}, FrameTimes{"Fps240", {1.f / 240.f}},
                      FrameTimes{"Fps60", {1.f / 60.f}}, FrameTimes{"Fps20", {1.f / 20.f}},
                      // An offscreen window: most frames take microseconds, some stall to the clamp.
                      FrameTimes{"UnevenWindow", {1.4e-5f, 1.4e-5f, 0.03f, 1.4e-5f, 0.1f, 1.4e-5f, 0.005f}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace shoreline::test
