// Runs the routines and delayed calls of all components once per frame, after Update.
// Entries belong to a component; they end with it and never touch it after it is gone.
#pragma once

#include "platform/object/Ref.h"
#include "platform/time/Routine.h"

#include <functional>
#include <string>
#include <vector>

namespace shoreline {

class Component;

class RoutineScheduler {
public:
    ~RoutineScheduler();

    // Runs the routine at once up to its first wait; returns 0 when it finished without waiting.
    uint32_t Start(Component& owner, Routine routine);
    void Stop(uint32_t id);
    void StopAll(const Component& owner);
    void Tick(float scaledDelta, float unscaledDelta);
    size_t RunningCount() const;

    void Invoke(Component& owner, std::string name, std::function<void()> fn, float delay, float period);
    void CancelInvoke(const Component& owner, std::string_view name); // empty name: all of the owner's
    bool IsInvoking(const Component& owner, std::string_view name) const;
    void Clear();

private:
    struct Entry {
        uint32_t id = 0;
        Handle owner;
        Routine::Handle handle;
    };
    struct Call {
        Handle owner;
        std::string name;
        std::function<void()> fn;
        float remaining = 0.f;
        float period = -1.f;
        bool cancelled = false;
    };
    // Advances one routine chain; returns true when the whole chain finished.
    static bool Advance(Routine::Handle top, float scaledDelta, float unscaledDelta);

    std::vector<Entry> m_entries;
    std::vector<Entry> m_added;
    std::vector<Call> m_calls;
    std::vector<Call> m_addedCalls;
    uint32_t m_nextId = 1;
    bool m_ticking = false;
};

} // namespace shoreline
