// The --dev tools drawn with ImGui: inspector, overlays and the frame-time graph.
// Fields are edited through the field registry, so every component is inspectable with no extra code.
#include "platform/tools/DevTools.h"

#include "platform/data/FieldJson.h"
#include "platform/data/FieldRegistry.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/object/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/tools/FrameProfiler.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>

namespace shoreline {

namespace {

constexpr float kPi = 3.14159265358979f;

// Turns the hue into one of six colour sectors, with x as the rising or falling channel. Layer 0
// gives h = 0 and pure red; layer 1 gives h = 3.71 and x = 0.29, a blue of (0, 0.29, 1). Triggers
// are mixed 45% towards white and made more transparent, so they stand apart from solid colliders
// of the same layer.
glm::vec4 LayerColor(int layer, bool trigger) {
    // Golden-angle hues keep neighbouring layers apart.
    float h = std::fmod(float(layer) * 0.618034f, 1.f) * 6.f;
    float x = 1.f - std::abs(std::fmod(h, 2.f) - 1.f);
    glm::vec3 rgb = h < 1   ? glm::vec3(1, x, 0)
                    : h < 2 ? glm::vec3(x, 1, 0)
                    : h < 3 ? glm::vec3(0, 1, x)
                    : h < 4 ? glm::vec3(0, x, 1)
                    : h < 5 ? glm::vec3(x, 0, 1)
                            : glm::vec3(1, 0, x);
    return trigger ? glm::vec4(glm::mix(rgb, glm::vec3(1.f), 0.45f), 0.55f) : glm::vec4(rgb, 0.95f);
}

// Draws the circle as 20 chords of 18 degrees each. u and v span its plane in local space and must
// be perpendicular unit vectors, or it comes out as an ellipse; q then turns it into the world.
void Circle(Renderer& r, glm::vec3 c, glm::quat q, glm::vec3 u, glm::vec3 v, float radius, glm::vec4 col) {
    constexpr int n = 20;
    for (int i = 0; i < n; ++i) {
        float a0 = 2.f * kPi * i / n, a1 = 2.f * kPi * (i + 1) / n;
        r.AddLine(c + q * ((u * std::cos(a0) + v * std::sin(a0)) * radius),
                  c + q * ((u * std::cos(a1) + v * std::sin(a1)) * radius), col);
    }
}

// The meaning of size depends on the kind: full edge lengths for a box, the radius in x for a
// sphere, and the packed triple noted below for a capsule.
void Shape(Renderer& r, const DebugShape& s) {
    const glm::vec4 col = LayerColor(s.layer, s.isTrigger);
    const glm::vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    switch (s.kind) {
    case DebugShape::Kind::Box: {
        glm::vec3 h = s.size * 0.5f;
        glm::vec3 p[8];
        // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
        // therefore (+x, -y, +z).
        for (int i = 0; i < 8; ++i)
            p[i] = s.position +
                   s.rotation * glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        // Each pair differs in exactly one bit, so it joins two corners along one axis: first the
        // four x edges, then y, then z. Renumbering the corners would break this table.
        const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (auto& e : edges)
            r.AddLine(p[e[0]], p[e[1]], col);
        break;
    }
    case DebugShape::Kind::Sphere:
        Circle(r, s.position, s.rotation, X, Y, s.size.x, col);
        Circle(r, s.position, s.rotation, X, Z, s.size.x, col);
        Circle(r, s.position, s.rotation, Y, Z, s.size.x, col);
        break;
    case DebugShape::Kind::Capsule: {
        // size = (radius, height, direction 0/1/2)
        const int dir = std::clamp(int(s.size.z + 0.5f), 0, 2);
        glm::vec3 axis{0.f};
        axis[dir] = 1.f;
        glm::vec3 u{0.f}, v{0.f};
        // The two other axes, taken cyclically: for direction 1 (y), u is z and v is x.
        u[(dir + 1) % 3] = 1.f;
        v[(dir + 2) % 3] = 1.f;
        // The height includes both caps, so the centres of the caps lie half the height minus the
        // radius from the middle. Height 2 and radius 0.5 give 0.5; a height below twice the
        // radius gives 0, and the capsule is drawn as a sphere.
        const float half = std::max(s.size.y * 0.5f - s.size.x, 0.f);
        // Each end gets a ring round the axis and two full circles through it, which stand for the
        // cap.
        for (float side : {-1.f, 1.f}) {
            glm::vec3 c = s.position + s.rotation * (axis * half * side);
            Circle(r, c, s.rotation, u, v, s.size.x, col);
            Circle(r, c, s.rotation, u, axis, s.size.x, col);
            Circle(r, c, s.rotation, v, axis, s.size.x, col);
        }
        // Four lines along the axis join the two rings.
        for (glm::vec3 d : {u, -u, v, -v})
            r.AddLine(s.position + s.rotation * (axis * -half + d * s.size.x),
                      s.position + s.rotation * (axis * half + d * s.size.x), col);
        break;
    }
    }
}

// Declared ahead because the two functions call each other: EditValue needs it for structs, and it
// calls EditValue for each field.
bool EditFields(const std::vector<FieldDesc>& fields, void* owner);

// A run-time value, greyed: it is the game's to change, not the inspector's.
void ShowState(const StateDesc& state, const Component& c) {
    // The branch is picked at compile time for each type the variant can hold; the last one takes
    // whatever has c_str().
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>)
                ImGui::TextDisabled("%s: %s", state.name.c_str(), v ? "true" : "false");
            else if constexpr (std::is_same_v<V, int>)
                ImGui::TextDisabled("%s: %d", state.name.c_str(), v);
            else if constexpr (std::is_same_v<V, float>)
                ImGui::TextDisabled("%s: %.3f", state.name.c_str(), v);
            else
                ImGui::TextDisabled("%s: %s", state.name.c_str(), v.c_str());
        },
        state.read(c));
}

