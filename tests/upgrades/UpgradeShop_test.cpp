// The upgrade shop: rows from the shipped catalogue, prices per level, the coin check, the maximum, the
// events of each purchase, a purchase that survives a crash at any moment, the zone, keys and gamepad.
#include "upgrades/ShopFixture.h"
#include "upgrades/UpgradeZone.h"

#include <gmock/gmock.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace shoreline {
namespace {

using test::ShopTest;
using ::testing::ElementsAre;

TEST_F(ShopTest, RowsShowTitleLevelAndPriceOfEveryUpgradeInOrder) {
    BuildShop(0);
    // Both lists are in enum order, which the cast of the index to Upgradable at the end of the
    // loop depends on.
    const std::vector<std::string> titles = {"Speed", "Carry capacity", "Helper 1", "Helper 2", "Helper 3"};
    const std::vector<std::string> prices = {"$116", "$150", "$300", "$800", "$1500"};
    // Fatal on a mismatch, since the loop indexes the rows by the size of the titles.
    ASSERT_EQ(panel->ItemsInPanel().size(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        UpgradeItemUI& row = *panel->ItemsInPanel()[i].Get();
        EXPECT_EQ(row.ItemTitle->text, titles[i]);
        EXPECT_EQ(row.CoinTextPlaceholder->text, prices[i]);
        EXPECT_EQ(row.ItemLevelPlaceholder->text, "Level 1");
        EXPECT_FALSE(row.CoinButton->IsInteractable()) << titles[i] << ": no coins";
        EXPECT_EQ(row.Upgradable(), static_cast<Upgradable>(i));
    }
    EXPECT_FALSE(panel->IsOpen()) << "closed until the zone opens it";
    // Rows stack downwards without overlapping.
    const Rect first = panel->ItemsInPanel()[0]->CoinButton->ScreenRect();
    const Rect second = panel->ItemsInPanel()[1]->CoinButton->ScreenRect();
    // Screen y grows upwards, so the second row lies below the first when its top edge is under
    // the first one's bottom edge.
    EXPECT_LT(second.max.y, first.min.y);
}

TEST_F(ShopTest, PricesFollowTheCatalogueCurvesLevelByLevelUpToMax) {
    // Hand-computed from assets/data/upgrades.json: 80 x 1.45^L and 100 x 1.5^L, truncated; helpers flat.
    struct Case {
        Upgradable upgrade;
        std::vector<int> prices; // at level 1, 2, ...; MAX after the last
    };
    // For example, speed at level 2 costs 80 x 1.45^2 = 168.2, charged as 168. Seven prices mean
    // seven purchases, from level 1 to a maximum of 8; a helper has one purchase and a maximum of
    // 2.
    const Case cases[] = {
        {Upgradable::PLAYER_SPEED, {116, 168, 243, 353, 512, 743, 1078}},
        {Upgradable::STACK_CAPACITY, {150, 225, 337, 506, 759, 1139, 1708}},
        {Upgradable::HELPER, {300}},
        {Upgradable::HELPER_TWO, {800}},
        {Upgradable::HELPER_THREE, {1500}},
    };
    // All purchases together cost 10637, so coins never run short and a button that goes off in
    // this test does so because of the maximum.
    BuildShop(20000);
    Open();
    int spent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.upgrade));
        for (size_t i = 0; i < c.prices.size(); ++i) {
            // Read before the tap, so from the second round on it also checks that the previous
            // purchase refreshed the label.
            EXPECT_EQ(Price(c.upgrade), "$" + std::to_string(c.prices[i])) << "level " << i + 1;
            const int before = Coins();
            Tap(c.upgrade);
            EXPECT_EQ(Coins(), before - c.prices[i]);
            EXPECT_EQ(Level(c.upgrade), static_cast<int>(i) + 2);
            EXPECT_EQ(LevelText(c.upgrade), "Level " + std::to_string(i + 2));
            spent += c.prices[i];
        }
        // After the last purchase the row still shows a next price; MAX appears only when the
        // delayed check has run, and 10 frames at 60 a second are about 0.17 s.
        Frames(10); // past the 0.1 s check
        EXPECT_EQ(Price(c.upgrade), "MAX");
        EXPECT_FALSE(On(c.upgrade));
        // A tap on the switched-off button must leave the level at the maximum.
        Tap(c.upgrade);
        EXPECT_EQ(Level(c.upgrade), game.upgrades->ConfigForUpgradable(c.upgrade).MaxUpgradeLevel);
    }
    // Only the listed prices may have been taken, so the refused taps cost nothing.
    EXPECT_EQ(Coins(), 20000 - spent);
}

