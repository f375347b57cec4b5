// Routine and delayed-call scheduling.
// Removal during a tick only marks entries; the lists are compacted once the tick is over.
#include "platform/time/RoutineScheduler.h"

#include "platform/base/Log.h"
#include "platform/object/Component.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace shoreline {

namespace {
// Sums of frame times drift by float rounding; a wait this close to its end counts as done.
constexpr float kTimeEpsilon = 1e-5f;
// Free lists per 64-byte size class up to 2 KiB; bigger frames go to the heap.
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 32;
// Statics destroyed after the pool may still free frames; those go straight back to the heap.
constinit bool g_poolGone = false;
// Returns the pooled blocks to the heap at exit, then raises the flag that sends later allocations
// and frees past the lists.
struct FramePool {
    std::array<std::vector<void*>, kClasses> lists;
    ~FramePool() {
        for (auto& list : lists)
            for (void* p : list)
                ::operator delete(p);
        g_poolGone = true;
    }
};
std::array<std::vector<void*>, kClasses>& FreeLists() {
    static FramePool pool;
    return pool.lists;
}
} // namespace

// Sizes round up to whole classes: 100 bytes gives class 2, a 128-byte block. Class 32 already
// goes to the heap, so the largest pooled block is 31 * 64 = 1984 bytes.
void* AllocateRoutineFrame(std::size_t size) {
    std::size_t c = (size + kClass - 1) / kClass;
    if (c >= kClasses || g_poolGone) return ::operator new(size);
    auto& list = FreeLists()[c];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    // Reserved here so that the first frees of this class can push without allocating.
    if (list.capacity() < 16) list.reserve(64);
    // Allocates the full class size, not the requested one, because the block may later serve any
    // size of its class.
    return ::operator new(c* kClass);
}

// The size must be the one given to AllocateRoutineFrame, since it alone picks the list the block
// goes back to.
void FreeRoutineFrame(void* p, std::size_t size) {
    std::size_t c = (size + kClass - 1) / kClass;
    if (c >= kClasses || g_poolGone) {
        ::operator delete(p);
        return;
    }
    auto& list = FreeLists()[c];
    if (list.size() == list.capacity()) list.reserve(list.capacity() * 2 + 16);
    list.push_back(p);
}

void Routine::promise_type::unhandled_exception() {
    Log::Fatal("an exception escaped a routine");
    std::terminate();
}

// The child link lives inside the frame, so it is read before the frame is destroyed.
void Routine::DestroyChain(Handle h) {
    while (h) {
        Handle child = h.promise().child;
        h.destroy();
        h = child;
    }
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

// Ids keep counting and interned names stay, so an id from before does not match a routine started
// soon after.
void RoutineScheduler::Clear() {
    for (auto& e : m_entries)
        if (e.handle) Routine::DestroyChain(e.handle);
    for (auto& e : m_added)
        if (e.handle) Routine::DestroyChain(e.handle);
    m_entries.clear();
    m_added.clear();
    m_calls.clear();
    m_addedCalls.clear();
}

// Takes over the frame. An empty routine gives 0, the id that Stop ignores.
uint32_t RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    // Run synchronously to the first wait, as the caller expects its first steps to happen now.
    if (Advance(h, 0.f, 0.f)) {
        Routine::DestroyChain(h);
        return 0;
    }
    Entry e{m_nextId++, owner.handle(), h};
    // After wrapping round, the counter skips 0, which means that nothing is running.
    if (m_nextId == 0) m_nextId = 1;
    (m_ticking ? m_added : m_entries).push_back(e);
    return e.id;
}

// Only the innermost routine is tested and charged time; its ancestors wait for it to finish. On
// true the top frame is done but still exists, and the caller destroys it.
bool RoutineScheduler::Advance(Routine::Handle top, float scaledDelta, float unscaledDelta) {
    // Find the innermost routine this chain waits on.
    Routine::Handle parent;
    Routine::Handle h = top;
    while (h.promise().wait == Routine::WaitKind::Child && h.promise().child) {
        parent = h;
        h = h.promise().child;
    }
    for (;;) {
        auto& p = h.promise();
        bool ready = false;
        if (!h.done()) {
            switch (p.wait) {
            case Routine::WaitKind::None:
            case Routine::WaitKind::Child:
                ready = true;
                break;
            case Routine::WaitKind::Scaled:
                // With 0.02 left, a delta of 0.016 leaves 0.004 and the routine waits one more
                // tick.
                p.remaining -= scaledDelta;
                ready = p.remaining <= kTimeEpsilon;
                break;
            case Routine::WaitKind::Realtime:
                p.remaining -= unscaledDelta;
                ready = p.remaining <= kTimeEpsilon;
                break;
            case Routine::WaitKind::Until:
                ready = p.condition && p.condition();
                break;
            case Routine::WaitKind::While:
                ready = !p.condition || !p.condition();
                break;
            }
            if (!ready) return false;
            // Cleared before resuming, so that afterwards the field holds only what the routine
            // has newly asked for.
            p.wait = Routine::WaitKind::None;
            h.resume();
            if (!h.done()) {
                // It may have started waiting on a fresh child: run that child to its first wait now.
                if (p.wait == Routine::WaitKind::Child && p.child) {
                    parent = h;
                    h = p.child;
                    // This frame's time was spent on the wait that just ended and is not charged
                    // to a new one.
                    scaledDelta = unscaledDelta = 0.f;
                    continue;
                }
                return false;
            }
        }
        // h finished: hand control back to its parent in the same frame.
        if (!parent) return true;
        // The finished child is destroyed and unlinked together, or DestroyChain would later
        // follow a link to a dead frame. The parent's wait becomes None, so the next turn of the
        // loop resumes it.
        h.destroy();
        parent.promise().child = {};
        parent.promise().wait = Routine::WaitKind::None;
        h = parent;
        // Re-find the parent's parent from the top.
        parent = {};
        // Links run only from parent to child. If h is the top itself, the loop ends at once and
        // parent stays empty, so finishing h finishes the chain.
        for (Routine::Handle x = top; x != h; x = x.promise().child)
            parent = x;
        scaledDelta = unscaledDelta = 0.f;
    }
}