// Edits the value in place and returns true if it changed. p must point to an object of the type
// that type.kind names, since the casts check nothing. Vectors and structs recurse; references are
// only shown.
bool EditValue(const char* label, const TypeDesc& type, void* p) {
    switch (type.kind) {
    case FieldKind::Bool:
        return ImGui::Checkbox(label, static_cast<bool*>(p));
    case FieldKind::Int:
        return ImGui::DragInt(label, static_cast<int*>(p));
    case FieldKind::Float:
        return ImGui::DragFloat(label, static_cast<float*>(p), 0.05f);
    case FieldKind::String:
        return ImGui::InputText(label, static_cast<std::string*>(p));
    case FieldKind::Vec2:
        return ImGui::DragFloat2(label, &static_cast<glm::vec2*>(p)->x, 0.05f);
    case FieldKind::Vec3:
        return ImGui::DragFloat3(label, &static_cast<glm::vec3*>(p)->x, 0.05f);
    case FieldKind::Vec4: {
        std::string name = label;
        // Leaving out the first letter matches both "Color" and "color", in either spelling, so
        // such fields get a colour picker instead of four plain numbers.
        if (name.find("olor") != std::string::npos || name.find("olour") != std::string::npos)
            return ImGui::ColorEdit4(label, &static_cast<glm::vec4*>(p)->x);
        return ImGui::DragFloat4(label, &static_cast<glm::vec4*>(p)->x, 0.05f);
    }
    // Shown as Euler angles in degrees, worked out afresh from the quaternion on each draw. It is
    // written back only after an edit, so merely looking at a rotation does not alter it. One
    // rotation has several Euler triples, so the numbers may jump while dragging.
    case FieldKind::Quat: {
        glm::quat& q = *static_cast<glm::quat*>(p);
        glm::vec3 e = glm::degrees(glm::eulerAngles(q));
        if (ImGui::DragFloat3(label, &e.x, 0.5f)) {
            q = glm::quat(glm::radians(e));
            return true;
        }
        return false;
    }
    case FieldKind::Enum: {
        int& v = *static_cast<int*>(p);
        // Without a list of names the enum is edited as a plain integer.
        if (!type.enumNames) return ImGui::InputInt(label, &v);
        const auto& names = *type.enumNames;
        // A value outside the list shows as "?" and is kept until a name is picked.
        const char* current = v >= 0 && size_t(v) < names.size() ? names[size_t(v)].c_str() : "?";
        bool changed = false;
        if (ImGui::BeginCombo(label, current)) {
            for (size_t i = 0; i < names.size(); ++i)
                if (ImGui::Selectable(names[i].c_str(), int(i) == v)) {
                    v = int(i);
                    changed = true;
                }
            ImGui::EndCombo();
        }
        return changed;
    }
    case FieldKind::Ref: {
        // The handle is resolved on each draw rather than kept as a pointer. If nothing comes
        // back, all three casts fail and "None" stays.
        Object* target = type.refHandle ? ObjectSlots::Resolve(type.refHandle(p)) : nullptr;
        std::string shown = "None";
        if (auto* go = dynamic_cast<GameObject*>(target))
            shown = go->name;
        else if (auto* t = dynamic_cast<Transform*>(target))
            shown = t->gameObject().name + " (Transform)";
        else if (auto* c = dynamic_cast<Component*>(target))
            shown = c->gameObject().name + " (" + c->TypeName() + ")";
        ImGui::LabelText(label, "%s", shown.c_str());
        return false;
    }
    case FieldKind::Vector: {
        // The elements can be edited, but the inspector neither adds nor removes any, so n holds
        // for the whole loop.
        const size_t n = type.vecSize(p);
        bool changed = false;
        if (ImGui::TreeNode(label, "%s [%zu]", label, n)) {
            for (size_t i = 0; i < n; ++i) {
                ImGui::PushID(int(i));
                // The non-shortcut |= matters: with || the elements after a changed one would not
                // be drawn in that frame.
                changed |= EditValue(std::to_string(i).c_str(), *type.element, type.vecAt(p, i));
                ImGui::PopID();
            }
            ImGui::TreePop();
        }
        return changed;
    }
    case FieldKind::Struct: {
        bool changed = false;
        if (ImGui::TreeNode(label)) {
            // A nested struct is its own owner: its field accessors start from p, not from the
            // component around it.
            changed = EditFields(type.fields, p);
            ImGui::TreePop();
        }
        return changed;
    }
    }
    return false;
}

