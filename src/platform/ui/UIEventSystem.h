// Routes the pointer to the UI before the game sees it: hit-tests buttons and blocking elements,
// clicks buttons, and marks presses it took as captured so the joystick ignores them.
#pragma once

#include "platform/object/Module.h"
#include "platform/object/Ref.h"

#include <glm/glm.hpp>

#include <vector>

namespace shoreline {

class Button;
class UIElement;

class UIEventSystem : public EngineModule {
public:
    // After the input module latched the frame, before the joysticks.
    static constexpr int kOrder = -100;
    int Order() const override { return kOrder; }
    void Step(FramePhase phase, float deltaTime) override;
    void OnSceneUnloading() override;

    // One frame of the pointer: `down` and `up` are this frame's edges (both in a quick tap).
    // A button clicks on release over the button the press began on. Returns whether the UI owns
    // the current press (it began on a raycast target), including on the frame of its release.
    bool ProcessPointer(glm::vec2 pos, bool down, bool up);
    // The topmost element that takes presses at pos, or null.
    UIElement* Raycast(glm::vec2 pos);
    Button* PressedButton() const { return m_pressedButton.Get(); }
    bool PressCaptured() const { return m_captured; }

    static UIEventSystem& Current();

private:
    void ReleasePressed();
    std::vector<UIElement*> m_order; // reused between frames
    Ref<Button> m_pressedButton;
    bool m_captured = false;
};

} // namespace shoreline
