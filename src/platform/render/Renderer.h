// Draws the 3D world each frame: instanced flat-coloured meshes batched by shape, one sun with a
// shadow map, sky gradient, animated sea, particles and debug lines, then the ImGui layers on top.
#pragma once

#include "platform/object/Module.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shoreline {

struct RenderSettings {
    glm::vec3 skyTop{0.33f, 0.62f, 0.93f};
    glm::vec3 skyHorizon{0.70f, 0.86f, 0.97f};
    // Direction the sunlight travels.
    glm::vec3 sunDirection{-0.45f, -1.f, -0.35f};
    glm::vec3 sunColor{0.64f, 0.60f, 0.52f};
    glm::vec3 ambientSky{0.44f, 0.47f, 0.52f};
    glm::vec3 ambientGround{0.40f, 0.37f, 0.32f};
    bool sea = true;
    // Below the beach by more than the waves are high (0.36 m), so they never break through the sand.
    float seaLevel = -0.45f;
    glm::vec3 seaColor{0.06f, 0.42f, 0.66f};
    // Near the camera the water reads lighter, like shallows off the beach.
    glm::vec3 shallowColor{0.22f, 0.74f, 0.78f};
    float seaSize = 900.f;
    bool shadows = true;
    // Half-width of the square around the camera's focus that casts shadows, in metres.
    float shadowDistance = 32.f;
    // Software GL pays for every texel cleared and filled: 1024 keeps shadows crisp enough at ~6 cm.
    int shadowMapSize = 1024;
    // Parts smaller than this (bounding radius, metres) cast no shadow: stripes, hands and bolts
    // cost a whole shadow pass of triangles for a few dark pixels.
    float shadowCasterMinRadius = 0.2f;
    // Casters that kept still this many frames are drawn once into a cached map; only moving ones
    // are drawn each frame on top of a copy of it.
    bool shadowCache = true;
    int shadowSettleFrames = 20;
    // The shadow square moves in steps of this many metres, so the cached map stays valid while
    // the camera follows the player; each step redraws it once.
    float shadowSnapStep = 4.f;
    float fogStart = 120.f;
    float fogEnd = 420.f;
};

struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0; // drawn in the main pass
    int shadowCasters = 0; // drawn into the shadow map this frame
    int shadowCached = 0;  // still casters served from the cached map
    bool shadowCacheRebuilt = false;
    int culled = 0; // outside both the view and the shadow volume
    int particles = 0;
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
