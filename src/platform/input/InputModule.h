// Opens each frame's input: latches what was fed since the last frame when the app loop did not, and
// closes the frame's input at its end. Runs first in the input phase, before UI events and joysticks.
#pragma once

#include "platform/object/Module.h"

namespace shoreline {

class InputModule : public EngineModule {
public:
    ModuleOrder Order() const override { return ModuleOrder::Input; }
    void Step(FramePhase phase, float deltaTime) override;
    // Makes sure the current engine has the module; cheap after the first call.
    static void Ensure();
};

} // namespace shoreline
