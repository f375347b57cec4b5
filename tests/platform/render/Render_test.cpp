// Real frames through the offscreen GL driver: a small beach scene is drawn, saved as a PNG and read
// back, and known pixels must show sky, sand, the red cube, its shadow and the UI on top.
#include "platform/app/AppControls.h"
#include "platform/app/Window.h"
#include "platform/base/Screen.h"
#include "platform/camera/Camera.h"
#include "platform/object/Engine.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unistd.h>

namespace shoreline {
namespace {

constexpr glm::vec4 kSand{0.93f, 0.82f, 0.58f, 1.f};
constexpr glm::vec4 kRed{0.9f, 0.08f, 0.06f, 1.f};

struct Pixel {
    int r, g, b;
    int Brightness() const { return r + g + b; }
};

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Screen pixels with the origin bottom-left, as Camera::WorldToScreenPoint gives them.
    Pixel At(float x, float y) const {
        int px = std::clamp(int(x), 0, width - 1), py = std::clamp(height - 1 - int(y), 0, height - 1);
        const unsigned char* p = &rgba[(size_t(py) * size_t(width) + size_t(px)) * 4];
        return {p[0], p[1], p[2]};
    }
};

std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "rgb(" << p.r << "," << p.g << "," << p.b << ")";
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Time::Reset();
        WindowOptions options;
        options.vsync = false;
        window = std::make_unique<Window>();
        // A machine that cannot draw must say so loudly: a skipped render test proves nothing.
        ASSERT_TRUE(window->Open(engine, options))
            << "no GL 3.3 context through SDL_VIDEODRIVER=" << std::getenv("SDL_VIDEODRIVER") << ": "
            << window->error();
        // SHORELINE_RENDER_OUT=dir keeps the frames for a look; otherwise they go to a temporary dir.
        const char* keep = std::getenv("SHORELINE_RENDER_OUT");
        keepFrames = keep && *keep;
        dir = keepFrames ? std::filesystem::path(keep) : scratch.emplace("render").path();
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        window.reset();
        scratch.reset();
    }

    GameObject& Mesh(const char* name, MeshShape shape, glm::vec3 at, glm::vec3 size, glm::vec4 color) {
        GameObject& go = engine.CreateGameObject(name);
        go.transform().localPosition = at;
        auto& mr = go.AddComponent<MeshRenderer>();
        mr.shape = shape;
        mr.size = size;
        mr.color = color;
        return go;
    }
    // The camera the renderer draws from; `camera` points at it.
    GameObject& AddMainCamera() {
        GameObject& cam = engine.CreateGameObject("Main Camera");
        cam.tag = "MainCamera";
        camera = &cam.AddComponent<Camera>();
        return cam;
    }
    // Sand ground, a red cube in the middle and a camera looking down at it.
    void BuildBeach() {
        engine.BeginBatch();
        Mesh("Sand", MeshShape::Plane, {0.f, 0.f, 0.f}, {120.f, 1.f, 120.f}, kSand);
        Mesh("Cube", MeshShape::Box, {0.f, 1.f, 0.f}, {2.f, 2.f, 2.f}, kRed);
        GameObject& cam = AddMainCamera();
        // Low enough that the horizon and the sky show in the top of the frame.
        cam.transform().localPosition = {0.f, 3.5f, -9.f};
        cam.transform().LookAt({0.f, 1.f, 0.f});
        engine.EndBatch();
    }
    Picture Shoot(const char* name) {
        const auto file = dir / name;
        EXPECT_TRUE(SaveScreenshot(file));
        Picture pic;
        int channels = 0;
        unsigned char* data = stbi_load(file.string().c_str(), &pic.width, &pic.height, &channels, 4);
        EXPECT_NE(data, nullptr) << "the screenshot is not a readable PNG";
        if (data) {
            pic.rgba.assign(data, data + size_t(pic.width) * size_t(pic.height) * 4);
            stbi_image_free(data);
        }
        return pic;
    }
    Pixel AtWorld(const Picture& pic, glm::vec3 world) const {
        glm::vec3 s = camera->WorldToScreenPoint(world);
        return pic.At(s.x, s.y);
    }
    void Frame() {
        window->PollEvents(engine);
        engine.Step(1.f / 60.f);
    }

    Engine engine;
    std::unique_ptr<Window> window;
    Camera* camera = nullptr;
    std::optional<test::TempDir> scratch; // the frames' dir unless SHORELINE_RENDER_OUT keeps them
    std::filesystem::path dir;
    bool keepFrames = false;
};

