// The map in the shipped game scene: every block wired in its order and chain, its trigger on the unlock
// layer with its price, the shots, and a purchase by standing that opens walkable ground.
#include "core/Currencies.h"
#include "core/CurrencyManager.h"
#include "core/GameSDK.h"
#include "core/MapBlockIds.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/DrivingLane.h"
#include "lessons/LaneMarkings.h"
#include "map/BaseMapBlock.h"
#include "map/MapManager.h"
#include "map/UnlockMapBlockSystem.h"
#include "map/UnlockTrigger.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/Collider.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"
#include "presentation/CameraManager.h"
#include "support/GameSessionFixture.h"

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shoreline::test {
namespace {

constexpr float kStep = 1.f / 60.f;

class GameSceneMapTest : public GameSessionTest {
protected:
    void SetUp() override {
        GameSessionTest::SetUp();
        if (HasFatalFailure()) return;
        map = session->engine().FindObjectOfType<MapManager>();
        ASSERT_NE(map, nullptr);
    }
    GameObject* Find(const std::string& path) { return session->engine().FindByPath(path); }
    BaseMapBlock* Block(std::string_view id) {
        GameObject* go = Find(std::string(id));
        return go ? go->GetComponent<BaseMapBlock>() : nullptr;
    }

    MapManager* map = nullptr;
};

TEST_F(GameSceneMapTest, EveryBlockIsListedInOrderAndChainedToTheNext) {
    std::vector<BaseMapBlock*> inScene = session->engine().FindObjectsOfType<BaseMapBlock>(true);
    ASSERT_EQ(inScene.size(), kMapBlockIds.size()) << "every block's keys are listed by save show";
    ASSERT_EQ(map->m_MapBlocks.size(), kMapBlockIds.size());
    for (size_t i = 0; i < kMapBlockIds.size(); ++i) {
        SCOPED_TRACE(std::string(kMapBlockIds[i]));
        ASSERT_NE(map->m_MapBlocks[i].Get(), nullptr);
        EXPECT_EQ(map->m_MapBlocks[i]->UniqueId(), kMapBlockIds[i]);
        BaseMapBlock* block = Block(kMapBlockIds[i]);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->UniqueId(), kMapBlockIds[i]);
        ASSERT_NE(block->m_UnlockSystem.Get(), nullptr);
        EXPECT_EQ(block->m_UnlockSystem->m_BaseMap.Get(), block);
        EXPECT_GT(block->m_UnlockSystem->m_BaseCost, 0);
        EXPECT_TRUE(block->m_DisplayParent && block->m_SurfaceCollider && block->m_PlaceholderCanvas);
        EXPECT_FALSE(block->m_TweenDisplayObject.empty());

        GameObject* trigger = block->m_UnlockTrigger.Get();
        ASSERT_NE(trigger, nullptr);
        EXPECT_EQ(trigger->layer, 31);
        auto* unlock = trigger->GetComponent<UnlockTrigger>();
        ASSERT_NE(unlock, nullptr);
        EXPECT_EQ(unlock->m_MapBlock.Get(), block);
        auto* volume = trigger->GetComponent<Collider>();
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->isTrigger);
        ASSERT_NE(block->m_UnlockSystem->m_CostText.Get(), nullptr);
        EXPECT_EQ(block->m_UnlockSystem->m_CostText->text, std::to_string(block->m_UnlockSystem->m_BaseCost));

        // Each block readies the next; the first two are sold from the base.
        const bool sellsFromStart = i < 2;
        EXPECT_EQ(trigger->activeSelf(), sellsFromStart);
        if (i >= 2 && i + 1 < kMapBlockIds.size()) {
            ASSERT_EQ(block->m_ConnectedMapBlocks.size(), 1u);
            EXPECT_EQ(block->m_ConnectedMapBlocks[0]->UniqueId(), kMapBlockIds[i + 1]);
        }
    }
    EXPECT_EQ(Block("QuickTurn")->m_ConnectedMapBlocks.size(), 1u);
    EXPECT_TRUE(Block("UpgradeCounter")->m_ConnectedMapBlocks.empty());
    EXPECT_TRUE(Block("YellowFigureEightLesson")->m_ConnectedMapBlocks.empty());
}

TEST_F(GameSceneMapTest, TheShotsOfTheBlockTableHaveTheirCameras) {
    CameraManager* cameras = CameraManager::Instance();
    ASSERT_NE(cameras, nullptr);
    EXPECT_EQ(cameras->CurrentCamera(), Cameras::DefaultCamera);
    for (const char* block : {"QuickTurn", "BlueConvertor", "BlueUTurnLesson"}) {
        SCOPED_TRACE(block);
        const std::optional<Cameras> shot = MapManager::CameraShotFor(block);
        ASSERT_TRUE(shot.has_value());
        bool found = false;
        for (const CameraManager::Config& config : cameras->m_Configs)
            if (config.Camera == *shot && config.VCam) {
                found = true;
                EXPECT_FALSE(config.VCam->gameObject().activeSelf()) << "shots wait inactive";
            }
        EXPECT_TRUE(found);
    }
}

