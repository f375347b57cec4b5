// Upgrade levels read back from a save that was damaged or edited: each reads as the nearest level the
// catalogue has, with one log line, so nothing computed from a level can overflow.
#include "core/CoreFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>

namespace shoreline {
namespace {

class StoredLevelsTest : public test::CoreTest {};

TEST_F(StoredLevelsTest, LevelsOutsideTheCatalogueReadAsTheNearestOne) {
    const std::filesystem::path catalogue = Dir() / "upgrades.json";
    std::ofstream(catalogue) << R"({"UpgradeConfigs": [
        {"Upgradable": "PLAYER_SPEED", "StartingCost": 10},
        {"Upgradable": "STACK_CAPACITY", "StartingCost": 100, "MaxUpgradeLevel": 6},
        {"Upgradable": "HELPER", "StartingCost": 40}]})";
    test::GameScene game = BuildGameScene(true, catalogue.string());
    game.db->SetPayload("STACK_CAPACITY", UpgradeManager::Payload{INT_MAX});
    game.db->SetPayload("PLAYER_SPEED", UpgradeManager::Payload{INT_MIN});
    game.db->SetPayload("HELPER", UpgradeManager::Payload{4});
    engine->SendApplicationFocus(false);

    Restart();
    game = BuildGameScene(true, catalogue.string());
    EXPECT_EQ(game.upgrades->GetCurrentLevelForUpgradable(Upgradable::STACK_CAPACITY), 6);
    EXPECT_EQ(game.upgrades->GetCurrentLevelForUpgradable(Upgradable::PLAYER_SPEED), 1);
    EXPECT_EQ(game.upgrades->GetCurrentLevelForUpgradable(Upgradable::HELPER), 4)
        << "a level in range is kept";
    int told = 0;
    for (const std::string& line : LogLines())
        told += line.find("stored level 2147483647 of STACK_CAPACITY read as 6") != std::string::npos;
    EXPECT_EQ(told, 1);
}

} // namespace
} // namespace shoreline
