// Base of the persistent hub: found or created on first use, kept across scene loads, and a later
// duplicate removes its own object at creation so exactly one instance serves the whole run.
#pragma once

#include "platform/object/Engine.h"

namespace shoreline {

template <class T> class SingletonInstance : public Component {
public:
    // The registered instance; otherwise the first active T in the loaded scenes; otherwise a new object
    // named after T carrying a fresh T. Never null while an Engine runs.
    static T* Instance() {
        if (T* registered = s_instance.Get()) return registered;
        if (T* found = Engine::Current().FindObjectOfType<T>()) {
            s_instance = Ref<T>(found);
            return found;
        }
        GameObject& go = Engine::Current().CreateGameObject(T::kTypeName);
        T& created = go.AddComponent<T>();
        s_instance = Ref<T>(created);
        return &created;
    }
    // The registered instance or null; never searches or creates (safe while scenes are torn down).
    static T* ExistingInstance() { return s_instance.Get(); }

protected:
    void Awake() override {
        T* registered = s_instance.Get();
        if (registered && registered != static_cast<T*>(this)) {
            Destroy(gameObject());
            return;
        }
        s_instance = Ref<T>(static_cast<T*>(this));
        DontDestroyOnLoad(gameObject());
    }
    bool IsRegisteredInstance() const { return s_instance.Get() == static_cast<const T*>(this); }

private:
    // A Ref, so the slot reads empty once the instance is gone (a new Engine, a test teardown).
    static inline Ref<T> s_instance;
};

} // namespace shoreline
