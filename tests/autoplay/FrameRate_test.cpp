// The shipped game scene played by the bot at several frame rates, steady and uneven, while the run is
// recorded as `--record` does: the same game must come out at 1000 FPS as at 20.
#include "autoplay/AutoplayDriver.h"
#include "autoplay/RunWatcher.h"
#include "cash/CoinPickup.h"
#include "core/CurrencyManager.h"
#include "core/GameSDK.h"
#include "helpers/HelperManager.h"
#include "lessons/DrivingLane.h"
#include "map/MapManager.h"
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
    }

    void Watch() {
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
    ASSERT_NO_FATAL_FAILURE(Watch());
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

// Every block open and three helpers: helpers fetch cones and lead customers, convertors turn orange cones
// into blue and yellow ones for their lanes, more counters fill. Over 60 s the counts part with the frame
// times as paths do (helper fills 4-10, converted cones 6-11, lessons 1-3), so the bars ask that each kind
// of work happens at every frame rate.
TEST_P(FrameRate, TheWholeBeachWithHelpersWorksTheSameAtAnyFrameRate) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    MapManager* map = session->engine().FindObjectOfType<MapManager>();
    HelperManager* helpers = session->engine().FindObjectOfType<HelperManager>();
    ASSERT_TRUE(map && helpers);
    map->DebugUnlockAllSurface();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(helpers->DebugHireNextHelper()) << "helper " << i + 1;
    // Watched from here: the blocks opened without a price paid.
    ASSERT_NO_FATAL_FAILURE(Watch());
    const float from = Time::time();
    PlayUntil(from + 60.f);
    int converted = 0;
    for (DrivingLane* lane : session->engine().FindObjectsOfType<DrivingLane>())
        if (lane->GetDrivingLaneType() != DrivingLaneType::NORMAL) converted += lane->ConesAddedInLane();
    EXPECT_TRUE(watch->breaks.empty()) << Join(watch->breaks);
    EXPECT_EQ(watch->helpersStuck, 0);
    EXPECT_GE(watch->helperFills, 2) << driver->Summary();
    EXPECT_GE(converted, 3) << driver->Summary();
    EXPECT_GE(watch->lessons, 1) << driver->Summary();
    std::printf("%s: %d helper fills of %d, %d converted cones on lanes, %d lessons, %d paid, earned %d\n",
                GetParam().name, watch->helperFills, watch->fills, converted, watch->lessons, watch->paid,
                watch->earned);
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