bool EditFields(const std::vector<FieldDesc>& fields, void* owner) {
    bool changed = false;
    for (const FieldDesc& f : fields) {
        // A field without a type or an accessor cannot be read, so it is left out.
        if (!f.type || !f.access) continue;
        // ImGui tells widgets apart by ID, so the field name is pushed to keep equal labels inside
        // different structs or vectors separate.
        ImGui::PushID(f.name.c_str());
        changed |= EditValue(f.name.c_str(), *f.type, f.access(owner));
        ImGui::PopID();
    }
    return changed;
}

} // namespace

// Adds world-space lines to the renderer rather than ImGui widgets. It looks only at the two
// overlay flags, so the overlays stay on while the inspector is closed.
void DevTools::AddOverlayLines(Renderer& renderer) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    if (showColliders)
        if (PhysicsWorld* physics = engine->FindModule<PhysicsWorld>()) {
            std::vector<DebugShape> shapes;
            physics->DebugShapes(shapes);
            for (const DebugShape& s : shapes)
                Shape(renderer, s);
        }
    if (showNavigation)
        if (NavigationWorld* nav = engine->FindModule<NavigationWorld>()) {
            std::vector<glm::vec3> tris;
            nav->GetDebugTriangles(tris);
            const glm::vec4 edge{0.2f, 0.9f, 1.f, 0.45f};
            // Raised a little so that the lines do not coincide with the surface they describe.
            const glm::vec3 lift{0.f, 0.05f, 0.f};
            // Three points in a row make one triangle; the bound i + 2 ignores an incomplete one
            // at the end and also copes with an empty list.
            for (size_t i = 0; i + 2 < tris.size(); i += 3) {
                renderer.AddLine(tris[i] + lift, tris[i + 1] + lift, edge);
                renderer.AddLine(tris[i + 1] + lift, tris[i + 2] + lift, edge);
                renderer.AddLine(tris[i + 2] + lift, tris[i] + lift, edge);
            }
            std::vector<NavAgentPath> paths;
            nav->GetDebugAgentPaths(paths);
            const glm::vec4 route{1.f, 0.85f, 0.1f, 1.f};
            for (const NavAgentPath& p : paths) {
                // The route starts at the agent and runs from corner to corner, at twice the lift
                // so that it lies above the mesh lines. An agent without corners draws nothing.
                glm::vec3 from = p.position + lift * 2.f;
                for (const glm::vec3& c : p.corners) {
                    renderer.AddLine(from, c + lift * 2.f, route);
                    from = c + lift * 2.f;
                }
            }
        }
}

