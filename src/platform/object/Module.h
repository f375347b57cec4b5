// An engine service that takes part in the frame (physics, navigation, tweens, rendering, ...).
// Modules are created on first use and stepped in a fixed order within each phase.
#pragma once

namespace shoreline {

enum class FramePhase {
    Input,      // before anything else reads input
    FixedStep,  // once per fixed step, after FixedUpdate: physics and trigger events
    PostUpdate, // after Update: navigation agents
    Tweens,     // after routines and delayed calls
    PostLate,   // after LateUpdate and deferred destroys: cameras
    Render,
    EndFrame,   // stores commit their batch
};

class EngineModule {
public:
    virtual ~EngineModule() = default;
    // Lower runs first within a phase.
    virtual int Order() const { return 0; }
    virtual void Step(FramePhase phase, float deltaTime) = 0;
    virtual void OnSceneUnloading() {}
};

} // namespace shoreline
