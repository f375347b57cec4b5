// Draws the 3D world each frame: instanced flat-coloured meshes batched by shape, one sun with a
// shadow map, sky gradient, animated sea, particles and debug lines, then the ImGui layers on top.
#pragma once

#include "platform/object/Module.h"
#include "platform/render/RenderSettings.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shoreline {

struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0; // drawn in the main pass
    int shadowCasters = 0; // drawn into the shadow map this frame
    int shadowCached = 0;  // still casters served from the cached map
    bool shadowCacheRebuilt = false;
    int culled = 0; // outside both the view and the shadow volume
    int particles = 0;
    // Passes left out because nothing of them could show: the sand covers the whole view, or
    // every ray of the view looks below the sky's gradient.
    bool seaHidden = false;
    bool skyHidden = false;
    // The whole view is nearer than the fog's start: the lit pass ran without fog.
    bool fogless = false;
    // Fragments that passed the depth test in each pass, with RenderSettings::measureOverdraw on
    // (0 otherwise): divided by the screen's pixels they say how often each pass covers it.
    long solidFragments = 0;
    long groundFragments = 0; // planes: the sand, lanes, markings
    long seaFragments = 0;
    long skyFragments = 0;
    // With RenderSettings::timePasses on, the time of each pass with the driver waited for before
    // and after it: wall time, and CPU time of every thread of the process (the driver rasterises
    // on one thread per core, so on a loaded machine this is the steadier figure).
    struct PassTimes {
        float collect = 0.f; // sorting meshes into the lists and uploading them
        float shadow = 0.f;
        float lit = 0.f;
        float sea = 0.f;
        float sky = 0.f;
        float effects = 0.f; // particles and debug lines
        float uiBuild = 0.f; // the ImGui layers painting and ImGui::Render: main thread only
        float ui = 0.f;      // the driver drawing ImGui's lists
    };
    PassTimes wallMs, cpuMs;
    // What the UI handed the driver this frame; with measureOverdraw, the pixels its triangles
    // cover (blended over each other, so overlaps count twice).
    int uiVertices = 0;
    int uiDrawCommands = 0;
    long uiPixels = 0;
};

class Renderer : public EngineModule {
public:
    Renderer();
    ~Renderer() override;

    ModuleOrder Order() const override { return ModuleOrder::Renderer; }
    // Render phase: draws the frame when a GL context is current; headless runs skip it.
    void Step(FramePhase phase, float deltaTime) override;

    RenderSettings settings;
    // The window's --dev flag: F1 inspector and F3 frame-time overlay become available.
    bool devMode = false;

    // Builds the GL objects on first use; false (with lastError()) when the context cannot run them.
    bool EnsureGpu();
    // Frees GL objects while their context is still current; the window calls it before closing.
    void ReleaseGpu();
    bool gpuReady() const;
    // Blocks until the GL driver has finished every queued command (benchmarks, exact timings).
    void FinishGpu();
    const std::string& lastError() const;
    const RenderStats& stats() const;
    // Bits of the window's depth buffer, read once the GL objects are built (0 before).
    int depthBits() const;

    // World-space debug lines for this frame only (navigation, colliders, paths).
    void AddLine(const glm::vec3& a, const glm::vec3& b, const glm::vec4& color);

    // Extra ImGui drawing for this renderer's frames (the inspector, overlays); called between
    // ImGui's NewFrame and Render when ImGui is running.
    using ImGuiLayer = std::function<void()>;
    void AddImGuiLayer(ImGuiLayer layer) { m_layers.push_back(std::move(layer)); }
    // Runs before the 3D passes of each drawn frame: the place to AddLine for that frame.
    void AddPreDrawHook(std::function<void(Renderer&)> hook) { m_preDraw.push_back(std::move(hook)); }
    // The window that added layers and hooks is going away.
    void ClearHooks() {
        m_layers.clear();
        m_preDraw.clear();
    }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::vector<ImGuiLayer> m_layers;
    std::vector<std::function<void(Renderer&)>> m_preDraw;
};

} // namespace shoreline
