// Layout of UI elements: each element is a pivot point and a scale in screen pixels, found from its
// parent element (or the canvas) every time it is asked, so a resized window or a tweened scale is never
// stale.
#include "platform/ui/UIElement.h"

#include "platform/base/Screen.h"
#include "platform/camera/Camera.h"
#include "platform/input/InputModule.h"
#include "platform/object/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIEventSystem.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(UIElement);

namespace {

UIElement::Frame CanvasSpace(const Canvas* canvas) {
    UIElement::Frame f;
    const float scale = canvas ? canvas->ScaleFactor() : Canvas::DefaultScaleFactor();
    f.scale = glm::vec2(scale);
    f.local = Rect{glm::vec2(0.f), glm::vec2(Screen::width(), Screen::height()) / scale};
    return f;
}

// Groups on this object and above; a disabled group has no say.
template <class Fn> bool EveryGroup(const GameObject& go, Fn allows) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>())
            if (g->enabled() && !allows(*g)) return false;
    return true;
}

void Visit(GameObject& go, std::vector<UIElement*>& out) {
    if (!go.activeSelf() || go.IsDestroyed()) return;
    for (auto& c : go.components())
        if (auto* e = dynamic_cast<UIElement*>(c.get()); e && e->isActiveAndEnabled()) out.push_back(e);
    for (Transform* child : go.transform().children())
        Visit(child->gameObject(), out);
}

} // namespace

UIElement::Frame UIElement::ComputeFrame() const {
    Frame parent;
    bool found = false;
    if (const Canvas* own = GetComponent<Canvas>()) {
        parent = CanvasSpace(own);
        found = true;
    }
    for (const Transform* t = transform().parent(); t && !found; t = t->parent()) {
        const GameObject& go = t->gameObject();
        if (const UIElement* e = go.GetComponent<UIElement>()) {
            parent = e->ComputeFrame();
            found = true;
        } else if (const Canvas* c = go.GetComponent<Canvas>()) {
            parent = CanvasSpace(c);
            found = true;
        }
    }
    if (!found) parent = CanvasSpace(nullptr);

    Frame f;
    const glm::vec2 localScale(transform().localScale);
    glm::vec2 size;
    if (const Transform* target = worldTarget.Get()) {
        const Camera* cam = Camera::main();
        const glm::vec3 sp =
            cam ? cam->WorldToScreenPoint(target->position() + worldOffset) : glm::vec3(0.f, 0.f, -1.f);
        f.behindCamera = parent.behindCamera || sp.z <= 0.f;
        f.origin = glm::vec2(sp) + parent.scale * anchoredPosition;
        size = sizeDelta;
    } else {
        const glm::vec2 a0 = parent.local.min + anchorMin * parent.local.size();
        const glm::vec2 a1 = parent.local.min + anchorMax * parent.local.size();
        size = (a1 - a0) + sizeDelta;
        f.behindCamera = parent.behindCamera;
        f.origin = parent.origin + parent.scale * (a0 + (a1 - a0) * pivot + anchoredPosition);
    }
    f.scale = parent.scale * localScale;
    f.local = Rect{-pivot * size, (glm::vec2(1.f) - pivot) * size};
    return f;
}

Rect UIElement::ScreenRect() const {
    const Frame f = ComputeFrame();
    const glm::vec2 a = f.origin + f.scale * f.local.min;
    const glm::vec2 b = f.origin + f.scale * f.local.max;
    return Rect{glm::min(a, b), glm::max(a, b)};
}

glm::vec2 UIElement::ScreenPosition() const { return ComputeFrame().origin; }
glm::vec2 UIElement::ScreenScale() const { return ComputeFrame().scale; }
glm::vec2 UIElement::LocalSize() const { return ComputeFrame().local.size(); }

float UIElement::EffectiveAlpha() const {
    float alpha = Color().a;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>())
            if (g->enabled()) alpha *= g->alpha;
    return alpha;
}

bool UIElement::IsBehindCamera() const { return ComputeFrame().behindCamera; }

bool UIElement::IsVisible() const {
    return isActiveAndEnabled() && EffectiveAlpha() > 0.f && !IsBehindCamera();
}

bool UIElement::IsRaycastTarget() const {
    return raycastTarget && isActiveAndEnabled() && GroupsBlockRaycasts() && !IsBehindCamera();
}

bool UIElement::GroupsInteractable() const {
    return EveryGroup(gameObject(), [](const CanvasGroup& g) { return g.interactable; });
}

bool UIElement::GroupsBlockRaycasts() const {
    return EveryGroup(gameObject(), [](const CanvasGroup& g) { return g.blocksRaycasts; });
}

Canvas* UIElement::GetCanvas() const { return GetComponentInParent<Canvas>(); }

void UIElement::CollectInDrawOrder(std::vector<UIElement*>& out) {
    out.clear();
    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    for (Scene* scene : {&engine->activeScene(), &engine->persistentScene()})
        for (auto& o : scene->objects())
            if (!o->transform().parent()) Visit(*o, out);
}

void UIElement::OnEnable() {
    // Presses must reach the UI before the game from the first frame this element can be tapped.
    InputModule::Ensure();
    Engine::Current().GetModule<UIEventSystem>();
}

} // namespace shoreline