TEST_F(RenderTest, BeachSceneShowsSkySandAndTheRedCube) {
    BuildBeach();
    Frame();
    const Picture pic = Shoot("beach.png");
    ASSERT_EQ(pic.width, Screen::width());
    ASSERT_EQ(pic.height, Screen::height());
    ASSERT_EQ(pic.width, 1280);

    std::set<int> colours;
    for (size_t i = 0; i < pic.rgba.size(); i += 4 * 97)
        colours.insert(pic.rgba[i] << 16 | pic.rgba[i + 1] << 8 | pic.rgba[i + 2]);
    EXPECT_GT(colours.size(), 20u) << "the frame is blank or flat";

    const Pixel sky = pic.At(640.f, 705.f);
    EXPECT_GT(sky.b, 170) << sky;
    EXPECT_GT(sky.b, sky.g) << sky;
    EXPECT_GT(sky.b, sky.r + 25) << "blue sky at the top: " << sky;

    const Pixel sand = pic.At(640.f, 8.f);
    EXPECT_GT(sand.r, 150) << sand;
    EXPECT_GT(sand.r, sand.b + 50) << "warm sand at the bottom: " << sand;
    EXPECT_GT(sand.g, sand.b + 20) << sand;

    const Pixel centre = AtWorld(pic, {0.f, 1.f, 0.f});
    EXPECT_GT(centre.r, 90) << "red cube in the centre: " << centre;
    EXPECT_LT(centre.g, centre.r / 3) << centre;
    EXPECT_LT(centre.b, centre.r / 3) << centre;
    const Pixel screenCentre = pic.At(640.f, 360.f);
    EXPECT_GT(screenCentre.r, screenCentre.g * 3) << "the cube sits mid-screen: " << screenCentre;

    // Lit from above: the top face is brighter than the face turned from the sun. Wrong face culling
    // would show the cube's inside here, where the floor of the box is dark.
    const Pixel top = AtWorld(pic, {0.f, 2.f, 0.f});
    const Pixel front = AtWorld(pic, {0.f, 1.f, -1.f});
    EXPECT_GT(top.r, front.r + 25) << "top " << top << " front " << front;

    // The sun shines toward -X/-Z: the cube's shadow falls on the sand between it and the camera.
    const Pixel shadow = AtWorld(pic, {-1.4f, 0.f, -1.25f});
    const Pixel litSand = AtWorld(pic, {2.2f, 0.f, -1.8f});
    EXPECT_LT(shadow.Brightness(), litSand.Brightness() * 8 / 10)
        << "shadow " << shadow << " lit " << litSand;
}

TEST_F(RenderTest, SeaAndSkyFillTheViewWithoutAnyGround) {
    engine.BeginBatch();
    GameObject& cam = AddMainCamera();
    cam.transform().localPosition = {0.f, 4.f, 0.f};
    cam.transform().SetEulerAngles({10.f, 0.f, 0.f});
    engine.EndBatch();
    Frame();
    const Picture pic = Shoot("sea.png");
    const Pixel sea = pic.At(640.f, 20.f);
    EXPECT_GT(sea.b, sea.r + 40) << "sea below the horizon: " << sea;
    EXPECT_GT(sea.g, sea.r + 20) << sea;
    const Pixel sky = pic.At(640.f, 700.f);
    EXPECT_GT(sky.b, 170) << sky;
    EXPECT_GT(sky.Brightness(), sea.Brightness()) << "the sky is lighter than the sea";
}

TEST_F(RenderTest, UiImagesAndTextDrawOverTheWorld) {
    BuildBeach();
    engine.BeginBatch();
    GameObject& canvas = engine.CreateGameObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& coin = engine.CreateGameObject("CoinIcon", &canvas.transform());
    auto& img = coin.AddComponent<Image>();
    img.sprite = "circle";
    img.color = {0.1f, 0.85f, 0.2f, 1.f};
    img.anchorMin = img.anchorMax = {0.f, 1.f}; // top-left corner
    img.pivot = {0.f, 1.f};
    img.anchoredPosition = {20.f, -20.f};
    img.sizeDelta = {120.f, 120.f};
    GameObject& meter = engine.CreateGameObject("Meter", &canvas.transform());
    auto& fill = meter.AddComponent<Image>();
    fill.color = {0.1f, 0.2f, 0.95f, 1.f};
    fill.fillMethod = ImageFill::Radial360;
    fill.fillAmount = 0.25f; // the quarter from twelve to three o'clock
    fill.anchorMin = fill.anchorMax = {1.f, 1.f};
    fill.pivot = {1.f, 1.f};
    fill.anchoredPosition = {-20.f, -20.f};
    fill.sizeDelta = {160.f, 160.f};
    GameObject& label = engine.CreateGameObject("Coins", &canvas.transform());
    auto& text = label.AddComponent<Text>();
    text.text = "8888";
    text.fontSize = 90.f;
    text.color = {1.f, 1.f, 1.f, 1.f};
    text.anchorMin = text.anchorMax = {0.5f, 0.f};
    text.pivot = {0.5f, 0.f};
    text.sizeDelta = {400.f, 120.f};
    engine.EndBatch();
    Renderer& renderer = engine.GetModule<Renderer>();
    renderer.settings.measureOverdraw = true;
    Frame();
    renderer.settings.measureOverdraw = false;
    const Picture pic = Shoot("ui.png");

    const Rect icon = img.ScreenRect();
    const Pixel inside = pic.At(icon.center().x, icon.center().y);
    EXPECT_GT(inside.g, 180) << inside;
    EXPECT_LT(inside.r, 80) << "the green circle covers the sky: " << inside;
    const Pixel corner = pic.At(icon.min.x + 3.f, icon.max.y - 3.f);
    EXPECT_LT(corner.g, corner.b) << "a circle leaves its rect's corners alone: " << corner;

    const Rect m = fill.ScreenRect();
    const glm::vec2 c = m.center();
    const float q = m.width() * 0.25f;
    const Pixel filled = pic.At(c.x + q, c.y + q), empty = pic.At(c.x - q, c.y - q);
    EXPECT_GT(filled.b, 200) << filled;
    EXPECT_LT(filled.r, 60) << "the top-right quarter is filled: " << filled;
    EXPECT_GT(empty.r, 120) << "the rest shows the sky behind: " << empty;

    // Text: some pixels of its rect are the white glyphs, on top of the sand.
    const Rect t = text.ScreenRect();
    int white = 0;
    for (float y = t.min.y; y < t.max.y; y += 2.f)
        for (float x = t.min.x; x < t.max.x; x += 2.f) {
            Pixel p = pic.At(x, y);
            if (p.r > 235 && p.g > 235 && p.b > 235) ++white;
        }
    EXPECT_GT(white, 100) << "text glyphs drawn";

    // The UI's count of the pixels it covers: at least both discs, at most the three rects.
    constexpr float kPi = 3.14159265f;
    const float discs = kPi * icon.width() * icon.width() / 4.f + kPi * m.width() * m.width() / 16.f;
    const float rects = icon.width() * icon.height() + m.width() * m.height() + t.width() * t.height();
    EXPECT_GT(float(renderer.stats().uiPixels), discs * 0.98f);
    EXPECT_LT(float(renderer.stats().uiPixels), rects);
}

