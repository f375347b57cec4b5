// Pointer routing for the game's UI: runs before the joysticks so a tap on a button never steers.
// The hit test walks elements in draw order from the top, like the renderer paints them.
#include "platform/ui/UIEventSystem.h"

#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIElement.h"

namespace shoreline {

UIEventSystem& UIEventSystem::Current() { return Engine::Current().GetModule<UIEventSystem>(); }

UIElement* UIEventSystem::Raycast(glm::vec2 pos) {
    UIElement::CollectInDrawOrder(m_order);
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
        if ((*it)->IsRaycastTarget() && (*it)->ScreenRect().Contains(pos)) return *it;
    return nullptr;
}

void UIEventSystem::ReleasePressed() {
    if (Button* b = m_pressedButton.Get()) b->m_pressed = false;
    m_pressedButton.Reset();
}

bool UIEventSystem::ProcessPointer(glm::vec2 pos, bool down, bool up) {
    if (down) {
        ReleasePressed();
        UIElement* hit = Raycast(pos);
        m_captured = hit != nullptr;
        if (auto* button = dynamic_cast<Button*>(hit)) {
            m_pressedButton = button;
            button->m_pressed = true;
        }
    }
    const bool captured = m_captured;
    if (up) {
        Button* pressed = m_pressedButton.Get();
        const bool click = pressed && Raycast(pos) == pressed;
        ReleasePressed();
        m_captured = false;
        // Raised last: a handler may open other UI or destroy this button.
        if (click) pressed->onClick.Raise();
    }
    return captured;
}

void UIEventSystem::Step(FramePhase phase, float) {
    if (phase != FramePhase::Input) return;
    InputState& state = Input::State();
    bool captured = false;
    // A press on the renderer's own widgets (the inspector) never reaches the game's UI.
    if (state.PointerDown() && !state.UiCapturedPointer())
        captured = ProcessPointer(state.PointerPressPosition(), true, false);
    captured = ProcessPointer(state.PointerPosition(), false, state.PointerUp()) || captured;
    state.SetPressCapturedByUi(captured);
}

void UIEventSystem::OnSceneUnloading() {
    ReleasePressed();
    m_captured = false;
}

} // namespace shoreline
