// A tappable rect: raises onClick when a press that began on it is released over it while it is
// interactable, or when it has the focus and Enter / A is pressed. The UI event system decides hits and
// focus; the button only holds the data.
#pragma once

#include "platform/event/Event.h"
#include "platform/ui/UIElement.h"

namespace shoreline {

class Button : public UIElement {
    SHORELINE_COMPONENT_TYPE(Button)
public:
    bool interactable = true;
    glm::vec4 color{1.f};
    Event<> onClick;

    static void Describe(Fields<Button>& f) {
        DescribeElement(f);
        f("interactable", &Button::interactable)("color", &Button::color);
    }
    glm::vec4 Color() const override { return color; }

    // Its own flag and every CanvasGroup above it allow interaction.
    bool IsInteractable() const;
    bool IsRaycastTarget() const override;
    // A press that began on it is still down (drawn darker).
    bool IsPressed() const { return m_pressed; }
    // Has the keyboard / gamepad focus of its popup (drawn with a ring).
    bool IsFocused() const { return m_focused; }

private:
    friend class UIEventSystem;
    bool m_pressed = false;
    bool m_focused = false;
};

} // namespace shoreline
