// The live drawable components of the running engine, kept as lists so the renderer never scans
// the scene. Components join on OnEnable and leave on OnDisable; headless runs keep the lists too.
#pragma once

#include "platform/object/Module.h"

#include <algorithm>
#include <vector>

namespace shoreline {

class MeshRenderer;
class ParticleSystem;
class Billboard;

class RenderWorld : public EngineModule {
public:
    // Billboards turn after the cameras have moved (cameras run in PostLate at lower orders).
    ModuleOrder Order() const override { return ModuleOrder::RenderWorld; }
    void Step(FramePhase phase, float deltaTime) override;

    // The current engine's lists; null when no engine runs or none was made yet.
    static RenderWorld* Find();
    static RenderWorld& Get();

    template <class T> static void Join(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    template <class T> static void Leave(std::vector<T*>& list, T* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) list.erase(it); // keep scene order for stable draw and pose order
    }

    // In the order the components were enabled.
    std::vector<MeshRenderer*> meshes;
    std::vector<ParticleSystem*> particles;
    std::vector<Billboard*> billboards;

    // The renderer's cached shadow map of still casters: its generation (0 before the first), and
    // whether a baked caster has gone away since it was drawn.
    unsigned shadowGeneration = 0;
    bool shadowCacheStale = false;
};

} // namespace shoreline