TEST_F(RenderTest, ParticlesAreDrawnWhereTheyFly) {
    BuildBeach();
    engine.BeginBatch();
    GameObject& fx = engine.CreateGameObject("Confetti");
    fx.transform().localPosition = {-3.f, 1.f, 0.f};
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.burstCount = 200;
    ps.startSpeed = 0.f;
    ps.gravity = 0.f;
    ps.startSize = 0.8f;
    ps.startLifetime = 5.f;
    ps.startColor = ps.endColor = {1.f, 0.f, 1.f, 1.f};
    engine.EndBatch();
    Frame();
    const Picture pic = Shoot("particles.png");
    const Pixel p = AtWorld(pic, {-3.f, 1.f, 0.f});
    EXPECT_GT(p.r, 200) << p;
    EXPECT_GT(p.b, 200) << "magenta particles at the emitter: " << p;
    EXPECT_GT(engine.GetModule<Renderer>().stats().particles, 0);
}

TEST_F(RenderTest, InstancesAreBatchedByShapeAndCulledOutsideTheView) {
    BuildBeach();
    engine.BeginBatch();
    for (int i = 0; i < 50; ++i)
        Mesh("Cone", MeshShape::Cone, {-4.f + 0.2f * i, 0.5f, 3.f}, glm::vec3(0.4f), kRed);
    for (int i = 0; i < 30; ++i)
        Mesh("Far", MeshShape::Sphere, {500.f + i, 0.5f, -400.f}, glm::vec3(1.f), kRed);
    engine.EndBatch();
    Frame();
    const RenderStats& s = engine.GetModule<Renderer>().stats();
    EXPECT_EQ(s.meshInstances, 52) << "sand, cube and cones; the far spheres are culled";
    EXPECT_EQ(s.culled, 30);
    // Shadow + main passes for box and cone, the sand plane, sea and sky.
    EXPECT_EQ(s.drawCalls, 2 + 2 + 1 + 1 + 1);
}

// Still casters are drawn once into a cached map; the frame must look as if every caster were
// drawn each frame. The sea moves with time, so these frames leave it out.
TEST_F(RenderTest, CachedShadowsMatchDrawingEveryCasterEachFrame) {
    BuildBeach();
    engine.BeginBatch();
    for (int i = 0; i < 6; ++i)
        Mesh("Cone", MeshShape::Cone, {-4.f + 1.5f * float(i), 0.5f, 3.f}, {0.6f, 1.f, 0.6f}, kRed);
    GameObject& walker = Mesh("Walker", MeshShape::Capsule, {3.f, 1.f, 1.f}, {0.5f, 2.f, 0.5f}, kRed);
    engine.EndBatch();
    Renderer& renderer = engine.GetModule<Renderer>();
    renderer.settings.sea = false;
    int rebuilds = 0;
    for (int i = 0; i < renderer.settings.shadowSettleFrames + 5; ++i) {
        walker.transform().localPosition.z = 1.f - 0.05f * float(i); // never still
        Frame();
        rebuilds += renderer.stats().shadowCacheRebuilt ? 1 : 0;
    }
    EXPECT_EQ(rebuilds, 2) << "once at the start, once when the still set has settled";
    EXPECT_EQ(renderer.stats().shadowCached, 7) << "the cube and the cones";
    EXPECT_EQ(renderer.stats().shadowCasters, 1) << "only the walker is drawn into the map this frame";

    // A camera glide inside one step of the shadow square keeps the cache.
    camera->transform().localPosition.x += 0.3f;
    Frame();
    EXPECT_FALSE(renderer.stats().shadowCacheRebuilt);
    const Picture cached = Shoot("shadow-cached.png");
    renderer.settings.shadowCache = false;
    Frame();
    EXPECT_EQ(renderer.stats().shadowCached, 0);
    const Picture direct = Shoot("shadow-direct.png");
    ASSERT_EQ(cached.rgba.size(), direct.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < cached.rgba.size(); ++i)
        if (std::abs(int(cached.rgba[i]) - int(direct.rgba[i])) > 1) ++differing;
    EXPECT_EQ(differing, 0u) << "the cached map gives the same frame";
}

