// The long-run watcher on the helpers' test beach: a run left alone keeps every book, and each kind of
// fault made on purpose (a coin counted twice, a cone lost, a customer or helper stuck...) breaks exactly
// the check meant for it, with the game time and the values in its line.
#include "autoplay/RunStats.h"
#include "autoplay/RunWatcher.h"
#include "core/CurrencyManager.h"
#include "core/GameSDK.h"
#include "helpers/HelperScene.h"
#include "upgrades/CostFunctions.h"
#include "upgrades/UpgradeManager.h"

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace shoreline::test {
namespace {

// One line per break, for failure messages; an empty list gives an empty string.
std::string Join(const std::vector<WatchBreak>& breaks) {
    std::string out;
    for (const WatchBreak& b : breaks)
        out += b.Line() + "\n";
    return out;
}

// The settings key that holds the coin count. The store fault writes 999 under it directly, going
// round the ledger, so that the two disagree.
std::string CoinsKey() {
    return std::string(CurrencyManager::KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT) + "COINS";
}

// Members are public because the lambdas in the fault table work on the fixture from outside the
// class.
class RunWatcherTest : public HelperSceneTest {
public:
    // Limits are changed before the watcher attaches, so it runs under them from its first frame;
    // an empty function keeps the defaults. A failed ASSERT here returns only from this helper,
    // and the calling test goes on.
    void Attach(const std::function<void(RunWatcher::Limits&)>& limits = {}) {
        if (limits) limits(watch.limits);
        ASSERT_TRUE(watch.Attach(*session));
    }
    // Seconds are game time, moved on by the steps themselves. The watcher looks once after each
    // step, and a failed session ends the loop early and is reported by the assertion.
    void Watch(float seconds) {
        const float until = Time::time() + seconds;
        while (Time::time() < until && !session->failed()) {
            session->Step(kStep);
            watch.AfterFrame();
        }
        ASSERT_FALSE(session->failed()) << session->error();
    }
    CurrencyManager& Ledger() { return *GameSDK::Instance()->CurrencyManager(); }
    // Hires the next helper and pays for it as the shop would, at the price shown before.
    void BuyHelper() {
        UpgradeManager& upgrades = *GameSDK::Instance()->UpgradeManager();
        // Levels and prices are noted before hiring, since a raised level may change the price.
        // All three rows are noted because the one that was hired is found afterwards, by its
        // level having gone up.
        std::map<Upgradable, std::pair<int, int>> before;
        for (Upgradable u : {Upgradable::HELPER, Upgradable::HELPER_TWO, Upgradable::HELPER_THREE})
            before[u] = {upgrades.GetCurrentLevelForUpgradable(u),
                         CostFunctions::ToWholeCoins(upgrades.GetCostOfUpgradeFor(u))};
        // Hiring and paying happen with no step between them, so the watcher meets the new level
        // and the missing coins in the same frame.
        Hire(1);
        for (const auto& [u, levelAndPrice] : before)
            if (upgrades.GetCurrentLevelForUpgradable(u) > levelAndPrice.first)
                Ledger().ReduceCurrencyCountBy(Currencies::COINS, levelAndPrice.second);
    }

    RunWatcher watch;
};

// Left alone with two helpers at work, the beach breaks nothing: this is what every fault below departs from.
TEST_F(RunWatcherTest, AHealthyRunBreaksNothingAndKeepsItsBooks) {
    Boot(5);
    // Hired before the watcher attaches, so the raised levels are part of its starting point. A
    // level raised without payment during the watch is a ledger break, as one of the faults below
    // shows.
    Hire(2);
    Attach();
    Watch(240.f);
    EXPECT_TRUE(watch.breaks.empty()) << Join(watch.breaks);
    // An empty list of breaks would also come from a watcher that checked nothing, so these counts
    // show that it worked: more than 40 censuses in 240 s is more than one every 6 s on average.
    EXPECT_GT(watch.lessons, 0);
    EXPECT_GT(watch.helperFills, 0);
    EXPECT_GT(watch.censuses, 40);
    EXPECT_GT(watch.pathChecks, 20);
    EXPECT_GT(watch.conesSeenCarried, 0);
    // The per-lane books add up to the whole.
    int perLane = 0;
    for (const RunWatcher::LaneBooks& l : watch.lanes)
        perLane += l.lessons;
    EXPECT_EQ(perLane, watch.lessons);
}

// One row of the fault table, filled by position; the last two fields may be left out.
struct Fault {
    // Also turned into the test's name, so two rows must still differ once their punctuation and
    // spaces become underscores.
    const char* name;
    const char* check;  // the check that must break
    const char* detail; // a piece of its line
    // Empty keeps the default limits. Where `make` does nothing, the tightened limit alone brings
    // on the break.
    std::function<void(RunWatcher::Limits&)> limits;
    std::function<void(RunWatcherTest&)> make; // done 2 s into the watch
    // Game seconds watched after the fault, which must be long enough for the limit concerned to
    // run out.
    float watchFor = 12.f;
    // Hired before the watcher attaches.
    int helpers = 0;
};

// The parameter interface is added on its own because the fixture already derives from the
// GoogleTest base class, which TestWithParam would bring in a second time.
class RunWatcherFaults : public RunWatcherTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(RunWatcherFaults, TheFaultBreaksItsCheckWithTimeAndValues) {
    const Fault& fault = GetParam();
    Boot(3);
    if (fault.helpers > 0) Hire(fault.helpers);
    Attach(fault.limits);
    Watch(2.f);
    // Two clean seconds first, so that a later break can be put down to the fault. A tightened
    // limit must therefore not trip this early.
    ASSERT_TRUE(watch.breaks.empty()) << "before the fault: " << Join(watch.breaks);
    const float madeAt = Time::time();
    fault.make(*this);
    Watch(fault.watchFor);
    ASSERT_FALSE(watch.breaks.empty()) << fault.name << " broke nothing";
    // Only the first break is judged, as one fault may upset further checks afterwards.
    const WatchBreak& first = watch.breaks.front();
    EXPECT_EQ(first.check, fault.check) << Join(watch.breaks);
    EXPECT_NE(first.Line().find(fault.detail), std::string::npos) << first.Line();
    EXPECT_GE(first.time, madeAt - 0.01f);
    EXPECT_NE(first.Line().find("watch broke: " + std::string(fault.check) + " at "), std::string::npos);
    EXPECT_NE(watch.SummaryJson().find("\"" + std::string(fault.check) + "\":"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RunWatcherFaults,
    ::testing::Values(
        Fault{"a coin counted twice",
              "ledger",
              "more than the books' 0",
              {},
              [](RunWatcherTest& fx) { fx.Ledger().IncrementCurrencyCountBy(Currencies::COINS, 1); }},
        Fault{"coins gone with nothing bought",
              "ledger",
              "with nothing on its way, expected 0",
              {},
              [](RunWatcherTest& fx) { fx.Ledger().ReduceCurrencyCountBy(Currencies::COINS, 5); }},
        Fault{"a level raised that nobody paid for",
              "ledger",
              "- purchases ",
              {},
              [](RunWatcherTest&) {
                  // Half a purchase: the level goes up but no coins leave the ledger.
                  GameSDK::Instance()->UpgradeManager()->IncrementUpgradableLevel(Upgradable::PLAYER_SPEED);
              }},
        Fault{"the store behind the ledger",
              "store",
              "the settings store holds 999 coins, the ledger 0",
              {},
              [](RunWatcherTest& fx) { fx.session->settings().SetInt(CoinsKey(), 999); }},
        Fault{"a stored cone the pool takes for free",
              "cones",
              "ORANGE",
              {},
              [](RunWatcherTest& fx) {
                  (*fx.storage).ConesInStorage().front()->gameObject().SetActive(false);
              }},
        Fault{"a cone destroyed",
              "cones",
              "ORANGE",
              {},
              [](RunWatcherTest& fx) {
                  fx.session->engine().Destroy(fx.storage->ConesInStorage().back()->gameObject());
              }},
        Fault{"more cones than the pool may hold", "pools", "cones number",
              [](RunWatcher::Limits& l) { l.conesPerColour = 10; }, [](RunWatcherTest&) {}},
        Fault{"objects piling up", "objects", "scene objects",
              [](RunWatcher::Limits& l) { l.extraObjects = 20; },
              [](RunWatcherTest& fx) {
                  // Thirty objects against a limit of 20, which leaves a margin of ten.
                  for (int i = 0; i < 30; ++i)
                      fx.session->engine().CreateGameObject("Litter");
              }},
        Fault{"customers nobody serves", "customers", "Customer has been in",
              [](RunWatcher::Limits& l) { l.stateLimitScale = 0.3f; }, [](RunWatcherTest&) {}, 90.f},
        Fault{"a helper that cannot walk", "helpers", "has been in",
              [](RunWatcher::Limits& l) {
                  l.stateLimitScale = 0.15f;
                  // Set out of reach so that the first break comes from the time spent in one
                  // state, as the expected text requires.
                  l.overtakeLimit = 1000;
              },
              [](RunWatcherTest& fx) {
                  // The helper stays in the scene but can no longer walk; helpers without an agent
                  // are skipped.
                  for (HelperAI* h : fx.Helpers())
                      if (NavMeshAgent* agent = h->GetAIAGent()) agent->SetEnabled(false);
              },
              30.f, 1},
        Fault{"a helper destroyed",
              "helpers",
              "vanished",
              {},
              [](RunWatcherTest& fx) { fx.session->engine().Destroy(fx.Helpers().front()->gameObject()); },
              5.f,
              1},
        Fault{"the storage moved off the beach", "paths", "the storage",
              [](RunWatcher::Limits& l) { l.pathInterval = 1.f; },
              [](RunWatcherTest& fx) {
                  (*fx.storage).transform().SetPosition({400.f, 0.f, 400.f});
              }},
        Fault{"nothing earned for too long", "progress", "no coin earned and nothing bought",
              [](RunWatcher::Limits& l) { l.progressLimit = 8.f; }, [](RunWatcherTest&) {}}),
    [](const ::testing::TestParamInfo<Fault>& p) {
        // GoogleTest allows only letters, digits and underscores here: "a coin counted twice"
        // becomes "a_coin_counted_twice". The cast matters because isalnum is undefined for
        // negative char values.
        std::string name = p.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// A shop purchase is booked at the price shown before it: the coins leave and the books agree.
TEST_F(RunWatcherTest, AShopPurchasePaidAsTheShopPaysIsNoBreak) {
    Boot(4);
    // Set before attaching, so the 1000 coins are the opening balance and not income the books
    // cannot explain.
    Ledger().SetCurrencyCount(Currencies::COINS, 1000);
    Attach();
    Watch(1.f);
    UpgradeManager& upgrades = *GameSDK::Instance()->UpgradeManager();
    for (int i = 0; i < 3; ++i) {
        const int price =
            CostFunctions::ToWholeCoins(upgrades.GetCostOfUpgradeFor(Upgradable::STACK_CAPACITY));
        upgrades.IncrementUpgradableLevel(Upgradable::STACK_CAPACITY);
        Ledger().ReduceCurrencyCountBy(Currencies::COINS, price);
        Watch(0.5f);
    }
    EXPECT_TRUE(watch.breaks.empty()) << Join(watch.breaks);
    EXPECT_GT(watch.purchases, 0);
    // Both are sums of coins, not a number of purchases: what the raised levels cost against what
    // left the ledger.
    EXPECT_EQ(watch.purchases, watch.spent);
    EXPECT_GT(watch.quietChecks, 0);
}

// The samples carry what the report plots: coins, lessons per lane, helper use and each hire once.
TEST_F(RunWatcherTest, StatsLinesCarryLanesHelpersAndEachPurchaseOnce) {
    Boot(6);
    Ledger().SetCurrencyCount(Currencies::COINS, 5000);
    const std::filesystem::path file = Root() / "stats.jsonl";
    RunStats stats;
    std::string error;
    ASSERT_TRUE(stats.Open(file, 5.f, 6, error)) << error;
    Attach();
    const float until = Time::time() + 90.f;
    bool hired = false;
    // Written out instead of calling Watch because the stats must sample after the watcher has
    // seen each frame.
    while (Time::time() < until) {
        session->Step(kStep);
        watch.AfterFrame();
        stats.AfterFrame(watch);
        // True from 10 s into the 90 s run; the flag keeps it to one round of hiring.
        if (!hired && Time::time() > until - 80.f) {
            hired = true;
            BuyHelper();
            BuyHelper();
        }
    }
    // Closed before reading, as the closing line is checked below.
    stats.Close(watch);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // 90 s at one sample every 5 s makes 18; the header and closing line leave a little slack.
    ASSERT_GE(lines.size(), 18u);
    EXPECT_EQ(lines.front(), "{\"seed\":6,\"every\":5.00}");
    EXPECT_NE(lines.back().find("\"end\":true"), std::string::npos);
    EXPECT_NE(lines.back().find("\"Lane1\":"), std::string::npos);
    EXPECT_NE(lines.back().find("\"helpers\":2"), std::string::npos);
    EXPECT_NE(lines.back().find("\"breaks\":0"), std::string::npos) << Join(watch.breaks);
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    // Each hire once, in whichever line followed it.
    EXPECT_EQ(stats.purchases().size(), 2u);
    size_t hires = 0;
    // Counts occurrences in the whole text, not lines, since both hires fall between the same two
    // frames and may share a line.
    for (size_t at = all.find("\"kind\":\"helper\""); at != std::string::npos;
         at = all.find("\"kind\":\"helper\"", at + 1))
        ++hires;
    EXPECT_EQ(hires, 2u) << all;
    EXPECT_NE(all.find("\"helper_busy\":0."), std::string::npos)
        << "helpers at work show a share of busy time";
}

TEST_F(RunWatcherTest, AStatsFileThatCannotBeWrittenIsRefused) {
    RunStats stats;
    std::string error;
    // The parent directory does not exist, so opening must fail, and the error has to name the
    // path.
    EXPECT_FALSE(stats.Open("/nonexistent-dir/stats.jsonl", 10.f, 1, error));
    EXPECT_NE(error.find("/nonexistent-dir/stats.jsonl"), std::string::npos);
}

} // namespace
} // namespace shoreline::test
