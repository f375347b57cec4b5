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

#include <algorithm>
#include <unordered_map>
#include <vector>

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

// The enabled elements of the running engine, so the draw order is found from them alone and not
// from a walk of every scene object each frame (the beach has thousands, the UI a hundred).
class UIElementList : public EngineModule {
public:
    void Step(FramePhase, float) override {}

    void Join(UIElement& e) {
        if (std::find(m_elements.begin(), m_elements.end(), &e) == m_elements.end()) m_elements.push_back(&e);
        m_rootsStale = true;
    }
    void Leave(UIElement& e) {
        std::erase(m_elements, &e);
        m_rootsStale = true;
    }

    // Depth-first order of the scene tree: a path of indices from the scene and its root object down
    // to the component, compared as words.
    void CollectInDrawOrder(Engine& engine, std::vector<UIElement*>& out) {
        const Scene* scenes[] = {&engine.activeScene(), &engine.persistentScene()};
        const size_t objects = scenes[0]->objects().size() + scenes[1]->objects().size();
        if (m_rootsStale || objects != m_objectCount) IndexRoots(scenes, objects);
        if (!FindPaths()) {
            // A root made since the last count (as many objects came as went): index again.
            IndexRoots(scenes, objects);
            FindPaths();
        }
        std::sort(m_order.begin(), m_order.end(), [this](const Entry& a, const Entry& b) {
            return std::lexicographical_compare(
                m_keys.begin() + long(a.start), m_keys.begin() + long(a.start + a.size),
                m_keys.begin() + long(b.start), m_keys.begin() + long(b.start + b.size));
        });
        out.clear();
        for (const Entry& entry : m_order)
            out.push_back(entry.element);
    }

private:
    struct Entry {
        size_t start, size;
        UIElement* element;
    };

    void IndexRoots(const Scene* const (&scenes)[2], size_t objects) {
        m_rootIndex.clear();
        uint32_t index = 0;
        for (const Scene* scene : scenes)
            for (const auto& o : scene->objects())
                if (!o->transform().parent()) m_rootIndex[&o->transform()] = {scene, index++};
        m_objectCount = objects;
        m_rootsStale = false;
    }

    // False when a root is missing from the index.
    bool FindPaths() {
        m_keys.clear();
        m_order.clear();
        for (UIElement* e : m_elements) {
            const size_t start = m_keys.size();
            const Path path = AppendPath(*e);
            if (path == Path::UnknownRoot) return false;
            if (path == Path::Hidden) {
                m_keys.resize(start);
                continue;
            }
            std::reverse(m_keys.begin() + long(start), m_keys.end());
            m_order.push_back({start, m_keys.size() - start, e});
        }
        return true;
    }

    enum class Path { Found, Hidden, UnknownRoot };
    // Leaf first: the component's index, each object's sibling index, the root's index. Hidden for
    // an element under an inactive or destroyed object.
    Path AppendPath(const UIElement& e) {
        const GameObject& own = e.gameObject();
        const auto& components = own.components();
        const auto it =
            std::find_if(components.begin(), components.end(), [&e](const auto& c) { return c.get() == &e; });
        m_keys.push_back(uint32_t(it - components.begin()));
        for (const Transform* t = &e.transform();; t = t->parent()) {
            const GameObject& go = t->gameObject();
            if (!go.activeSelf() || go.IsDestroyed()) return Path::Hidden;
            if (!t->parent()) {
                // A root kept across scene loads moves to the persistent scene and takes its place there.
                const auto root = m_rootIndex.find(t);
                if (root == m_rootIndex.end() || root->second.scene != go.scene()) return Path::UnknownRoot;
                m_keys.push_back(root->second.index);
                return Path::Found;
            }
            m_keys.push_back(uint32_t(t->GetSiblingIndex()));
        }
    }

    std::vector<UIElement*> m_elements;
    struct Root {
        const Scene* scene;
        uint32_t index;
    };
    std::unordered_map<const Transform*, Root> m_rootIndex;
    size_t m_objectCount = 0;
    bool m_rootsStale = true;
    std::vector<uint32_t> m_keys;
    std::vector<Entry> m_order;
};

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
    if (UIElementList* list = engine->FindModule<UIElementList>()) list->CollectInDrawOrder(*engine, out);
}

void UIElement::OnEnable() {
    // Presses must reach the UI before the game from the first frame this element can be tapped.
    InputModule::Ensure();
    Engine::Current().GetModule<UIEventSystem>();
    Engine::Current().GetModule<UIElementList>().Join(*this);
}

void UIElement::OnDisable() {
    if (Engine* engine = Engine::TryCurrent())
        if (UIElementList* list = engine->FindModule<UIElementList>()) list->Leave(*this);
}

} // namespace shoreline