// A beach of thousands of meshes is collected in runs on several threads: the frame, its counts and
// the cached shadow map must be what one thread gives, and a mesh of the last run that moves must
// still send the cached map to be drawn again.
TEST_F(RenderTest, CollectingOnSeveralThreadsDrawsWhatOneThreadDraws) {
    BuildBeach();
    engine.BeginBatch();
    const MeshShape shapes[] = {MeshShape::Cone, MeshShape::Box, MeshShape::Sphere, MeshShape::Cylinder};
    for (int i = 0; i < 1400; ++i) {
        // Rows of small pieces across the sand and off to the sides, every ninth far beyond the
        // view and the shadows.
        glm::vec3 at{-30.f + 0.75f * float(i % 80), 0.25f, -4.f + 1.1f * float(i / 80)};
        if (i % 9 == 0) at.x += 400.f;
        const glm::vec4 color{0.2f + 0.6f * float(i % 7) / 6.f, 0.3f, 0.9f - 0.1f * float(i % 5), 1.f};
        Mesh("Piece", shapes[i % 4], at, {0.3f, 0.5f, 0.3f}, color);
    }
    GameObject& last = Mesh("Last", MeshShape::Box, {1.5f, 0.5f, 2.f}, glm::vec3(0.8f), kRed);
    engine.EndBatch();
    Renderer& renderer = engine.GetModule<Renderer>();
    renderer.settings.sea = false;
    struct Result {
        RenderStats stats;
        Picture picture;
    };
    auto draw = [&](int threads) {
        renderer.settings.collectThreads = threads;
        for (int i = 0; i < renderer.settings.shadowSettleFrames + 3; ++i)
            Frame();
        return Result{renderer.stats(), Shoot("collect.png")};
    };
    const Result one = draw(1);
    const Result several = draw(8);
    EXPECT_GT(one.stats.culled, 100) << "the rows reach out of the view";
    EXPECT_GT(one.stats.shadowCached, 500);
    EXPECT_EQ(several.stats.meshInstances, one.stats.meshInstances);
    EXPECT_EQ(several.stats.culled, one.stats.culled);
    EXPECT_EQ(several.stats.shadowCached, one.stats.shadowCached);
    EXPECT_EQ(several.stats.shadowCasters, one.stats.shadowCasters);
    ASSERT_EQ(several.picture.rgba.size(), one.picture.rgba.size());
    EXPECT_TRUE(several.picture.rgba == one.picture.rgba) << "the same pixels from one thread and from eight";

    last.transform().localPosition.x += 1.f;
    Frame();
    EXPECT_TRUE(renderer.stats().shadowCacheRebuilt) << "the last mesh moved out of the cached map";
}

// A caster baked into the cached map that moves, hides, stops casting or is destroyed must take
// its shadow with it on the next frames.
TEST_F(RenderTest, CachedShadowLeavesWithItsCaster) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> change;
    };
    const Case cases[] = {
        {"moved", [](GameObject& cube) { cube.transform().localPosition.x += 6.f; }},
        {"deactivated", [](GameObject& cube) { cube.SetActive(false); }},
        {"castShadows off", [](GameObject& cube) { cube.GetComponent<MeshRenderer>()->castShadows = false; }},
        {"destroyed", [](GameObject& cube) { Destroy(cube); }},
    };
    BuildBeach();
    Renderer& renderer = engine.GetModule<Renderer>();
    renderer.settings.sea = false;
    const glm::vec3 shadowSpot{-1.4f, 0.f, -1.25f}, litSpot{2.2f, 0.f, -1.8f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* cube = nullptr;
        for (auto& o : engine.activeScene().objects())
            if (o->name == "Cube" && !o->IsDestroyed()) cube = o.get();
        if (!cube) {
            engine.BeginBatch();
            cube = &Mesh("Cube", MeshShape::Box, {0.f, 1.f, 0.f}, {2.f, 2.f, 2.f}, kRed);
            engine.EndBatch();
        }
        cube->SetActive(true);
        cube->transform().localPosition = {0.f, 1.f, 0.f};
        cube->GetComponent<MeshRenderer>()->castShadows = true;
        for (int i = 0; i < renderer.settings.shadowSettleFrames + 2; ++i)
            Frame();
        ASSERT_GE(renderer.stats().shadowCached, 1) << "the cube is baked";
        const Picture before = Shoot("shadow-before.png");
        ASSERT_LT(AtWorld(before, shadowSpot).Brightness(), AtWorld(before, litSpot).Brightness() * 8 / 10);
        c.change(*cube);
        Frame();
        Frame(); // a destroy lands at the end of the first frame
        const Picture after = Shoot("shadow-after.png");
        const Pixel spot = AtWorld(after, shadowSpot), lit = AtWorld(after, litSpot);
        EXPECT_GE(spot.Brightness(), lit.Brightness() * 95 / 100) << "no shadow left: " << spot << " " << lit;
    }
}

