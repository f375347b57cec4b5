// A weak, generational reference to a scene thing (object or component).
// It reads as null once the target is destroyed; hold these, never raw pointers, across frames.
// It works with incomplete types, so headers can hold Refs to classes they only forward-declare.
#pragma once

#include "platform/base/Assert.h"
#include "platform/object/Object.h"

#include <cstddef>
#include <type_traits>

namespace shoreline {

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Set(target); }
    Ref(T& target) { Set(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // The pointer is only handed out while the handle's slot still holds the same object.
    T* Get() const { return ObjectSlots::Resolve(m_handle) ? m_ptr : nullptr; }
    // Dereferencing needs a live target: test with `if (ref)` or use Get() where it may be gone.
    T* operator->() const { return Live(); }
    T& operator*() const { return *Live(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return m_handle == other.m_handle; }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() {
        m_handle = {};
        m_ptr = nullptr;
    }
    Handle handle() const { return m_handle; }

private:
    T* Live() const {
        T* target = Get();
        SHORELINE_ASSERT(target, "dereferenced a Ref whose target is null or destroyed");
        return target;
    }
    void Set(T* target) {
        m_ptr = target;
        m_handle = target ? static_cast<const Object*>(target)->handle() : Handle{};
    }
    Handle m_handle;
    T* m_ptr = nullptr;
};

} // namespace shoreline
