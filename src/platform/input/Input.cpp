// The one input state of the process: there is one window, one player and one set of keys.
// Touching it makes sure the running engine latches input each frame, even if no app loop feeds it.
#include "platform/input/Input.h"

#include "platform/input/InputModule.h"

namespace shoreline {

InputState& Input::State() {
    static InputState state;
    InputModule::Ensure();
    return state;
}

} // namespace shoreline
