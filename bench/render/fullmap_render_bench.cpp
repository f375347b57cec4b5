// Frame time at 1280×720 through Mesa's software GL (SDL_VIDEODRIVER=offscreen) of the whole beach: every
// block open, three helpers at work, 30 customers, 400 cones and coins hopping onto every cash counter.
// BM_FullMapRender looks through the game camera (the follow shot over the standing player),
// BM_FullMapRenderWide through the camera shot of the set that shows the most of the beach. Arg 0 is the
// pause menu's shadows setting, arg 1 the soft (four-tap) shadow edge. Each run times 400 frames one by one
// and reports the median and the 95th percentile of the whole frame and of its render part (the 3D passes,
// the UI and the swap, waited for). BM_FullMapShadowsOffShare takes turns between soft shadows and
// none, for the share of the frame that switching them off keeps.
#include "cash/CashCounter.h"
#include "cones/ConePool.h"
#include "fixtures/CustomerWalkers.h"
#include "helpers/HelperManager.h"
#include "lessons/CustomerSpawner.h"
#include "lessons/IACustomer.h"
#include "map/MapManager.h"
#include "platform/app/AppControls.h"
#include "platform/app/GameSession.h"
#include "platform/app/Window.h"
#include "platform/base/Paths.h"
#include "platform/base/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/object/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/tools/FrameProfiler.h"
#include "player/PlayerController.h"
#include "presentation/CameraManager.h"
#include "render/OffscreenGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace shoreline {
namespace {

constexpr float kStep = 1.f / 60.f;
constexpr int kCustomers = 30;
constexpr int kCones = 400;
constexpr int kFrames = 400;

class FullMapWindow : public bench::OffscreenGame {
public:
    FullMapWindow() : OffscreenGame("shoreline-fullmap-render-bench") {
        if (!error.empty()) return;
        for (int i = 0; i < 600 && session->engine().activeScene().name != "game"; ++i)
            Frame();
        Engine& e = session->engine();
        auto* map = e.FindObjectOfType<MapManager>();
        auto* helpers = e.FindObjectOfType<HelperManager>();
        m_spawner = e.FindObjectOfType<CustomerSpawner>();
        if (!map || !helpers || !m_spawner || !PlayerController::Instance() || !CameraManager::Instance()) {
            error = "the beach lacks the map manager, the helpers, the spawner, the player or the cameras";
            return;
        }
        map->DebugUnlockAllSurface();
        for (int i = 0; i < 3; ++i)
            helpers->DebugHireNextHelper();
        // The blocks pop in and the helpers start; then the beach fills up.
        for (int i = 0; i < 180; ++i)
            Frame();
        PlaceCones();
        for (int i = 0; i < 240; ++i)
            Frame();
    }
    // One frame as the game loop runs it, with the beach kept full; the driver is waited for so the
    // whole cost of the frame lands in it.
    void Frame() {
        KeepBusy();
        window.PollEvents(session->engine());
        session->Step(kStep);
        window.Present();
        auto start = std::chrono::steady_clock::now();
        renderer().FinishGpu();
        const float s = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
        profiler().AddPresentTime(s);
        ++m_frame;
    }

    // Blends to the shot and waits until the blend is over.
    void Show(Cameras shot) {
        if (CameraManager* cameras = CameraManager::Instance()) cameras->SwitchCameraPermanent(shot);
        for (int i = 0; i < 120; ++i)
            Frame();
    }

    // The shot of the set with the most meshes in view: the heaviest picture a player can be shown.
    Cameras WidestShot() {
        Cameras best = Cameras::DefaultCamera;
        int most = -1;
        for (Cameras shot :
             {Cameras::BlueConvertorCamera, Cameras::BlueFIrstLessonCamera, Cameras::YellowConvertorCamera}) {
            Show(shot);
            if (renderer().stats().meshInstances > most) {
                most = renderer().stats().meshInstances;
                best = shot;
            }
        }
        return best;
    }

    Renderer& renderer() { return session->engine().GetModule<Renderer>(); }
    FrameProfiler& profiler() { return session->engine().GetModule<FrameProfiler>(); }

private:
    // Tops the sand up to 30 customers walking in, and has a customer pay on every counter now and then.
    void KeepBusy() {
        if (!m_spawner) return;
        Engine& e = session->engine();
        if (m_frame % 30 == 0) {
            const auto customers = e.FindObjectsOfType<IACustomer>();
            for (int i = static_cast<int>(customers.size()); i < kCustomers; ++i)
                SpawnWalker(static_cast<float>(i % 10) / 10.f);
        }
        if (m_frame % 90 == 0)
            for (CashCounter* counter : e.FindObjectsOfType<CashCounter>())
                if (Transform* at = counter->GetCustomerPosition())
                    counter->SpawnCoinsOnCounter(6, at->position());
    }

