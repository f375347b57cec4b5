// The map manager in the small block scene: restoring bought blocks at start, what a purchase records and
// sets off (count, camera shot by id, analytics, the tutorial check), and the debug unlock.
#include "map/MapFixture.h"
#include "platform/audio/Audio.h"

namespace shoreline::test {
namespace {

class MapManagerTest : public MapTest {
protected:
    // Pays a block in full by standing on its trigger.
    void Buy(const std::string& block) {
        SetCoins(Coins() + 10000);
        StepOn(block);
        for (int i = 0; i < 120 && !Block(block).HasBeenUnlocked(); ++i)
            Frame();
        ASSERT_TRUE(Block(block).HasBeenUnlocked()) << block;
        StepOff();
        Frame();
    }
    std::optional<Cameras> Shot() { return CameraManager::Instance()->CurrentCamera(); }
};

TEST_F(MapManagerTest, AFreshSaveRestoresNothingButStillBuildsTheSurface) {
    Load();
    EXPECT_TRUE(Nav().HasSurface());
    EXPECT_EQ(Nav().lastBuild().tilesKept, 0) << "built from nothing after the surface was cleared";
    EXPECT_TRUE(PathExists({-5.f, 0.f, 0.f}, {5.f, 0.f, 5.f}));
    EXPECT_FALSE(PathExists({0.f, 0.f, 0.f}, {-20.f, 0.f, 6.f}));
    EXPECT_FALSE(settings->HasKey(MapManager::UNLOCKED_FARMS_COUNT_KEY));
}

TEST_F(MapManagerTest, BoughtBlocksAreRestoredWithoutAnimationOrReactions) {
    Load();
    Buy("QuickTurn");
    Buy("UpgradeCounter");
    ASSERT_EQ(settings->GetInt(MapManager::UNLOCKED_FARMS_COUNT_KEY, 0), 2);
    Audio::ClearPlayed();
    RestartAndLoad();
    analytics->events.clear();
    EXPECT_EQ(Audio::PlayedCount(Sound::BlockOpen), 0) << "no fanfare for a restore";

    for (const char* id : {"QuickTurn", "UpgradeCounter"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Block(id).HasBeenUnlocked());
        EXPECT_TRUE(Active(std::string(id) + "/Display"));
        EXPECT_FALSE(Active(std::string(id) + "/Sign"));
        EXPECT_FALSE(Active(std::string(id) + "/Trigger"));
        EXPECT_FALSE(Active(std::string(id) + "/Trigger/Marker"));
        EXPECT_FLOAT_EQ(Object(std::string(id) + "/Display/Station").transform().localScale.x, 1.f)
            << "no pop-in";
        EXPECT_FALSE(Tweens::IsTweening(Object(std::string(id) + "/Display/Station").transform()));
    }
    EXPECT_TRUE(Active("BlueConvertor/Trigger")) << "a restored block readies its connected blocks";
    EXPECT_FALSE(Active("BlueCircleLesson/Trigger"));
    EXPECT_TRUE(PathExists({0.f, 0.f, 0.f}, {20.f, 0.f, 6.f})) << "the one build at start covers them";
    EXPECT_TRUE(PathExists({0.f, 0.f, 0.f}, {-20.f, 0.f, 6.f}));
    EXPECT_EQ(settings->GetInt(MapManager::UNLOCKED_FARMS_COUNT_KEY, 0), 2) << "restores do not count";
    EXPECT_EQ(analytics->events.size(), 0u);
    EXPECT_EQ(Shot(), Cameras::DefaultCamera);
    EXPECT_FALSE(CameraManager::Instance()->HasPendingSwitchBack());
}

// A block restored later in the list than the block that readies it still hides its trigger, and the
// other way round.
TEST_F(MapManagerTest, RestoreOrderDoesNotMatterForConnectedBlocks) {
    Load();
    settings->SetInt("BlueConvertorMap", 1);
    settings->SetInt("QuickTurnMap", 1);
    RestartAndLoad();
    EXPECT_FALSE(Active("QuickTurn/Trigger"));
    EXPECT_FALSE(Active("BlueConvertor/Trigger"));
    EXPECT_TRUE(Active("BlueCircleLesson/Trigger"));
    EXPECT_TRUE(PathExists({0.f, 0.f, 0.f}, {40.f, 0.f, 6.f}));
}

struct PurchaseCase {
    const char* block;
    std::optional<Cameras> shot;
};

TEST_F(MapManagerTest, APurchaseRecordsCountsShowsItsShotAndReportsTheZone) {
    Load();
    const std::vector<PurchaseCase> cases = {
        {"UpgradeCounter", std::nullopt},
        {"QuickTurn", Cameras::BlueConvertorCamera},
        {"BlueConvertor", Cameras::BlueFIrstLessonCamera},
        {"BlueCircleLesson", std::nullopt},
    };
    int count = 0;
    for (const PurchaseCase& c : cases) {
        SCOPED_TRACE(c.block);
        SetCoins(10000);
        StepOn(c.block);
        std::optional<Cameras> shotAtPurchase;
        for (int i = 0; i < 120 && !Block(c.block).HasBeenUnlocked(); ++i) {
            Frame();
            if (Block(c.block).HasBeenUnlocked()) shotAtPurchase = Shot();
        }
        ASSERT_TRUE(Block(c.block).HasBeenUnlocked());
        ++count;
        EXPECT_EQ(settings->GetInt(std::string(c.block) + "Map", 0), 1);
        EXPECT_EQ(IntIn(SettingsOnDisk(), std::string(c.block) + "Map"), 1)
            << "in the commit of the last coins";
        EXPECT_EQ(settings->GetInt(MapManager::UNLOCKED_FARMS_COUNT_KEY, 0), count);
        EXPECT_EQ(ZoneEvents(c.block), 1);
        EXPECT_EQ(shotAtPurchase.value_or(Cameras::DefaultCamera), c.shot.value_or(Cameras::DefaultCamera));
        StepOff();
        // The shot holds 2 s of real time, then the default view returns.
        Frames(110);
        if (c.shot) {
            EXPECT_EQ(Shot(), c.shot);
        }
        Frames(20);
        EXPECT_EQ(Shot(), Cameras::DefaultCamera);
        EXPECT_TRUE(Active("camDefault"));
    }
    const AnalyticsEvent& last = analytics->events.back();
    EXPECT_EQ(last.kind, AnalyticsEvent::Kind::Progression);
    EXPECT_EQ(last.status, ProgressionStatus::Complete);
    EXPECT_EQ(last.id, "Zone_ BlueCircleLesson");
}

TEST_F(MapManagerTest, BuyingTheBlueCircleLessonSetsItsTutorialCheckOnce) {
    Load();
    EXPECT_FALSE(settings->HasKey(MapManager::BLUE_CONE_CHECK_KEY));
    Buy("QuickTurn");
    Buy("BlueConvertor");
    EXPECT_FALSE(settings->HasKey(MapManager::BLUE_CONE_CHECK_KEY)) << "only that block sets it";
    Buy("BlueCircleLesson");
    EXPECT_EQ(settings->GetInt(MapManager::BLUE_CONE_CHECK_KEY, 0), 1);
    // Restoring it does not touch the check; an erased purchase bought again leaves the key as it was.
    settings->SetInt(MapManager::BLUE_CONE_CHECK_KEY, 7);
    RestartAndLoad();
    EXPECT_EQ(settings->GetInt(MapManager::BLUE_CONE_CHECK_KEY, 0), 7);
    settings->DeleteKey("BlueCircleLessonMap");
    Map().DebugUnlockAllSurface();
    EXPECT_EQ(settings->GetInt("BlueCircleLessonMap", 0), 1);
    EXPECT_EQ(settings->GetInt(MapManager::BLUE_CONE_CHECK_KEY, 0), 7);
}

// Every block opened in one frame: one count each, and the overlapping shots fall back to the default.
TEST_F(MapManagerTest, DebugUnlockOpensEveryBlockNotBoughtYetAndTheViewReturns) {
    Load();
    Buy("UpgradeCounter");
    analytics->events.clear();
    Map().DebugUnlockAllSurface();
    for (const char* id : {"UpgradeCounter", "QuickTurn", "BlueConvertor", "BlueCircleLesson"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Block(id).HasBeenUnlocked());
        EXPECT_FALSE(Active(std::string(id) + "/Trigger"));
        EXPECT_EQ(settings->GetInt(std::string(id) + "Map", 0), 1);
    }
    EXPECT_EQ(ZoneEvents("UpgradeCounter"), 0) << "a bought block is not bought again";
    EXPECT_EQ(settings->GetInt(MapManager::UNLOCKED_FARMS_COUNT_KEY, 0), 4);
    EXPECT_EQ(Shot(), Cameras::BlueFIrstLessonCamera) << "the latest shot is live";
    EXPECT_TRUE(PathExists({0.f, 0.f, 0.f}, {60.f, 0.f, 6.f}));
    Frames(150);
    EXPECT_EQ(Shot(), Cameras::DefaultCamera);
    for (const char* cam : {"camBlueConvertor", "camBlueLesson", "camYellow"})
        EXPECT_FALSE(Active(cam)) << cam;
    EXPECT_TRUE(Active("camDefault"));
}

// A debug unlock before the first frame (a script's first line) is recorded like any other, and the
// restore at start then finds the blocks bought.
TEST_F(MapManagerTest, DebugUnlockBeforeTheFirstFrameIsRecorded) {
    Load(/*firstFrame=*/false);
    Map().DebugUnlockAllSurface();
    Frame();
    EXPECT_EQ(settings->GetInt(MapManager::UNLOCKED_FARMS_COUNT_KEY, 0), 4);
    EXPECT_EQ(settings->GetInt("BlueCircleLessonMap", 0), 1);
    EXPECT_TRUE(PathExists({0.f, 0.f, 0.f}, {60.f, 0.f, 6.f}));
    RestartAndLoad();
    EXPECT_TRUE(Block("BlueCircleLesson").HasBeenUnlocked());
}

} // namespace
} // namespace shoreline::test
