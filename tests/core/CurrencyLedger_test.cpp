// The currency ledger: write-through of every change, persistence across runs, display, flights and
// the debug keys.
#include "core/CoreFixture.h"
#include "core/DevMode.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"

#include <gmock/gmock.h>

#include <limits>

namespace shoreline {
namespace {

using ::testing::ElementsAre;

// The coin key is spelled out in full instead of being built with SaveKeys::CurrencyCountKey, so a
// change in how keys are formed fails here rather than moving the expectation along with it.
const std::string kCoinsKey = "KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS";
const std::string kSurfKey = "KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_SURFBOARD";

class CurrencyLedgerTest : public test::CoreTest {};

// One table row per way of changing the coin count. After the change the same number must be in
// three places: the manager's memory, the settings file and the last text sent to the panels.
TEST_F(CurrencyLedgerTest, EveryChangeIsOnDiskAndOnScreenAtOnce) {
    struct Case {
        const char* name;
        int start;
        std::function<void(CurrencyManager&)> change;
        // The exact count after the change, negative where the row allows it: 3 reduced by 5 gives
        // -2. Saturating rows stop at the int limit: max - 1 plus 10 stays at max instead of
        // wrapping round.
        int expected;
    };
    const Case cases[] = {
        {"set", 10, [](CurrencyManager& c) { c.SetCurrencyCount(Currencies::COINS, 75); }, 75},
        {"increment", 10, [](CurrencyManager& c) { c.IncrementCurrencyCountBy(Currencies::COINS, 15); }, 25},
        {"reduce", 10, [](CurrencyManager& c) { c.ReduceCurrencyCountBy(Currencies::COINS, 4); }, 6},
        {"reduce below zero is the caller's check", 3,
         [](CurrencyManager& c) { c.ReduceCurrencyCountBy(Currencies::COINS, 5); }, -2},
        {"cheat button", 0, [](CurrencyManager& c) { c._CHEATBUTTON(); }, 100},
        {"increment saturates", std::numeric_limits<int>::max() - 1,
         [](CurrencyManager& c) { c.IncrementCurrencyCountBy(Currencies::COINS, 10); },
         std::numeric_limits<int>::max()},
        {"reduce saturates", std::numeric_limits<int>::min() + 1,
         [](CurrencyManager& c) { c.ReduceCurrencyCountBy(Currencies::COINS, 10); },
         std::numeric_limits<int>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restart builds a new engine but keeps the data dir, so the coins of the previous row are
        // still stored until the SetInt below replaces them.
        Restart();
        // The start value has to be stored before the scene is built, because the count is
        // expected to be loaded by the time BuildGameScene returns, with no frame run in between.
        settings->SetInt(kCoinsKey, c.start);
        settings->Save();
        test::GameScene game = BuildGameScene();
        ASSERT_EQ(game.currency->GetCurrencyCount(Currencies::COINS), c.start);
        c.change(*game.currency);
        EXPECT_EQ(game.currency->GetCurrencyCount(Currencies::COINS), c.expected);
        // Read from the file by another reader, before any frame end or quit.
        EXPECT_EQ(IntIn(SettingsOnDisk(), kCoinsKey), c.expected);
        // Only the last call counts here, so panel calls made while the scene starts up do not
        // matter.
        EXPECT_EQ(game.panels->calls.back(), "Update COINS " + std::to_string(c.expected));
        EXPECT_EQ(game.currency->GetCurrencyCount(Currencies::SURFBOARD), 0) << "other currencies untouched";
    }
}

TEST_F(CurrencyLedgerTest, CountsSurviveACrashRightAfterTheChange) {
    {
        // The scene objects belong to the engine, not to this struct of pointers, so leaving the
        // block destroys nothing. The Restart after it does that.
        test::GameScene game = BuildGameScene();
        EXPECT_EQ(game.currency->GetCurrencyCount(Currencies::COINS), 0) << "a fresh install has no coins";
        game.currency->IncrementCurrencyCountBy(Currencies::COINS, 250);
        game.currency->SetCurrencyCount(Currencies::SURFBOARD, 2);
        // A crash: nothing more reaches the disk, no quit, no frame end.
        SettingsStore::SetWritesFrozen(true);
        // Both switches are static and outlast a Restart, so the test has to lift them itself.
        SaveFile::SetWritesFrozen(true);
    }
    // Tears the engine down while writes are still frozen, so nothing saved during teardown can
    // help the counts survive. Lifting the freeze first would let a late save hide a missing
    // write-through.
    Restart();
    SettingsStore::SetWritesFrozen(false);
    SaveFile::SetWritesFrozen(false);
    // Opens the settings store once more, this time with writes allowed, before the counts are
    // read back.
    Restart();
    test::GameScene game = BuildGameScene();
    EXPECT_EQ(game.currency->GetCurrencyCount(Currencies::COINS), 250);
    EXPECT_EQ(game.currency->GetCurrencyCount(Currencies::SURFBOARD), 2);
    EXPECT_EQ(game.panels->shown[Currencies::COINS], "250");
}

TEST_F(CurrencyLedgerTest, SettingTheSameValueStillWritesAndRefreshes) {
    test::GameScene game = BuildGameScene();
    game.currency->SetCurrencyCount(Currencies::COINS, 5);
    // Removes the key behind the ledger's back while its memory still holds 5. If setting an equal
    // value were skipped as no change, the key would stay absent and the check on disk would fail.
    settings->DeleteKey(kCoinsKey);
    settings->Save();
    const size_t before = game.panels->calls.size();
    game.currency->SetCurrencyCount(Currencies::COINS, 5);
    EXPECT_EQ(IntIn(SettingsOnDisk(), kCoinsKey), 5);
    EXPECT_EQ(game.panels->calls.size(), before + 1) << "the counter is refreshed (and punched) again";
}

TEST_F(CurrencyLedgerTest, FlightsNeverChangeACount) {
    test::GameScene game = BuildGameScene();
    game.currency->SetCurrencyCount(Currencies::COINS, 9);
    GameObject& coin = engine->CreateGameObject("Coin");
    // MoveCoinToCanvas and MoveToCanvas both end in the mover's flight to the canvas,
    // MoveFromCanvas in the opposite one. The amounts 1, 3 and 2 show up in the recorded flights
    // but not in the count of 9.
    game.currency->MoveCoinToCanvas(Currencies::COINS, &coin.transform(), 1);
    game.currency->MoveToCanvas(Currencies::COINS, &coin.transform(), 3);
    game.currency->MoveFromCanvas(Currencies::SURFBOARD, &coin.transform(), 2);
    EXPECT_THAT(game.mover->flights,
                ElementsAre("to COINS from Coin x1", "to COINS from Coin x3", "from SURFBOARD to Coin x2"));
    EXPECT_EQ(game.currency->GetCurrencyCount(Currencies::COINS), 9);

    game.currency->m_CurrencyMover = nullptr; // no mover: nothing flies, nothing breaks
    game.currency->MoveCoinToCanvas(Currencies::COINS, &coin.transform(), 20);
    EXPECT_EQ(game.currency->GetCurrencyCount(Currencies::COINS), 9);
}

TEST_F(CurrencyLedgerTest, DebugKeysAddCoinsAndEraseTheSettingsStoreOnlyInDevMode) {
    InputModule::Ensure();
    // The input state is shared by the whole process, so keys left down by an earlier test are
    // cleared first.
    Input::State().Reset();
    test::GameScene game = BuildGameScene();
    // A key that is no currency count, to show that X empties the whole store and not just the
    // ledger's own keys.
    settings->SetInt("KEY_COIN_POUCH_STATUS", 1);
    // Holds the key for one frame and releases it for another, so the next press starts from a key
    // that is up.
    auto press = [&](KeyCode key) {
        Input::State().SetKey(key, true);
        Frame();
        Input::State().SetKey(key, false);
        Frame();
    };
    test::DevModeScope dev(true);
    Frame();
    press(KeyCode::C);
    EXPECT_EQ(game.currency->GetCurrencyCount(Currencies::COINS), 100);
    EXPECT_EQ(IntIn(SettingsOnDisk(), kCoinsKey), 100);

    press(KeyCode::X);
    EXPECT_FALSE(settings->HasKey("KEY_COIN_POUCH_STATUS"));
    EXPECT_FALSE(settings->HasKey(kCoinsKey));
    EXPECT_EQ(game.currency->GetCurrencyCount(Currencies::COINS), 100) << "memory and screen keep the count";
    EXPECT_EQ(game.panels->shown[Currencies::COINS], "100");
    // The ledger stores its full count from memory, not the difference: 100 + 1 puts 101 on disk
    // although the key was erased.
    game.currency->IncrementCurrencyCountBy(Currencies::COINS, 1);
    EXPECT_EQ(IntIn(SettingsOnDisk(), kCoinsKey), 101) << "the key comes back at the next change";

    DevMode::enabled = false;
    if (!DevMode::kDebugBuild) {
        press(KeyCode::C);
        EXPECT_EQ(game.currency->GetCurrencyCount(Currencies::COINS), 101) << "no debug keys without --dev";
    }
}

} // namespace
} // namespace shoreline
