// The tutorial with the real map manager: buying "BlueCircleLesson" resumes the chain halted at its stop
// step, once, and a block bought before the stop step is reached still lets the chain go on there.
#include "OnboardingFixture.h"

#include "map/BaseMapBlock.h"
#include "map/MapManager.h"
#include "platform/data/SceneLoader.h"

namespace shoreline::test {
namespace {

class OnboardingMapTest : public OnboardingTest {
protected:
    void SetUp() override {
        OnboardingTest::SetUp();
        LoadMap();
    }
    void LoadMap() {
        SceneLoader loader(std::filesystem::path(SHORELINE_TEST_DIR) / ".." / "assets");
        std::string error;
        ASSERT_TRUE(loader.LoadScene(*engine, SHORELINE_TEST_DIR "/map/fixtures/map_blocks.json", error))
            << error;
        Frame();
    }
    void RestartWithMap() {
        RestartGame();
        LoadMap();
    }
    void Buy(const std::string& name) {
        engine->FindByPath(name)->GetComponent<BaseMapBlock>()->Unlock();
        Frames(2);
    }
    void PlayToTheStop() {
        for (size_t i = 0; i < 6; ++i) {
            Visit(i);
            RunFor(1.1f);
        }
    }
};

TEST_F(OnboardingMapTest, BuyingTheBlueCircleLessonResumesTheHaltedChainOnce) {
    PlayToTheStop();
    ASSERT_EQ(tut.manager->GetCurrentState(), (OnboardingManager::Payload{6, false}));
    Buy("QuickTurn");
    Buy("BlueConvertor");
    EXPECT_EQ(ShownMarker(), -1) << "other blocks do not resume the chain";
    Buy("BlueCircleLesson");
    EXPECT_EQ(settings->GetInt(SaveKeys::BlueConeCheck, 0), 1);
    EXPECT_EQ(ShownMarker(), 6);
    EXPECT_TRUE(ArrowShown());
    EXPECT_EQ(StoredPosition(), (OnboardingManager::Payload{6, true}));
    RestartWithMap();
    EXPECT_EQ(ShownMarker(), 6) << "the resumed step again after a restart";
    // Bought again after the settings store lost the block: the check is stored, so no second resume.
    Visit(6);
    settings->DeleteKey(SaveKeys::MapBlockBoughtKey("BlueCircleLesson"));
    engine->FindByPath("MapManager")->GetComponent<MapManager>()->DebugUnlockAllSurface();
    Frames(2);
    EXPECT_EQ(tut.manager->GetCurrentState(), (OnboardingManager::Payload{7, true}));
    EXPECT_EQ(ShownMarker(), 7);
}

TEST_F(OnboardingMapTest, BlockBoughtBeforeTheStopStepLetsTheChainGoOnThere) {
    Visit(0);
    Buy("QuickTurn");
    Buy("BlueConvertor");
    Buy("BlueCircleLesson"); // its one resume comes while the chain still runs
    EXPECT_EQ(settings->GetInt(SaveKeys::BlueConeCheck, 0), 1);
    EXPECT_EQ(ShownMarker(), 1);
    for (size_t i = 1; i < 6; ++i) {
        Visit(i);
        RunFor(1.1f);
    }
    EXPECT_EQ(ShownMarker(), 6);
    EXPECT_EQ(tut.manager->GetCurrentState(), (OnboardingManager::Payload{6, true}));
}

} // namespace
} // namespace shoreline::test
