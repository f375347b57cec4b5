// Static access to a component that a scene holds once (GameManager, WorldPool, GetUpgrades, ...).
// Mixed into the component; its creation step calls RegisterInstance (or TakeInstance for the one class
// where the newest wins). The slot reads null once the component is destroyed, e.g. by a scene load.
#pragma once

#include "platform/object/Ref.h"

namespace shoreline {

template <class T> class SceneSingleton {
public:
    static T* Instance() { return s_instance.Get(); }

protected:
    // First one wins: a later duplicate is neither registered nor destroyed. True when `self` holds the slot.
    static bool RegisterInstance(T& self) {
        if (!s_instance) s_instance = Ref<T>(self);
        return s_instance.Get() == &self;
    }
    // Last one wins.
    static void TakeInstance(T& self) { s_instance = Ref<T>(self); }

private:
    static inline Ref<T> s_instance;
};

} // namespace shoreline
