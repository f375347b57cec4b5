// Pointer routing for the game's UI: runs before the joysticks so a tap on a button never steers.
// The hit test walks elements in draw order from the top, like the renderer paints them.
#include "platform/ui/UIEventSystem.h"

#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shoreline {

UIEventSystem& UIEventSystem::Current() { return Engine::Current().GetModule<UIEventSystem>(); }

bool UIEventSystem::HoldsKeys(Engine& engine) {
    UIEventSystem* system = engine.FindModule<UIEventSystem>();
    return system && system->HasFocusScope();
}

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
            // Keys go on from where the pointer was last.
            if (InOpenScope(*button)) MoveFocusTo(button);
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
    StepKeys();
}

void UIEventSystem::StepKeys() {
    if (!OpenScope()) {
        MoveFocusTo(nullptr);
        return;
    }
    // The focused button may have gone (row rebuilt, object hidden): start again at the first one.
    Button* focused = m_focused.Get();
    if (!focused || !focused->isActiveAndEnabled() || !InOpenScope(*focused)) {
        MoveFocusTo(nullptr);
        Navigate(glm::vec2(0.f));
    }
    auto pressed = [](KeyCode a, KeyCode b) { return Input::GetKeyDown(a) || Input::GetKeyDown(b); };
    if (pressed(KeyCode::Escape, KeyCode::GamepadB)) {
        Back();
        return; // the scope is closing; the rest of this frame's keys are not for it
    }
    if (pressed(KeyCode::UpArrow, KeyCode::GamepadUp)) Navigate({0.f, 1.f});
    if (pressed(KeyCode::DownArrow, KeyCode::GamepadDown)) Navigate({0.f, -1.f});
    if (pressed(KeyCode::LeftArrow, KeyCode::GamepadLeft)) Navigate({-1.f, 0.f});
    if (pressed(KeyCode::RightArrow, KeyCode::GamepadRight)) Navigate({1.f, 0.f});
    if (Input::GetKeyDown(KeyCode::Tab))
        FocusNext(Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift));
    if (pressed(KeyCode::Return, KeyCode::Space) || Input::GetKeyDown(KeyCode::GamepadA)) Submit();
}

UIEventSystem::Scope* UIEventSystem::OpenScope() {
    while (!m_scopes.empty()) {
        GameObject* root = m_scopes.back().root.Get();
        if (root && !root->IsDestroyed() && root->activeInHierarchy()) return &m_scopes.back();
        m_scopes.pop_back();
    }
    return nullptr;
}

void UIEventSystem::PushFocusScope(GameObject& root, std::function<void()> onBack) {
    std::erase_if(m_scopes, [&](const Scope& s) { return s.root.Get() == &root; });
    m_scopes.push_back({Ref<GameObject>(root), std::move(onBack)});
    MoveFocusTo(nullptr);
    Navigate(glm::vec2(0.f));
}

void UIEventSystem::PopFocusScope(const GameObject& root) {
    std::erase_if(m_scopes, [&](const Scope& s) { return s.root.Get() == &root || !s.root; });
    if (Button* focused = m_focused.Get(); focused && !InOpenScope(*focused)) MoveFocusTo(nullptr);
    // The scope below gets its keys back where it left off, or at its first button.
    if (OpenScope() && !m_focused) Navigate(glm::vec2(0.f));
}

bool UIEventSystem::HasFocusScope() { return OpenScope() != nullptr; }

Button* UIEventSystem::FocusedButton() { return OpenScope() ? m_focused.Get() : nullptr; }

void UIEventSystem::SetFocus(Button* button) {
    if (button && !InOpenScope(*button)) return;
    MoveFocusTo(button);
}

void UIEventSystem::MoveFocusTo(Button* button) {
    if (Button* old = m_focused.Get()) old->m_focused = false;
    m_focused = button;
    if (button) button->m_focused = true;
}

bool UIEventSystem::InOpenScope(const Button& button) {
    const Scope* scope = OpenScope();
    const GameObject* root = scope ? scope->root.Get() : nullptr;
    return root && button.transform().IsChildOf(root->transform());
}

void UIEventSystem::CollectFocusable(std::vector<Button*>& out) {
    out.clear();
    const Scope* scope = OpenScope();
    if (!scope) return;
    scope->root->GetComponentsInChildren<Button>(out);
    std::erase_if(out, [](const Button* b) {
        return !b->isActiveAndEnabled() || !b->IsVisible() || !b->IsInteractable();
    });
}

bool UIEventSystem::Navigate(glm::vec2 direction) {
    CollectFocusable(m_focusable);
    if (m_focusable.empty()) return false;
    Button* from = m_focused.Get();
    if (from && !InOpenScope(*from)) from = nullptr;
    if (!from) {
        MoveFocusTo(m_focusable.front());
        return true;
    }
    if (direction == glm::vec2(0.f)) return false;
    // The nearest button on that side, where being off the line counts twice as much as distance
    // along it: a column moves straight down, not to the closer neighbour beside it.
    const glm::vec2 dir = glm::normalize(direction);
    const glm::vec2 start = from->ScreenRect().center();
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* candidate : m_focusable) {
        if (candidate == from) continue;
        const glm::vec2 offset = candidate->ScreenRect().center() - start;
        const float along = glm::dot(offset, dir);
        if (along <= 0.5f) continue;
        const float across = std::abs(offset.x * dir.y - offset.y * dir.x);
        const float score = along + 2.f * across;
        if (score < bestScore) bestScore = score, best = candidate;
    }
    if (!best) return false;
    MoveFocusTo(best);
    return true;
}

bool UIEventSystem::FocusNext(bool backwards) {
    CollectFocusable(m_focusable);
    if (m_focusable.empty()) return false;
    auto it = std::find(m_focusable.begin(), m_focusable.end(), m_focused.Get());
    const auto n = static_cast<long>(m_focusable.size());
    long i = it == m_focusable.end() ? (backwards ? n - 1 : 0)
                                     : ((it - m_focusable.begin()) + (backwards ? n - 1 : 1)) % n;
    MoveFocusTo(m_focusable[static_cast<size_t>(i)]);
    return true;
}

bool UIEventSystem::Submit() {
    Button* button = FocusedButton();
    if (!button || !button->isActiveAndEnabled() || !button->IsInteractable()) return false;
    button->onClick.Raise();
    return true;
}

bool UIEventSystem::Back() {
    Scope* scope = OpenScope();
    if (!scope) return false;
    // Copied: the action usually pops its own scope.
    std::function<void()> onBack = scope->onBack;
    if (onBack) onBack();
    return true;
}

void UIEventSystem::OnSceneUnloading() {
    ReleasePressed();
    m_captured = false;
    MoveFocusTo(nullptr);
    m_scopes.clear();
}

} // namespace shoreline