    void SpawnWalker(float t) { bench::SendWalker(*m_spawner, t); }

    // Cones in use anywhere (lanes, stacks, storages) plus rows of them on the sand of the base and the
    // blocks around it, up to 400.
    void PlaceCones() {
        ConePool* pool = ConePool::FromScene();
        if (!pool) return;
        int inUse = 0;
        for (ConeType type : {ConeType::ORANGE, ConeType::BLUE, ConeType::GREEN, ConeType::YELLOW})
            for (const Ref<IStackableItem>& item : pool->Inventory(type))
                if (item && !ConePool::IsFree(*item)) ++inUse;
        const ConeType colours[] = {ConeType::ORANGE, ConeType::BLUE, ConeType::GREEN, ConeType::YELLOW};
        for (int i = inUse; i < kCones; ++i) {
            IStackableItem* cone = pool->GetItemFromPool(colours[i % 4]);
            if (!cone) break;
            const int n = i - inUse;
            cone->transform().SetPosition({-36.f + float(n % 30) * 2.4f, 0.f, -14.f + float(n / 30) * 3.1f});
            cone->gameObject().SetActive(true);
        }
    }

    CustomerSpawner* m_spawner = nullptr;
    int m_frame = 0;
};

// One window for every run: the window owns the process's debug UI backend.
FullMapWindow* TheWindow() {
    static std::unique_ptr<FullMapWindow> window = std::make_unique<FullMapWindow>();
    return window.get();
}

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void TimeFrames(benchmark::State& state, FullMapWindow& w) {
    AppControls::SetShadows(state.range(0) != 0);
    w.renderer().settings.softShadows = state.range(1) != 0;
    for (int i = 0; i < 60; ++i)
        w.Frame(); // shadows switched: the cached map of still casters is drawn again
    std::vector<float> frame, render, cpu;
    frame.reserve(kFrames);
    render.reserve(kFrames);
    cpu.reserve(kFrames);
    for (auto _ : state) {
        const double before = ProcessCpuMs();
        w.Frame();
        cpu.push_back(float(ProcessCpuMs() - before));
        const FrameTimes& t = w.profiler().last();
        frame.push_back(t.total());
        render.push_back(t.render);
    }
    auto quantile = [](std::vector<float> v, double q) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.f : v[std::min(v.size() - 1, size_t(double(v.size()) * q))];
    };
    state.counters["render_median_ms"] = quantile(render, 0.5);
    state.counters["render_p95_ms"] = quantile(render, 0.95);
    state.counters["frame_median_ms"] = quantile(frame, 0.5);
    state.counters["frame_p95_ms"] = quantile(frame, 0.95);
    // The work of every thread (the driver rasterises on one per core): steadier than wall time
    // on a machine that others load.
    state.counters["cpu_median_ms"] = quantile(cpu, 0.5);
    // Where the milliseconds go: each pass waited for on its own (this serialises the frame, so the
    // parts add up to more than the frame above), median of a few frames.
    RenderSettings& settings = w.renderer().settings;
    settings.timePasses = true;
    std::vector<RenderStats> passes;
    for (int i = 0; i < 40; ++i) {
        w.Frame();
        passes.push_back(w.renderer().stats());
    }
    settings.timePasses = false;
    auto pass = [&](const char* name, float RenderStats::PassTimes::*slot) {
        std::vector<float> wallTimes, cpuTimes;
        for (const RenderStats& p : passes) {
            wallTimes.push_back(p.wallMs.*slot);
            cpuTimes.push_back(p.cpuMs.*slot);
        }
        state.counters[std::string("pass_") + name + "_ms"] = quantile(wallTimes, 0.5);
        state.counters[std::string("pass_") + name + "_cpu_ms"] = quantile(cpuTimes, 0.5);
    };
    pass("collect", &RenderStats::PassTimes::collect);
    pass("shadow", &RenderStats::PassTimes::shadow);
    pass("lit", &RenderStats::PassTimes::lit);
    pass("sea", &RenderStats::PassTimes::sea);
    pass("sky", &RenderStats::PassTimes::sky);
    pass("effects", &RenderStats::PassTimes::effects);
    pass("ui_build", &RenderStats::PassTimes::uiBuild);
    pass("ui", &RenderStats::PassTimes::ui);
    state.counters["depth_bits"] = w.renderer().depthBits();
    // Screens' worth of fragments each pass wrote, over a few frames measured apart.
    settings.measureOverdraw = true;
    w.Frame();
    const RenderStats& counted = w.renderer().stats();
    const double screen = double(Screen::width()) * double(Screen::height());
    state.counters["solid_cover"] = double(counted.solidFragments) / screen;
    state.counters["ground_cover"] = double(counted.groundFragments) / screen;
    state.counters["sea_cover"] = double(counted.seaFragments) / screen;
    state.counters["sky_cover"] = double(counted.skyFragments) / screen;
    state.counters["ui_cover"] = double(counted.uiPixels) / screen;
    settings.measureOverdraw = false;
    const RenderStats& s = w.renderer().stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = s.meshInstances;
    state.counters["shadow_drawn"] = s.shadowCasters;
    state.counters["fogless"] = s.fogless;
    state.counters["ui_vertices"] = s.uiVertices;
    state.counters["ui_draw_commands"] = s.uiDrawCommands;
    state.counters["shadow_cached"] = s.shadowCached;
    state.counters["objects"] = double(w.session->engine().objectCount());
    state.counters["width"] = Screen::width();
}