void DevTools::Draw() {
    if (showInspector) DrawInspector();
    if (showFrameTimes) DrawFrameTimes();
}

// Draws one object and, if its node is open, its children by recursion. Clicking a row sets
// m_selected, which DrawInspector reads for the lower pane.
void DevTools::DrawTree(GameObject& object) {
    // The rows share the labels "##active" and "node", so the handle index is what makes their IDs
    // differ.
    ImGui::PushID(static_cast<int>(object.handle().index));
    bool active = object.activeSelf();
    if (ImGui::Checkbox("##active", &active)) object.SetActive(active);
    ImGui::SameLine();
    const auto& children = object.transform().children();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (children.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (m_selected.Get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
    // The box shows the object's own flag, while grey shows the effective state: a ticked object
    // below an inactive parent is still grey.
    if (!object.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(150, 150, 150, 255));
    // The fixed ID "node" keeps a row open when the object is renamed, because the name is only
    // the displayed text.
    const bool open = ImGui::TreeNodeEx("node", flags, "%s", object.name.c_str());
    if (!object.activeInHierarchy()) ImGui::PopStyleColor();
    // A click on the arrow only opens or closes the node and leaves the selection as it was.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) m_selected = &object;
    if (open) {
        // Copy: toggling a child may not change the list, but being careful is cheap here.
        std::vector<Transform*> kids = children;
        for (Transform* child : kids)
            DrawTree(child->gameObject());
        ImGui::TreePop();
    }
    ImGui::PopID();
}

// What a script's `field PATH Component.field.sub[.x]` reads on `object`, found the way the script finds it.
static std::string ReadFieldPath(GameObject& object, const std::string& dotted) {
    // Only the first dot separates the component from the field path: "A.b.x" gives "A" and "b.x".
    // A missing, leading or trailing-only dot is refused, as one half would be empty.
    const size_t dot = dotted.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == dotted.size()) return "expected Component.field";
    const std::string typeName = dotted.substr(0, dot);
    Component* component = nullptr;
    // There is no early exit, so among several components of the same type the last one is read.
    for (const auto& c : object.components())
        if (typeName == c->TypeName()) component = c.get();
    const ComponentType* type = ComponentRegistry::Get().Find(typeName);
    if (!component || !type) return "no " + typeName + " here";
    FieldPathTarget target;
    std::string error;
    if (!ResolveFieldPath(type->fields, component, typeName, dotted.substr(dot + 1), target, error))
        return error;
    nlohmann::json value = WriteField(*target.field->type, target.value);
    // A negative axis means the whole value. Otherwise one element is picked, so axis 1 of [1, 2,
    // 3] gives 2; the check before it catches values that are no array or too short.
    if (target.axis >= 0) {
        if (!value.is_array() || static_cast<size_t>(target.axis) >= value.size())
            return "the value has no such axis";
        value = nlohmann::json(value[target.axis]);
    }
    return value.dump();
}

// Shows the object's transform, then its components with their registered fields and run-time
// state, and last a box for trying a field path. Edits go straight into the live objects.
void DevTools::DrawSelected(GameObject& object) {
    ImGui::Text("%s", object.Path().c_str());
    ImGui::Text("tag %s   layer %d", object.tag.c_str(), object.layer);
    Transform& t = object.transform();
    if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
        // The address of x stands for three consecutive floats, which the widget writes directly.
        // The angles below go through a copy and a setter instead, and only when edited.
        ImGui::DragFloat3("localPosition", &t.localPosition.x, 0.05f);
        glm::vec3 euler = t.localEulerAngles();
        if (ImGui::DragFloat3("localEulerAngles", &euler.x, 0.5f)) t.SetLocalEulerAngles(euler);
        ImGui::DragFloat3("localScale", &t.localScale.x, 0.02f);
    }
    for (const auto& c : object.components()) {
        // The address keeps two components of the same type apart, as their headers carry the same
        // text.
        ImGui::PushID(c.get());
        const ComponentType* type = ComponentRegistry::Get().TypeOfComponent(*c);
        if (ImGui::CollapsingHeader(c->TypeName(), ImGuiTreeNodeFlags_DefaultOpen)) {
            bool enabled = c->enabled();
            // Goes through SetEnabled rather than writing a flag, so the component handles the
            // change itself.
            if (ImGui::Checkbox("enabled", &enabled)) c->SetEnabled(enabled);
            if (type) {
                EditFields(type->fields, c.get());
                for (const StateDesc& state : type->state)
                    ShowState(state, *c);
            } else
                ImGui::TextDisabled("(not registered)");
        }
        ImGui::PopID();
    }
    // A value path to try before putting it in a scenario script.
    if (ImGui::CollapsingHeader("Script path")) {
        ImGui::InputText("Component.field", &m_fieldPath);
        if (!m_fieldPath.empty()) {
            // User text is passed as an argument to "%s", so a percent sign in it is not taken as
            // a format.
            ImGui::TextWrapped("field %s %s", object.Path().c_str(), m_fieldPath.c_str());
            ImGui::TextWrapped("= %s", ReadFieldPath(object, m_fieldPath).c_str());
        }
    }
}