// Standing on QuickTurn's trigger in the real scene: the ground behind the rope is not walkable before, and a
// path from the spawn into the plot exists at once after the purchase.
TEST_F(GameSceneMapTest, BuyingQuickTurnByStandingOpensAPathIntoItsPlot) {
    NavigationWorld& nav = session->engine().GetModule<NavigationWorld>();
    const glm::vec3 spawn{0.f, 0.f, 0.f}, inPlot{24.f, 0.f, 8.f};
    // A query's end snaps onto the nearest ground, so "reaches" means the path ends at the point itself.
    auto reaches = [&](glm::vec3 to) {
        std::vector<glm::vec3> corners;
        return nav.CalculatePath(spawn, to, corners) && !corners.empty() &&
               glm::distance(corners.back(), to) < 0.5f;
    };
    EXPECT_FALSE(reaches(inPlot)) << "the roped-off plot is not walkable";

    const int price = Block("QuickTurn")->m_UnlockSystem->m_BaseCost;
    GameSDK::Instance()->CurrencyManager()->SetCurrencyCount(Currencies::COINS, price + 100);
    PlayerController* player = PlayerController::Instance();
    ASSERT_NE(player, nullptr);
    const glm::vec3 pad = Find("QuickTurn/QuickTurnTrigger")->transform().position();
    player->GetComponent<NavMeshAgent>()->Warp(pad);
    player->transform().SetPosition(pad);
    Run(0.3f);
    EXPECT_EQ(Block("QuickTurn")->m_UnlockSystem->RemainingCoinValue(), price) << "still inside the delay";
    Run(1.f);
    ASSERT_TRUE(Block("QuickTurn")->HasBeenUnlocked());
    EXPECT_EQ(GameSDK::Instance()->CurrencyManager()->GetCurrencyCount(Currencies::COINS), 100);
    EXPECT_TRUE(reaches(inPlot));
    EXPECT_EQ(SettingsStore::Instance()->GetInt("QuickTurnMap", 0), 1);
    EXPECT_TRUE(Find("BlueConvertor/BlueConvertorTrigger")->activeSelf());
}

// The zones of a block bought in play are touched like any other once its pop-in is over: their colliders
// entered the physics world at scale 0 and, until refreshed, met the player only at their very centre.
TEST_F(GameSceneMapTest, TheZonesOfABlockThatPoppedInAreTouched) {
    Block("QuickTurn")->Unlock();
    Run(2.f); // the pop-in and the camera shot are over
    GameObject* dropPoint = Find("QuickTurn/Content/QuickTurnLaneDropPoint");
    ASSERT_NE(dropPoint, nullptr);
    std::vector<Collider*> colliders;
    dropPoint->GetComponentsInChildren<Collider>(colliders);
    const Collider* zone = nullptr;
    for (const Collider* c : colliders)
        if (c->isTrigger) zone = c;
    ASSERT_NE(zone, nullptr) << "the drop point has no trigger zone";
    PlayerController* player = PlayerController::Instance();
    ASSERT_NE(player, nullptr);
    // Off the zone's centre: a zone left at its shrunk size still meets a player standing dead centre.
    glm::vec3 centre, halfExtents;
    glm::quat rotation;
    zone->GetWorldBox(centre, rotation, halfExtents);
    const glm::vec3 at = centre + rotation * glm::vec3(halfExtents.x * 0.6f, 0.f, 0.f);
    player->GetComponent<NavMeshAgent>()->Warp(at);
    player->transform().SetPosition(at);
    Run(0.2f);
    EXPECT_TRUE(session->engine().GetModule<PhysicsWorld>().AreTriggerPairOverlapping(
        *player->GetComponent<CapsuleCollider>(), *zone));
}

// Every lane stands on its asphalt pad, also the lane of a block bought in play: that lane starts during
// its block's pop-in, at scale 0, and a pad measured in world space then would shrink to its margin.
TEST_F(GameSceneMapTest, EveryLaneIsPavedUnderAllItsPlaceholders) {
    Block("QuickTurn")->Unlock();
    Run(2.f);
    int paved = 0;
    for (DrivingLane* lane : session->engine().FindObjectsOfType<DrivingLane>(false)) {
        SCOPED_TRACE(lane->gameObject().name);
        const LaneMarkings* marks = lane->GetComponent<LaneMarkings>();
        ASSERT_NE(marks, nullptr);
        ASSERT_TRUE(marks->HasPad());
        ++paved;
        for (const Ref<ConePlaceholder>& ref : lane->m_ConePlaceholdersInLane) {
            const glm::vec3 at = lane->transform().InverseTransformPoint(ref->transform().position());
            EXPECT_GT(at.x, marks->PadMin().x);
            EXPECT_LT(at.x, marks->PadMax().x);
            EXPECT_GT(at.z, marks->PadMin().y);
            EXPECT_LT(at.z, marks->PadMax().y);
        }
    }
    EXPECT_EQ(paved, 2) << "the base's lane and QuickTurn's";
}

} // namespace
} // namespace shoreline::test