// The pause menu's switch goes through AppControls to the renderer; off draws no shadow at all and
// leaves the sunlit picture as it was. One tap and four taps both darken the cube's shadow.
TEST_F(RenderTest, ShadowSettingsReachThePicture) {
    struct Case {
        const char* name;
        bool shadows, soft;
        const char* file;
    };
    const Case cases[] = {{"soft", true, true, "shadows-soft.png"},
                          {"one tap", true, false, "shadows-one-tap.png"},
                          {"off", false, false, "shadows-off.png"}};
    BuildBeach();
    Renderer& renderer = engine.GetModule<Renderer>();
    renderer.settings.sea = false;
    const glm::vec3 shadowSpot{-1.4f, 0.f, -1.25f}, litSpot{2.2f, 0.f, -1.8f};
    Pixel litWithShadows{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppControls::SetShadows(c.shadows);
        renderer.settings.softShadows = c.soft;
        EXPECT_EQ(renderer.settings.shadows, c.shadows);
        Frame();
        Frame();
        const Picture pic = Shoot(c.file);
        const Pixel spot = AtWorld(pic, shadowSpot), lit = AtWorld(pic, litSpot);
        if (c.shadows) {
            EXPECT_LT(spot.Brightness(), lit.Brightness() * 8 / 10) << spot << " " << lit;
            EXPECT_GE(renderer.stats().shadowCasters + renderer.stats().shadowCached, 1);
            litWithShadows = lit;
        } else {
            EXPECT_GE(spot.Brightness(), lit.Brightness() * 95 / 100) << "no shadow: " << spot << " " << lit;
            EXPECT_EQ(renderer.stats().shadowCasters + renderer.stats().shadowCached, 0);
            EXPECT_NEAR(lit.Brightness(), litWithShadows.Brightness(), 3) << "sunlit sand looks the same";
        }
    }
    AppControls::SetShadows(true);
}

// The banded cone paints its two bands in the band colour at the heights the settings give, with
// shadows on or off and with fog or without (looking down on the sand, the view is nearer than the
// fog's start); the plain cone has none.
TEST_F(RenderTest, BandedConesShowTheirBandsAtTheirHeights) {
    struct Case {
        const char* name;
        MeshShape shape;
        bool shadows;
        glm::vec3 camera;
        bool fogless;
    };
    const glm::vec3 near{0.f, 16.f, -13.f}, far{0.f, 40.f, -30.f};
    const Case cases[] = {{"banded, soft shadows", MeshShape::BandedCone, true, near, true},
                          {"banded, no shadows", MeshShape::BandedCone, false, near, true},
                          {"banded, fog", MeshShape::BandedCone, true, far, false},
                          {"banded, fog, no shadows", MeshShape::BandedCone, false, far, false},
                          {"plain cone", MeshShape::Cone, true, near, true}};
    engine.BeginBatch();
    Mesh("Sand", MeshShape::Box, {0.f, -0.5f, 0.f}, {300.f, 1.f, 300.f}, kSand);
    // A big cone from y = 0 to 8, its front facing the camera.
    const glm::vec3 size{4.f, 8.f, 4.f};
    GameObject& cone = Mesh("Cone", MeshShape::BandedCone, {0.f, 4.f, 0.f}, size, kRed);
    GameObject& cam = AddMainCamera();
    engine.EndBatch();
    Renderer& renderer = engine.GetModule<Renderer>();
    renderer.settings.sea = false;
    renderer.settings.fogStart = 60.f;
    const glm::vec4 bands = renderer.settings.coneBands;
    // A point on the cone's front at a height of the unit cone: a little inside its round, so the
    // flat facets still stand in front of it.
    auto onFront = [&](float unitY) {
        const float radius = 0.5f * (0.5f - unitY) * size.x * 0.85f;
        return glm::vec3(0.f, (unitY + 0.5f) * size.y, -radius);
    };
    const float lower = (bands.x + bands.y) * 0.5f, upper = (bands.z + bands.w) * 0.5f;
    const float between = (bands.y + bands.z) * 0.5f, below = (-0.5f + bands.x) * 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cone.GetComponent<MeshRenderer>()->shape = c.shape;
        AppControls::SetShadows(c.shadows);
        cam.transform().localPosition = c.camera;
        cam.transform().LookAt({0.f, 2.f, 0.f});
        Frame();
        const Picture pic = Shoot("bands.png");
        EXPECT_EQ(renderer.stats().fogless, c.fogless);
        for (float y : {lower, upper}) {
            const Pixel band = AtWorld(pic, onFront(y));
            if (c.shape == MeshShape::BandedCone)
                EXPECT_TRUE(band.g > 120 && band.b > 120 && std::abs(band.g - band.b) < 40)
                    << "band " << band;
            else
                EXPECT_GT(band.r, band.g * 3) << "a plain cone has no band " << band;
        }
        for (float y : {between, below}) {
            const Pixel body = AtWorld(pic, onFront(y));
            EXPECT_GT(body.r, body.g * 3) << "body " << body;
        }
    }
    AppControls::SetShadows(true);
}

