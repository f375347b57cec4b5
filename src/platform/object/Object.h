// Base of everything a Ref<T> can point at: owns a generational handle in a process-wide slot table.
// A handle reads as stale once its object is gone, so references never dangle.
#pragma once

#include <cstdint>
#include <vector>

namespace shoreline {

struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
    explicit operator bool() const { return generation != 0; }
};

class Object;

// Slots are never shared between live objects; a freed slot bumps its generation so old handles go stale.
class ObjectSlots {
public:
    static Handle Acquire(Object* object);
    static void Release(Handle handle);
    // The same slot under a new generation: every handle to the object reads as stale from now on.
    static Handle Renew(Handle handle);
    static Object* Resolve(Handle handle) {
        auto& slots = Table();
        if (handle.index >= slots.size()) return nullptr;
        const Slot& s = slots[handle.index];
        return s.generation == handle.generation ? s.object : nullptr;
    }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& Table();
    static std::vector<uint32_t>& FreeList();
};

class Object {
public:
    Object() : m_handle(ObjectSlots::Acquire(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { ObjectSlots::Release(m_handle); }

    Handle handle() const { return m_handle; }
    // For objects taken back from a pool: whoever held a reference to the old use sees it gone.
    void RenewHandle() { m_handle = ObjectSlots::Renew(m_handle); }

private:
    Handle m_handle;
};

} // namespace shoreline
