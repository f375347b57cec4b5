// The upgrade catalogue: the asset, prices by row and level, purchases stored at once, notifications
// and their analytics events.
#include "core/CoreFixture.h"
#include "platform/data/DataAsset.h"
#include "upgrades/CostFunctions.h"

#include <gmock/gmock.h>

#include <fstream>

namespace shoreline {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Apart from the first test, which reads the shipped asset, the tests here write their own
// catalogue and pass its path to BuildGameScene, so retuning the shipped prices does not move the
// numbers they expect.
class UpgradeCatalogueTest : public test::CoreTest {
protected:
    std::string WriteAsset(const std::string& name, const std::string& json) {
        std::filesystem::path file = Dir() / name;
        std::ofstream(file) << json;
        return file.string(); // absolute: used as is under the assets dir
    }
    // HELPER_THREE has no row here, and the test of incomplete catalogues relies on that gap.
    // HELPER gives only its cost so that the defaults can be checked, and a linear rate of 0 keeps
    // HELPER_TWO at 800.
    std::string TestCatalogue() {
        return WriteAsset("upgrades.json", R"({"UpgradeConfigs": [
            {"Upgradable": "PLAYER_SPEED", "StartingCost": 10, "GrowthFunction": "Exponential", "GrowthRate": 1.5},
            {"Upgradable": "STACK_CAPACITY", "StartingCost": 100, "GrowthFunction": "Linear", "LinearRate": 10},
            {"Upgradable": "HELPER", "StartingCost": 40},
            {"Upgradable": "HELPER_TWO", "StartingCost": 800, "GrowthFunction": "Linear", "LinearRate": 0,
             "MaxUpgradeLevel": 2}
        ]})");
    }
    // One minimal row for each of the five upgrades, the smallest catalogue that must load without
    // an error.
    std::string CompleteCatalogue() {
        return WriteAsset("complete.json", R"({"UpgradeConfigs": [
            {"Upgradable": "PLAYER_SPEED", "StartingCost": 10}, {"Upgradable": "STACK_CAPACITY", "StartingCost": 10},
            {"Upgradable": "HELPER", "StartingCost": 10}, {"Upgradable": "HELPER_TWO", "StartingCost": 10},
            {"Upgradable": "HELPER_THREE", "StartingCost": 10}
        ]})");
    }
    // Keeps the order of sending, which the ElementsAre checks compare as well as the ids.
    std::vector<std::string> SentIds() const {
        std::vector<std::string> ids;
        for (auto& e : analytics->events)
            ids.push_back(e.id);
        return ids;
    }
};

TEST_F(UpgradeCatalogueTest, ShippedCatalogueHasOneValidRowPerUpgrade) {
    UpgradeData data;
    std::string error;
    ASSERT_TRUE(UpgradeData::Load(Paths::AssetsDir() / "data/upgrades.json", data, &error)) << error;
    // As many rows as enum values, together with HasConfigFor for each value below, leaves no room
    // for a missing or doubled row.
    ASSERT_EQ(data.UpgradeConfigs.size(), static_cast<size_t>(EnumCount<Upgradable>()));
    test::GameScene game = BuildGameScene();
    for (int i = 0; i < EnumCount<Upgradable>(); ++i) {
        auto u = static_cast<Upgradable>(i);
        EXPECT_TRUE(game.upgrades->HasConfigFor(u)) << EnumName(u);
        // Checked after the conversion to whole coins, because a cost such as 0.9 is above zero
        // but would be sold for 0.
        EXPECT_GT(CostFunctions::ToWholeCoins(game.upgrades->GetCostOfUpgradeFor(u)), 0) << EnumName(u);
        // Levels start at 1, so a maximum below 2 would leave nothing to buy.
        EXPECT_GE(game.upgrades->ConfigForUpgradable(u).MaxUpgradeLevel, 2) << EnumName(u);
    }
}

