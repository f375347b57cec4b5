// The raw input of one frame, fed by the window code, the autoplay bot, scripts and tests.
// Positions are screen pixels with the origin at the bottom-left, y up, like the rest of screen space.
#pragma once

#include "platform/input/KeyCode.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>

namespace shoreline {

class InputState {
public:
    // Feeding side. Calls between two frames accumulate: a press and release inside one frame
    // still shows as both a down and an up edge in the next frame.
    void SetKey(KeyCode key, bool down);
    // The one pointer: the mouse's left button or the first touch.
    void SetPointer(glm::vec2 screenPos, bool down);
    void SetPointerPosition(glm::vec2 screenPos);
    // Left stick, already in [-1, 1] on both axes.
    void SetGamepadStick(glm::vec2 stick);
    void SetGamepadConnected(bool connected, bool hasRumble);
    // The renderer's own widgets (inspector, overlays) have the pointer; the game ignores presses then.
    void SetUiCapturedPointer(bool captured);

    // Once per frame before the engine step: turns what was fed since the last call into this frame's
    // edges. If nobody calls it, the engine's input module does at the start of the frame.
    void BeginFrame();
    void Reset();

    // Reading side (game code goes through Input).
    bool Key(KeyCode key) const { return Slot(key).held; }
    bool KeyDown(KeyCode key) const { return Slot(key).down; }
    bool KeyUp(KeyCode key) const { return Slot(key).up; }
    bool PointerHeld() const { return m_pointer.held; }
    bool PointerDown() const { return m_pointer.down; }
    bool PointerUp() const { return m_pointer.up; }
    glm::vec2 PointerPosition() const { return m_pointerPos; }
    // Where the pointer went down in the frame of its last down edge.
    glm::vec2 PointerPressPosition() const { return m_pressPos; }
    glm::vec2 GamepadStick() const { return m_connected ? m_stick : glm::vec2(0.f); }
    bool GamepadConnected() const { return m_connected; }
    bool GamepadHasRumble() const { return m_connected && m_rumble; }

    bool UiCapturedPointer() const { return m_rendererCaptured; }
    // The UI event system owns the current press (it began on a button or a blocking panel).
    void SetPressCapturedByUi(bool captured) { m_eventsCaptured = captured; }
    // Either the renderer's widgets or the game's UI has the pointer: the joystick leaves it alone.
    bool PointerCaptured() const { return m_rendererCaptured || m_eventsCaptured; }

    // A frame's input as the game reads it, captured after the latch and before the UI looks at it:
    // what a recording keeps, and what a replay puts in place of the devices.
    static constexpr uint8_t kHeld = 1, kDown = 2, kUp = 4;
    struct Frame {
        std::array<uint8_t, kKeyCodeCount> keys{}; // kHeld | kDown | kUp
        uint8_t pointer = 0;
        glm::vec2 pointerPos{0.f};
        glm::vec2 pressPos{0.f};
        glm::vec2 stick{0.f};
        bool connected = false;
        bool rumble = false;
        bool rendererCaptured = false;
        bool eventsCaptured = false;
        bool operator==(const Frame&) const = default;
    };
    Frame CaptureFrame() const;
    // Replaces this frame's view and whatever was fed since the latch.
    void RestoreFrame(const Frame& frame);

    // True between BeginFrame and the end of that frame's input phase.
    bool FrameBegun() const { return m_frameBegun; }
    void EndInputPhase() { m_frameBegun = false; }

private:
    struct Button {
        bool raw = false;         // latest fed state
        bool pendingDown = false; // went down since the last BeginFrame
        bool pendingUp = false;
        bool held = false; // this frame's view
        bool down = false;
        bool up = false;
    };
    static void Feed(Button& b, bool down);
    static void Latch(Button& b);
    const Button& Slot(KeyCode key) const;

    std::array<Button, kKeyCodeCount> m_keys{};
    Button m_pointer;
    glm::vec2 m_rawPointerPos{0.f};
    glm::vec2 m_pointerPos{0.f};
    glm::vec2 m_rawPressPos{0.f};
    glm::vec2 m_pressPos{0.f};
    glm::vec2 m_stick{0.f};
    bool m_connected = false;
    bool m_rumble = false;
    bool m_rendererCaptured = false;
    bool m_eventsCaptured = false;
    bool m_frameBegun = false;
};

} // namespace shoreline
