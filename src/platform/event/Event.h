// A multicast callback: listeners subscribe with an owner key and are removed by it.
// Adding or removing listeners while the event is being raised is safe; new listeners wait for the next raise.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace shoreline {

template <class... Args> class Event {
public:
    void Add(const void* owner, std::function<void(Args...)> fn) {
        // While raising, the running handler lives in m_listeners, so that vector must not grow.
        (m_raising ? m_pending : m_listeners).push_back({owner, std::move(fn), true});
    }
    // Removes every listener of this owner.
    void Remove(const void* owner) {
        for (auto* list : {&m_listeners, &m_pending})
            for (auto& l : *list)
                if (l.owner == owner) l.alive = false;
        if (m_raising == 0) Compact();
    }
    bool HasSubscribers() const { return SubscriberCount() > 0; }
    size_t SubscriberCount() const {
        size_t n = 0;
        for (auto* list : {&m_listeners, &m_pending})
            for (auto& l : *list) n += l.alive ? 1 : 0;
        return n;
    }
    void Raise(Args... args) {
        ++m_raising;
        const size_t n = m_listeners.size();
        for (size_t i = 0; i < n; ++i)
            if (m_listeners[i].alive) m_listeners[i].fn(args...);
        if (--m_raising == 0) Compact();
    }
    void Clear() {
        for (auto* list : {&m_listeners, &m_pending})
            for (auto& l : *list) l.alive = false;
        if (m_raising == 0) Compact();
    }

private:
    struct Listener {
        const void* owner;
        std::function<void(Args...)> fn;
        bool alive;
    };
    void Compact() {
        std::erase_if(m_listeners, [](const Listener& l) { return !l.alive; });
        for (auto& l : m_pending)
            if (l.alive) m_listeners.push_back(std::move(l));
        m_pending.clear();
    }
    std::vector<Listener> m_listeners;
    std::vector<Listener> m_pending;
    int m_raising = 0;
};

} // namespace shoreline