// Each face shows the light of its own normal, as the instance's scale and turn carry it (the inverse
// transpose: a stretched cone's sides tilt toward its axis), one flat colour over the whole face.
TEST_F(RenderTest, FacesAreLitByTheirOwnTurnedNormal) {
    struct Case {
        const char* name;
        MeshShape shape;
        glm::vec3 at, size, euler;
    };
    const Case cases[] = {
        {"stretched cone", MeshShape::Cone, {-3.f, 1.5f, 0.f}, {1.6f, 4.f, 1.6f}, {0.f, 20.f, 25.f}},
        {"flat box", MeshShape::Box, {0.f, 0.6f, 0.f}, {3.f, 0.5f, 1.6f}, {15.f, 40.f, 0.f}},
        {"squashed sphere", MeshShape::Sphere, {3.f, 1.f, 0.f}, {2.4f, 1.1f, 1.6f}, {0.f, 30.f, 10.f}},
        {"plane seen from below", MeshShape::Plane, {0.f, 3.4f, -4.f}, {3.f, 1.f, 1.5f}, {-20.f, 0.f, 0.f}},
    };
    engine.BeginBatch();
    std::vector<MeshRenderer*> meshes;
    for (const Case& c : cases) {
        GameObject& go = Mesh(c.name, c.shape, c.at, c.size, glm::vec4(0.85f, 0.55f, 0.3f, 1.f));
        go.transform().localRotation = glm::quat(glm::radians(c.euler));
        meshes.push_back(go.GetComponent<MeshRenderer>());
    }
    GameObject& cam = AddMainCamera();
    cam.transform().localPosition = {0.f, 2.5f, -9.f};
    cam.transform().LookAt({0.f, 1.2f, 0.f});
    engine.EndBatch();
    Renderer& renderer = engine.GetModule<Renderer>();
    renderer.settings.sea = false;
    AppControls::SetShadows(false);
    Frame();
    const Picture pic = Shoot("face-light.png");
    const RenderSettings& light = renderer.settings;
    const glm::vec3 toSun = -glm::normalize(light.sunDirection);
    for (size_t m = 0; m < meshes.size(); ++m) {
        SCOPED_TRACE(cases[m].name);
        const glm::mat4 toWorld = meshes[m]->MeshToWorld();
        const glm::mat3 normalToWorld = glm::transpose(glm::inverse(glm::mat3(toWorld)));
        const auto triangles = MeshBuilder::Build(meshes[m]->shape);
        int checked = 0;
        for (size_t t = 0; t < triangles.size(); t += 3) {
            glm::vec3 world[3], screen[3];
            for (int k = 0; k < 3; ++k) {
                world[k] = glm::vec3(toWorld * glm::vec4(triangles[t + size_t(k)].position, 1.f));
                screen[k] = camera->WorldToScreenPoint(world[k]);
            }
            const glm::vec3 centroid = (world[0] + world[1] + world[2]) / 3.f;
            const glm::vec3 n = glm::normalize(normalToWorld * triangles[t].normal);
            const bool plane = cases[m].shape == MeshShape::Plane;
            if (!plane && glm::dot(n, cam.transform().position() - centroid) <= 0.f) continue; // culled
            const glm::vec2 e1 = glm::vec2(screen[1] - screen[0]), e2 = glm::vec2(screen[2] - screen[0]);
            if (std::abs(e1.x * e2.y - e1.y * e2.x) * 0.5f < 300.f)
                continue; // too few pixels to hit its middle
            const glm::vec3 ambient = glm::mix(light.ambientGround, light.ambientSky, n.y * 0.5f + 0.5f);
            const glm::vec3 expected =
                glm::clamp(glm::vec3(meshes[m]->color) *
                               (ambient + light.sunColor * std::max(glm::dot(n, toSun), 0.f)),
                           0.f, 1.f) *
                255.f;
            const Pixel got = AtWorld(pic, centroid);
            EXPECT_NEAR(got.r, expected.r, 3.f) << "triangle " << t / 3 << " " << got;
            EXPECT_NEAR(got.g, expected.g, 3.f) << "triangle " << t / 3 << " " << got;
            EXPECT_NEAR(got.b, expected.b, 3.f) << "triangle " << t / 3 << " " << got;
            ++checked;
        }
        EXPECT_GE(checked, 2) << "the shape shows too few faces to judge";
    }
    AppControls::SetShadows(true);
}

