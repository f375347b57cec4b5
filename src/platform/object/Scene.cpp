// Scene queries by name path and data id.
#include "platform/object/Scene.h"

#include "platform/object/GameObject.h"

namespace shoreline {

// Answers look-ups by walking the scene's object list in order. FindByPath matches the first name
// against the roots and leaves the rest of the path to Transform::Find.
std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (auto& o : m_objects)
        if (!o->transform().parent()) roots.push_back(o.get());
    return roots;
}

GameObject* Scene::FindByPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& o : m_objects) {
        if (o->transform().parent() || o->name != head || o->IsDestroyed()) continue;
        if (slash == std::string_view::npos) return o.get();
        // A miss below this root does not end the search: a later root of the same name may hold
        // the rest of the path.
        if (Transform* t = o->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

GameObject* Scene::FindByDataId(std::string_view id) const {
    for (auto& o : m_objects)
        if (o->dataId == id && !o->IsDestroyed()) return o.get();
    return nullptr;
}

} // namespace shoreline
