// The first loop of the shipped game scene, played end to end by the autoplay bot on a real session, as
// `shoreline --headless --autoplay` plays it: fixed 1/60 s steps, the bot before and after each step.
#include "autoplay/AutoplayDriver.h"
#include "autoplay/RunWatcher.h"
#include "cash/CoinPouch.h"
#include "core/CurrencyManager.h"
#include "lessons/DrivingLane.h"
#include "platform/app/GameSession.h"
#include "platform/base/Paths.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"
#include "support/ScopedGlobals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace shoreline::test {
namespace {

constexpr float kStep = 1.f / 60.f;

std::string Join(const std::vector<WatchBreak>& breaks) {
    std::string out;
    for (const WatchBreak& b : breaks)
        out += b.Line() + "\n";
    return out;
}

std::string CoinsKey() {
    return std::string(CurrencyManager::KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT) + "COINS";
}

// One player's data dir, and the session currently running on it.
class FirstLoop : public ::testing::Test {
protected:
    void TearDown() override {
        watch.reset();
        driver.reset();
        session.reset();
    }

    // Starts a session on the data dir with the bot attached from the first frame, and watches it once
    // the game scene has started.
    void Boot(uint64_t seed) {
        session = std::make_unique<GameSession>(SessionOptions{dir.path(), Paths::AssetsDir(), seed, 0});
        ASSERT_TRUE(session->Start()) << session->error();
        // The first loop alone: nothing bought, no tutorial detours, so its books hold no spending.
        driver = std::make_unique<AutoplayDriver>(AutoplayBrain::Options{false, false});
        watch = std::make_unique<RunWatcher>();
        int sceneFrames = 0;
        for (int frame = 0; frame < 120 && sceneFrames < 2; ++frame) {
            Frame(false);
            ASSERT_FALSE(session->failed()) << session->error();
            if (session->engine().FindObjectOfType<DrivingLane>()) ++sceneFrames;
        }
        ASSERT_EQ(sceneFrames, 2) << "the game scene did not load";
        ASSERT_TRUE(watch->Attach(*session)) << "the game scene lacks its lane, counter, ledger or cone pool";
    }

    void Frame(bool watched = true) {
        driver->BeforeFrame(*session);
        session->Step(kStep);
        driver->AfterFrame(*session);
        if (watched) watch->AfterFrame();
    }

    void PlayUntil(float time) {
        while (Time::time() < time && !session->failed())
            Frame();
        ASSERT_FALSE(session->failed()) << session->error();
    }

    // Plays on until everything owed has reached the ledger; the books are checked on that frame.
    void Settle(float maxSeconds = 60.f) {
        const float from = Time::time();
        // Quiet, and every ride driven has been paid for (the customer of a lesson that just ended is still
        // walking to the counter), and the bot, which reads the scene now and then, has seen it too.
        auto settled = [&] {
            return watch->lastQuietTime >= from && watch->paid == watch->lessons &&
                   driver->tally().customersServed == watch->paid;
        };
        while (!settled() && Time::time() < from + maxSeconds)
            Frame();
        ASSERT_TRUE(settled()) << "coins were still on their way after " << maxSeconds << " s";
    }

    // The player lets go of the stick; the school runs on by itself.
    void Rest(float seconds) {
        const float until = Time::time() + seconds;
        Input::State().SetGamepadStick({0.f, 0.f});
        while (Time::time() < until) {
            session->Step(kStep);
            watch->AfterFrame();
        }
    }

    void Quit() {
        watch->Detach();
        session->Quit();
        session.reset();
    }

    std::optional<int> StoredCoins() const {
        std::string error;
        auto entries = SettingsStore::ReadEntries(dir / "settings.sqlite", error);
        if (!entries) return std::nullopt;
        for (const SettingsStore::Entry& e : *entries)
            if (e.key == CoinsKey()) return e.intValue;
        return std::nullopt;
    }

    // What the bot reports must be what happened.
    void ExpectBotAgrees() const {
        const AutoplayStats& stats = driver->stats();
        const SceneTally& tally = driver->tally();
        EXPECT_EQ(tally.lessons, watch->lessons);
        EXPECT_EQ(tally.conesPlaced, watch->fills);
        EXPECT_EQ(tally.placementRewards, watch->rewardsDue);
        EXPECT_EQ(tally.customersServed, watch->paid);
        EXPECT_EQ(stats.coins, watch->Coins());
        EXPECT_EQ(stats.coinsEarned, watch->earned);
        EXPECT_EQ(stats.coinsSpent, watch->spent);
        EXPECT_FLOAT_EQ(stats.firstCoinTime, watch->firstCoinTime);
    }