// Meshes under parents (a car's body and wheels, a character's limbs) are drawn where their whole
// chain of parents puts them this frame, after the parents moved and turned, through a scaled link.
TEST_F(RenderTest, MeshesFollowTheirParentsFrameAfterFrame) {
    constexpr glm::vec4 kBlue{0.1f, 0.2f, 0.9f, 1.f};
    BuildBeach();
    engine.BeginBatch();
    GameObject& root = engine.CreateGameObject("Cart");
    GameObject& arm = engine.CreateGameObject("Arm");
    arm.transform().SetParent(&root.transform(), false);
    arm.transform().localPosition = {0.f, 0.f, 2.5f};
    arm.transform().localScale = {1.5f, 1.f, 0.5f}; // halves the blue box's reach along the arm
    GameObject& red = Mesh("Red", MeshShape::Box, {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, kRed);
    red.transform().SetParent(&root.transform(), false);
    red.transform().localPosition = {0.f, 0.6f, 0.f};
    GameObject& blue = Mesh("Blue", MeshShape::Box, {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, kBlue);
    blue.transform().SetParent(&arm.transform(), false);
    blue.transform().localPosition = {0.f, 0.6f, 1.f};
    engine.EndBatch();
    Renderer& renderer = engine.GetModule<Renderer>();
    renderer.settings.sea = false;
    struct Pose {
        glm::vec3 at;
        float turn; // degrees about Y; +90 sends the arm's +Z to +X
        // The red box's centre, and a point of the blue box near an edge that only the arm's
        // scale (1.5 across, 0.5 along) puts there: its front face, then its top.
        glm::vec3 redAt, blueAt;
    };
    const Pose poses[] = {{{-3.f, 0.f, 0.f}, 0.f, {-3.f, 0.6f, 0.f}, {-3.6f, 0.6f, 2.75f}},
                          {{1.f, 0.f, -2.f}, 90.f, {1.f, 0.6f, -2.f}, {4.f, 1.1f, -1.35f}}};
    glm::vec3 oldRed{0.f}, oldBlue{0.f};
    for (size_t i = 0; i < std::size(poses); ++i) {
        SCOPED_TRACE("pose " + std::to_string(i));
        root.transform().localPosition = poses[i].at;
        root.transform().localRotation = glm::angleAxis(glm::radians(poses[i].turn), glm::vec3(0, 1, 0));
        Frame();
        const Picture pic = Shoot("parents.png");
        const Pixel r = AtWorld(pic, poses[i].redAt), b = AtWorld(pic, poses[i].blueAt);
        EXPECT_GT(r.r, r.b * 3) << "red box " << r;
        EXPECT_GT(b.b, b.r * 3) << "blue box " << b;
        if (i > 0) {
            const Pixel wasRed = AtWorld(pic, oldRed), wasBlue = AtWorld(pic, oldBlue);
            EXPECT_LT(wasRed.r, wasRed.g * 3) << "the red box left its old place " << wasRed;
            EXPECT_LT(wasBlue.b, wasBlue.r) << "the blue box left its old place " << wasBlue;
        }
        oldRed = poses[i].redAt;
        oldBlue = poses[i].blueAt;
    }
}

// With the count on, every pixel of the frame is written by some pass at least once; looking
// straight down, no sky is left.
TEST_F(RenderTest, FragmentCountsCoverTheScreen) {
    BuildBeach();
    Renderer& renderer = engine.GetModule<Renderer>();
    renderer.settings.measureOverdraw = true;
    Frame();
    const RenderStats& s = renderer.stats();
    const long screen = long(Screen::width()) * long(Screen::height());
    EXPECT_GT(s.skyFragments, 0) << "the sky pass draws where nothing else did";
    EXPECT_GT(s.solidFragments, 0) << "the cube";
    EXPECT_GE(s.solidFragments + s.groundFragments + s.seaFragments + s.skyFragments, screen);
    camera->transform().localPosition = {0.f, 20.f, 0.f};
    camera->transform().SetEulerAngles({90.f, 0.f, 0.f});
    Frame();
    EXPECT_EQ(renderer.stats().skyFragments, 0);
    EXPECT_GE(renderer.stats().groundFragments, screen * 9 / 10) << "the sand plane fills the view";
    renderer.settings.measureOverdraw = false;
    Frame();
    EXPECT_EQ(renderer.stats().groundFragments, 0) << "nothing is counted unless asked";
}

// Lane paint lies 4 mm above the sand. A 24-bit depth buffer tells the two apart from the game
// camera's distance whatever their draw order; 16 bits would round them alike and the sand drawn
// after the paint would cover it.
TEST_F(RenderTest, PaintMillimetresAboveTheGroundShowsWhateverTheDrawOrder) {
    EXPECT_GE(engine.GetModule<Renderer>().depthBits(), 24);
    const glm::vec4 asphalt{0.2f, 0.2f, 0.22f, 1.f};
    engine.BeginBatch();
    Mesh("Paint", MeshShape::Plane, {0.f, 0.004f, 0.f}, {8.f, 1.f, 8.f}, asphalt);
    Mesh("Sand", MeshShape::Plane, {0.f, 0.f, 0.f}, {60.f, 1.f, 60.f}, kSand);
    GameObject& cam = AddMainCamera();
    cam.transform().localPosition = {0.f, 16.f, -13.f}; // about 20 m away, 50 degrees down
    cam.transform().LookAt({0.f, 0.f, 0.f});
    engine.EndBatch();
    Frame();
    const Picture pic = Shoot("paint-on-sand.png");
    for (glm::vec3 at : {glm::vec3(0.f), glm::vec3(-3.f, 0.f, 3.f), glm::vec3(3.f, 0.f, -3.f)}) {
        const Pixel p = AtWorld(pic, at);
        EXPECT_LT(p.Brightness(), 300) << "asphalt, not sand, at " << at.x << "," << at.z << ": " << p;
    }
    EXPECT_GT(AtWorld(pic, {6.f, 0.f, 0.f}).Brightness(), 450) << "sand beside the paint";
}

// The beach's ground is one big box with paint, plates and props on it. Drawn after them, the
// box's hidden pixels fail the depth test before they are shaded: a view filled by the ground
// shades each pixel about once, and the paint 4 mm above it stays on top from near and from far.
TEST_F(RenderTest, BigGroundIsDrawnAfterWhatStandsOnIt) {
    struct Case {
        const char* name;
        glm::vec3 camera;
        float paintSize;
    };
    const Case cases[] = {{"game camera", {0.f, 16.f, -13.f}, 6.f}, {"far away", {0.f, 30.f, -110.f}, 16.f}};
    const glm::vec4 asphalt{0.2f, 0.2f, 0.22f, 1.f};
    engine.BeginBatch();
    Mesh("Sand", MeshShape::Box, {0.f, -0.5f, 0.f}, {800.f, 1.f, 800.f}, kSand);
    GameObject& paint = Mesh("Paint", MeshShape::Plane, {0.f, 0.004f, 0.f}, glm::vec3(1.f), asphalt);
    GameObject& plate = Mesh("Plate", MeshShape::Box, {0.f, 0.01f, 0.f}, glm::vec3(1.f), asphalt);
    for (int i = 0; i < 12; ++i)
        Mesh("Cone", MeshShape::Cone, {-6.f + float(i), 0.5f, -5.f}, {0.6f, 1.f, 0.6f}, kRed);
    GameObject& cam = AddMainCamera();
    engine.EndBatch();
    Renderer& renderer = engine.GetModule<Renderer>();
    renderer.settings.measureOverdraw = true;
    renderer.settings.sea = false;
    const long screen = long(Screen::width()) * long(Screen::height());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float half = c.paintSize * 0.5f, gap = c.paintSize * 0.2f;
        paint.transform().localPosition = {-half - gap, 0.004f, 0.f};
        paint.GetComponent<MeshRenderer>()->size = {c.paintSize, 1.f, c.paintSize};
        plate.transform().localPosition = {half + gap, 0.01f, 0.f};
        plate.GetComponent<MeshRenderer>()->size = {c.paintSize, 0.02f, c.paintSize};
        cam.transform().localPosition = c.camera;
        cam.transform().LookAt({0.f, 0.f, 0.f});
        Frame();
        const Picture pic = Shoot("ground-last.png");
        const RenderStats& s = renderer.stats();
        EXPECT_LE(s.solidFragments + s.groundFragments, screen * 102 / 100) << "each pixel shaded about once";
        for (float x : {-half - gap, half + gap})
            for (float z : {-half * 0.6f, 0.f, half * 0.6f})
                EXPECT_LT(AtWorld(pic, {x, 0.f, z}).Brightness(), 300)
                    << "paint or plate at " << x << "," << z;
        EXPECT_GT(AtWorld(pic, {0.f, 0.f, half}).Brightness(), 450) << "sand between them";
        const Pixel cone = AtWorld(pic, {-2.f, 0.4f, -5.f});
        if (&c == &cases[0]) {
            EXPECT_GT(cone.r, cone.g * 2) << "a red cone in front of the sand: " << cone;
        }
    }
    renderer.settings.measureOverdraw = false;
}

// The sea and the sky are left out only where nothing of them could show: when the ground's top
// covers the whole view, and when every ray of the view looks below the sky's gradient. Fog is left
// out only when the ground hides everything farther than where it starts.
TEST_F(RenderTest, SeaSkyAndFogAreLeftOutOnlyWhenHidden) {
    struct Case {
        const char* name;
        glm::vec3 camera, lookAt;
        bool seaHidden, skyHidden, fogless;
    };
    const Case cases[] = {
        {"down on the sand", {0.f, 16.f, -13.f}, {0.f, 0.f, 0.f}, true, true, true},
        {"down on the sand, its far side beyond the fog's start",
         {0.f, 40.f, -30.f},
         {0.f, 0.f, 0.f},
         true,
         true,
         false},
        {"down past the sand's edge", {140.f, 16.f, -13.f}, {152.f, 0.f, 0.f}, false, true, false},
        {"at the horizon", {0.f, 3.f, -13.f}, {0.f, 3.f, 20.f}, false, false, false},
    };
    engine.BeginBatch();
    Mesh("Sand", MeshShape::Box, {0.f, -0.5f, 0.f}, {300.f, 1.f, 300.f}, kSand);
    GameObject& cam = AddMainCamera();
    engine.EndBatch();
    Renderer& renderer = engine.GetModule<Renderer>();
    renderer.settings.measureOverdraw = true;
    renderer.settings.fogStart = 60.f;
    const long screen = long(Screen::width()) * long(Screen::height());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cam.transform().localPosition = c.camera;
        cam.transform().LookAt(c.lookAt);
        Frame();
        const RenderStats& s = renderer.stats();
        EXPECT_EQ(s.seaHidden, c.seaHidden);
        EXPECT_EQ(s.skyHidden, c.skyHidden);
        EXPECT_EQ(s.fogless, c.fogless);
        if (c.seaHidden) {
            EXPECT_GE(s.solidFragments, screen) << "the sand alone fills the view";
        } else {
            EXPECT_GT(s.seaFragments, 0) << "the sea shows";
        }
        if (!c.skyHidden) {
            EXPECT_GT(s.skyFragments, 0) << "the sky shows";
        }
    }
    renderer.settings.measureOverdraw = false;
}

