// The shipped marker, arrow and text-box prefabs in a small scene file: the first marker and the arrow on
// the player at start, the step's line readable on a large and a small window, a closed station's marker.
#include "core/CoreFixture.h"

#include "onboarding/OnboardingArrow.h"
#include "onboarding/OnboardingInteraction.h"
#include "onboarding/OnboardingManager.h"
#include "platform/base/Screen.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"

namespace shoreline::test {
namespace {

class OnboardingPrefabsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        Screen::SetSize(1280, 720);
        game = BuildGameScene();
        SceneLoader loader(std::filesystem::path(SHORELINE_TEST_DIR) / ".." / "assets");
        std::string error;
        ASSERT_TRUE(loader.LoadScene(*engine, SHORELINE_TEST_DIR "/onboarding/tutorial_fixture.json", error))
            << error;
        manager = OnboardingManager::Instance();
        ASSERT_TRUE(manager);
        Frame();
    }
    GameObject& Find(const std::string& path) const {
        GameObject* go = engine->FindByPath(path);
        EXPECT_TRUE(go) << path;
        return *go;
    }
    GameObject& Box() const { return Find("OnboardingPanel/Box"); }
    const Text& Label() const { return *Find("OnboardingPanel/Box/Label").GetComponent<Text>(); }

    GameScene game;
    OnboardingManager* manager = nullptr;
};

TEST_F(OnboardingPrefabsTest, FirstMarkerArrowAndLineShowAtStart) {
    GameObject& first = Find("MarkerFirst");
    EXPECT_TRUE(first.activeInHierarchy());
    EXPECT_FALSE(Find("MarkerLast").activeSelf());
    GameObject& arrow = Find("Player/OnboardingArrow");
    EXPECT_TRUE(arrow.activeInHierarchy());
    EXPECT_TRUE(Find("Player/OnboardingArrow/Visual").activeInHierarchy());
    EXPECT_TRUE(Box().activeInHierarchy());
    EXPECT_EQ(Label().text, "Pick up cones");
    // The marker's trigger is the prefab's own sphere.
    auto* step = first.GetComponent<OnboardingInteraction>();
    ASSERT_TRUE(step && step->m_ThisCollider);
    EXPECT_EQ(step->m_ThisCollider.Get(), first.GetComponent<Collider>());
    EXPECT_TRUE(step->m_ThisCollider->isTrigger);

    // The arrow points north at the marker from the player's feet.
    Frames(30);
    EXPECT_NEAR(arrow.transform().forward().z, 1.f, 1e-3f);
    EXPECT_NEAR(glm::distance(arrow.transform().position(), Find("Player").transform().position()), 0.f,
                1e-4f);
}

TEST_F(OnboardingPrefabsTest, WalkingIntoTheMarkerMovesOnToAClosedStationThatWaits) {
    Find("Player").transform().SetPosition({0.f, 0.f, 8.f});
    Frames(3);
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].id, "Tutorial_First");
    EXPECT_EQ(manager->GetCurrentState().InteractionNumber, 1);
    // The station of the next step is closed: no arrow, no line, until it opens.
    // It sits on its station inside the closed block.
    GameObject& inside = Find("ClosedBlock/Machine/MarkerInside");
    EXPECT_NEAR(glm::distance(inside.transform().position(), glm::vec3(9.f, 0.f, 8.5f)), 0.f, 1e-4f);
    EXPECT_TRUE(inside.activeSelf());
    EXPECT_FALSE(inside.activeInHierarchy());
    EXPECT_FALSE(Find("Player/OnboardingArrow/Visual").activeSelf());
    EXPECT_FALSE(Box().activeSelf());
    Find("ClosedBlock").SetActive(true);
    Frame();
    EXPECT_TRUE(Find("Player/OnboardingArrow/Visual").activeInHierarchy());
    EXPECT_TRUE(Box().activeInHierarchy());
    EXPECT_EQ(Label().text, "Put cones in the machine");
}

TEST_F(OnboardingPrefabsTest, StepLineIsReadableOnLargeAndSmallWindows) {
    // Every step's text of the scene, in the box, at the shipped size and two window sizes.
    std::vector<std::string> texts;
    for (auto* step : engine->FindObjectsOfType<OnboardingInteraction>(true))
        texts.push_back(step->m_StepText);
    ASSERT_EQ(texts.size(), 3u);
    const Panel& panel = *Box().GetComponent<Panel>();
    const Text& label = Label();
    struct Size {
        int w, h;
        float minPixels; // the smallest glyph height still easy to read there
    };
    for (Size s : {Size{1280, 720, 28.f}, Size{800, 450, 16.f}, Size{640, 360, 14.f}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Screen::SetSize(s.w, s.h);
        const Rect box = panel.ScreenRect();
        EXPECT_GE(box.min.x, 0.f);
        EXPECT_LE(box.max.x, static_cast<float>(s.w));
        EXPECT_GE(box.min.y, 0.f);
        EXPECT_LE(box.max.y, static_cast<float>(s.h));
        const float pixels = label.fontSize * label.ScreenScale().y;
        EXPECT_GE(pixels, s.minPixels);
        EXPECT_LE(pixels, box.height()) << "the line fits the box's height";
        // Bold sans glyphs average under 0.62 em: the longest text fits the label's width.
        for (const std::string& t : texts)
            EXPECT_LE(0.62f * pixels * static_cast<float>(t.size()), label.ScreenRect().width()) << t;
        // Clear of the coin counter at the top centre (its box ends 78 units below the top).
        EXPECT_LE(box.max.y, static_cast<float>(s.h) - 78.f * label.ScreenScale().y + 0.5f);
    }
}

} // namespace
} // namespace shoreline::test