    // The books of one session, once it has settled.
    void ExpectLoopHeld(const char* when) const {
        SCOPED_TRACE(when);
        EXPECT_TRUE(watch->breaks.empty()) << Join(watch->breaks);
        // The ledger was compared with the books on many quiet frames, not only at the end.
        EXPECT_GT(watch->quietChecks, 600);
        EXPECT_GT(watch->lessons, 0);
        EXPECT_EQ(watch->paid, watch->lessons);
        EXPECT_EQ(watch->paidValue, watch->lessons * watch->LanePrice());
        // Two lessons per full lane: no lesson without its cones.
        EXPECT_LE(watch->lessons, 2 * (watch->fills / 8)) << watch->fills << " cones placed";
        // Nothing in this scene costs coins, so a fall of the ledger would be coins lost.
        EXPECT_EQ(watch->spent, 0);
        // At most the one customer of the lane's car is seated and not yet paid.
        EXPECT_LE(watch->SeatedUnpaid(), 1);
        EXPECT_EQ(watch->seatedEver, watch->paid + watch->SeatedUnpaid());
        EXPECT_GE(watch->censuses, 3);
    }

    InputScope input;
    TempDir dir{"loop"};
    std::unique_ptr<GameSession> session;
    std::unique_ptr<AutoplayDriver> driver;
    std::unique_ptr<RunWatcher> watch;
};

class FirstLoopSeeds : public FirstLoop, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(FirstLoopSeeds, TheBotPlaysTheLoopAndEveryCoinAndConeIsAccountedFor) {
    Boot(GetParam());
    EXPECT_EQ(watch->initialCoins, 0);
    EXPECT_GT(watch->pouchValue, 0) << "a new player finds the coin pouch";
    PlayUntil(240.f);
    Settle();
    ExpectLoopHeld("after 240 s");
    EXPECT_GE(watch->firstCoinTime, 0.f);
    EXPECT_LT(watch->firstCoinTime, 45.f);
    EXPECT_GT(watch->firstLessonTime, 0.f);
    ExpectBotAgrees();
    EXPECT_EQ(driver->stats().stuckEvents, 0) << driver->Summary();
    const int coins = watch->Coins();

    Rest(3.f);
    watch->CheckCones("after the player stopped", true);
    EXPECT_TRUE(watch->breaks.empty()) << Join(watch->breaks);

    // Whatever the last seconds paid is still on the counter; the ledger itself is what must survive.
    const int before = watch->Coins();
    Quit();
    EXPECT_EQ(StoredCoins(), std::optional<int>(before));
    EXPECT_GE(before, coins);
    std::printf("seed %llu: %s\n  %d ledger checks, %d fills, longest wait for pickup %.0f s (passed over by "
                "at most %d), "
                "at most %d cones between holders\n",
                static_cast<unsigned long long>(GetParam()), driver->Summary().c_str(), watch->quietChecks,
                watch->fills, static_cast<double>(watch->LongestIn(CustomerStates::WAITING)),
                watch->maxOvertaken, watch->maxConesInFlight);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FirstLoopSeeds, ::testing::Values(1u, 2u),
                         [](const auto& testCase) { return "Seed" + std::to_string(testCase.param); });

TEST_F(FirstLoop, AfterAQuitTheCoinsCarryOverAndTheLoopGoesOn) {
    Boot(3);
    PlayUntil(150.f);
    Settle();
    ExpectLoopHeld("first session");
    const int carried = watch->Coins();
    const bool pouchTaken = !session->engine().FindObjectOfType<CoinPouch>();
    Quit();
    ASSERT_EQ(StoredCoins(), std::optional<int>(carried));

    Boot(3);
    EXPECT_EQ(watch->initialCoins, carried);
    // The pouch is a one-time gift.
    EXPECT_EQ(session->engine().FindObjectOfType<CoinPouch>() != nullptr, !pouchTaken);
    if (pouchTaken) {
        EXPECT_EQ(watch->pouchValue, 0);
    }
    PlayUntil(140.f);
    Settle();
    ExpectLoopHeld("second session");
    ExpectBotAgrees();
    EXPECT_GT(watch->Coins(), carried);
    Rest(3.f);
    watch->CheckCones("after the player stopped", true);
    EXPECT_TRUE(watch->breaks.empty()) << Join(watch->breaks);
}

} // namespace
} // namespace shoreline::test