TEST_F(RenderTest, PauseStopsGameTimeAndRestoresTheScale) {
    BuildBeach();
    Time::timeScale = 0.75f;
    Frame();
    window->SetPaused(true);
    const float before = Time::time();
    for (int i = 0; i < 5; ++i) {
        Time::timeScale = 1.f; // the game's time manager writes its scale every frame
        Frame();
    }
    EXPECT_EQ(Time::time(), before) << "no game time passes while paused";
    window->SetPaused(false);
    EXPECT_EQ(Time::timeScale, 0.75f);
    Frame();
    EXPECT_GT(Time::time(), before);
}

TEST_F(RenderTest, ASecondWindowIsRefusedAndTheFirstKeepsDrawing) {
    Engine other;
    Window second;
    WindowOptions options;
    options.vsync = false;
    EXPECT_FALSE(second.Open(other, options));
    EXPECT_NE(second.error().find("already open"), std::string::npos) << second.error();
    second.Close(); // must not tear down what the first window shares
    const float before = Time::time();
    Frame();
    EXPECT_GT(Time::time(), before);
    window.reset();
    Window again;
    EXPECT_TRUE(again.Open(other, options)) << again.error();
}

TEST(RunWindowedTest, RunsFramesUntilTheCallbackSaysStop) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Time::Reset();
    Engine engine;
    WindowOptions options;
    options.vsync = false;
    options.dev = true;
    int frames = 0;
    const int status = RunWindowed(engine, options, [&] { return ++frames < 3; });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(Time::frameCount(), 3u);
}

} // namespace
} // namespace shoreline
