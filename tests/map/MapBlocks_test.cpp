// Map blocks in a small scene: buying by standing on the trigger (through the player's contacts), the
// price label, stepping off and restarting, the pop-in, connected blocks, and the ground becoming walkable.
#include "map/MapFixture.h"
#include "platform/audio/Audio.h"

#include <algorithm>

namespace shoreline::test {
namespace {

class MapBlocksTest : public MapTest {};

TEST_F(MapBlocksTest, AtStartLockedBlocksAreHiddenAndTheFirstTriggersShowTheirPrices) {
    Load();
    for (const char* id : {"UpgradeCounter", "QuickTurn", "BlueConvertor", "BlueCircleLesson"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Active(std::string(id) + "/Display"));
        EXPECT_FALSE(Active(std::string(id) + "/Surface"));
        EXPECT_TRUE(Active(std::string(id) + "/Sign"));
        EXPECT_FALSE(Block(id).HasBeenUnlocked());
        EXPECT_EQ(Block(id).CurrentStateOfMapBlock(), IMapBlock::MapState::HIDDEN);
    }
    EXPECT_TRUE(Active("QuickTurn/Trigger"));
    EXPECT_TRUE(Active("UpgradeCounter/Trigger"));
    EXPECT_FALSE(Active("BlueConvertor/Trigger"));
    EXPECT_EQ(PriceLabel("QuickTurn"), "100");
    EXPECT_EQ(PriceLabel("UpgradeCounter"), "150");
    EXPECT_TRUE(Nav().HasSurface());
}

// The whole purchase through the player's body on the trigger: delay, countdown, open, connected block.
TEST_F(MapBlocksTest, StandingOnTheTriggerPaysThePriceDownAndOpensTheBlock) {
    Load();
    SetCoins(1000);
    const glm::vec3 base{0.f, 0.f, 0.f}, inBlock{20.f, 0.f, 6.f};
    EXPECT_FALSE(PathExists(base, inBlock)) << "the block's ground is not walkable while locked";

    Audio::ClearPlayed();
    StepOn("QuickTurn");
    Frames(20); // inside the start delay
    EXPECT_TRUE(Payment("QuickTurn").IsInteractionOngoing());
    EXPECT_EQ(Coins(), 1000);
    EXPECT_EQ(PriceLabel("QuickTurn"), "100");
    EXPECT_GT(Object("QuickTurn/Trigger").transform().localScale.x, 1.f) << "the trigger grows while paying";

    std::vector<std::string> labels;
    for (int i = 0; i < 60 && !Block("QuickTurn").HasBeenUnlocked(); ++i) {
        Frame();
        labels.push_back(PriceLabel("QuickTurn"));
    }
    ASSERT_TRUE(Block("QuickTurn").HasBeenUnlocked());
    EXPECT_EQ(Coins(), 900);
    EXPECT_EQ(labels.back(), "0");
    EXPECT_NE(std::find(labels.begin(), labels.end(), "50"), labels.end()) << "the label counts down by 5s";

    EXPECT_TRUE(Active("QuickTurn/Display"));
    EXPECT_TRUE(Active("QuickTurn/Surface"));
    EXPECT_FALSE(Active("QuickTurn/Sign"));
    EXPECT_FALSE(Active("QuickTurn/Trigger"));
    EXPECT_FALSE(Active("QuickTurn/Trigger/Marker"));
    EXPECT_TRUE(Active("BlueConvertor/Trigger")) << "the connected block is ready for unlock";
    EXPECT_TRUE(Active("BlueConvertor/Trigger/Marker"));
    EXPECT_FALSE(Active("BlueCircleLesson/Trigger"));

    // Pop-in: the display objects start from nothing, bounce past their size and settle on it, with
    // the fanfare played once.
    Transform& station = Object("QuickTurn/Display/Station").transform();
    EXPECT_LT(station.localScale.x, 0.5f);
    float largest = 0.f;
    for (int i = 0; i < 30; ++i) {
        Frame();
        largest = std::max(largest, station.localScale.x);
    }
    EXPECT_GT(largest, 1.05f) << "the pop-in bounces";
    EXPECT_NEAR(station.localScale.x, 1.f, 1e-4f);
    EXPECT_EQ(Audio::PlayedCount(Sound::BlockOpen), 1);

    EXPECT_TRUE(PathExists(base, inBlock)) << "the opened ground is walkable at once";
    glm::vec3 onSurface;
    EXPECT_FALSE(Nav().SamplePosition({20.f, 0.f, 0.f}, 1.f, onSurface))
        << "the rebuild saw the block's obstacle at full size, not shrunk for the pop-in";
    EXPECT_FALSE(PathExists(base, {40.f, 0.f, 6.f}));
    EXPECT_EQ(settings->GetInt("QuickTurnMap", 0), 1);
    EXPECT_FALSE(settings->HasKey("QuickTurn")) << "no price is left over for a bought block";
}

TEST_F(MapBlocksTest, SteppingOnWithoutCoinsDoesNothing) {
    Load();
    StepOn("QuickTurn");
    Frames(90);
    EXPECT_FALSE(Payment("QuickTurn").IsInteractionOngoing());
    EXPECT_EQ(PriceLabel("QuickTurn"), "100");
    EXPECT_FLOAT_EQ(Object("QuickTurn/Trigger").transform().localScale.x, 1.f);
    EXPECT_FALSE(settings->HasKey("QuickTurn"));
}

TEST_F(MapBlocksTest, SteppingOffBeforeTheDelayPaysNothingAndShrinksTheTriggerBack) {
    Load();
    SetCoins(1000);
    StepOn("QuickTurn");
    Frames(15);
    StepOff();
    Frames(40);
    EXPECT_EQ(Coins(), 1000);
    EXPECT_FALSE(Payment("QuickTurn").IsInteractionOngoing());
    EXPECT_EQ(settings->GetInt("QuickTurn", -1), 100) << "the unchanged price is stored";
    EXPECT_NEAR(Object("QuickTurn/Trigger").transform().localScale.x, 1.f, 1e-4f);
}

// Coins that arrive while the player stands are kept: the ledger is charged, never overwritten.
TEST_F(MapBlocksTest, CoinsEarnedWhilePayingAreKept) {
    Load();
    SetCoins(30);
    StepOn("QuickTurn");
    Frames(34); // the delay and a few paying frames
    const int paidSoFar = 100 - std::stoi(PriceLabel("QuickTurn"));
    ASSERT_GT(paidSoFar, 0);
    scene.currency->IncrementCurrencyCountBy(Currencies::COINS, 500); // a customer pays meanwhile
    Frames(60);
    ASSERT_TRUE(Block("QuickTurn").HasBeenUnlocked());
    EXPECT_EQ(Coins(), 30 + 500 - 100);
}

TEST_F(MapBlocksTest, RunningOutOfCoinsKeepsThePriceLeftAndItSurvivesARestart) {
    Load();
    SetCoins(3);
    StepOn("QuickTurn");
    Frames(40);
    EXPECT_FALSE(Payment("QuickTurn").IsInteractionOngoing()) << "the payment ends when the coins do";
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(PriceLabel("QuickTurn"), "97");
    EXPECT_EQ(IntIn(SettingsOnDisk(), "QuickTurn"), 97) << "committed with the coins, not later";

    // Stepping off and on again with coins starts a new payment at the price left.
    StepOff();
    Frame();
    SetCoins(200);
    StepOn("QuickTurn");
    Frames(40);
    EXPECT_LT(std::stoi(PriceLabel("QuickTurn")), 97);
    StepOff();
    Frame();
    const std::string left = PriceLabel("QuickTurn");

    RestartAndLoad();
    EXPECT_EQ(PriceLabel("QuickTurn"), left);
    EXPECT_EQ(Payment("QuickTurn").TotalCost(), std::stoi(left));
    EXPECT_FALSE(Block("QuickTurn").HasBeenUnlocked());
}

} // namespace
} // namespace shoreline::test
