// `save show` after playing the block scene: the bought blocks and the prices left, with what a fresh
// block reads as.
#include "core/MapBlockIds.h"
#include "map/MapFixture.h"
#include "support/SaveShow.h"

namespace shoreline::test {
namespace {

class MapSaveShowTest : public MapTest {
protected:
    std::string Row(const std::string& key) { return SaveShowRow(SaveShow(Dir()), key); }
};

TEST_F(MapSaveShowTest, ListsBoughtBlocksAndThePricesLeft) {
    Load();
    SetCoins(10000);
    StepOn("QuickTurn");
    Frames(80);
    StepOff();
    SetCoins(20);
    StepOn("UpgradeCounter");
    Frames(80); // 20 of 150 paid, then out of coins
    settings->Save();

    EXPECT_EQ(Row("QuickTurnMap"), "QuickTurnMap int 1");
    EXPECT_EQ(Row("UpgradeCounter"), "UpgradeCounter int 130");
    EXPECT_EQ(Row("UpgradeCounterMap"), "UpgradeCounterMap absent the game uses nothing (block not bought)");
    EXPECT_EQ(Row("UNLOCKED_FARMS_COUNT_KEY"), "UNLOCKED_FARMS_COUNT_KEY int 1");
    for (std::string_view id : kMapBlockIds)
        EXPECT_FALSE(Row(std::string(id) + "Map").empty()) << id;
}

} // namespace
} // namespace shoreline::test
