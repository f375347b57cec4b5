// Edge detection for keys and the pointer, kept apart from the window so headless runs feed it the same way.
// Presses are latched per frame: a tap shorter than a frame still reaches the game as a down and an up.
#include "platform/input/InputState.h"

namespace shoreline {

void InputState::Feed(Button& b, bool down) {
    if (down == b.raw) return;
    b.raw = down;
    (down ? b.pendingDown : b.pendingUp) = true;
}

void InputState::Latch(Button& b) {
    b.down = b.pendingDown;
    b.up = b.pendingUp;
    b.held = b.raw;
    b.pendingDown = b.pendingUp = false;
}

const InputState::Button& InputState::Slot(KeyCode key) const {
    static const Button kNone;
    auto i = static_cast<int>(key);
    return i > 0 && i < kKeyCodeCount ? m_keys[i] : kNone;
}

void InputState::SetKey(KeyCode key, bool down) {
    auto i = static_cast<int>(key);
    if (i > 0 && i < kKeyCodeCount) Feed(m_keys[i], down);
}

void InputState::SetPointer(glm::vec2 screenPos, bool down) {
    m_rawPointerPos = screenPos;
    if (down && !m_pointer.raw) m_rawPressPos = screenPos;
    Feed(m_pointer, down);
}

void InputState::SetPointerPosition(glm::vec2 screenPos) { m_rawPointerPos = screenPos; }

void InputState::SetGamepadStick(glm::vec2 stick) {
    m_stick = glm::clamp(stick, glm::vec2(-1.f), glm::vec2(1.f));
}

void InputState::SetGamepadConnected(bool connected, bool hasRumble) {
    m_connected = connected;
    m_rumble = hasRumble;
}

void InputState::SetUiCapturedPointer(bool captured) { m_rendererCaptured = captured; }

void InputState::BeginFrame() {
    for (Button& k : m_keys)
        Latch(k);
    const bool pressed = m_pointer.pendingDown;
    Latch(m_pointer);
    m_pointerPos = m_rawPointerPos;
    if (pressed) m_pressPos = m_rawPressPos;
    m_frameBegun = true;
}

void InputState::Reset() { *this = InputState{}; }

} // namespace shoreline