TEST_F(ShopTest, TheCoinCheckComesBeforeTheLedgerIsReduced) {
    // One coin less than the first speed price of 116.
    BuildShop(115);
    Open();
    EXPECT_FALSE(On(Upgradable::PLAYER_SPEED));
    // Even a tap that reaches the handler (the button was on a moment ago) is refused below the price.
    Row(Upgradable::PLAYER_SPEED).HandleUpgradeBtnClick();
    // A refusal changes neither coins nor level and reports nothing.
    EXPECT_EQ(Coins(), 115);
    EXPECT_EQ(Level(Upgradable::PLAYER_SPEED), 1);
    EXPECT_TRUE(analytics->events.empty());

    // With exactly the price the button is on, and the purchase leaves nothing.
    game.currency->IncrementCurrencyCountBy(Currencies::COINS, 1);
    game.upgrades->ShowPopup(UpgradeManager::PanelType::UpgradeShop); // the check runs on opening
    // No frame runs between opening and this line, so ShowPopup itself must refresh the button.
    // 116 coins against a price of 116 count as enough.
    EXPECT_TRUE(On(Upgradable::PLAYER_SPEED));
    Tap(Upgradable::PLAYER_SPEED);
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Level(Upgradable::PLAYER_SPEED), 2);
    EXPECT_EQ(Price(Upgradable::PLAYER_SPEED), "$168");
    // With 0 coins left against the next price of 168, the purchase itself has to switch the
    // button off.
    EXPECT_FALSE(On(Upgradable::PLAYER_SPEED));
}

TEST_F(ShopTest, APriceWithAFractionIsShownAndChargedInWholeCoins) {
    // The other four rows are needed because a catalogue without a row for every upgrade counts as
    // broken. Speed names no growth function and so takes the exponential default.
    const std::string catalogue = WriteAsset("fraction.json", R"({"UpgradeConfigs": [
        {"Upgradable": "PLAYER_SPEED", "StartingCost": 10, "GrowthRate": 2.29},
        {"Upgradable": "STACK_CAPACITY", "StartingCost": 10}, {"Upgradable": "HELPER", "StartingCost": 10},
        {"Upgradable": "HELPER_TWO", "StartingCost": 10}, {"Upgradable": "HELPER_THREE", "StartingCost": 10}]})");
    BuildShop(30, catalogue);
    // 10 x 2.29 = 22.9 is kept as a fraction by the manager; only the label and the charge drop
    // it.
    EXPECT_FLOAT_EQ(game.upgrades->GetCostOfUpgradeFor(Upgradable::PLAYER_SPEED), 22.9f);
    EXPECT_EQ(Price(Upgradable::PLAYER_SPEED), "$22");
    Open();
    Tap(Upgradable::PLAYER_SPEED);
    // 30 - 22 = 8; rounding the price to 23 would leave 7.
    EXPECT_EQ(Coins(), 8);
}

