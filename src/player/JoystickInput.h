// Reads the on-screen joystick for whatever steers with it; the direction's meaning is the subclass's.
// The platform stick already folds mouse/touch drags, WASD/arrows and a gamepad into its two axes.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/ui/Joystick.h"

#include <glm/glm.hpp>

namespace shoreline {

class JoystickInput : public Component {
public:
    Ref<Joystick> m_Joystick;

    virtual glm::vec3 InputDirection() = 0;

protected:
    template <class T> static void DescribeBase(Fields<T>& f) { f("m_Joystick", &JoystickInput::m_Joystick); }
    // The scene normally sets the stick; a scene that forgot still steers with the first one it has.
    Joystick* ResolveJoystick();
};

} // namespace shoreline
