// Routes the pointer to the UI before the game sees it: hit-tests buttons and blocking elements,
// clicks buttons, and marks presses it took as captured so the joystick ignores them. It also holds the
// keyboard and gamepad focus of popups: arrows / d-pad move it, Enter / Space / A click, Esc / B go back.
#pragma once

#include "platform/object/Module.h"
#include "platform/object/Ref.h"

#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace shoreline {

class Button;
class Engine;
class GameObject;
class UIElement;

class UIEventSystem : public EngineModule {
public:
    // After the input module latched the frame, before the joysticks.
    ModuleOrder Order() const override { return ModuleOrder::UIEvents; }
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

    // Focus scopes: a popup that wants the keys pushes its root while it is open, with what "back" does
    // (usually: close it). The newest scope whose root is active has the keys; focus moves among the
    // interactable buttons under it. A scope whose root went inactive or was destroyed drops out by itself.
    // Pushing a root again moves it to the top and replaces its back action.
    void PushFocusScope(GameObject& root, std::function<void()> onBack);
    void PopFocusScope(const GameObject& root);
    // A scope is open: arrows, Enter, Space and Esc belong to the UI, not to the game.
    bool HasFocusScope();
    // The focused button of the open scope, or null.
    Button* FocusedButton();
    // Focus on `button` (null clears it). Ignored for a button outside the open scope.
    void SetFocus(Button* button);
    // Moves the focus to the nearest focusable button in that screen direction (y up); with nothing
    // focused yet, to the first one. False when nothing lies that way.
    bool Navigate(glm::vec2 direction);
    // Tab order: the next (or previous) focusable button in draw order, wrapping.
    bool FocusNext(bool backwards = false);
    // Clicks the focused button if it is interactable; false otherwise.
    bool Submit();
    // Runs the open scope's back action; false when no scope is open.
    bool Back();

    static UIEventSystem& Current();
    // A focus scope is open in this engine's UI: Esc goes back there instead of pausing (the window asks
    // before it toggles the pause) and the arrows stop steering. False when the engine has no UI.
    static bool HoldsKeys(Engine& engine);

private:
    struct Scope {
        Ref<GameObject> root;
        std::function<void()> onBack;
    };
    void ReleasePressed();
    void StepKeys();
    // Drops scopes whose root is gone or inactive; returns the open one or null.
    Scope* OpenScope();
    // The buttons of the open scope that focus may land on, in draw order.
    void CollectFocusable(std::vector<Button*>& out);
    bool InOpenScope(const Button& button);
    void MoveFocusTo(Button* button);

    std::vector<UIElement*> m_order;  // reused between frames
    std::vector<Button*> m_focusable; // reused between frames
    Ref<Button> m_pressedButton;
    bool m_captured = false;
    std::vector<Scope> m_scopes;
    Ref<Button> m_focused;
};

} // namespace shoreline