void DevTools::DrawInspector() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(420, 620), ImGuiCond_FirstUseEver);
    // Begin returns false when the window is collapsed, but ImGui still requires the matching End.
    // The close button clears showInspector.
    if (!ImGui::Begin("Inspector (F1)", &showInspector)) {
        ImGui::End();
        return;
    }
    ImGui::Checkbox("Colliders", &showColliders);
    ImGui::SameLine();
    ImGui::Checkbox("Navigation", &showNavigation);
    ImGui::Separator();
    // The tree takes 45% of the height that is left, and the pane for the selected object takes
    // the rest.
    ImGui::BeginChild("tree", ImVec2(0, ImGui::GetContentRegionAvail().y * 0.45f), true);
    for (Scene* scene : {&engine->activeScene(), &engine->persistentScene()}) {
        std::vector<GameObject*> roots = scene->RootObjects();
        if (roots.empty()) continue;
        if (ImGui::TreeNodeEx(scene->name.empty() ? "Scene" : scene->name.c_str(),
                              ImGuiTreeNodeFlags_DefaultOpen)) {
            for (GameObject* r : roots)
                if (!r->IsDestroyed()) DrawTree(*r);
            ImGui::TreePop();
        }
    }
    ImGui::EndChild();
    ImGui::BeginChild("selected", ImVec2(0, 0), true);
    // Get is asked again on each draw, so the hint returns when there is no object to show.
    if (GameObject* s = m_selected.Get())
        DrawSelected(*s);
    else
        ImGui::TextDisabled("Select an object in the tree.");
    ImGui::EndChild();
    ImGui::End();
}

