// A named thing in a scene: a Transform, a tag, a layer, an active flag and its components.
#pragma once

#include "platform/object/Object.h"
#include "platform/object/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shoreline {

class Component;
class Scene;
class Engine;
class PoolMembers;

class GameObject : public Object {
public:
    GameObject(std::string name, Scene* scene);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    // Stable id from the scene file, used by references in data and by tools; empty for run-time objects.
    std::string dataId;

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene* scene() const { return m_scene; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool IsDestroyed() const { return m_destroyed; }
    // Names from the root, joined by '/'.
    std::string Path() const;

    template <class T, class... Args> T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        AttachComponent(std::move(c));
        return ref;
    }
    void AttachComponent(std::unique_ptr<Component> component);

    template <class T> T* GetComponent() const {
        if constexpr (std::is_same_v<T, Transform>) {
            return const_cast<Transform*>(&m_transform);
        } else {
            for (auto& c : m_components)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
            return nullptr;
        }
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : m_transform.children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        GetComponents<T>(out);
        for (Transform* child : m_transform.children())
            child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &m_transform; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    // The pool that keeps this object's free mark, if one does.
    const PoolMembers* pool() const { return m_pool; }
    size_t poolIndex() const { return m_poolIndex; }

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    friend class PoolMembers;
    Transform m_transform;
    Scene* m_scene;
    std::vector<std::unique_ptr<Component>> m_components;
    bool m_activeSelf = true;
    bool m_destroyed = false;
    // Whether OnEnable has been delivered for the current activation; keeps the cascade balanced.
    bool m_liveActive = false;
    // Being taken out of its scene's list by the destroy under way.
    bool m_removing = false;
    // The pool told when the object goes live or not, and the object's index there.
    PoolMembers* m_pool = nullptr;
    size_t m_poolIndex = 0;
};

} // namespace shoreline
