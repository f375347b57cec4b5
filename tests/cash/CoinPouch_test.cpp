// Coin pickups and the one-time pouch: value versus icons, the magnet, the pouch's quick run, its flag
// across restarts, and a run cut short still counting every coin once.
#include "CashFixture.h"

#include "cash/CoinMagnet.h"
#include "cash/CoinPouch.h"

namespace shoreline::test {
namespace {

class CoinPouchTest : public CashTest {
protected:
    // A pouch at `at` with `count` coins; the coins at odd places are worth 3, the others 1.
    // Null when the pouch was already taken and removed itself at start.
    Ref<CoinPouch> BuildPouch(int count, glm::vec3 at = {0.f, 0.f, 0.f}) {
        engine->BeginBatch();
        if (!HapticManager::Instance()) engine->CreateGameObject("Haptics").AddComponent<HapticManager>();
        CoinPickup& special = MakeCoinTemplate("SpecialCoin");
        GameObject& root = engine->CreateGameObject("CoinPouch");
        root.transform().localPosition = at;
        auto& trigger = root.AddComponent<BoxCollider>();
        trigger.isTrigger = true;
        trigger.size = {2.f, 2.f, 2.f};
        auto& pouch = root.AddComponent<CoinPouch>();
        pouch.m_CoinsToSpawn = count;
        pouch.m_SpecialCoinPrefab = special;
        GameObject& places = engine->CreateGameObject("Places", &root.transform());
        for (int i = 0; i < count; ++i) {
            GameObject& p = engine->CreateGameObject("Place" + std::to_string(i), &places.transform());
            p.transform().localPosition = {0.1f * (i % 5), 0.1f * (i / 5), 0.f};
            p.transform().SetEulerAngles({0.f, 15.f * i, 0.f});
            pouch.m_CoinArrangements.emplace_back(p.transform());
        }
        engine->EndBatch();
        Ref<CoinPouch> built = pouch;
        Frame(); // Start makes the coins
        if (built)
            for (size_t i = 0; i < built->m_CoinsInPouch.size(); ++i)
                if (i % 2 == 1) built->m_CoinsInPouch[i]->CoinValue = 3;
        return built;
    }
    static int PouchValue(int count) { return count + 2 * (count / 2); }
    int PouchesInScene() const { return static_cast<int>(engine->FindObjectsOfType<CoinPouch>(true).size()); }
};

TEST_F(CashTest, CollectedCoinSendsOneIconAddsItsValueAndHides) {
    engine->BeginBatch();
    CoinPickup& tmpl = MakeCoinTemplate("Gold", 3);
    GameObject& coinObject = Instantiate(tmpl.gameObject());
    coinObject.SetActive(true);
    auto& magnet = coinObject.AddComponent<CoinMagnet>();
    magnet.m_CoinPickup = *coinObject.GetComponent<CoinPickup>();
    engine->EndBatch();
    CoinPickup& coin = *coinObject.GetComponent<CoinPickup>();
    EXPECT_TRUE(coin.IsAvailableForPickup);
    EXPECT_TRUE(coin.m_CoinRB->isKinematic) << "a coin on show waits kinematic";

    // Touching the coin with the player's body does not collect it.
    GameObject& player = BuildPlayer(coinObject.transform().position());
    RunFor(0.1f);
    EXPECT_TRUE(coinObject.activeSelf());
    EXPECT_EQ(Coins(), 0);
    player.SetActive(false);

    magnet.PickupFromMagnet();
    EXPECT_FALSE(magnet.IsAvailable);
    EXPECT_FALSE(coin.IsAvailableForPickup);
    EXPECT_FALSE(coinObject.activeSelf());
    EXPECT_EQ(Coins(), 3);
    EXPECT_EQ(game.mover->flights, std::vector<std::string>{"to COINS from Gold x1"});
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].value, 3);

    // A second call on a collected coin must not count it again.
    magnet.PickupFromMagnet();
    coin.CoinPickedByPlayer();
    EXPECT_EQ(Coins(), 3);
    EXPECT_EQ(game.mover->flights.size(), 1u);
}