TEST_F(ShopTest, TheLastLevelShowsTheNextPriceThenMaxAndASecondTapIsRefused) {
    // Enough for the helper at 300 and for a second one, so the later refusal cannot be put down
    // to missing coins.
    BuildShop(1000);
    Open();
    Tap(Upgradable::HELPER);
    EXPECT_EQ(Level(Upgradable::HELPER), 2);
    // Right after: the new level and the next price, the button on by coins alone.
    EXPECT_EQ(LevelText(Upgradable::HELPER), "Level 2");
    // Level 2 is already the maximum, but the row learns of it only with the delayed check.
    EXPECT_EQ(Price(Upgradable::HELPER), "$300");
    EXPECT_TRUE(On(Upgradable::HELPER));
    // A second tap inside that 0.1 s used to buy a level past the maximum: coins for nothing.
    Row(Upgradable::HELPER).HandleUpgradeBtnClick();
    // The handler has to compare the level with the maximum itself, because the button is still on
    // at this point.
    EXPECT_EQ(Level(Upgradable::HELPER), 2);
    EXPECT_EQ(Coins(), 700);
    // Six frames at 60 a second make up the 0.1 s of the delayed check.
    Frames(6);
    EXPECT_EQ(Price(Upgradable::HELPER), "MAX");
    EXPECT_FALSE(On(Upgradable::HELPER));
    // The refused second tap must not be reported either.
    EXPECT_THAT(SentIds(), ElementsAre("Helper_HELPER 1"));

    // Built again after a restart, the row starts at MAX.
    Restart();
    // The level comes back from the save, while 5000 coins keep every price affordable, so only
    // the maximum can switch the helper's button off.
    BuildShop(5000);
    EXPECT_EQ(Price(Upgradable::HELPER), "MAX");
    EXPECT_FALSE(On(Upgradable::HELPER));
    EXPECT_EQ(LevelText(Upgradable::HELPER), "Level 2");
    EXPECT_TRUE(On(Upgradable::HELPER_TWO));
}

TEST_F(ShopTest, EachPurchaseRaisesItsNotificationAndSendsOneEvent) {
    BuildShop(20000);
    int speed = 0, capacity = 0, helpers = 0;
    GetUpgrades& hub = *game.getUpgrades;
    hub.OnPlayerSpeedUpgradeEvent.Add(this, [&] { ++speed; });
    hub.OnStackCapacityUpgradeEvent.Add(this, [&] { ++capacity; });
    // The three helper events share one counter, so a total of 3 stands for one notification each
    // only together with the ids checked below.
    for (Event<>* e :
         {&hub.OnHelperUpgradeEvent, &hub.OnHelperTWOUpgradeEvent, &hub.OnHelperTHREEUpgradeEvent})
        e->Add(this, [&] { ++helpers; });
    Open();
    // Speed is bought twice to show that each purchase is reported with its own level, 002 and
    // then 003.
    for (Upgradable u : {Upgradable::PLAYER_SPEED, Upgradable::PLAYER_SPEED, Upgradable::STACK_CAPACITY,
                         Upgradable::HELPER, Upgradable::HELPER_TWO, Upgradable::HELPER_THREE})
        Tap(u);
    EXPECT_EQ(speed, 2);
    EXPECT_EQ(capacity, 1);
    EXPECT_EQ(helpers, 3);
    EXPECT_THAT(SentIds(),
                ElementsAre("upgrade_PLAYER_SPEED002", "upgrade_PLAYER_SPEED003", "upgrade_STACK_CAPACITY002",
                            "Helper_HELPER 1", "Helper_HELPER 2", "Helper_HELPER 3"));
    for (auto& e : analytics->events)
        EXPECT_EQ(e.kind == AnalyticsEvent::Kind::Design, e.id.rfind("upgrade_", 0) == 0) << e.id;
}