// Empties the handle but keeps the entry, as Tick may be walking the list by index; an unknown id
// does nothing.
void RoutineScheduler::Stop(uint32_t id) {
    if (id == 0) return;
    for (auto* list : {&m_entries, &m_added})
        for (auto& e : *list)
            if (e.id == id && e.handle) {
                Routine::DestroyChain(e.handle);
                e.handle = {};
            }
}

void RoutineScheduler::StopAll(const Component& owner) {
    Handle h = owner.handle();
    for (auto* list : {&m_entries, &m_added})
        for (auto& e : *list)
            if (e.owner == h && e.handle) {
                Routine::DestroyChain(e.handle);
                e.handle = {};
            }
}

size_t RoutineScheduler::RunningCount() const {
    size_t n = 0;
    for (auto* list : {&m_entries, &m_added})
        for (auto& e : *list)
            n += e.handle ? 1 : 0;
    return n;
}

// Routines run first, then delayed calls. Whatever is started meanwhile waits in the added lists,
// so it gets its first tick in the next frame and the walked vectors do not grow.
void RoutineScheduler::Tick(float scaledDelta, float unscaledDelta) {
    m_ticking = true;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (!e.handle) continue;
        // The owner is looked up before each step, so a routine is not resumed once its component
        // is gone.
        if (!ObjectSlots::Resolve(e.owner)) {
            Routine::DestroyChain(e.handle);
            e.handle = {};
            continue;
        }
        Routine::Handle h = e.handle;
        if (Advance(h, scaledDelta, unscaledDelta)) {
            // The entry may have been stopped from inside its own last step.
            if (m_entries[i].handle == h) {
                Routine::DestroyChain(h);
                m_entries[i].handle = {};
            }
        }
    }
    for (size_t i = 0; i < m_calls.size(); ++i) {
        Call& c = m_calls[i];
        if (c.cancelled) continue;
        if (!ObjectSlots::Resolve(c.owner)) {
            c.cancelled = true;
            continue;
        }
        c.remaining -= scaledDelta;
        if (c.remaining > kTimeEpsilon) continue;
        // Adding the period to the overshoot keeps the rate steady: 0.02 left, a delta of 0.05 and
        // a period of 0.1 give 0.07 to the next call. A call fires once per tick at most, and a
        // negative period means a single shot. Both outcomes are stored before fn runs, so a
        // CancelInvoke from inside it holds.
        if (c.period >= 0.f) {
            c.remaining += std::max(c.period, 1e-4f);
        } else {
            c.cancelled = true;
        }
        // Calls added meanwhile go to m_addedCalls, so this element stays where it is.
        if (c.fn) c.fn();
    }
    m_ticking = false;
    // Stopped entries go first, then the new ones that are still alive join the list.
    std::erase_if(m_entries, [](const Entry& e) { return !e.handle; });
    for (auto& e : m_added)
        if (e.handle) m_entries.push_back(e);
    m_added.clear();
    std::erase_if(m_calls, [](const Call& c) { return c.cancelled; });
    for (auto& c : m_addedCalls)
        m_calls.push_back(std::move(c));
    m_addedCalls.clear();
}

// Names are not removed, so an index stays valid for the scheduler's lifetime.
uint32_t RoutineScheduler::InternName(std::string_view name) {
    uint32_t id;
    if (FindName(name, id)) return id;
    m_callNames.emplace_back(name);
    return static_cast<uint32_t>(m_callNames.size() - 1);
}

// Index 0 is a real name, so success is reported by the result and id is left alone on failure.
bool RoutineScheduler::FindName(std::string_view name, uint32_t& id) const {
    for (size_t i = 0; i < m_callNames.size(); ++i)
        if (m_callNames[i] == name) {
            id = static_cast<uint32_t>(i);
            return true;
        }
    return false;
}

void RoutineScheduler::Invoke(Component& owner, std::string_view name, InlineCallback fn, float delay,
                              float period) {
    Call c{owner.handle(), InternName(name), std::move(fn), delay, period, false};
    (m_ticking ? m_addedCalls : m_calls).push_back(std::move(c));
}

// A name that was never interned cannot belong to a call, so the search ends early. Matches are
// only marked; Tick erases them.
void RoutineScheduler::CancelInvoke(const Component& owner, std::string_view name) {
    uint32_t id = 0;
    if (!name.empty() && !FindName(name, id)) return;
    for (auto* list : {&m_calls, &m_addedCalls})
        for (auto& c : *list)
            if (c.owner == owner.handle() && (name.empty() || c.name == id)) c.cancelled = true;
}

// False inside a single-shot callback for that same call, which is marked before it runs.
bool RoutineScheduler::IsInvoking(const Component& owner, std::string_view name) const {
    uint32_t id = 0;
    if (!name.empty() && !FindName(name, id)) return false;
    for (auto* list : {&m_calls, &m_addedCalls})
        for (auto& c : *list)
            if (!c.cancelled && c.owner == owner.handle() && (name.empty() || c.name == id)) return true;
    return false;
}

} // namespace shoreline
