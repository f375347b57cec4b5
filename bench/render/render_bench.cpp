// Frame time at 1280×720 through Mesa's software GL (SDL_VIDEODRIVER=offscreen) of a busy beach (500 cones,
// 40 walking characters, 10 cars, 30 world labels and 4 looping particle bursts) and of the shipped game
// scene seen from its own camera. Counters give the median split of a frame; FirstFrame gives process
// start to first shown frame, FirstGameFrame session start to the first shown frame of the game scene.
#include "platform/anim/Animator.h"
#include "platform/anim/CharacterRig.h"
#include "platform/app/GameSession.h"
#include "platform/app/Window.h"
#include "platform/base/Paths.h"
#include "platform/base/Screen.h"
#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/object/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/time/Time.h"
#include "platform/tools/FrameProfiler.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "render/OffscreenGame.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace shoreline {
namespace {

// Walks its object round a circle, like a customer on its way.
class Circler : public Component {
    SHORELINE_COMPONENT_TYPE(Circler)
public:
    glm::vec3 centre{0.f};
    float radius = 5.f, speed = 3.f, angle = 0.f;
    void Update() override {
        angle += speed / radius * Time::deltaTime();
        transform().localPosition = centre + glm::vec3(std::cos(angle), 0.f, std::sin(angle)) * radius;
        transform().SetEulerAngles({0.f, -glm::degrees(angle), 0.f});
    }
};
SHORELINE_REGISTER_COMPONENT(Circler);

GameObject& Part(Engine& e, const char* name, Transform* parent, glm::vec3 at, MeshShape shape,
                 glm::vec3 size, glm::vec4 color, glm::vec3 offset = glm::vec3(0.f)) {
    GameObject& go = e.CreateGameObject(name, parent);
    go.transform().localPosition = at;
    auto& mr = go.AddComponent<MeshRenderer>();
    mr.shape = shape;
    mr.size = size;
    mr.color = color;
    mr.offset = offset;
    return go;
}

void BuildStressScene(Engine& e) {
    e.BeginBatch();
    Part(e, "Sand", nullptr, {0.f, 0.f, 0.f}, MeshShape::Plane, {160.f, 1.f, 160.f},
         {0.93f, 0.82f, 0.58f, 1.f});
    for (int i = 0; i < 4; ++i)
        Part(e, "Lane", nullptr, {-18.f + 12.f * i, 0.01f, 6.f}, MeshShape::Plane, {8.f, 1.f, 30.f},
             {0.45f, 0.47f, 0.5f, 1.f});
    const glm::vec4 orange{1.f, 0.45f, 0.05f, 1.f}, white{0.95f, 0.95f, 0.95f, 1.f};
    for (int i = 0; i < 500; ++i) {
        GameObject& cone = e.CreateGameObject("Cone");
        cone.transform().localPosition = {-24.f + float(i % 25) * 2.f, 0.f, -12.f + float(i / 25) * 1.6f};
        Part(e, "Base", &cone.transform(), {0.f, 0.03f, 0.f}, MeshShape::Box, {0.5f, 0.06f, 0.5f}, orange);
        Part(e, "Body", &cone.transform(), {0.f, 0.4f, 0.f}, MeshShape::Cone, {0.4f, 0.7f, 0.4f}, orange);
        Part(e, "Stripe", &cone.transform(), {0.f, 0.42f, 0.f}, MeshShape::Cylinder, {0.27f, 0.1f, 0.27f},
             white);
    }
    for (int i = 0; i < 40; ++i) {
        GameObject& c = e.CreateGameObject("Customer");
        auto& circler = c.AddComponent<Circler>();
        circler.centre = {-10.f + float(i % 8) * 3.f, 0.f, float(i / 8) * 3.f - 4.f};
        circler.radius = 1.5f + float(i % 3);
        circler.angle = float(i);
        GameObject& model = e.CreateGameObject("Model", &c.transform());
        model.AddComponent<Animator>().SetBool("Run", true);
        if (i % 3 == 0) model.GetComponent<Animator>()->SetLayerWeight(1, 1.f);
        const glm::vec4 shirt{0.2f + 0.02f * float(i), 0.5f, 0.9f - 0.02f * float(i), 1.f};
        const glm::vec4 skin{0.95f, 0.75f, 0.6f, 1.f};
        GameObject& body = Part(e, "Body", &model.transform(), {0.f, 1.05f, 0.f}, MeshShape::Capsule,
                                {0.45f, 0.7f, 0.3f}, shirt);
        Part(e, "Head", &body.transform(), {0.f, 0.55f, 0.f}, MeshShape::Sphere, glm::vec3(0.34f), skin);
        Part(e, "ArmL", &body.transform(), {-0.3f, 0.3f, 0.f}, MeshShape::Capsule, {0.13f, 0.55f, 0.13f},
             skin, {0.f, -0.27f, 0.f});
        Part(e, "ArmR", &body.transform(), {0.3f, 0.3f, 0.f}, MeshShape::Capsule, {0.13f, 0.55f, 0.13f}, skin,
             {0.f, -0.27f, 0.f});
        Part(e, "LegL", &model.transform(), {-0.12f, 0.7f, 0.f}, MeshShape::Capsule, {0.17f, 0.7f, 0.17f},
             {0.15f, 0.2f, 0.4f, 1.f}, {0.f, -0.35f, 0.f});
        Part(e, "LegR", &model.transform(), {0.12f, 0.7f, 0.f}, MeshShape::Capsule, {0.17f, 0.7f, 0.17f},
             {0.15f, 0.2f, 0.4f, 1.f}, {0.f, -0.35f, 0.f});
        c.AddComponent<CharacterRig>();
    }
    for (int i = 0; i < 10; ++i) {
        GameObject& car = e.CreateGameObject("Car");
        auto& circler = car.AddComponent<Circler>();
        circler.centre = {-18.f + 12.f * float(i % 4), 0.f, 8.f + 6.f * float(i / 4)};
        circler.radius = 3.f;
        circler.speed = 5.f;
        const glm::vec4 paint{0.9f, 0.2f + 0.07f * float(i), 0.25f, 1.f};
        Part(e, "Chassis", &car.transform(), {0.f, 0.55f, 0.f}, MeshShape::Box, {1.8f, 0.6f, 3.8f}, paint);
        Part(e, "Cabin", &car.transform(), {0.f, 1.1f, -0.2f}, MeshShape::Box, {1.6f, 0.55f, 2.f},
             {0.7f, 0.85f, 0.95f, 1.f});
        for (int w = 0; w < 4; ++w) {
            GameObject& wheel =
                Part(e, "Wheel", &car.transform(), {w % 2 ? 0.9f : -0.9f, 0.35f, w / 2 ? 1.2f : -1.2f},
                     MeshShape::Cylinder, {0.7f, 0.3f, 0.7f}, {0.1f, 0.1f, 0.1f, 1.f});
            wheel.transform().SetLocalEulerAngles({0.f, 0.f, 90.f});
        }
    }
    GameObject& canvas = e.CreateGameObject("Canvas");
    canvas.AddComponent<Canvas>();
    std::vector<Transform*> anchors;
    for (auto& o : e.activeScene().objects())
        if (o->name == "Customer" || o->name == "Car") anchors.push_back(&o->transform());
    for (int i = 0; i < 30; ++i) {
        GameObject& label = e.CreateGameObject("Label", &canvas.transform());
        auto& text = label.AddComponent<Text>();
        text.text = std::to_string(10 * (i + 1));
        text.text.insert(0, 1, '$'); // not "$" + ...: GCC 12 warns falsely (-Wrestrict) on that
        text.fontSize = 28.f;
        text.bold = i % 2 == 0;
        text.worldTarget = anchors[size_t(i) % anchors.size()];
        text.worldOffset = {0.f, 2.4f, 0.f};
        text.sizeDelta = {120.f, 40.f};
    }
    for (int i = 0; i < 4; ++i) {
        GameObject& fx = e.CreateGameObject("Confetti");
        fx.transform().localPosition = {-12.f + 8.f * float(i), 1.f, 2.f};
        auto& ps = fx.AddComponent<ParticleSystem>();
        ps.burstCount = 60;
        ps.loop = true;
        ps.duration = 1.f;
        ps.startLifetime = 1.2f;
        ps.startSpeed = 6.f;
        ps.startColor = {1.f, 0.3f + 0.2f * float(i), 0.8f, 1.f};
    }
    GameObject& cam = e.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>().fieldOfView = 55.f;
    cam.transform().localPosition = {0.f, 17.f, -24.f};
    cam.transform().LookAt({0.f, 0.f, 0.f});
    e.EndBatch();
}

double SecondsSinceProcessStart() {
    // starttime (field 22 of /proc/self/stat) is in clock ticks after boot; /proc/uptime is seconds.
    std::ifstream statFile("/proc/self/stat"), uptimeFile("/proc/uptime");
    std::string stat((std::istreambuf_iterator<char>(statFile)), {});
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        rest >> field;
    double uptime = 0.0;
    uptimeFile >> uptime;
    return uptime - std::stod(field) / double(sysconf(_SC_CLK_TCK));
}

struct Session {
    Engine engine;
    Window window;
    bool open = false;
    Session() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Time::Reset();
        WindowOptions options;
        options.vsync = false;
        open = window.Open(engine, options);
        if (open) BuildStressScene(engine);
    }
    void Frame() {
        window.PollEvents(engine);
        engine.Step(1.f / 60.f);
        window.Present();
        // Software GL finishes lazily; wait so the frame's whole cost lands in this frame.
        auto start = std::chrono::steady_clock::now();
        engine.GetModule<Renderer>().FinishGpu();
        float s = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
        engine.GetModule<FrameProfiler>().AddPresentTime(s);
    }
};