TEST_F(UpgradeCatalogueTest, RowsTakeTheirDefaultsAndPricesFollowTheCurrentLevel) {
    test::GameScene game = BuildGameScene(true, TestCatalogue());
    UpgradeManager& m = *game.upgrades;
    // The HELPER row sets only StartingCost, so the growth values and the maximum read here are
    // the defaults.
    const UpgradeData::Config& helper = m.ConfigForUpgradable(Upgradable::HELPER);
    EXPECT_TRUE(helper.HasCost);
    EXPECT_EQ(helper.GrowthFunction, GrowthFunction::Exponential);
    EXPECT_FLOAT_EQ(helper.GrowthRate, 1.f);
    EXPECT_EQ(helper.LinearRate, 10);
    EXPECT_EQ(helper.MaxUpgradeLevel, 10);

    struct Case {
        Upgradable upgrade;
        std::vector<float> pricesByPurchase; // at level 1, 2, 3, ...
    };
    // Exponential prices are cost x rate^level and grow from level 1 on: 10 x 1.5 = 15, then 10 x
    // 1.5^2 = 22.5. Linear ones add the rate per level above the first: 100, then 100 + 10 = 110.
    const Case cases[] = {
        {Upgradable::PLAYER_SPEED, {15.f, 22.5f, 33.75f}},
        {Upgradable::STACK_CAPACITY, {100.f, 110.f, 120.f}},
        {Upgradable::HELPER, {40.f, 40.f, 40.f}}, // growth 1.0 keeps the starting cost
        {Upgradable::HELPER_TWO, {800.f, 800.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.upgrade));
        for (size_t i = 0; i < c.pricesByPurchase.size(); ++i) {
            // The price is read before the increment, so entry i belongs to level i + 1; a fresh
            // save starts at level 1.
            EXPECT_EQ(m.GetCurrentLevelForUpgradable(c.upgrade), static_cast<int>(i) + 1);
            EXPECT_FLOAT_EQ(m.GetCostOfUpgradeFor(c.upgrade), c.pricesByPurchase[i]);
            m.IncrementUpgradableLevel(c.upgrade);
        }
    }
    // The fraction is dropped: 22.5 becomes 22.
    EXPECT_EQ(CostFunctions::ToWholeCoins(22.5f), 22) << "shown and charged as 22";
}

TEST_F(UpgradeCatalogueTest, APurchaseIsInTheSaveFileAtOnceAndSurvivesACrash) {
    test::GameScene game = BuildGameScene(true, TestCatalogue());
    game.upgrades->IncrementUpgradableLevel(Upgradable::PLAYER_SPEED);
    // The stored entry and both payload getters of the manager must agree, or the shop could show
    // one level and save another.
    UpgradeManager::Payload stored = game.db->GetPayload("PLAYER_SPEED", UpgradeManager::Payload{});
    EXPECT_EQ(stored.CurrentLevel, 2);
    EXPECT_EQ(game.upgrades->PayloadForUpgradable(Upgradable::PLAYER_SPEED).CurrentLevel, 2);
    EXPECT_EQ(game.upgrades->GetCurrentPayloadOfUpgradable(Upgradable::PLAYER_SPEED).CurrentLevel, 2);
    // On disk before another frame, as durable as the coins the level cost (they are stored at once too).
    bool onDisk = false;
    // The key alone is not enough: the entry must also hold the new level. FindField is tested
    // before it is dereferenced.
    for (const auto& [key, value] : SaveFileOnDisk())
        onDisk |= key == "PLAYER_SPEED" && value.FindField("CurrentLevel") &&
                  value.FindField("CurrentLevel")->AsInt() == 2;
    EXPECT_TRUE(onDisk);
    // Other payloads keep the delayed write.
    game.db->SetPayload("ONBOARDING_STATE_KEY", UpgradeManager::Payload{7});
    // No frame has run since SetPayload, so finding the key here would mean that every payload is
    // written at once and not just the purchases.
    for (const auto& entry : SaveFileOnDisk())
        EXPECT_NE(entry.first, "ONBOARDING_STATE_KEY");

    // A crash: nothing more reaches the disk.
    SaveFile::SetWritesFrozen(true);
    // The engine goes while writes are frozen, so anything its teardown might save is dropped.
    // They are released afterwards so that the next run can write again.
    engine.reset();
    SaveFile::SetWritesFrozen(false);
    Restart();
    game = BuildGameScene(true, TestCatalogue());
    EXPECT_EQ(game.upgrades->GetCurrentLevelForUpgradable(Upgradable::PLAYER_SPEED), 2);
    // Level 2 costs 10 x 1.5^2 = 22.5, so the price follows the restored level without being
    // stored itself.
    EXPECT_FLOAT_EQ(game.upgrades->GetCostOfUpgradeFor(Upgradable::PLAYER_SPEED), 22.5f);
    EXPECT_TRUE(analytics->events.empty()) << "restoring levels reports nothing";
}

