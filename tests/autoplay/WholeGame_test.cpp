// The whole game of the shipped scene played by the autoplay bot, headless with fixed 1/60 s steps as
// `shoreline --headless --autoplay --watch` plays it: the first purchase from a fresh save, and the
// tutorial to its end through the shop and the blue convertor from a save with coins in hand. The run
// watcher follows every frame; any break fails the run.
#include "autoplay/AutoplayDriver.h"
#include "autoplay/RunWatcher.h"
#include "core/SaveKeys.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/DrivingLane.h"
#include "map/BaseMapBlock.h"
#include "map/MapManager.h"
#include "map/UnlockMapBlockSystem.h"
#include "platform/app/GameSession.h"
#include "platform/base/Paths.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"
#include "support/ScopedGlobals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace shoreline::test {
namespace {

constexpr float kStep = 1.f / 60.f;

class WholeGame : public ::testing::Test {
protected:
    void TearDown() override {
        watch.reset();
        driver.reset();
        if (session) session->Quit();
        session.reset();
    }

    // A session on a fresh data dir whose ledger starts at `coins`, the bot attached from the first frame.
    void Boot(uint64_t seed, int coins) {
        session = std::make_unique<GameSession>(SessionOptions{dir.path(), Paths::AssetsDir(), seed, 0});
        ASSERT_TRUE(session->Start()) << session->error();
        if (coins > 0) session->settings().SetInt(SaveKeys::CurrencyCountKey("COINS"), coins);
        driver = std::make_unique<AutoplayDriver>();
        watch = std::make_unique<RunWatcher>();
    }

    void Frame() {
        driver->BeforeFrame(*session);
        session->Step(kStep);
        driver->AfterFrame(*session);
        // Watched from the second frame of the game scene on, as --watch does.
        if (!watch->Attached()) {
            sceneFrames = session->engine().FindObjectOfType<DrivingLane>() ? sceneFrames + 1 : 0;
            if (sceneFrames < 2 || !watch->Attach(*session)) return;
        }
        watch->AfterFrame();
    }

    void ExpectWatchHeld() const {
        ASSERT_TRUE(watch->Attached()) << "the game scene lacks its lane, counter, ledger or cone pool";
        std::string lines;
        for (const WatchBreak& b : watch->breaks)
            lines += b.Line() + "\n";
        EXPECT_FALSE(watch->Broken()) << watch->BreakCount() << " breaks:\n" << lines << driver->Summary();
    }

    // Plays until `done` holds or the game clock reaches `limit`; false when it never held.
    bool PlayUntil(const std::function<bool()>& done, float limit) {
        while (Time::time() < limit && !session->failed()) {
            Frame();
            if (done()) return true;
        }
        EXPECT_FALSE(session->failed()) << session->error();
        return false;
    }

    // The map's blocks in sale order.
    std::vector<BaseMapBlock*> Blocks() const {
        std::vector<BaseMapBlock*> out;
        if (const MapManager* map = session->engine().FindObjectOfType<MapManager>())
            for (const Ref<IMapBlock>& ref : map->m_MapBlocks)
                if (auto* b = dynamic_cast<BaseMapBlock*>(ref.Get())) out.push_back(b);
        return out;
    }

