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
    EndFrame, // stores commit their batch
};

// Where each module steps within a phase, first to last: the one place that orders them. A module steps in
// the phases it cares about (noted after each), so only neighbours in the same phase depend on each other.
enum class ModuleOrder {
    FrameProfiler,    // opens every phase's timing
    Input,            // Input: the devices' state for the frame; EndFrame: clears the pressed-this-frame keys
    InputTap,         // Input: recording reads the latched input here, a replay writes it
    UIEvents,         // Input: hands presses to the UI before the joystick and game code see them
    Physics,          // FixedStep
    Joystick,         // Input: after the UI took its presses
    Navigation,       // PostUpdate
    Renderer,         // Render
    Unordered,        // modules that need no place: tweens, data-asset reports
    RenderWorld,      // PostLate: collects what the renderer draws
    SettingsCommit,   // EndFrame: the settings store commits its frame's batch, after input has cleared
    FrameProfilerEnd, // closes every phase's timing
};

class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual ModuleOrder Order() const { return ModuleOrder::Unordered; }
    virtual void Step(FramePhase phase, float deltaTime) = 0;
    virtual void OnSceneUnloading() {}
};

} // namespace shoreline