TEST_F(ShopTest, TheLevelIsOnDiskBeforeTheCoinsLeaveTheLedger) {
    BuildShop(200);
    Open();
    // The ledger shows each change after storing it; look at the disk at that moment.
    std::vector<int> levelOnDiskWhenCoinsChanged;
    game.panels->onFirstCall = nullptr;
    // Remembered so that the check after the tap can tell that the ledger has called the panels
    // again.
    const size_t before = game.panels->calls.size();
    auto diskLevel = [&] {
        for (const auto& [key, value] : SaveFileOnDisk())
            if (key == "PLAYER_SPEED") return value.FindField("CurrentLevel")->AsInt();
        // No entry on disk means nothing was bought yet, which is level 1.
        return 1;
    };
    GetUpgrades& hub = *game.getUpgrades;
    // Runs in the middle of the purchase and pins its order: store the level, notify, then pay. A
    // process that dies between the two writes leaves a level not yet paid for, not coins gone
    // without a level.
    hub.OnPlayerSpeedUpgradeEvent.Add(this, [&] {
        EXPECT_EQ(Coins(), 200) << "notified with the level stored, before the payment";
        EXPECT_EQ(diskLevel(), 2);
    });
    Tap(Upgradable::PLAYER_SPEED);
    ASSERT_GT(game.panels->calls.size(), before);
    EXPECT_EQ(Coins(), 84);
    // Coins live in the settings and levels in the save file, so the two are separate writes and
    // their order matters.
    EXPECT_EQ(IntIn(SettingsOnDisk(), "KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_COINS"), 84);
    EXPECT_EQ(diskLevel(), 2);
}

TEST_F(ShopTest, AProcessKilledRightAfterAPurchaseKeepsTheLevelAndTheCoins) {
    // The reported case: 116 of 200 coins on speed, then the process dies before any other write.
    CloseSettings();
    // The settings are closed and the engine is gone before the fork, so the child opens its own
    // instead of sharing the parent's.
    engine.reset();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OpenSettings();
        engine = std::make_unique<Engine>();
        BuildShop(200);
        Open();
        Tap(Upgradable::PLAYER_SPEED);
        // SIGKILL cannot be caught, so no destructor, exit handler or later frame gets a chance to
        // save anything.
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Makes sure the child got as far as its own kill and did not exit or crash earlier.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    OpenSettings();
    engine = std::make_unique<Engine>();
    // Called without coins, BuildShop leaves the ledger alone, so the 84 below is what the child
    // stored: 200 - 116.
    BuildShop();
    EXPECT_EQ(Level(Upgradable::PLAYER_SPEED), 2);
    EXPECT_EQ(Coins(), 84);
    EXPECT_EQ(Price(Upgradable::PLAYER_SPEED), "$168");
}

TEST_F(ShopTest, ARowWithoutItsLevelLabelStillGetsTheLevelText) {
    // The steps of BuildShop are done by hand because CanShowLevelText must change after the
    // prefab is made but before the first frame builds the rows from it.
    game = BuildGameScene(true);
    std::string error;
    GameObject* root = loader->InstantiatePrefab(*engine, "upgrade_shop", nullptr, error);
    ASSERT_NE(root, nullptr) << error;
    panel = root->GetComponent<UpgradePanelManager>();
    panel->m_UpgradablesToDisplay[0].CanShowLevelText = false;
    game.upgrades->m_BeachShopPanel = panel;
    game.currency->SetCurrencyCount(Currencies::COINS, 500);
    Frame();
    Open();
    // Tests the label's own flag, since activeInHierarchy would also be false under a closed
    // panel. The next line can use it because the shop is open.
    EXPECT_FALSE(Row(Upgradable::PLAYER_SPEED).ItemLevelPlaceholder->gameObject().activeSelf());
    EXPECT_TRUE(Row(Upgradable::STACK_CAPACITY).ItemLevelPlaceholder->gameObject().activeInHierarchy());
    Tap(Upgradable::PLAYER_SPEED);
    // The hidden label must still exist and take the text, as the purchase writes to it
    // regardless.
    EXPECT_EQ(LevelText(Upgradable::PLAYER_SPEED), "Level 2");
}

