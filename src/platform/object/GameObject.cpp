// GameObject bookkeeping; activation and component changes are dispatched by the Engine.
#include "platform/object/GameObject.h"

#include "platform/object/Component.h"
#include "platform/object/Engine.h"
#include "platform/object/PoolMembers.h"

namespace shoreline {

// Keeps an object's own active flag, its parent-based path and the components it owns. Whether it
// is active in the hierarchy is worked out on each call by walking up the parents. Changes are
// stored first and then passed to the current engine, if there is one.
GameObject::GameObject(std::string n, Scene* scene)
    : name(std::move(n)), m_transform(*this), m_scene(scene) {}

GameObject::~GameObject() {
    // The pool still lists this object by index, so its entry is emptied before the object goes.
    if (m_pool) m_pool->Forget(m_poolIndex);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &m_transform; t; t = t->parent())
        if (!t->gameObject().m_activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (m_activeSelf == value) return;
    m_activeSelf = value;
    if (auto* e = Engine::TryCurrent()) e->OnActiveChanged(*this);
}

std::string GameObject::Path() const {
    std::string path = name;
    for (const Transform* t = m_transform.parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    SHORELINE_ASSERT(component, "attached a null component");
    Component& c = *component;
    SHORELINE_ASSERT(!c.m_gameObject, "a component belongs to one object; it was attached twice");
    c.m_gameObject = this;
    m_components.push_back(std::move(component));
    // Owner and list entry are in place before the engine hears of the component; moving the
    // unique_ptr left the component itself where it was, so c is still valid.
    if (auto* e = Engine::TryCurrent()) e->OnComponentAdded(c);
}

} // namespace shoreline
