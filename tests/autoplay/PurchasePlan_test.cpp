// The bot's buying priority on hand-made offers: what it saves for and what it buys first.
#include "autoplay/PurchasePlan.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace shoreline::test {
namespace {

using Obs = BotObservation;

Obs::ShopRow Row(Upgradable u, int price) {
    Obs::ShopRow r;
    r.upgradable = u;
    r.price = price;
    return r;
}

struct PlanCase {
    const char* name;
    int coins;
    std::vector<Obs::BlockOffer> blocks;
    std::vector<Obs::ShopRow> rows;
    std::vector<Obs::StationZone> zones;
    // What Next() names (0: nothing) and whether the coins pay for it now.
    Obs::Id expectId;
    std::optional<Upgradable> expectRow;
    bool affordable;
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

constexpr Obs::Id kShop = 900;

class PurchasePlanCases : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PurchasePlanCases, PicksTheOfferThePriorityNames) {
    const PlanCase& c = GetParam();
    Obs obs;
    obs.coins = c.coins;
    obs.blockOffers = c.blocks;
    obs.stationZones = c.zones;
    if (!c.rows.empty()) {
        obs.shop.present = true;
        obs.shop.id = kShop;
        obs.shop.rows = c.rows;
    }
    const std::optional<Purchase> next = PurchasePlan::Next(obs);
    if (c.expectId == 0) {
        EXPECT_FALSE(next.has_value());
        return;
    }
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->id, c.expectId);
    if (c.expectRow) {
        EXPECT_EQ(next->kind, PurchaseKind::ShopRow);
        EXPECT_EQ(next->upgradable, *c.expectRow);
    }
    EXPECT_EQ(PurchasePlan::Affordable(obs).has_value(), c.affordable);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, PurchasePlanCases,
    ::testing::Values(
        // Blocks go in sale order, not by price: the cheaper block later in the list waits.
        PlanCase{"SaleOrderBeforePrice", 500, {{1, {}, 400, 1}, {2, {}, 150, 3}}, {}, {}, 1, {}, true},
        // Short of the goal: save, even with coins for an offer too dear to come first.
        PlanCase{"SavesForTheGoal",
                 200,
                 {{1, {}, 250, 0}},
                 {Row(Upgradable::PLAYER_SPEED, 150)},
                 {},
                 1,
                 {},
                 false},
        // An upgrade at most half the goal's price comes first.
        PlanCase{"CheapSpeedFirst",
                 130,
                 {{1, {}, 400, 0}},
                 {Row(Upgradable::PLAYER_SPEED, 120)},
                 {},
                 kShop,
                 Upgradable::PLAYER_SPEED,
                 true},
        // A helper is worth a block: bought first at up to the goal's price.
        PlanCase{"HelperBeforeDearerBlock",
                 350,
                 {{1, {}, 400, 0}},
                 {Row(Upgradable::HELPER, 300)},
                 {},
                 kShop,
                 Upgradable::HELPER,
                 true},
        PlanCase{"HelperDearerThanBlockWaits",
                 350,
                 {{1, {}, 250, 0}},
                 {Row(Upgradable::HELPER, 300)},
                 {},
                 1,
                 {},
                 true},
        // Of several cheap offers the cheapest; a row at its maximum ("MAX") is never bought.
        PlanCase{"CheapestOfSeveral",
                 1000,
                 {{1, {}, 900, 0}},
                 {Row(Upgradable::PLAYER_SPEED, -1), Row(Upgradable::STACK_CAPACITY, 225)},
                 {{7, {}, 190, 2}},
                 7,
                 {},
                 true},
        // A station level only while it is small change next to the goal.
        PlanCase{"StationZoneTooDear", 1000, {{1, {}, 400, 0}}, {}, {{7, {}, 150, 1}}, 1, {}, true},
        // Every block bought: everything else, cheapest first.
        PlanCase{"AfterTheLastBlock",
                 100,
                 {},
                 {Row(Upgradable::HELPER_THREE, 1500), Row(Upgradable::PLAYER_SPEED, 700)},
                 {},
                 kShop,
                 Upgradable::PLAYER_SPEED,
                 false},
        PlanCase{"NothingLeft", 5000, {}, {Row(Upgradable::PLAYER_SPEED, -1)}, {}, 0, {}, false}),
    [](const ::testing::TestParamInfo<PlanCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace shoreline::test
