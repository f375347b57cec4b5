// The shipped prefabs wired together as the game scene wires them: the HUD's panels and flights behind the
// ledger, a counter paid and collected, and the pouch taken, all loaded from assets/prefabs.
#include "CashFixture.h"

#include "cash/CoinPouch.h"
#include "cash/CurrencyMover.h"
#include "cash/InventoryPanelManager.h"
#include "core/GameManager.h"
#include "platform/base/Screen.h"
#include "platform/camera/Camera.h"
#include "platform/data/SceneLoader.h"
#include "platform/ui/Text.h"

namespace shoreline::test {
namespace {

// Loads the HUD, counter and pouch prefabs into one scene and follows money from a payment to the
// ledger and the text on screen. SetUp connects the HUD's panels and mover to the currency ledger
// in place of the recording mover other cash tests read, so icons really fly here. The single test
// then moves the player first to the counter and later to the pouch, checking ledger and HUD after
// each. Frames must run between a move and its checks, and the HUD text may lag behind the ledger.
class CashPrefabsTest : public CashTest {
protected:
    void SetUp() override {
        // Calls CoreTest::SetUp directly, skipping CashTest::SetUp, which would build a game scene
        // and add a pickup listener of its own; both are done below instead.
        CoreTest::SetUp();
        Input::State().Reset();
        Screen::SetSize(1280, 720);
        // Registered under `this`, the key CashTest::TearDown uses to remove the listener.
        CoinPickup::OnCoinPickedUpEvent.Add(this, [this](CoinPickup& c) {
            picks.push_back({0.f, c.CoinValue, ""});
        });
        SceneLoader loader(std::filesystem::path(SHORELINE_TEST_DIR) / ".." / "assets");
        std::string error;
        engine->BeginBatch();
        game = BuildGameScene();
        hud = loader.InstantiatePrefab(*engine, "hud", nullptr, error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the test can use these
        // pointers without checking them again.
        ASSERT_TRUE(hud) << error;
        counter = loader.InstantiatePrefab(*engine, "cash_counter", nullptr, error);
        ASSERT_TRUE(counter) << error;
        pouch = loader.InstantiatePrefab(*engine, "coin_pouch", nullptr, error);
        ASSERT_TRUE(pouch) << error;
        // Ten units to the side, so that collecting at the counter does not also take the pouch.
        pouch->transform().localPosition = {10.f, 0.f, 0.f};
        GameObject& ground = engine->CreateGameObject("Ground");
        ground.transform().localPosition = {0.f, -0.5f, 0.f};
        ground.AddComponent<BoxCollider>().size = {60.f, 1.f, 60.f};
        GameObject& camObject = engine->CreateGameObject("MainCamera");
        camObject.tag = "MainCamera";
        camObject.transform().localPosition = {0.f, 16.f, -12.f};
        camObject.transform().LookAt({0.f, 0.f, 0.f});
        engine->CreateGameObject("GameManager").AddComponent<GameManager>().MainBrainCamera =
            camObject.AddComponent<Camera>();
        engine->CreateGameObject("Haptics").AddComponent<HapticManager>();
        panels = hud->GetComponent<InventoryPanelManager>();
        mover = hud->GetComponentInChildren<CurrencyMover>();
        ASSERT_TRUE(panels && mover);
        game.currency->m_InventoryManager = *panels;
        game.currency->m_CurrencyMover = *mover;
        engine->EndBatch();
        // Starts away from the counter, leaving the payment lying there until the test moves the
        // player.
        player = &BuildPlayer({0.f, 0.5f, 6.f});
        Frame();
    }
    void TearDown() override { CashTest::TearDown(); }

    std::string CoinText() const {
        return hud->transform().Find("CoinPanel/Count")->gameObject().GetComponent<Text>()->text;
    }

    GameObject* hud = nullptr;
    GameObject* counter = nullptr;
    GameObject* pouch = nullptr;
    GameObject* player = nullptr;
    InventoryPanelManager* panels = nullptr;
    CurrencyMover* mover = nullptr;
};

TEST_F(CashPrefabsTest, PaidCounterAndTakenPouchReachTheLedgerAndTheHud) {
    EXPECT_EQ(CoinText(), "0");
    EXPECT_TRUE(hud->transform().Find("CoinPanel")->gameObject().activeSelf());
    EXPECT_FALSE(hud->transform().Find("SurfboardPanel")->gameObject().activeSelf());
    ASSERT_EQ(mover->ConfigFor(Currencies::COINS)->PoolList.size(), 20u);

    CashCounter& cash = *counter->GetComponent<CashCounter>();
    ASSERT_EQ(cash.m_Arrangements.size(), 16u);
    ASSERT_EQ(cash.CoinPoolList().size(), 30u);
    // Sixteen places show 15 coins, and the remaining 5 raise the first five to 2 each: 5 * 2 + 10
    // = 20.
    cash.SpawnCoinsOnCounter(20, cash.GetCustomerPosition()->position());
    RunFor(1.f);
    ASSERT_EQ(cash.CoinsOnCounter().size(), 15u);
    EXPECT_EQ(ValueOnCounter(cash), 20);
    for (size_t i = 0; i < 15; ++i) {
        glm::vec3 coin = cash.CoinsOnCounter()[i]->transform().position();
        glm::vec3 place = cash.m_Arrangements[i]->position();
        // Measures only across the desk; the height is checked on its own below.
        EXPECT_LT(glm::distance(glm::vec2(coin.x, coin.z), glm::vec2(place.x, place.z)), 0.1f)
            << "coin " << i;
        EXPECT_NEAR(coin.y, 1.035f, 0.05f) << "coin " << i << " lies on the desk";
    }

    player->transform().localPosition = {0.f, 0.5f, 1.5f}; // walks up to the counter's front
    // Fifteen coins leaving 0.02 s apart take about 0.28 s, so at 0.2 s the run is still going and
    // icons should be in the air.
    RunFor(0.2f);
    int flying = 0;
    for (auto& item : mover->ConfigFor(Currencies::COINS)->PoolList)
        flying += item->gameObject().activeSelf();
    EXPECT_GT(flying, 0) << "coins fly to the HUD";
    RunFor(1.f);
    EXPECT_EQ(Coins(), 20);
    EXPECT_EQ(CoinText(), "20");

    CoinPouch& gift = *pouch->GetComponent<CoinPouch>();
    ASSERT_EQ(gift.m_CoinsInPouch.size(), 20u);
    // Taken from the prefab, so a changed coin value in the asset does not break the totals below.
    const int giftValue = 20 * gift.m_SpecialCoinPrefab->CoinValue;
    player->transform().localPosition = {10.f, 0.5f, 0.f};
    // Covers the pouch's run of about 20 * 0.0075 = 0.15 s and the 0.5 s it remains afterwards, so
    // it must be gone by the check below.
    RunFor(1.5f);
    EXPECT_EQ(Coins(), 20 + giftValue);
    // The counter counts up as the last coins land.
    RunFor(2.f);
    EXPECT_EQ(CoinText(), std::to_string(20 + giftValue));
    EXPECT_TRUE(engine->FindObjectsOfType<CoinPouch>(true).empty());
    EXPECT_EQ(settings->GetInt(CoinPouch::KEY_COIN_POUCH_STATUS), 1);
}

} // namespace
} // namespace shoreline::test
