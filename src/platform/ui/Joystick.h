// The on-screen stick that steers the player: a press on the game area places its base, dragging moves
// the knob. WASD, the arrow keys and the gamepad's left stick feed the same two axes.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>

#include <vector>

namespace shoreline {

class Joystick : public Component {
    SHORELINE_COMPONENT_TYPE(Joystick)
public:
    // How far the drawn knob travels, as a fraction of the radius.
    float handleRange = 1.f;
    // Fraction of the full throw that reads as centred.
    float deadZone = 0.1f;
    // Full throw in pixels at the canvas reference resolution.
    float radius = 80.f;
    // Floating: the base goes where the press lands. Fixed: the base stays at the object's UI rect (or the
    // bottom-left corner) and only presses within the radius grab the knob.
    bool floating = true;
    // Snapping turns an axis into -1, 0 or 1 by the direction's angle: 0 while the push is within
    // 22.5 degrees of the other axis.
    bool snapX = false;
    bool snapY = false;

    static void Describe(Fields<Joystick>& f) {
        f("handleRange", &Joystick::handleRange)("deadZone", &Joystick::deadZone)("radius",
                                                                                  &Joystick::radius)(
            "floating", &Joystick::floating)("snapX", &Joystick::snapX)("snapY", &Joystick::snapY);
    }

    float Horizontal() const { return m_direction.x; }
    float Vertical() const { return m_direction.y; }
    glm::vec2 Direction() const { return m_direction; }

    // The pointer is dragging the stick.
    bool IsHeld() const { return m_held; }
    // Any source is off centre (the pointer, keys or the gamepad).
    bool IsEngaged() const { return m_direction != glm::vec2(0.f); }
    // Screen pixels, origin bottom-left; the knob rests on the base when nothing drags it.
    glm::vec2 BasePosition() const { return m_base; }
    glm::vec2 KnobPosition() const { return m_knob; }
    // The radius in screen pixels at the current window size.
    float ScreenRadius() const;

    // One input step; the engine's input phase calls it for every enabled joystick.
    void Poll();
    // The running engine's enabled joysticks, in the order they were enabled (the painter's list).
    static void CollectEnabled(std::vector<Joystick*>& out);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec2 FixedBase() const;
    glm::vec2 ApplyDeadZone(glm::vec2 v) const;
    glm::vec2 Snap(glm::vec2 v) const;

    glm::vec2 m_direction{0.f};
    glm::vec2 m_base{0.f};
    glm::vec2 m_knob{0.f};
    bool m_held = false;
};

} // namespace shoreline