TEST_F(CoinPouchTest, PouchEmptiesInAQuickRunOnceAndDisappears) {
    Ref<CoinPouch> built = BuildPouch(20);
    ASSERT_TRUE(built);
    CoinPouch& pouch = *built;
    ASSERT_EQ(pouch.m_CoinsInPouch.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        Transform& coin = pouch.m_CoinsInPouch[i]->transform();
        EXPECT_EQ(coin.parent(), &pouch.transform());
        EXPECT_NEAR(glm::distance(coin.position(), pouch.m_CoinArrangements[i]->position()), 0.f, 1e-4f);
        EXPECT_NEAR(glm::dot(coin.rotation(), pouch.m_CoinArrangements[i]->rotation()), 1.f, 1e-4f);
    }
    const float dt = 0.0025f;
    GameObject& player = BuildPlayer({0.f, 0.f, 0.f});
    RunFor(0.05f, dt);
    EXPECT_TRUE(pouch.HasPickedUpAll());
    EXPECT_EQ(settings->GetInt(CoinPouch::KEY_COIN_POUCH_STATUS), 1);
    EXPECT_EQ(Haptics::PlayedCount(HapticKind::Success), 1);

    // Walking out and in again while it empties changes nothing.
    player.transform().localPosition.x = 10.f;
    RunFor(0.02f, dt);
    player.transform().localPosition.x = 0.f;
    RunFor(0.2f, dt);
    ASSERT_EQ(picks.size(), 20u);
    // The first coin goes inside the contact callback, which reads physics-step time; time the rest.
    for (size_t i = 2; i < picks.size(); ++i)
        EXPECT_NEAR(picks[i].time - picks[i - 1].time, 0.0075f, dt + 1e-4f) << "coin " << i;
    EXPECT_EQ(Coins(), PouchValue(20));
    EXPECT_EQ(game.mover->flights.size(), 20u) << "one icon per coin";
    EXPECT_EQ(Haptics::PlayedCount(HapticKind::Success), 1);

    const float lastPick = picks.back().time;
    RunFor(lastPick + 0.0075f + 0.5f - Time::time() - 2 * dt, dt);
    EXPECT_EQ(PouchesInScene(), 1) << "still there just before 0.5 s after the last coin";
    RunFor(4 * dt, dt);
    EXPECT_EQ(PouchesInScene(), 0);
}

TEST_F(CoinPouchTest, TakenPouchNeverComesBackAfterARestart) {
    BuildPouch(6);
    BuildPlayer({0.f, 0.f, 0.f});
    RunFor(1.f);
    ASSERT_EQ(Coins(), PouchValue(6));

    Restart();
    game = BuildGameScene();
    EXPECT_EQ(Coins(), PouchValue(6));
    EXPECT_FALSE(BuildPouch(6)) << "destroyed at start, before any coin is made";
    EXPECT_EQ(PouchesInScene(), 0);
    EXPECT_TRUE(engine->FindObjectsOfType<CoinPickup>().empty());
    RunFor(0.5f);
    EXPECT_EQ(Coins(), PouchValue(6));
}

TEST_F(CoinPouchTest, UntakenPouchIsBackOnEveryStart) {
    BuildPouch(4);
    Restart();
    game = BuildGameScene();
    Ref<CoinPouch> built = BuildPouch(4);
    ASSERT_TRUE(built);
    CoinPouch& pouch = *built;
    EXPECT_EQ(pouch.m_CoinsInPouch.size(), 4u);
    EXPECT_FALSE(settings->HasKey(CoinPouch::KEY_COIN_POUCH_STATUS));
}

// What a crash at any frame of the run would leave on disk: the pouch untouched, or taken with all its coins.
TEST_F(CoinPouchTest, TheFlagAndTheWholePouchReachTheDiskInOneCommit) {
    BuildPouch(20);
    BuildPlayer({0.f, 0.f, 0.f});
    bool sawHalfWay = false;
    for (int frame = 0; frame < 80; ++frame) {
        RunFor(0.0025f, 0.0025f);
        const auto disk = SettingsOnDisk();
        const int flag = IntIn(disk, std::string(CoinPouch::KEY_COIN_POUCH_STATUS)).value_or(0);
        const int coins = IntIn(disk, SaveKeys::CurrencyCountKey("COINS")).value_or(0);
        EXPECT_EQ(coins, flag ? PouchValue(20) : 0)
            << "frame " << frame << ", " << picks.size() << " coins shown";
        sawHalfWay |= flag && picks.size() > 0 && picks.size() < 20;
    }
    EXPECT_TRUE(sawHalfWay) << "the run was never caught half way";
    EXPECT_EQ(picks.size(), 20u);
    EXPECT_EQ(Coins(), PouchValue(20));
}

// The flag is stored when emptying begins, so a run cut short must count the rest at once.
TEST_F(CoinPouchTest, RunCutShortByAQuitOrRestartStillCountsEveryCoinOnce) {
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "quit");
        if (restart) {
            Restart();
            settings->DeleteAll();
            settings->Save();
            game = BuildGameScene();
            picks.clear();
        }
        BuildPouch(20);
        BuildPlayer({0.f, 0.f, 0.f});
        RunFor(0.05f, 0.0025f);
        ASSERT_GT(picks.size(), 0u);
        ASSERT_LT(picks.size(), 20u);
        if (restart) {
            Restart();
            EXPECT_EQ(settings->GetInt(SaveKeys::CurrencyCountKey("COINS")), PouchValue(20));
            EXPECT_EQ(settings->GetInt(CoinPouch::KEY_COIN_POUCH_STATUS), 1);
        } else {
            engine->SendApplicationQuit();
            EXPECT_EQ(Coins(), PouchValue(20));
            EXPECT_EQ(StoredCoins(), PouchValue(20));
            EXPECT_EQ(picks.size(), 20u);
            RunFor(1.f);
            EXPECT_EQ(Coins(), PouchValue(20)) << "nothing counted twice afterwards";
            EXPECT_EQ(PouchesInScene(), 0);
        }
    }
}

} // namespace
} // namespace shoreline::test
