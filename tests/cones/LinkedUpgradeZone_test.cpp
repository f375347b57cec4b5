// The linked upgrade zone: prices per level from both curves, the pace of a payment, stepping off, running
// out, MAX, what survives a restart, what every commit of the coins holds, and the stations it sizes.
#include "cones/ConeSceneFixture.h"
#include "cones/LinkedUpgradeZone.h"
#include "core/SaveKeys.h"

#include <functional>
#include <optional>

namespace shoreline::test {
namespace {

const std::string kLevelKey = "KEY_TEST_ZONE_LEVEL";
const std::string kRemainingKey = "KEY_TEST_ZONE_REMAINING";

// Reads the settings file each time the ledger has committed a coin count, as a crash right then would
// leave it.
class DiskProbePanels : public ICurrencyPanels {
    SHORELINE_COMPONENT_TYPE(DiskProbePanels)
public:
    void EnableCurrencyPanelInLayout(Currencies) override {}
    // The callback may be empty, as it is while a test sets its starting coins, and such commits
    // go unchecked.
    void UpdateCurrencyText(Currencies, int) override {
        if (onCommit) onCommit();
    }
    std::function<void()> onCommit;
};

// The defaults give a zone with no stations, and naming just the cost type leaves both stations
// out.
struct Options {
    CostType cost = CostType::Exponential;
    bool withStorage = false;
    bool withConvertor = false;
};

class LinkedUpgradeZoneTest : public ConeSceneTest {
protected:
    // Keys, price curve, labels and stations are all set before End(), and one frame then runs, so
    // tests can read the labels at once. Calling it again after Restart() makes new objects and
    // replaces the pointers held by the fixture, so copies taken before the restart must not be
    // used.
    void Build(Options options = {}) {
        Begin();
        if (options.withStorage || options.withConvertor) {
            pool = &MakePool({ConeType::ORANGE, ConeType::BLUE});
            stack = MakeStack(4);
        }
        GameObject& go = engine->CreateGameObject("LinkedZone");
        costText = &engine->CreateGameObject("Cost", &go.transform()).AddComponent<Text>();
        levelText = &engine->CreateGameObject("Level", &go.transform()).AddComponent<Text>();
        marker = &engine->CreateGameObject("Marker", &go.transform()).transform();
        marker->localScale = glm::vec3(2.f, 1.f, 2.f);
        zone = &go.AddComponent<LinkedUpgradeZone>();
        zone->KEY_UPRGADE_ITEM_NAME = kLevelKey;
        zone->KEY_UPRGADE_ITEM_REMAINING_COST = kRemainingKey;
        zone->m_CostType = options.cost;
        zone->m_CostText = costText;
        zone->m_UpgradeLevelText = levelText;
        zone->m_ZoneUI = marker;
        if (options.withStorage) {
            storage = MakeStorage(8, 40);
            // Storage and convertor refer to the same zone, so one purchase raises both.
            storage.storage->m_LinkedUpgradeZone = Ref<IZone>(*zone);
        }
        if (options.withConvertor) {
            convertor = MakeConvertor(ConeType::BLUE, 0.1f, 0.2f, 50);
            convertor.machine->m_LinkedUpgradeZone = Ref<IZone>(*zone);
        }
        End();
        Frame();
    }
    void SetCoins(int n) { scene.currency->SetCurrencyCount(Currencies::COINS, n); }
    // Stands on the zone until the payment stops (or `seconds` pass), then steps off.
    void Stand(float seconds = 3.f) {
        zone->BeginZoneInteraction();
        for (int i = 0; i < static_cast<int>(seconds / kDt) && zone->IsInteractionOngoing(); ++i)
            Frame();
        zone->EndZoneInteraction();
    }
    // Tells a missing key from a stored 0, which matters because the tests expect the remaining
    // price to be removed once a level is paid.
    std::optional<int> Stored(const std::string& key) const {
        return settings->HasKey(key) ? std::optional<int>(settings->GetInt(key)) : std::nullopt;
    }