TEST_F(ShopTest, TheZoneOpensTheShopAfterHalfASecondOncePerStayAndClosesOnLeaving) {
    BuildShop(500);
    std::string error;
    GameObject* zoneRoot = loader->InstantiatePrefab(*engine, "upgrade_zone", nullptr, error);
    ASSERT_NE(zoneRoot, nullptr) << error;
    UpgradeZone& zone = *zoneRoot->GetComponent<UpgradeZone>();
    Transform& marker = *zone.m_ZoneUI;
    const glm::vec3 rest = marker.localScale;
    Frame();

    zone.BeginZoneInteraction();
    // At 60 frames a second this stays short of the half second.
    Frames(24); // 0.4 s
    EXPECT_FALSE(panel->IsOpen());
    zone.EndZoneInteraction();
    // 24 + 30 frames would be 0.9 s, so leaving must cancel the wait and not merely hide it.
    Frames(30);
    EXPECT_FALSE(panel->IsOpen()) << "left before the delay: never opens";
    // Compared exactly: the marker must be put back to its resting scale, or repeated visits could
    // make it drift.
    EXPECT_EQ(marker.localScale, rest);

    zone.BeginZoneInteraction();
    Frames(20);
    EXPECT_GT(marker.localScale.x, rest.x * 1.2f) << "the marker swells while the player stands on it";
    Frames(12); // 0.53 s in all
    EXPECT_TRUE(panel->IsOpen());
    // Closed by hand while still standing there: it does not open again until the player comes back.
    panel->HandleCloseBtnClick();
    Frames(60);
    EXPECT_FALSE(panel->IsOpen());
    zone.EndZoneInteraction();
    // No frame passes between leaving and coming back, yet it must count as a new stay with its
    // own full delay.
    zone.BeginZoneInteraction();
    Frames(40);
    EXPECT_TRUE(panel->IsOpen());
    zone.EndZoneInteraction();
    Frame();
    EXPECT_FALSE(panel->IsOpen()) << "stepping off closes it";
    // Closing has to release the focus scope too, not just hide the panel.
    EXPECT_FALSE(UIEventSystem::Current().HasFocusScope());
}

TEST_F(ShopTest, KeyboardAndGamepadBuyAndClose) {
    BuildShop(1000);
    Open();
    UIEventSystem& ui = UIEventSystem::Current();
    ASSERT_TRUE(ui.HasFocusScope());
    EXPECT_EQ(ui.FocusedButton(), Row(Upgradable::PLAYER_SPEED).CoinButton.Get())
        << "focus starts on the first row";
    Press(KeyCode::Return);
    EXPECT_EQ(Level(Upgradable::PLAYER_SPEED), 2);
    Press(KeyCode::DownArrow);
    EXPECT_EQ(ui.FocusedButton(), Row(Upgradable::STACK_CAPACITY).CoinButton.Get());
    Press(KeyCode::GamepadA);
    EXPECT_EQ(Level(Upgradable::STACK_CAPACITY), 2);
    // Leaves 734, and the helper bought next for 300 brings it to the 434 mentioned below.
    EXPECT_EQ(Coins(), 1000 - 116 - 150);
    Press(KeyCode::GamepadDown);
    Press(KeyCode::Space);
    EXPECT_EQ(Level(Upgradable::HELPER), 2);
    // Helper 2 (800) and 3 are beyond the 434 coins left: there is nothing usable below.
    Press(KeyCode::GamepadDown);
    EXPECT_EQ(ui.FocusedButton(), Row(Upgradable::HELPER).CoinButton.Get()) << "nothing usable below";
    // The gamepad's B closes the shop here and Escape does after reopening; both must work from an
    // open panel.
    Press(KeyCode::GamepadB);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(ui.HasFocusScope());
    Open();
    Press(KeyCode::Escape);
    EXPECT_FALSE(panel->IsOpen());
}

TEST_F(ShopTest, TheCloseButtonClosesWithAMouseTap) {
    BuildShop(0);
    Open();
    ASSERT_TRUE(panel->IsOpen());
    // Every row's button is off at 0 coins, so the focus needs another usable button to land on.
    EXPECT_EQ(UIEventSystem::Current().FocusedButton(), panel->m_CloseButton.Get())
        << "with nothing affordable the focus starts on the close button";
    const glm::vec2 at = panel->m_CloseButton->ScreenRect().center();
    Input::State().SetPointer(at, true);
    Frame();
    Input::State().SetPointer(at, false);
    Frame();
    EXPECT_FALSE(panel->IsOpen());
}

} // namespace
} // namespace shoreline
