// What game code reads of the player's input: keys, the pointer and the gamepad stick.
// Only mouse button 0 (the pointer: mouse or first touch) exists; other buttons read as up.
#pragma once

#include "platform/input/InputState.h"

namespace shoreline {

class Input {
public:
    static InputState& State();

    static bool GetKey(KeyCode key) { return State().Key(key); }
    static bool GetKeyDown(KeyCode key) { return State().KeyDown(key); }
    static bool GetKeyUp(KeyCode key) { return State().KeyUp(key); }
    static bool GetMouseButton(int button) { return button == 0 && State().PointerHeld(); }
    static bool GetMouseButtonDown(int button) { return button == 0 && State().PointerDown(); }
    static bool GetMouseButtonUp(int button) { return button == 0 && State().PointerUp(); }
    // Screen pixels, origin bottom-left.
    static glm::vec2 mousePosition() { return State().PointerPosition(); }
    static glm::vec2 gamepadStick() { return State().GamepadStick(); }
};

} // namespace shoreline
