// The on-screen inventory: counts and panel visibility per currency, the ledger showing restored counts
// through it, and the coin counter's punch (one per burst of changes, always back to its rest scale).
#include "CashFixture.h"

#include "cash/InventoryPanelManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"

namespace shoreline::test {
namespace {

class InventoryPanelsTest : public CashTest {
protected:
    // Replaces the fake panels before the hub wakes, so the ledger loads into the real ones.
    void SetUp() override {
        CoreTest::SetUp();
        Input::State().Reset();
        engine->BeginBatch();
        game = BuildGameScene();
        GameObject& hud = engine->CreateGameObject("HUD");
        hud.AddComponent<Canvas>();
        panels =
            &engine->CreateGameObject("Inventory", &hud.transform()).AddComponent<InventoryPanelManager>();
        for (Currencies currency : {Currencies::COINS, Currencies::SURFBOARD}) {
            GameObject& panel = engine->CreateGameObject(EnumName(currency) + "Panel", &hud.transform());
            panel.AddComponent<Panel>();
            GameObject& count = engine->CreateGameObject("Count", &panel.transform());
            Text& text = count.AddComponent<Text>();
            count.transform().localScale = glm::vec3(1.2f);
            panels->m_InventoryPanels.push_back({currency, panel, text});
            layout[currency] = &panel;
            texts[currency] = &text;
        }
        game.currency->m_InventoryManager = *panels;
        settings->SetInt(SaveKeys::CurrencyCountKey("COINS"), 42);
        engine->EndBatch();
    }

    InventoryPanelManager* panels = nullptr;
    std::map<Currencies, GameObject*> layout;
    std::map<Currencies, Text*> texts;
};

TEST_F(InventoryPanelsTest, LedgerShowsRestoredCountsAndEveryChange) {
    EXPECT_EQ(texts[Currencies::COINS]->text, "42");
    EXPECT_TRUE(layout[Currencies::COINS]->activeSelf());
    EXPECT_EQ(texts[Currencies::SURFBOARD]->text, "0");
    EXPECT_FALSE(layout[Currencies::SURFBOARD]->activeSelf()) << "no surfboards, no surfboard panel";
    game.currency->IncrementCurrencyCountBy(Currencies::COINS, 8);
    EXPECT_EQ(texts[Currencies::COINS]->text, "50");
}

TEST_F(InventoryPanelsTest, CountsAndVisibility) {
    struct Case {
        Currencies currency;
        int count;
        const char* text;
        bool visible;
    };
    const Case cases[] = {
        {Currencies::COINS, 0, "0", true},        {Currencies::COINS, 1234, "1234", true},
        {Currencies::COINS, -5, "-5", true},      {Currencies::SURFBOARD, 3, "3", true},
        {Currencies::SURFBOARD, 0, "0", false},   {Currencies::SURFBOARD, 2, "2", true},
        {Currencies::SURFBOARD, -1, "-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.currency) + " " + std::to_string(c.count));
        panels->UpdateCurrencyText(c.currency, c.count);
        EXPECT_EQ(texts[c.currency]->text, c.text);
        EXPECT_EQ(layout[c.currency]->activeSelf(), c.visible);
    }
    // The coin panel comes back even if something hid it.
    layout[Currencies::COINS]->SetActive(false);
    panels->UpdateCurrencyText(Currencies::COINS, 0);
    EXPECT_TRUE(layout[Currencies::COINS]->activeSelf());
}

TEST_F(InventoryPanelsTest, BurstOfChangesGivesOnePunchThatEndsOnTheRestScale) {
    Transform& counter = texts[Currencies::COINS]->transform();
    const glm::vec3 rest(1.2f);
    // The restored counts already punched once at load; let it finish.
    RunFor(0.3f, 0.005f);
    EXPECT_FALSE(panels->IsPunching());
    EXPECT_EQ(counter.localScale, rest);

    int punches = 0;
    bool wasPunching = false;
    float largest = 0.f;
    auto watch = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.005f); ++i) {
            Frame(0.005f);
            if (panels->IsPunching() && !wasPunching) ++punches;
            wasPunching = panels->IsPunching();
            largest = std::max(largest, counter.localScale.x);
        }
    };
    game.currency->IncrementCurrencyCountBy(Currencies::COINS, 1);
    watch(0.05f);
    game.currency->IncrementCurrencyCountBy(Currencies::COINS, 1); // within 0.15 s: the same punch
    panels->UpdateCurrencyText(Currencies::SURFBOARD, 2);          // any currency punches the coin counter
    watch(0.3f);
    EXPECT_EQ(punches, 1);
    EXPECT_GT(largest, 1.3f) << "the counter did swell";
    EXPECT_EQ(counter.localScale, rest);

