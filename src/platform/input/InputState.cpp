// Edge detection for keys and the pointer, kept apart from the window so headless runs feed it the same way.
// Presses are latched per frame: a tap shorter than a frame still reaches the game as a down and an up.
#include "platform/input/InputState.h"

namespace shoreline {

void InputState::Feed(Button& b, bool down) {
    // Feeding the state the button already has changes nothing, so a caller that repeats it every
    // frame adds no extra edges.
    if (down == b.raw) return;
    b.raw = down;
    (down ? b.pendingDown : b.pendingUp) = true;
}

// Edges are used up here while raw stays, so a key kept down shows down for one frame but held
// until its release is latched. A tap between two latches gives down and up together, with held
// false.
void InputState::Latch(Button& b) {
    b.down = b.pendingDown;
    b.up = b.pendingUp;
    b.held = b.raw;
    b.pendingDown = b.pendingUp = false;
}

const InputState::Button& InputState::Slot(KeyCode key) const {
    // Static because a reference to it is returned; None and codes out of range read as a button
    // that is never pressed.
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
    // Tested before Feed updates raw, so only the change from up to down sets the press point and
    // a drag leaves it alone.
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
    // Read first, since Latch clears the pending flag.
    const bool pressed = m_pointer.pendingDown;
    Latch(m_pointer);
    m_pointerPos = m_rawPointerPos;
    if (pressed) m_pressPos = m_rawPressPos;
    m_frameBegun = true;
}

void InputState::Reset() { *this = InputState{}; }

InputState::Frame InputState::CaptureFrame() const {
    auto bits = [](const Button& b) {
        return uint8_t((b.held ? kHeld : 0) | (b.down ? kDown : 0) | (b.up ? kUp : 0));
    };
    Frame f;
    for (int i = 0; i < kKeyCodeCount; ++i)
        f.keys[size_t(i)] = bits(m_keys[size_t(i)]);
    f.pointer = bits(m_pointer);
    f.pointerPos = m_pointerPos;
    f.pressPos = m_pressPos;
    f.stick = m_stick;
    f.connected = m_connected;
    f.rumble = m_rumble;
    f.rendererCaptured = m_rendererCaptured;
    f.eventsCaptured = m_eventsCaptured;
    return f;
}

void InputState::RestoreFrame(const Frame& f) {
    auto set = [](Button& b, uint8_t bits) {
        // Raw follows held, so the next fed change is measured against the restored state: a key
        // restored as held and then fed a release gives an up edge.
        b.held = b.raw = (bits & kHeld) != 0;
        b.down = (bits & kDown) != 0;
        b.up = (bits & kUp) != 0;
        b.pendingDown = b.pendingUp = false;
    };
    for (int i = 0; i < kKeyCodeCount; ++i)
        set(m_keys[size_t(i)], f.keys[size_t(i)]);
    set(m_pointer, f.pointer);
    m_pointerPos = m_rawPointerPos = f.pointerPos;
    m_pressPos = m_rawPressPos = f.pressPos;
    m_stick = f.stick;
    m_connected = f.connected;
    m_rumble = f.rumble;
    m_rendererCaptured = f.rendererCaptured;
    m_eventsCaptured = f.eventsCaptured;
    // The frame counts as latched: another BeginFrame now would find no pending edges and wipe the
    // restored ones.
    m_frameBegun = true;
}

} // namespace shoreline