    LinkedUpgradeZone* zone = nullptr;
    Text* costText = nullptr;
    Text* levelText = nullptr;
    Transform* marker = nullptr;
    ConePool* pool = nullptr;
    StackRig stack;
    StorageRig storage;
    ConvertorRig convertor;
};

TEST_F(LinkedUpgradeZoneTest, PricesPerLevelFromTheCurveUpToMax) {
    struct Case {
        CostType cost;
        std::vector<int> prices; // of levels 1..4
    };
    // The exponential prices fit 100 x 1.25 to the power of the level with the fraction dropped:
    // 125, 156.25, 195.3 and 244.1. The linear ones fit 100 + 10 x (level - 1).
    for (const Case& c :
         {Case{CostType::Exponential, {125, 156, 195, 244}}, Case{CostType::Linear, {100, 110, 120, 130}}}) {
        SCOPED_TRACE(EnumName(c.cost));
        // Both curves run in one test body, so the fixture is rebuilt between them. The second
        // curve expects to start at level 1, not at the MAX the first one reached.
        TearDown();
        SetUp();
        Build({c.cost});
        int upgrades = 0;
        zone->OnItemUpgradedEvent.Add(this, [&] { ++upgrades; });
        SetCoins(10000);
        int coins = 10000;
        for (int level = 1; level <= 4; ++level) {
            EXPECT_EQ(zone->GetLevelOfUpgrade(), level);
            EXPECT_EQ(levelText->text, "Lvl \n" + std::to_string(level));
            EXPECT_EQ(costText->text, std::to_string(c.prices[static_cast<size_t>(level - 1)]));
            // One visit buys one level, so four visits lead from level 1 to level 5. The four
            // prices add up to 720 at most, so the coins never run short.
            Stand();
            coins -= c.prices[static_cast<size_t>(level - 1)];
            EXPECT_EQ(Coins(), coins) << "level " << level << " costs its price exactly";
            EXPECT_EQ(upgrades, level);
        }
        EXPECT_EQ(zone->GetLevelOfUpgrade(), 5);
        EXPECT_EQ(levelText->text, "Lvl \n5");
        EXPECT_EQ(costText->text, "MAX");
        EXPECT_FALSE(zone->CanBeUpgraded());
        Stand();
        EXPECT_EQ(Coins(), coins) << "a maxed zone takes nothing";
        EXPECT_EQ(upgrades, 4);
        EXPECT_FALSE(Stored(kRemainingKey).has_value());
    }
}

TEST_F(LinkedUpgradeZoneTest, PaysAfterTheDelayInAboutTheStepCountOfFramesAndOneLevelPerVisit) {
    Build();
    SetCoins(1000);
    zone->BeginZoneInteraction();
    EXPECT_NEAR(marker->localScale.x, 2.f, 1e-4f);
    std::vector<int> shares;
    float firstPaid = -1.f;
    const float entered = Time::time();
    // Runs well past the end of the payment on purpose: 875 coins are left, enough for the 156 of
    // the next level, so a second purchase would show up as extra shares.
    for (int i = 0; i < 120; ++i) {
        const int before = Coins();
        Frame();
        // Records only frames in which coins were taken, so the size of the list is the number of
        // paying frames.
        if (Coins() != before) {
            if (firstPaid < 0.f) firstPaid = Time::time() - entered;
            shares.push_back(before - Coins());
        }
    }
    EXPECT_GT(firstPaid, zone->m_InteractionStartDelay);
    // Payment starts on a whole frame, so the first share may come a little after the delay, but
    // less than two frames late.
    EXPECT_LT(firstPaid, zone->m_InteractionStartDelay + 2 * kDt);
    ASSERT_EQ(shares.size(), 21u) << "125 coins: 6 a frame for 20 frames, then 5";
    EXPECT_EQ(shares.front(), 6);
    EXPECT_EQ(shares.back(), 5);
    EXPECT_EQ(zone->GetLevelOfUpgrade(), 2) << "staying on does not buy the next level";
    EXPECT_NEAR(marker->localScale.x, 2.5f, 1e-3f) << "the marker stays enlarged until the player leaves";
    zone->EndZoneInteraction();
    Seconds(0.5f);
    EXPECT_NEAR(marker->localScale.x, 2.f, 1e-3f);
}

TEST_F(LinkedUpgradeZoneTest, SteppingOffOrRunningOutKeepsThePriceLeftAcrossARestart) {
    Build();
    SetCoins(50);
    zone->BeginZoneInteraction();
    Seconds(0.2f);
    zone->EndZoneInteraction();
    EXPECT_EQ(Coins(), 50) << "off before the delay: nothing paid";
    // The full price is stored although no coin was spent, so a stored price does not by itself
    // mean that a payment has begun.
    EXPECT_EQ(Stored(kRemainingKey), 125);

    // The visit ends early when the 50 coins are gone, leaving 125 - 50 = 75 to pay.
    Stand();
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(costText->text, "75");
    EXPECT_EQ(Stored(kRemainingKey), 75);
    zone->BeginZoneInteraction();
    EXPECT_FALSE(zone->IsInteractionOngoing()) << "no coins, no payment";
    zone->EndZoneInteraction();

    Restart();
    Build();
    EXPECT_EQ(costText->text, "75");
    EXPECT_EQ(zone->GetLevelOfUpgrade(), 1);
    // Only the 75 left over is charged, not a new 125, so 25 of the 100 coins remain.
    SetCoins(100);
    Stand();
    EXPECT_EQ(Coins(), 25);
    EXPECT_EQ(zone->GetLevelOfUpgrade(), 2);
    EXPECT_FALSE(Stored(kRemainingKey).has_value());

    // With the remaining price removed by the upgrade, the second restart has only the level to go
    // on and must take 156 from the curve.
    Restart();
    Build();
    EXPECT_EQ(zone->GetLevelOfUpgrade(), 2);
    EXPECT_EQ(levelText->text, "Lvl \n2");
    EXPECT_EQ(costText->text, "156");
}

TEST_F(LinkedUpgradeZoneTest, EveryCommitOfTheCoinsHoldsThePriceLeftAndTheLevelWithThem) {
    Build();
    auto& probe = engine->CreateGameObject("Probe").AddComponent<DiskProbePanels>();
    scene.currency->m_InventoryManager = &probe;
    SetCoins(300);
    // What a crash at each commit would keep: coins spent must equal the price paid off.
    int commits = 0;
    // Set after the 300 coins are in place, so that first commit is not counted. Three shares of 6
    // should leave 282 coins and a price of 107 on disk, and both sides come to 18. If the coins
    // were saved before the price, a crash between the two would lose them.
    probe.onCommit = [&] {
        ++commits;
        const auto disk = SettingsOnDisk();
        const int coins = IntIn(disk, SaveKeys::CurrencyCountKey("COINS")).value_or(0);
        // A missing level counts as 1, since the key may not exist before the first upgrade.
        const int level = IntIn(disk, kLevelKey).value_or(1);
        const std::optional<int> remaining = IntIn(disk, kRemainingKey);
        int paid = 0;
        if (level == 2)
            paid = 125 + (remaining ? 156 - *remaining : 0);
        else if (remaining)
            paid = 125 - *remaining;
        EXPECT_EQ(300 - coins, paid) << "commit " << commits << ": level " << level << ", remaining "
                                     << (remaining ? std::to_string(*remaining) : "none");
    };
    Stand();
    EXPECT_EQ(zone->GetLevelOfUpgrade(), 2);
    // At 6 coins a frame the price takes 21 payments, so fewer commits would mean that some went
    // unseen.
    EXPECT_GT(commits, 20);
    // A second visit pays part of the next level and is cut short by a crash-like restart.
    zone->BeginZoneInteraction();
    Seconds(0.45f);
    ASSERT_TRUE(zone->IsInteractionOngoing());
    probe.onCommit = nullptr;
    // Falls back to -1, which no real coin count can match in the check after the restart.
    const int coinsBefore = IntIn(SettingsOnDisk(), SaveKeys::CurrencyCountKey("COINS")).value_or(-1);
    // Nothing the closing session saves can reach the disk, so the restart finds what a crash
    // would have left. Writes are allowed again before the new session is built.
    SettingsStore::SetWritesFrozen(true);
    Restart();
    SettingsStore::SetWritesFrozen(false);
    Build();
    EXPECT_EQ(Coins(), coinsBefore);
    // After the first level 175 coins were left, so whatever is missing from them went into the
    // 156. With 145 coins on disk, 30 were paid and 126 remain.
    EXPECT_EQ(zone->RemainingCoinValue(), 156 - (300 - 125 - coinsBefore));
}

TEST_F(LinkedUpgradeZoneTest, CoinsThatArriveDuringAPaymentAreKept) {
    Build();
    SetCoins(60);
    zone->BeginZoneInteraction();
    for (int i = 0; i < 90 && zone->IsInteractionOngoing(); ++i) {
        // The first 60 coins cannot cover 125, so the level is reached only if this income is
        // used. A payment that wrote back a coin count remembered from its start would wipe out
        // the 100.
        if (i == 25) scene.currency->IncrementCurrencyCountBy(Currencies::COINS, 100); // a cash counter pays
        Frame();
    }
    zone->EndZoneInteraction();
    EXPECT_EQ(zone->GetLevelOfUpgrade(), 2);
    EXPECT_EQ(Coins(), 60 + 100 - 125);
}

TEST_F(LinkedUpgradeZoneTest, APurchaseRaisesTheStorageAndConvertorCapacities) {
    Build({CostType::Exponential, true, true});
    ASSERT_EQ(storage.storage->MaxCapacity(), 8);
    ASSERT_EQ(convertor.machine->MaxDropCapacity(), 10);
    SetCoins(1000);
    Stand();
    EXPECT_EQ(storage.storage->MaxCapacity(), 16);
    EXPECT_EQ(convertor.machine->MaxDropCapacity(), 20);
    EXPECT_EQ(convertor.label->text, "0/20");
    // Gives the 8 new places 0.1 s each, plus a second before and 0.2 s to spare, 2 s in all.
    Seconds(1.f + 0.1f * 8 + 0.2f);
    EXPECT_EQ(storage.storage->ConesInStorage().size(), 16u);

    // Both read the stored level at their start after a restart.
    Restart();
    Build({CostType::Exponential, true, true});
    EXPECT_EQ(storage.storage->MaxCapacity(), 16);
    // Checked after the single frame that Build() runs, so the storage must start full at its
    // upgraded size, with no time to refill from 8.
    EXPECT_EQ(storage.storage->ConesInStorage().size(), 16u);
    EXPECT_EQ(convertor.machine->MaxPickupCapacity(), 20);
}

} // namespace
} // namespace shoreline::test
