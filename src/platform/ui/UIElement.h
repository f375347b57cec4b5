// The layout part of every UI component: anchors, pivot and size against its parent element, like a
// rect transform, or pinned to a world point through the main camera. Everything is readable headless.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/ui/Rect.h"

#include <glm/glm.hpp>

#include <vector>

namespace shoreline {

class Canvas;

class UIElement : public Component {
    SHORELINE_COMPONENT_TYPE(UIElement)
public:
    // Fractions of the parent rect; equal min and max pin a point, different ones stretch.
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    // Fraction of this rect that sits on the anchor point (plus anchoredPosition).
    glm::vec2 pivot{0.5f};
    // Canvas units.
    glm::vec2 anchoredPosition{0.f};
    // Size added to the anchors' span (for pinned anchors: the size), in canvas units.
    glm::vec2 sizeDelta{100.f, 100.f};
    // When set, the pivot sits on this world point's screen position (plus anchoredPosition), anchors
    // are ignored, and the element is hidden while the point is behind the camera.
    Ref<Transform> worldTarget;
    glm::vec3 worldOffset{0.f};
    // Presses on it are taken by the UI instead of the game (buttons always are while interactable).
    bool raycastTarget = false;

    template <class T> static void DescribeElement(Fields<T>& f) {
        f("anchorMin", &UIElement::anchorMin)("anchorMax", &UIElement::anchorMax)("pivot", &UIElement::pivot)(
            "anchoredPosition", &UIElement::anchoredPosition)("sizeDelta", &UIElement::sizeDelta)(
            "worldTarget", &UIElement::worldTarget)("worldOffset", &UIElement::worldOffset)(
            "raycastTarget", &UIElement::raycastTarget);
    }
    static void Describe(Fields<UIElement>& f) { DescribeElement(f); }

    // Screen pixels, origin bottom-left; includes the local scale of this element and its parents.
    Rect ScreenRect() const;
    // The pivot point in screen pixels: where icons are for flights to and from the HUD.
    glm::vec2 ScreenPosition() const;
    // Screen pixels per canvas unit for this element (canvas scale times the local scales): font sizes
    // and borders are multiplied by it when drawn.
    glm::vec2 ScreenScale() const;
    // The rect size in canvas units, before any scale.
    glm::vec2 LocalSize() const;

    // The element's own colour; plain layout elements are white.
    virtual glm::vec4 Color() const { return glm::vec4(1.f); }
    // The colour's alpha times the alpha of every CanvasGroup on this object and above.
    float EffectiveAlpha() const;
    // Pinned to a world point behind the camera (this element or one above it).
    bool IsBehindCamera() const;
    // Active, enabled, in front of the camera, and not faded out completely.
    bool IsVisible() const;
    // Takes presses at this moment (active, visible, groups let raycasts through).
    virtual bool IsRaycastTarget() const;
    // Every enabled CanvasGroup on this object and above allows interaction / lets presses hit it.
    bool GroupsInteractable() const;
    bool GroupsBlockRaycasts() const;
    // The nearest Canvas above (or on) this object, or null.
    Canvas* GetCanvas() const;

    // Every active UI element of the loaded scenes in draw order: depth-first, parents before children,
    // siblings in order, the loaded scene before the persistent one. Later ones draw on top.
    static void CollectInDrawOrder(std::vector<UIElement*>& out);

    struct Frame {
        glm::vec2 origin{0.f}; // pivot in screen pixels
        glm::vec2 scale{1.f};  // screen pixels per local unit
        Rect local;            // the rect around the pivot, in local units
        bool behindCamera = false;
    };
    Frame ComputeFrame() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace shoreline