    game.currency->IncrementCurrencyCountBy(Currencies::COINS, 1);
    watch(0.3f);
    EXPECT_EQ(punches, 2) << "a later change punches again";
    EXPECT_EQ(counter.localScale, rest);
}

TEST_F(InventoryPanelsTest, LongCountsAreShortenedAndNeverReadHigherThanTheyAre) {
    const std::pair<long long, const char*> cases[] = {
        {9999, "9999"},     {10000, "10K"},   {12345, "12.3K"},  {99999, "99.9K"},    {100000, "100K"},
        {999999, "999K"},   {1000000, "1M"},  {4560000, "4.5M"}, {123456789, "123M"}, {2147483647, "2.1B"},
        {-12345, "-12.3K"}, {-9999, "-9999"}, {0, "0"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(InventoryPanelManager::FormatCount(count), text) << count;
    panels->UpdateCurrencyText(Currencies::COINS, 123456789);
    EXPECT_EQ(texts[Currencies::COINS]->text, "123M") << "nine digits fit the panel";
}

// A rise that comes with flying coins shows as they land, in even shares, the last bringing the rest;
// a fall shows at once; coins that never land give up their share after the timeout.
TEST_F(InventoryPanelsTest, ARiseWithFlyingCoinsCountsUpAsTheyLand) {
    Frame();
    panels->ExpectIncoming(Currencies::COINS);
    panels->ExpectIncoming(Currencies::COINS);
    panels->ExpectIncoming(Currencies::COINS);
    game.currency->IncrementCurrencyCountBy(Currencies::COINS, 10); // ledger 52 at once
    EXPECT_EQ(Coins(), 52);
    Frame();
    EXPECT_EQ(texts[Currencies::COINS]->text, "42") << "nothing has landed";
    panels->ItemLanded(Currencies::COINS);
    EXPECT_EQ(texts[Currencies::COINS]->text, "46");
    panels->ItemLanded(Currencies::COINS);
    EXPECT_EQ(texts[Currencies::COINS]->text, "49");
    panels->ItemLanded(Currencies::COINS);
    EXPECT_EQ(texts[Currencies::COINS]->text, "52");
    EXPECT_EQ(panels->ItemsInFlight(Currencies::COINS), 0);

    // The ledger counting first and launching in the same frame (a cone's reward) waits as well.
    game.currency->IncrementCurrencyCountBy(Currencies::COINS, 2);
    panels->ExpectIncoming(Currencies::COINS);
    EXPECT_EQ(texts[Currencies::COINS]->text, "52");
    panels->ItemLanded(Currencies::COINS);
    EXPECT_EQ(texts[Currencies::COINS]->text, "54");

    // Spending while coins fly shows at once.
    panels->ExpectIncoming(Currencies::COINS);
    game.currency->IncrementCurrencyCountBy(Currencies::COINS, 5);
    game.currency->ReduceCurrencyCountBy(Currencies::COINS, 20);
    EXPECT_EQ(texts[Currencies::COINS]->text, "39");

    // A coin that never lands: its share shows after the timeout.
    panels->ExpectIncoming(Currencies::COINS);
    game.currency->IncrementCurrencyCountBy(Currencies::COINS, 7);
    RunFor(panels->m_LandingTimeout * 0.5f);
    EXPECT_EQ(texts[Currencies::COINS]->text, "39");
    RunFor(panels->m_LandingTimeout);
    EXPECT_EQ(texts[Currencies::COINS]->text, "46");
}

} // namespace
} // namespace shoreline::test
