// Opens and closes each frame's input so tests and headless runs need not call BeginFrame themselves.
#include "platform/input/InputModule.h"

#include "platform/input/Input.h"
#include "platform/object/Engine.h"

namespace shoreline {

void InputModule::Step(FramePhase phase, float) {
    InputState& state = Input::State();
    if (phase == FramePhase::Input) {
        if (!state.FrameBegun()) state.BeginFrame();
    } else if (phase == FramePhase::EndFrame) {
        state.EndInputPhase();
    }
}

void InputModule::Ensure() {
    if (Engine* engine = Engine::TryCurrent()) engine->GetModule<InputModule>();
}

} // namespace shoreline
