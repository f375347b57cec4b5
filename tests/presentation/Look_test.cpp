// Screenshot rules for the game's look, on the shipped prefabs in a real offscreen window: a seated
// learner's head sits under the car's roof yet shows through the window, and the coin counter's
// panel is opaque with a nine-digit count inside it.
// SHORELINE_RENDER_OUT=dir keeps the frames for a look.
#include "cash/InventoryPanelManager.h"
#include "platform/anim/Animator.h"
#include "platform/app/Window.h"
#include "platform/base/Screen.h"
#include "platform/camera/Camera.h"
#include "platform/data/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Screenshot.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>

namespace shoreline {
namespace {

struct Rgb {
    int r, g, b;
};

class LookTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Time::Reset();
        Input::State().Reset();
        const char* keep = std::getenv("SHORELINE_RENDER_OUT");
        dir = keep && *keep ? std::filesystem::path(keep) : scratch.emplace("look").path();
        std::filesystem::create_directories(dir);
        WindowOptions options;
        options.vsync = false;
        window = std::make_unique<Window>();
        ASSERT_TRUE(window->Open(engine, options)) << window->error();
    }
    void TearDown() override {
        window.reset();
        scratch.reset();
    }
    GameObject* Load(const std::string& name) {
        SceneLoader loader(std::filesystem::path(SHORELINE_TEST_DIR) / ".." / "assets");
        std::string error;
        GameObject* go = loader.InstantiatePrefab(engine, name, nullptr, error);
        EXPECT_NE(go, nullptr) << error;
        return go;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            window->PollEvents(engine);
            engine.Step(1.f / 60.f);
        }
    }
    void Shoot(const char* name) {
        const auto file = dir / name;
        ASSERT_TRUE(SaveScreenshot(file));
        int n = 0;
        unsigned char* data = stbi_load(file.string().c_str(), &width, &height, &n, 3);
        ASSERT_NE(data, nullptr);
        pixels.assign(data, data + size_t(width) * size_t(height) * 3);
        stbi_image_free(data);
    }
    // Screen pixels, origin bottom-left.
    Rgb At(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(height - 1 - y, 0, height - 1);
        const unsigned char* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }
    Rgb AtWorld(const Camera& cam, glm::vec3 world) const {
        const glm::vec3 s = cam.WorldToScreenPoint(world);
        return At(int(s.x), int(s.y));
    }

    Engine engine;
    std::unique_ptr<Window> window;
    std::optional<test::TempDir> scratch; // the frames' dir unless SHORELINE_RENDER_OUT keeps them
    std::filesystem::path dir;
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

TEST_F(LookTest, ASeatedLearnersHeadIsUnderTheRoofAndShowsThroughTheWindow) {
    engine.BeginBatch();
    GameObject& cam = engine.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    Camera& camera = cam.AddComponent<Camera>();
    GameObject* car = Load("car");
    GameObject* learner = Load("customer");
    engine.EndBatch();
    ASSERT_TRUE(car && learner);
    Transform* seat = car->transform().Find("Seat");
    Transform* roof = car->transform().Find("Cabin");
    ASSERT_TRUE(seat && roof);
    // Seated as the car seats a customer: under the seat, the seated pose on.
    learner->transform().SetParent(seat, false);
    learner->transform().localPosition = glm::vec3(0.f);
    learner->transform().localRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
    learner->GetComponent<Animator>()->SetBool("Drive", true);
    // From the learner's side, level with the window.
    const glm::vec3 s = seat->position();
    cam.transform().localPosition = {s.x - 7.f, 1.3f, s.z};
    cam.transform().LookAt({s.x, 1.3f, s.z});
    Frames(40);
    Shoot("seated_learner.png");

    const auto* roofMesh = roof->gameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(roofMesh, nullptr);
    const float roofTop = roof->position().y + roofMesh->size.y * 0.5f;
    const float roofBottom = roof->position().y - roofMesh->size.y * 0.5f;
    Transform* head = learner->transform().Find("Head");
    ASSERT_NE(head, nullptr);
    // The head's radius 0.18, the hair 0.1 above its centre and 0.11 round.
    EXPECT_LT(head->position().y + 0.21f, roofBottom) << "head and hair under the roof";
    // Just above the roof over the seat: sky, no head.
    const Rgb above = AtWorld(camera, {s.x - 0.9f, roofTop + 0.12f, s.z});
    EXPECT_GT(above.b, above.r + 20) << "sky above the roof, got " << above.r << "," << above.g << ","
                                     << above.b;
    // Through the side window at the head's height: the learner (skin or hair: red over blue).
    const Rgb face = AtWorld(camera, {s.x - 0.9f, head->position().y, s.z});
    EXPECT_GT(face.r, face.b + 30) << "the learner shows through the window, got " << face.r << "," << face.g
                                   << "," << face.b;
}

TEST_F(LookTest, TheCoinPanelIsOpaqueAndANineDigitCountStaysInsideIt) {
    engine.BeginBatch();
    GameObject& cam = engine.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>();
    // A white wall behind the panel: anything see-through or spilling out would show against it.
    GameObject& wall = engine.CreateGameObject("Wall");
    wall.transform().localPosition = {0.f, 0.f, 6.f};
    auto& mr = wall.AddComponent<MeshRenderer>();
    mr.shape = MeshShape::Box;
    mr.size = {40.f, 40.f, 0.2f};
    mr.color = {0.9f, 0.1f, 0.1f, 1.f};
    GameObject* hud = Load("hud");
    engine.EndBatch();
    ASSERT_NE(hud, nullptr);
    auto* panels = hud->GetComponent<InventoryPanelManager>();
    panels->EnableCurrencyPanelInLayout(Currencies::COINS);
    panels->UpdateCurrencyText(Currencies::COINS, 123456789);
    Frames(30);
    Shoot("coin_panel.png");

    auto* panel = hud->transform().Find("CoinPanel")->gameObject().GetComponent<UIElement>();
    ASSERT_NE(panel, nullptr);
    const Rect r = panel->ScreenRect();
    // Inside the panel, right of the digits and below its rounded corners: the panel's own colour.
    const Rgb inside = At(int(r.max.x) - 12, int((r.min.y + r.max.y) * 0.5f));
    EXPECT_NEAR(inside.r, int(0.07f * 255.f), 3);
    EXPECT_NEAR(inside.g, int(0.2f * 255.f), 3);
    EXPECT_NEAR(inside.b, int(0.3f * 255.f), 3);
    // The text's white: somewhere inside the panel, nowhere in the strip just right of it.
    int whiteInside = 0, whiteOutside = 0;
    for (int y = int(r.min.y) + 4; y < int(r.max.y) - 4; ++y) {
        for (int x = int(r.min.x); x < int(r.max.x); ++x) {
            const Rgb p = At(x, y);
            whiteInside += p.r > 230 && p.g > 230 && p.b > 230;
        }
        for (int x = int(r.max.x) + 1; x < int(r.max.x) + 120; ++x) {
            const Rgb p = At(x, y);
            whiteOutside += p.r > 230 && p.g > 230 && p.b > 230;
        }
    }
    EXPECT_GT(whiteInside, 100) << "the count is drawn";
    EXPECT_EQ(whiteOutside, 0) << "no digit outside the panel";
}

} // namespace
} // namespace shoreline
