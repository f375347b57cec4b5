// Base of every behaviour attached to a GameObject: the lifecycle hooks the engine calls,
// plus routines, delayed calls and component lookups.
#pragma once

#include "platform/base/InlineCallback.h"
#include "platform/object/Object.h"
#include "platform/object/Ref.h"

#include <functional>
#include <string>
#include <string_view>

namespace shoreline {

class GameObject;
class Transform;
class Collider;
class Engine;
class Routine;
struct RoutineId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
};

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const {
        SHORELINE_ASSERT(m_gameObject, "a component not attached to an object has no gameObject()");
        return *m_gameObject;
    }
    Transform& transform() const;
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    // Enabled, on an active object and already awake: the state in which hooks run.
    bool isActiveAndEnabled() const;
    bool CompareTag(std::string_view tag) const;
    // Start has been called (it is true inside Start too). OnEnable runs before the first Start, so this
    // tells the first enable from a re-enable.
    bool hasStarted() const { return (m_flags & kStarted) != 0; }
    virtual const char* TypeName() const = 0;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Lifecycle. Update, LateUpdate and FixedUpdate cost nothing for components that do not override them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationPause(bool) {}

    // Routines run until they finish, are stopped, or their object is deactivated or destroyed.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Delayed calls by name; they keep running while the object is inactive, as players would expect
    // from a timer, and end with the component.
    void Invoke(std::string_view name, InlineCallback fn, float delay);
    void InvokeRepeating(std::string_view name, InlineCallback fn, float delay, float period);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

private:
    friend class GameObject;
    friend class Engine;
    enum Flags : uint8_t {
        kAwoken = 1,
        kStarted = 2,
        kNoFixedUpdate = 4,
        kNoUpdate = 8,
        kNoLateUpdate = 16,
        kStartPending = 32,
        kDestroying = 64,
    };
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    uint8_t m_flags = 0;
    int32_t m_listIndex[3] = {-1, -1, -1}; // fixed, update, late
};

// Declares the type name every component reports; used by the data loader and the inspector.
#define SHORELINE_COMPONENT_TYPE(T)                                                                          \
public:                                                                                                      \
    static constexpr const char* kTypeName = #T;                                                             \
    const char* TypeName() const override { return kTypeName; }

} // namespace shoreline

#include "platform/object/GameObject.h"

namespace shoreline {
template <class T> T* Component::GetComponent() const { return m_gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const {
    return m_gameObject->GetComponentInParent<T>();
}
} // namespace shoreline
