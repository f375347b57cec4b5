// A multicast callback: listeners subscribe with an owner and are removed by it, or by the id Add returned.
// An owner that is a scene object (a component) is held by its generational handle: once it is destroyed
// its handlers are skipped, even if it never removed them, and a new object at the same address is a
// different owner. Adding or removing listeners while the event is being raised is safe; new listeners wait
// for the next raise.
#pragma once

#include "platform/object/Object.h"

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace shoreline {

// Names one subscription. Ids are never reused within an event, so an old id removes nothing new.
struct ListenerId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const ListenerId&) const = default;
};

template <class... Args> class Event {
public:
    // A scene object: keyed by its handle, and skipped once it is destroyed.
    template <class O>
    requires std::is_base_of_v<Object, O> ListenerId Add(const O* owner, std::function<void(Args...)> fn) {
        return Push(Owner{nullptr, static_cast<const Object*>(owner)->handle()}, std::move(fn));
    }
    // Any other owner: keyed by its address, which the owner keeps valid until it removes itself.
    ListenerId Add(const void* owner, std::function<void(Args...)> fn) {
        return Push(Owner{owner, {}}, std::move(fn));
    }

    // Removes every listener of this owner.
    template <class O>
    requires std::is_base_of_v<Object, O>
    void Remove(const O* owner) { RemoveIf(Owner{nullptr, static_cast<const Object*>(owner)->handle()}); }
    void Remove(const void* owner) { RemoveIf(Owner{owner, {}}); }
    // Removes that one subscription, if it is still there.
    void Remove(ListenerId id) {
        for (auto* list : {&m_listeners, &m_pending})
            for (auto& l : *list)
                if (l.id == id.value) l.alive = false;
        if (m_raising == 0) Compact();
    }

    template <class O>
    requires std::is_base_of_v<Object, O>
    bool Contains(const O* owner) const {
        return Counts(Owner{nullptr, static_cast<const Object*>(owner)->handle()});
    }
    bool Contains(const void* owner) const { return Counts(Owner{owner, {}}); }

    bool HasSubscribers() const { return SubscriberCount() > 0; }
    size_t SubscriberCount() const {
        size_t n = 0;
        for (auto* list : {&m_listeners, &m_pending})
            for (auto& l : *list)
                n += Live(l) ? 1 : 0;
        return n;
    }
    void Raise(Args... args) {
        ++m_raising;
        const size_t n = m_listeners.size();
        for (size_t i = 0; i < n; ++i)
            if (Live(m_listeners[i])) m_listeners[i].fn(args...);
        if (--m_raising == 0) Compact();
    }
    void Clear() {
        for (auto* list : {&m_listeners, &m_pending})
            for (auto& l : *list)
                l.alive = false;
        if (m_raising == 0) Compact();
    }

private:
    // Exactly one of the two is set.
    struct Owner {
        const void* address;
        Handle object;
        bool operator==(const Owner&) const = default;
    };
    struct Listener {
        Owner owner;
        uint64_t id;
        std::function<void(Args...)> fn;
        bool alive;
    };
    static bool Live(const Listener& l) {
        return l.alive && (!l.owner.object || ObjectSlots::Resolve(l.owner.object) != nullptr);
    }
    ListenerId Push(Owner owner, std::function<void(Args...)> fn) {
        const uint64_t id = ++m_lastId;
        // While raising, the running handler lives in m_listeners, so that vector must not grow.
        (m_raising ? m_pending : m_listeners).push_back({owner, id, std::move(fn), true});
        return ListenerId{id};
    }
    void RemoveIf(const Owner& owner) {
        for (auto* list : {&m_listeners, &m_pending})
            for (auto& l : *list)
                if (l.owner == owner) l.alive = false;
        if (m_raising == 0) Compact();
    }
    bool Counts(const Owner& owner) const {
        for (auto* list : {&m_listeners, &m_pending})
            for (auto& l : *list)
                if (l.owner == owner && Live(l)) return true;
        return false;
    }
    void Compact() {
        std::erase_if(m_listeners, [](const Listener& l) { return !Live(l); });
        for (auto& l : m_pending)
            if (Live(l)) m_listeners.push_back(std::move(l));
        m_pending.clear();
    }
    std::vector<Listener> m_listeners;
    std::vector<Listener> m_pending;
    uint64_t m_lastId = 0;
    int m_raising = 0;
};

} // namespace shoreline
