// Reads the on-screen joystick for whatever steers with it.
// The stick is looked up once when the scene did not set it, so a missing link does not freeze the player.
#include "player/JoystickInput.h"

#include "platform/object/Engine.h"

namespace shoreline {

Joystick* JoystickInput::ResolveJoystick() {
    if (Joystick* j = m_Joystick.Get()) return j;
    if (Engine* engine = Engine::TryCurrent())
        if (Joystick* found = engine->FindObjectOfType<Joystick>()) m_Joystick = Ref<Joystick>(found);
    return m_Joystick.Get();
}

} // namespace shoreline
