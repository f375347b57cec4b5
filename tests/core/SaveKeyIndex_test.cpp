// `save show` over a real game's stores with the game's key index: a fresh save lists the coins and the
// five upgrade levels with the values the game actually uses, and a change shows as soon as it is stored.
#include "core/CoreFixture.h"
#include "core/SaveKeyIndex.h"
#include "support/SaveShow.h"

#include <gmock/gmock.h>

#include <set>
#include <sstream>

namespace shoreline {
namespace {

using ::testing::Not;

// Runs the save listing on the data dir of the running game, so a row shows what is stored at that
// moment and not what is still waiting in memory.
class SaveKeyIndexTest : public test::CoreTest {
protected:
    std::string Show() {
        // Starts as a failure, so the check below passes only if the helper sets it to 0.
        int rc = -1;
        std::string out = test::SaveShow(Dir(), &rc);
        EXPECT_EQ(rc, 0);
        return out;
    }
    static std::string Row(const std::string& out, const std::string& key) {
        return test::SaveShowRow(out, key);
    }
};

TEST_F(SaveKeyIndexTest, KeysAreUniqueAndNameEveryUpgradeAndCurrency) {
    std::set<std::string> seen;
    for (const KnownSaveKey& k : SaveKeyIndex()) {
        EXPECT_TRUE(seen.insert(k.key).second) << "twice: " << k.key;
        EXPECT_FALSE(k.defaultValue.empty()) << k.key;
    }
    // The check goes one way: every enum entry needs a key in the index, while the index may hold
    // further keys. A new upgrade or currency without an index entry fails here.
    for (int i = 0; i < EnumCount<Upgradable>(); ++i)
        EXPECT_TRUE(seen.count(EnumName(static_cast<Upgradable>(i))));
    for (int i = 0; i < EnumCount<Currencies>(); ++i)
        EXPECT_TRUE(seen.count(SaveKeys::CurrencyCountKey(EnumName(static_cast<Currencies>(i)))));
}

TEST_F(SaveKeyIndexTest, AFreshSaveListsTheCoinsAndTheFiveLevelsAtTheValuesInUse) {
    test::GameScene game = BuildGameScene();
    Frames(2);
    std::string out = Show();
    EXPECT_EQ(Row(out, "DUMMY_KEY_FOR_BOOTSTRAPPING_DB"), "DUMMY_KEY_FOR_BOOTSTRAPPING_DB bool true");
    // The expected text takes its level from the running manager, so a default in the index that
    // differs from the level in play fails. The rows read absent because restoring levels stores
    // nothing.
    for (int i = 0; i < EnumCount<Upgradable>(); ++i) {
        const auto upgrade = static_cast<Upgradable>(i);
        EXPECT_EQ(Row(out, EnumName(upgrade)),
                  EnumName(upgrade) + " absent the game uses CurrentLevel " +
                      std::to_string(game.upgrades->GetCurrentLevelForUpgradable(upgrade)));
    }
    const std::string coinsKey = SaveKeys::CurrencyCountKey(EnumName(Currencies::COINS));
    EXPECT_EQ(Row(out, coinsKey), coinsKey + " absent the game uses " +
                                      std::to_string(game.currency->GetCurrencyCount(Currencies::COINS)));

    // The coins are stored at once, but the upgrade stays in memory until the save file is
    // committed, hence the lost focus before the second listing.
    game.currency->IncrementCurrencyCountBy(Currencies::COINS, 100);
    game.upgrades->IncrementUpgradableLevel(Upgradable::STACK_CAPACITY);
    Frame();
    engine->SendApplicationFocus(false); // a commit point of the save file
    out = Show();
    EXPECT_EQ(Row(out, coinsKey), coinsKey + " int 100");
    EXPECT_EQ(Row(out, "STACK_CAPACITY"), "STACK_CAPACITY record");
    // The level is a field inside the STACK_CAPACITY record and gets its own row. It is the only
    // level stored, so the row is unambiguous: start level 1 plus one increment gives 2.
    EXPECT_EQ(Row(out, "CurrentLevel"), "CurrentLevel int 2");
    EXPECT_THAT(out, Not(::testing::ContainsRegex("STACK_CAPACITY +absent"))) << "listed once, stored";
    EXPECT_EQ(Row(out, "HELPER"), "HELPER absent the game uses CurrentLevel 1");
}

} // namespace
} // namespace shoreline
