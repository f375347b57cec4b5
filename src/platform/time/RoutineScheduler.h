// Runs the routines and delayed calls of all components once per frame, after Update.
// Entries belong to a component; they end with it and never touch it after it is gone.
#pragma once

#include "platform/base/InlineCallback.h"
#include "platform/object/Ref.h"
#include "platform/time/Routine.h"

#include <functional>
#include <string>
#include <string_view>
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

    void Invoke(Component& owner, std::string_view name, InlineCallback fn, float delay, float period);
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
        uint32_t name = 0; // index into m_callNames
        InlineCallback fn;
        float remaining = 0.f;
        float period = -1.f;
        bool cancelled = false;
    };
    // Advances one routine chain; returns true when the whole chain finished.
    static bool Advance(Routine::Handle top, float scaledDelta, float unscaledDelta);

    // A call's name once for all calls of that name, so a delayed call in play copies no string.
    uint32_t InternName(std::string_view name);
    bool FindName(std::string_view name, uint32_t& id) const;

    std::vector<Entry> m_entries;
    std::vector<Entry> m_added;
    std::vector<Call> m_calls;
    std::vector<Call> m_addedCalls;
    std::vector<std::string> m_callNames;
    uint32_t m_nextId = 1;
    bool m_ticking = false;
};

} // namespace shoreline
