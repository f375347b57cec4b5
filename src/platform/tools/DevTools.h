// The --dev tools drawn with ImGui: the F1 inspector (object tree, active toggles, live editing of
// every registered field) with collider and navigation overlays, and the F3 frame-time graph.
#pragma once

#include "platform/object/Ref.h"

#include <string>

namespace shoreline {

class GameObject;
class Renderer;

class DevTools {
public:
    bool showInspector = false;
    bool showFrameTimes = false;
    bool showColliders = false;
    bool showNavigation = false;

    // ImGui layer: between NewFrame and Render.
    void Draw();
    // Pre-draw hook: queues this frame's overlay lines.
    void AddOverlayLines(Renderer& renderer);

    GameObject* selected() const { return m_selected.Get(); }
    void Select(GameObject* object) { m_selected = object; }

private:
    void DrawInspector();
    void DrawTree(GameObject& object);
    void DrawSelected(GameObject& object);
    void DrawFrameTimes();
    Ref<GameObject> m_selected;
    std::string m_fieldPath; // the inspector's "Script path" box
};

} // namespace shoreline