// Shows the times of the last frame and a bar graph of the history, both taken from the
// FrameProfiler module. Without an engine or that module nothing is drawn.
void DevTools::DrawFrameTimes() {
    Engine* engine = Engine::TryCurrent();
    FrameProfiler* profiler = engine ? engine->FindModule<FrameProfiler>() : nullptr;
    if (!profiler) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // 330 is the window's width of 320 plus a margin of 10 from the right edge.
    ImGui::SetNextWindowPos(ImVec2(display.x - 330, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(320, 190), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.75f);
    if (!ImGui::Begin("Frame (F3)", &showFrameTimes)) {
        ImGui::End();
        return;
    }
    // Kept on screen: a window placed for a wider display (or dragged off) comes back inside.
    const ImVec2 pos = ImGui::GetWindowPos(), winSize = ImGui::GetWindowSize();
    // On a display 1280 wide, a window 320 wide may start at 960 at most, so one at 1500 moves to
    // 960. The inner max keeps the upper bound from going below 0 when the window is larger than
    // the display.
    const ImVec2 inside(std::clamp(pos.x, 0.f, std::max(0.f, display.x - winSize.x)),
                        std::clamp(pos.y, 0.f, std::max(0.f, display.y - winSize.y)));
    if (inside.x != pos.x || inside.y != pos.y) ImGui::SetWindowPos(inside);
    const FrameTimes& last = profiler->last();
    ImGui::Text("%.0f fps  %.2f ms", profiler->fps(), last.total());
    // Colours, names, values and the bar parts below share one order, so a new category has to be
    // added at the same place in each.
    static const ImU32 colors[4] = {IM_COL32(90, 170, 255, 255), IM_COL32(255, 160, 60, 255),
                                    IM_COL32(120, 220, 120, 255), IM_COL32(230, 90, 200, 255)};
    static const char* names[4] = {"logic", "physics", "navigation", "render"};
    const float values[4] = {last.logic, last.physics, last.navigation, last.render};
    // Two to a line: the four names and times in one line are wider than the window.
    for (int i = 0; i < 4; ++i) {
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colors[i]), "%s %.2f", names[i], values[i]);
        // After an even index the next entry stays on the same line, at a fixed offset that lines
        // up the second column.
        if (i % 2 == 0) ImGui::SameLine(150.f);
    }
    // Stacked bars, one per frame, oldest on the left; the line marks 16.7 ms.
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Takes the space left in the window, but at least 40 high so that the graph stays readable.
    const ImVec2 size(ImGui::GetContentRegionAvail().x, std::max(40.f, ImGui::GetContentRegionAvail().y));
    list->AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y), IM_COL32(0, 0, 0, 120));
    // The time that fills the full height, which puts the 16.7 ms line almost exactly in the
    // middle.
    const float scaleMs = 33.3f;
    const int n = FrameProfiler::kHistory;
    const float barW = size.x / float(n);
    for (int i = 0; i < n; ++i) {
        const FrameTimes f = profiler->At(i);
        const float parts[4] = {f.logic, f.physics, f.navigation, f.render};
        // Screen y grows downwards, so the stack starts at the bottom edge and each part moves y
        // up by its height.
        float y = origin.y + size.y;
        for (int k = 0; k < 4; ++k) {
            // A part of 8.3 ms takes about a quarter of the height; a single part longer than the
            // scale is cut to the full height.
            const float h = std::min(parts[k] / scaleMs, 1.f) * size.y;
            if (h <= 0.f) continue;
            list->AddRectFilled(ImVec2(origin.x + barW * i, y - h), ImVec2(origin.x + barW * (i + 1), y),
                                colors[k]);
            y -= h;
        }
    }
    const float target = origin.y + size.y * (1.f - 16.7f / scaleMs);
    list->AddLine(ImVec2(origin.x, target), ImVec2(origin.x + size.x, target), IM_COL32(255, 255, 255, 160));
    // Drawing through the draw list does not move ImGui's cursor, so this reserves the area the
    // graph covers.
    ImGui::Dummy(size);
    ImGui::End();
}

} // namespace shoreline