Session* StressWindow();
void CloseWindows();

void BM_FirstFrame(benchmark::State& state) {
    CloseWindows();
    for (auto _ : state) {
        auto session = std::make_unique<Session>();
        if (!session->open) {
            state.SkipWithError("no GL context (SDL_VIDEODRIVER=offscreen)");
            return;
        }
        session->Frame();
        state.counters["since_process_start_ms"] = SecondsSinceProcessStart() * 1000.0;
        // Which GL did the drawing: absolute figures mean little without it.
        if (const GLubyte* name = glGetString(GL_RENDERER))
            state.SetLabel(reinterpret_cast<const char*>(name));
    }
}
BENCHMARK(BM_FirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The median split of the frames timed, and what the last one drew.
void ReportFrames(benchmark::State& state, Engine& engine, const std::vector<FrameTimes>& times) {
    auto median = [&](auto field) {
        std::vector<float> v;
        for (const auto& t : times)
            v.push_back(field(t));
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v.empty() ? 0.f : v[v.size() / 2];
    };
    state.counters["median_total_ms"] = median([](const FrameTimes& t) { return t.total(); });
    std::vector<float> totals;
    for (const auto& t : times)
        totals.push_back(t.total());
    std::sort(totals.begin(), totals.end());
    state.counters["p95_total_ms"] =
        totals.empty() ? 0.f : totals[std::min(totals.size() - 1, totals.size() * 95 / 100)];
    state.counters["logic_ms"] = median([](const FrameTimes& t) { return t.logic; });
    state.counters["physics_ms"] = median([](const FrameTimes& t) { return t.physics; });
    state.counters["navigation_ms"] = median([](const FrameTimes& t) { return t.navigation; });
    state.counters["render_ms"] = median([](const FrameTimes& t) { return t.render; });
    const RenderStats& s = engine.GetModule<Renderer>().stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = s.meshInstances;
    state.counters["shadow_drawn"] = s.shadowCasters;
    state.counters["shadow_cached"] = s.shadowCached;
    state.counters["particles"] = s.particles;
    state.counters["width"] = Screen::width();
}

// Arg 0: shadows (1 on), arg 1: sea (1 on), arg 2: the still casters' shadow cache (1 on); the full look
// is (1, 1, 1).
void BM_StressFrame(benchmark::State& state) {
    Session* session = StressWindow();
    if (!session->open) {
        state.SkipWithError("no GL context (SDL_VIDEODRIVER=offscreen)");
        return;
    }
    RenderSettings& settings = session->engine.GetModule<Renderer>().settings;
    settings.shadows = state.range(0) != 0;
    settings.sea = state.range(1) != 0;
    settings.shadowCache = state.range(2) != 0;
    for (int i = 0; i < 30; ++i)
        session->Frame(); // warm up caches and buffers; still casters settle into the shadow cache
    std::vector<FrameTimes> times;
    for (auto _ : state) {
        session->Frame();
        times.push_back(session->engine.GetModule<FrameProfiler>().last());
    }
    ReportFrames(state, session->engine, times);
}
BENCHMARK(BM_StressFrame)
    ->ArgNames({"shadows", "sea", "cache"})
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Args({0, 1, 1})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The game as the executable runs it with a window: the boot scene, then the game scene from its camera.
struct GameWindow : bench::OffscreenGame {
    int frame = 0;
    GameWindow() : OffscreenGame("shoreline-render-bench") {}
    bool InGame() { return session->engine().activeScene().name == "game"; }
    // One frame as the game loop runs it; a walking player strolls a wide circle with the camera following.
    void Frame(bool walking) {
        window.PollEvents(session->engine());
        Input::State().SetGamepadConnected(true, false);
        const float a = float(frame++) * 0.01f;
        Input::State().SetGamepadStick(walking ? glm::vec2(std::cos(a), std::sin(a)) : glm::vec2(0.f));
        session->Step(1.f / 60.f);
        window.Present();
        auto start = std::chrono::steady_clock::now();
        session->engine().GetModule<Renderer>().FinishGpu();
        float s = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
        session->engine().GetModule<FrameProfiler>().AddPresentTime(s);
    }
};

// One window for every run of a benchmark, and only one at a time: the window owns the process's
// debug UI backend, which a second open window would initialise twice.
std::unique_ptr<Session> g_stress;
std::unique_ptr<GameWindow> g_game;
void CloseWindows() {
    g_stress.reset();
    g_game.reset();
}
GameWindow* GameSceneWindow() {
    g_stress.reset();
    if (!g_game) g_game = std::make_unique<GameWindow>();
    return g_game.get();
}

void BM_FirstGameFrame(benchmark::State& state) {
    CloseWindows();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto game = std::make_unique<GameWindow>();
        if (!game->error.empty()) {
            state.SkipWithError(game->error.c_str());
            return;
        }
        int frames = 0;
        while (!game->InGame() && frames < 600) {
            game->Frame(false);
            ++frames;
        }
        game->Frame(false); // the game scene's first frame
        state.counters["session_start_to_game_frame_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.counters["boot_frames"] = frames;
        state.counters["since_process_start_ms"] = SecondsSinceProcessStart() * 1000.0;
        if (!game->InGame()) state.SkipWithError("the game scene never loaded");
    }
}
BENCHMARK(BM_FirstGameFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// Arg 0: the player stands at the spawn with the base in view (0), or walks a 10 m circle through it with
// the camera following (1). Two seconds of play first: the camera blend and the start-up tweens are over
// and the still parts of the beach sit in the shadow cache.
void BM_GameSceneFrame(benchmark::State& state) {
    GameWindow* game = GameSceneWindow();
    if (!game->error.empty()) {
        state.SkipWithError(game->error.c_str());
        return;
    }
    const bool walking = state.range(0) != 0;
    for (int i = 0; i < 120; ++i)
        game->Frame(walking);
    if (!game->InGame()) {
        state.SkipWithError("the game scene never loaded");
        return;
    }
    std::vector<FrameTimes> times;
    for (auto _ : state) {
        game->Frame(walking);
        times.push_back(game->session->engine().GetModule<FrameProfiler>().last());
    }
    ReportFrames(state, game->session->engine(), times);
    state.counters["objects"] = double(game->session->engine().objectCount());
}
Session* StressWindow() {
    g_game.reset();
    if (!g_stress) g_stress = std::make_unique<Session>();
    return g_stress.get();
}

BENCHMARK(BM_GameSceneFrame)
    ->ArgNames({"walking"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
} // namespace shoreline

BENCHMARK_MAIN();