void BM_FullMapRender(benchmark::State& state) {
    FullMapWindow* w = TheWindow();
    if (!w->error.empty()) {
        state.SkipWithError(w->error.c_str());
        return;
    }
    w->Show(Cameras::DefaultCamera);
    TimeFrames(state, *w);
}
BENCHMARK(BM_FullMapRender)
    ->ArgNames({"shadows", "soft"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);

void BM_FullMapRenderWide(benchmark::State& state) {
    FullMapWindow* w = TheWindow();
    if (!w->error.empty()) {
        state.SkipWithError(w->error.c_str());
        return;
    }
    static const Cameras widest = w->WidestShot();
    w->Show(widest);
    state.SetLabel(EnumName(widest));
    TimeFrames(state, *w);
}
BENCHMARK(BM_FullMapRenderWide)
    ->ArgNames({"shadows", "soft"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);

// Soft shadows and shadows off in turns of kTurnFrames, so both see the same load on a shared machine:
// `off_share` is the median render time with shadows off over the median with soft shadows (the
// settings' own benchmarks above run minutes apart, and their ratio follows the load as much as the
// code). Arg 0: the game camera; 1: the widest shot.
constexpr int kTurnFrames = 40;
constexpr int kTurnSettle = 10; // frames after a switch, untimed: the cached shadow map is drawn again

void BM_FullMapShadowsOffShare(benchmark::State& state) {
    FullMapWindow* w = TheWindow();
    if (!w->error.empty()) {
        state.SkipWithError(w->error.c_str());
        return;
    }
    if (state.range(0) == 0) {
        w->Show(Cameras::DefaultCamera);
    } else {
        static const Cameras widest = w->WidestShot();
        w->Show(widest);
        state.SetLabel(EnumName(widest));
    }
    std::vector<float> render[2], cpu[2];
    int frame = 0;
    for (auto _ : state) {
        const int turn = frame / kTurnFrames % 2; // 0 soft, 1 off
        if (frame % kTurnFrames == 0) {
            AppControls::SetShadows(turn == 0);
            w->renderer().settings.softShadows = true;
            for (int i = 0; i < kTurnSettle; ++i)
                w->Frame();
        }
        const double before = ProcessCpuMs();
        w->Frame();
        cpu[turn].push_back(float(ProcessCpuMs() - before));
        render[turn].push_back(w->profiler().last().render);
        ++frame;
    }
    AppControls::SetShadows(true);
    auto median = [](std::vector<float> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.f : v[v.size() / 2];
    };
    const float soft = median(render[0]), off = median(render[1]);
    const float softCpu = median(cpu[0]), offCpu = median(cpu[1]);
    state.counters["soft_render_median_ms"] = soft;
    state.counters["off_render_median_ms"] = off;
    state.counters["off_share"] = soft > 0.f ? off / soft : 0.f;
    state.counters["soft_cpu_median_ms"] = softCpu;
    state.counters["off_cpu_median_ms"] = offCpu;
    state.counters["off_cpu_share"] = softCpu > 0.f ? offCpu / softCpu : 0.f;
}
BENCHMARK(BM_FullMapShadowsOffShare)
    ->ArgName("wide")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kTurnFrames * 20)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace shoreline

BENCHMARK_MAIN();