    InputScope input;
    TempDir dir{"whole"};
    std::unique_ptr<GameSession> session;
    std::unique_ptr<AutoplayDriver> driver;
    std::unique_ptr<RunWatcher> watch;
    int sceneFrames = 0;
};

TEST_F(WholeGame, AFreshSaveBuysTheFirstBlockInSaleOrderOnceItsPriceIsInHand) {
    Boot(7, 0);
    ASSERT_TRUE(PlayUntil([&] { return !Blocks().empty(); }, 5.f)) << "the game scene did not load";
    const std::vector<BaseMapBlock*> blocks = Blocks();
    const UnlockMapBlockSystem* firstPrice = blocks.front()->m_UnlockSystem.Get();
    ASSERT_NE(firstPrice, nullptr);
    driver->affordTarget = firstPrice->m_BaseCost;

    const SceneTally& tally = driver->tally();
    ASSERT_TRUE(PlayUntil([&] { return !tally.blocks.empty(); }, 600.f)) << driver->Summary();
    EXPECT_EQ(tally.blocks.front().id, blocks.front()->UniqueId()) << "bought out of sale order";
    EXPECT_TRUE(blocks.front()->HasBeenUnlocked());
    // Standing on the trigger with the price in hand, not wandering off with it.
    ASSERT_GE(driver->stats().affordTime, 0.f);
    EXPECT_LT(tally.blocks.front().time - driver->stats().affordTime, 30.f) << driver->Summary();
    EXPECT_GE(driver->stats().coinsSpent, firstPrice->m_BaseCost);
    // The tutorial's first loop is done on the way.
    EXPECT_GE(tally.tutorialStep, 5) << driver->Summary();
    EXPECT_FALSE(driver->ProgressStopped()) << driver->Summary();
    ExpectWatchHeld();
}

TEST_F(WholeGame, WithCoinsInHandTheTutorialEndsThroughTheShopAndTheBlueConvertor) {
    constexpr int kCoins = 2500;
    Boot(3, kCoins);
    ASSERT_TRUE(PlayUntil([&] { return !Blocks().empty(); }, 5.f)) << "the game scene did not load";
    const std::vector<BaseMapBlock*> blocks = Blocks();

    // Blue cones seen on a blue lane at any frame: the convertor's cones reached the lane.
    int blueOnLanes = 0;
    auto blueNow = [&] {
        int n = 0;
        for (DrivingLane* lane : session->engine().FindObjectsOfType<DrivingLane>())
            if (lane->GetDrivingLaneType() == DrivingLaneType::CONVERTOR_BLUE) n += lane->ConesAddedInLane();
        return n;
    };
    const SceneTally& tally = driver->tally();
    int frame = 0;
    const bool ended = PlayUntil(
        [&] {
            if (++frame % 30 == 0) blueOnLanes = std::max(blueOnLanes, blueNow());
            return tally.tutorialEndTime >= 0.f;
        },
        1500.f);
    ASSERT_TRUE(ended) << "tutorial at step " << tally.tutorialStep << " of " << tally.tutorialSteps << ": "
                       << driver->Summary();
    // Play on a little: the last marker sits on the blue lane, whose cones come next.
    PlayUntil([&] { return (blueOnLanes = std::max(blueOnLanes, blueNow())) > 0; }, Time::time() + 120.f);
    EXPECT_GT(blueOnLanes, 0) << driver->Summary();

    // Blocks in sale order, and the one that resumes the tutorial among them.
    std::vector<int> order;
    for (const SceneTally::BlockBought& b : tally.blocks) {
        auto it = std::find_if(blocks.begin(), blocks.end(),
                               [&](BaseMapBlock* m) { return m->UniqueId() == b.id; });
        ASSERT_NE(it, blocks.end()) << b.id;
        order.push_back(static_cast<int>(it - blocks.begin()));
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << driver->Summary();
    EXPECT_TRUE(std::any_of(tally.blocks.begin(), tally.blocks.end(), [](const SceneTally::BlockBought& b) {
        return b.id == MapManager::kTutorialResumeBlock;
    }));

    // The shop was used through its buttons: a helper hired, the player's own upgrades bought.
    const AutoplayStats& stats = driver->stats();
    EXPECT_GT(stats.taps, 0);
    EXPECT_FALSE(tally.levelUps[static_cast<size_t>(Upgradable::HELPER)].empty()) << driver->Summary();
    size_t levelUps = 0;
    for (const std::vector<float>& ups : tally.levelUps)
        levelUps += ups.size();
    EXPECT_GE(levelUps, 2u);
    // Every coin the ledger lost went into something the bot bought.
    EXPECT_EQ(kCoins + stats.coinsEarned - stats.coinsSpent, stats.coins);
    EXPECT_FALSE(driver->ProgressStopped()) << driver->Summary();

    const std::string summary = driver->Summary();
    EXPECT_NE(summary.find("\"blocks\":{\"" + tally.blocks.front().id + "\":"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"helpers_hired\":"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"tutorial_end_s\":"), std::string::npos) << summary;
    ExpectWatchHeld();
    // The watcher's books agree with the bot's.
    EXPECT_EQ(watch->Coins(), stats.coins);
    EXPECT_EQ(watch->spent, stats.coinsSpent);
}

} // namespace
} // namespace shoreline::test