TEST_F(UpgradeCatalogueTest, BrokenCataloguesAreRejectedWithTheFileAndField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Rule violations are matched with file, row index and field. The unknown upgrade and the
    // unknown field are matched by the offending name alone, and the last entry is cut off in the
    // middle of the array.
    const Case cases[] = {
        {R"({"UpgradeConfigs": [{"Upgradable": "HELPER"}, {"Upgradable": "HELPER"}]})",
         "upgrades-bad.json: UpgradeConfigs[1].Upgradable: HELPER is already described by UpgradeConfigs[0]"},
        {R"({"UpgradeConfigs": [{"Upgradable": "HELPER", "StartingCost": -5}]})",
         "upgrades-bad.json: UpgradeConfigs[0].StartingCost: must not be negative"},
        {R"({"UpgradeConfigs": [{"Upgradable": "HELPER", "GrowthRate": 0}]})",
         "upgrades-bad.json: UpgradeConfigs[0].GrowthRate: must be above 0"},
        {R"({"UpgradeConfigs": [{"Upgradable": "HELPER", "LinearRate": -1}]})",
         "upgrades-bad.json: UpgradeConfigs[0].LinearRate: must not be negative"},
        {R"({"UpgradeConfigs": [{"Upgradable": "HELPER_FOUR"}]})", "HELPER_FOUR"},
        {R"({"UpgradeConfigs": [{"Upgradable": "HELPER", "Price": 3}]})", "Price"},
        {R"({"UpgradeConfigs": [)", "upgrades-bad.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        UpgradeData data;
        // One row is put in beforehand so that a changed target shows: clearing it early would
        // leave 0 rows, and keeping both HELPER rows of the first case would leave 2.
        data.UpgradeConfigs.resize(1);
        std::string error;
        EXPECT_FALSE(UpgradeData::Load(WriteAsset("upgrades-bad.json", c.json), data, &error));
        EXPECT_THAT(error, HasSubstr(c.message));
        EXPECT_EQ(data.UpgradeConfigs.size(), 1u) << "the target is left untouched";
    }
}

TEST_F(UpgradeCatalogueTest, ABrokenOrIncompleteCatalogueStopsTheGameNamingFileAndField) {
    struct Case {
        const char* what;
        // A std::string, since these paths are built at run time and a pointer into a temporary
        // would dangle.
        std::string asset;
        const char* message;
    };
    // The files are written while this array is initialised, before the first Restart, so the test
    // directory has to keep its contents across restarts.
    const Case cases[] = {
        {"missing", (Dir() / "missing.json").string(), "missing.json: cannot open"},
        {"a bad field",
         WriteAsset("upgrades-typo.json",
                    R"({"UpgradeConfigs": [{"Upgradable": "HELPER", "StartingCost": "lots"}]})"),
         "upgrades-typo.json: UpgradeConfigs: [0]: StartingCost"},
        {"a missing row", TestCatalogue(), "upgrades.json: UpgradeConfigs: no row for HELPER_THREE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The error is asked of the engine, so each case starts over and cannot be answered by the
        // one before.
        Restart();
        test::GameScene game = BuildGameScene(true, c.asset);
        EXPECT_THAT(BrokenDataAssetError(*engine), HasSubstr(c.message));
        // What the game does in the frame before it stops: nothing is sold from a default row.
        EXPECT_FALSE(game.upgrades->HasConfigFor(Upgradable::HELPER_THREE));
    }
    // The counter-check: a complete catalogue must give an empty error, or the checks above would
    // prove little.
    Restart();
    BuildGameScene(true, CompleteCatalogue());
    EXPECT_EQ(BrokenDataAssetError(*engine), "");
}

// Listens as the player controller does: subscribes when enabled, reads the new level when told.
class SpeedListener : public Component {
    SHORELINE_COMPONENT_TYPE(SpeedListener)
public:
    // Needs the hub to exist already. The subscription is keyed by this, the same key OnDisable
    // removes.
    void OnEnable() override {
        GetUpgrades::Instance()->OnPlayerSpeedUpgradeEvent.Add(this, [this] {
            // The event carries no level, so the listener asks the hub; the new level must
            // therefore be stored before the event is raised.
            heard.push_back(GetUpgrades::Instance()->GetPlayerSpeedUpgradeLevel());
            sentBeforeMe = analytics->events.size();
        });
    }
    void OnDisable() override { GetUpgrades::Instance()->OnPlayerSpeedUpgradeEvent.Remove(this); }
    std::vector<int> heard;
    // Starts at a count the test does not expect, so a callback that never ran cannot pass for one
    // that saw 0 events.
    size_t sentBeforeMe = 99;
    MemoryAnalyticsSink* analytics = nullptr;
};

TEST_F(UpgradeCatalogueTest, NotificationsRaiseTheirEventThenReportThePurchase) {
    engine->BeginBatch();
    test::GameScene game = BuildGameScene(true, TestCatalogue());
    SpeedListener& listener = engine->CreateGameObject("Player").AddComponent<SpeedListener>();
    // Set before any notification, because the callback dereferences it.
    listener.analytics = analytics;
    engine->EndBatch();
    Frame();
    GetUpgrades& hub = *game.getUpgrades;

    // The increment only stores the level; the hub call raises the event and reports it. If both
    // raised it, the listener would have heard 2 twice.
    game.upgrades->IncrementUpgradableLevel(Upgradable::PLAYER_SPEED);
    hub.UpdatePlayerSpeedLevel();
    EXPECT_THAT(listener.heard, ElementsAre(2));
    EXPECT_EQ(listener.sentBeforeMe, 0u) << "the event comes before the analytics call";

    int capacity = 0, helpers = 0;
    hub.OnStackCapacityUpgradeEvent.Add(this, [&] { ++capacity; });
    for (Event<>* e :
         {&hub.OnHelperUpgradeEvent, &hub.OnHelperTWOUpgradeEvent, &hub.OnHelperTHREEUpgradeEvent})
        e->Add(this, [&] { ++helpers; });
    // Eleven steps from level 1 reach 12, beyond the default maximum of 10: the increment itself
    // does not stop at the maximum, so a caller that sells levels has to check it.
    for (int i = 0; i < 11; ++i)
        game.upgrades->IncrementUpgradableLevel(Upgradable::STACK_CAPACITY);
    // One call after eleven increments gives one event and one report, carrying the current level.
    hub.UpdateStackCapacityLevel();
    hub.UpdateHelperLevel();
    hub.UpdateHelperTWOLevel();
    hub.UpdateHelperTHREELevel();
    EXPECT_EQ(capacity, 1);
    EXPECT_EQ(helpers, 3);
    // Upgrade ids end in the level padded to three digits, while helper ids end in the helper's
    // number; the helpers are still at level 1 here.
    EXPECT_THAT(SentIds(), ElementsAre("upgrade_PLAYER_SPEED002", "upgrade_STACK_CAPACITY012",
                                       "Helper_HELPER 1", "Helper_HELPER 2", "Helper_HELPER 3"));

    // Deactivating the object runs OnDisable, so the next notification must not reach the
    // listener.
    listener.gameObject().SetActive(false);
    hub.UpdatePlayerSpeedLevel();
    EXPECT_THAT(listener.heard, ElementsAre(2)) << "a disabled listener has unsubscribed";
}

TEST_F(UpgradeCatalogueTest, LevelGettersReadTheCatalogueOfTheHub) {
    test::GameScene game = BuildGameScene(true, TestCatalogue());
    // The levels differ, 2 and 3 against 1 for the rest, so a getter reading the wrong helper
    // would show. HELPER_THREE counts its levels even though this catalogue has no row for it.
    game.upgrades->IncrementUpgradableLevel(Upgradable::HELPER_TWO);
    game.upgrades->IncrementUpgradableLevel(Upgradable::HELPER_THREE);
    game.upgrades->IncrementUpgradableLevel(Upgradable::HELPER_THREE);
    const GetUpgrades& hub = *game.getUpgrades;
    EXPECT_EQ(hub.GetPlayerSpeedUpgradeLevel(), 1);
    EXPECT_EQ(hub.GetStackCapacityUpgradeLevel(), 1);
    EXPECT_EQ(hub.GetHelperUpgradeLevel(), 1);
    EXPECT_EQ(hub.GetHelperTWOUpgradeLevel(), 2);
    EXPECT_EQ(hub.GetHelperTHREEUpgradeLevel(), 3);
}

// The shop popup as the catalogue sees it.
class FakePopup : public IPopupPanel {
    SHORELINE_COMPONENT_TYPE(FakePopup)
public:
    void ShowPopup() override { open = true; }
    void HidePopup() override { open = false; }
    bool open = false;
};

TEST_F(UpgradeCatalogueTest, ShopPopupOpensAndClosesThroughTheCatalogue) {
    test::GameScene game = BuildGameScene(true, TestCatalogue());
    FakePopup& popup = engine->CreateGameObject("Shop").AddComponent<FakePopup>();
    // No shop prefab is loaded in this test, so the panel that ShowPopup and HidePopup forward to
    // has to be assigned by hand.
    game.upgrades->m_BeachShopPanel = &popup;
    EXPECT_EQ(game.upgrades->GetBeachShopUpgradesPanel(), &popup);
    game.upgrades->ShowPopup(UpgradeManager::PanelType::UpgradeShop);
    EXPECT_TRUE(popup.open);
    game.upgrades->HidePopup(UpgradeManager::PanelType::UpgradeShop);
    EXPECT_FALSE(popup.open);
}

} // namespace
} // namespace shoreline
