// A weak, generational reference to a scene thing (object or component).
// It reads as null once the target is destroyed; hold these, never raw pointers, across frames.
#pragma once

#include "platform/object/Object.h"

#include <type_traits>

namespace shoreline {

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_handle(target ? static_cast<const Object*>(target)->handle() : Handle{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const {
        Object* o = ObjectSlots::Resolve(m_handle);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return m_handle == other.m_handle; }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { m_handle = {}; }
    Handle handle() const { return m_handle; }
    static Ref FromHandle(Handle h) {
        Ref r;
        r.m_handle = h;
        return r;
    }

private:
    Handle m_handle;
};

} // namespace shoreline
