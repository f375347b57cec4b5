// The tutorial of the shipped game scene: its nine steps in the level's order, each marker on its station,
// the first over the cone storage with the arrow at start, and a step whose block is still closed waiting
// with its marker, arrow and text until the block opens.
#include "core/SaveKeys.h"
#include "onboarding/OnboardingArrow.h"
#include "onboarding/OnboardingInteraction.h"
#include "onboarding/OnboardingManager.h"
#include "platform/app/GameSession.h"
#include "platform/base/Paths.h"
#include "platform/data/Records.h"
#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/store/SaveFile.h"
#include "platform/ui/Text.h"
#include "support/ScopedGlobals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace shoreline::test {
namespace {

constexpr float kStep = 1.f / 60.f;

class OnboardingSceneTest : public ::testing::Test {
protected:
    void TearDown() override { session.reset(); }
    void StartGame() {
        session = std::make_unique<GameSession>(SessionOptions{dir.path(), Paths::AssetsDir(), 1, 0});
        ASSERT_TRUE(session->Start()) << session->error();
        Run(1.f); // boot, then the game scene
        manager = OnboardingManager::Instance();
        ASSERT_NE(manager, nullptr) << "the game scene is up with its tutorial";
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i)
            session->Step(kStep);
    }
    GameObject* Find(const std::string& path) { return session->engine().FindByPath(path); }
    OnboardingInteraction* Step(int i) {
        GameObject* marker = manager->m_OnboardingInteractions[static_cast<size_t>(i)].Get();
        return marker ? marker->GetComponent<OnboardingInteraction>() : nullptr;
    }
    bool ArrowShown() {
        GameObject* visual = Find("Player/OnboardingArrow/Visual");
        return visual && visual->activeInHierarchy();
    }
    std::string TextShown() {
        GameObject* box = Find("OnboardingPanel/Box");
        if (!box || !box->activeInHierarchy()) return "";
        return Find("OnboardingPanel/Box/Label")->GetComponent<Text>()->text;
    }

    InputScope input;
    TempDir dir{"onboarding-scene"};
    std::unique_ptr<GameSession> session;
    OnboardingManager* manager = nullptr;
};

TEST_F(OnboardingSceneTest, NineStepsInTheLevelsOrderEachOnItsStation) {
    StartGame();
    using T = OnboardingInteractionType;
    struct Expected {
        const char* id;
        T type;
        const char* station; // the marker's parent once the scene is up
    };
    const Expected expected[] = {
        {"PickCones", T::CONTINUE, "ConeStorage"},
        {"PlaceCones", T::CONTINUE, "Lane1"},
        {"PickCustomer", T::CONTINUE, "Customers/WaitingPoint"},
        {"DropCustomer", T::CONTINUE_DELAYED, "Lane1DropPoint"},
        {"CollectCash", T::CONTINUE, "Lane1CashCounter"},
        {"OpenNewArea", T::STOP, "QuickTurn"},
        {"ConvertCones", T::CONTINUE, "BlueConvertor/Content/DropZone"},
        {"PickBlueCones", T::CONTINUE, "BlueConvertor/Content/PickupZone"},
        {"PlaceBlueCones", T::STOP, "BlueCircleLesson/Content/BlueCircleLessonLane"},
    };
    ASSERT_EQ(manager->InteractionCount(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(expected[i].id);
        OnboardingInteraction* step = Step(i);
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->m_TutorialEventID, expected[i].id);
        EXPECT_EQ(step->m_InteractionType, expected[i].type);
        EXPECT_FALSE(step->m_StepText.empty());
        GameObject* station = Find(expected[i].station);
        ASSERT_NE(station, nullptr);
        EXPECT_EQ(step->transform().parent(), &station->transform());
        EXPECT_EQ(step->m_ThisCollider.Get(), step->GetComponent<Collider>());
        EXPECT_EQ(step->gameObject().activeSelf(), i == 0) << "only the current marker is up";
    }
    EXPECT_EQ(Step(5)->m_ResumeOnMapBlock, "BlueCircleLesson");
    EXPECT_EQ(Step(8)->m_ResumeOnMapBlock, "") << "the last stop ends the tutorial";
    // The QuickTurn trigger's step sits where the trigger is.
    const glm::vec3 trigger = Find("QuickTurn/QuickTurnTrigger")->transform().position();
    EXPECT_NEAR(glm::distance(Step(5)->transform().position(), trigger), 0.f, 0.01f);
}

TEST_F(OnboardingSceneTest, AFreshSaveShowsTheFirstMarkerOverTheStorageWithArrowAndText) {
    StartGame();
    GameObject& marker = Step(0)->gameObject();
    EXPECT_TRUE(marker.activeInHierarchy());
    const glm::vec3 storage = Find("ConeStorage")->transform().position();
    EXPECT_NEAR(marker.transform().position().x, storage.x, 1e-4f);
    EXPECT_NEAR(marker.transform().position().z, storage.z, 1e-4f);
    EXPECT_TRUE(ArrowShown());
    EXPECT_EQ(TextShown(), "Pick up cones");
    // The arrow at the player's feet points at the storage, west-south-west of the spawn.
    Transform& arrow = Find("Player/OnboardingArrow")->transform();
    glm::vec3 toStorage = storage - Find("Player")->transform().position();
    toStorage.y = 0.f;
    EXPECT_GT(glm::dot(arrow.forward(), glm::normalize(toStorage)), 0.999f);
}

TEST_F(OnboardingSceneTest, AStepWhoseBlockIsClosedWaitsUntilTheBlockOpens) {
    // A save at the blue convertor's step, with the settings store (and so the bought blocks) gone.
    {
        SaveFile file(dir / "gameData.es3");
        file.Set(std::string(SaveKeys::ONBOARDING_STATE_KEY), ToRecord(OnboardingManager::Payload{6, true}));
        ASSERT_TRUE(file.Write());
    }
    StartGame();
    GameObject& marker = Step(6)->gameObject();
    EXPECT_TRUE(marker.activeSelf());
    EXPECT_FALSE(marker.activeInHierarchy()) << "the block is not bought";
    EXPECT_TRUE(manager->CanPoint());
    EXPECT_FALSE(ArrowShown()) << "no arrow pointing at a closed plot";
    EXPECT_EQ(TextShown(), "");

    Find("BlueConvertor/Content")->SetActive(true); // what buying the block does
    Run(0.1f);
    EXPECT_TRUE(marker.activeInHierarchy());
    EXPECT_TRUE(ArrowShown());
    EXPECT_EQ(TextShown(), "Put cones in the machine");
}

} // namespace
} // namespace shoreline::test
