// Timed routines as C++20 coroutines: `Routine Spawn() { co_await WaitForSeconds{0.25f}; ... }`.
// A routine may also co_await another Routine, which runs to its end first.
#pragma once

#include <coroutine>
#include <cstddef>
#include <functional>
#include <utility>

namespace shoreline {

// Counted down by the scaled delta passed to Tick, so a zero delta holds the wait where it is.
struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
// Leaves nothing to test, so the scheduler resumes the routine on its next pass.
struct NextFrame {};
// An empty condition counts as false, so this wait would not end by itself; an empty one in
// WaitWhile ends at the next check.
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

// Small fixed-size blocks for coroutine frames, so starting routines in play allocates nothing after warm-up.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* p, std::size_t size);

// Sole owner of a coroutine frame: it moves but does not copy, and destroys the frame with its
// awaited children unless Release has handed them over.
class Routine {
public:
    enum class WaitKind { None, Scaled, Realtime, Until, While, Child };
    // Each co_await only records here what is waited for and suspends; RoutineScheduler::Advance
    // reads the record and decides when to resume.
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float remaining = 0.f;
        std::function<bool()> condition;
        std::coroutine_handle<promise_type> child;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Nothing of the body runs until the scheduler first resumes it.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Staying suspended at the end keeps the frame alive, so done() can still be asked and the
        // frame has to be destroyed explicitly.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // A wait of zero still suspends, and ends at the next tick at the earliest.
        std::suspend_always await_transform(WaitForSeconds w) {
            wait = WaitKind::Scaled;
            remaining = w.seconds;
            return {};
        }
        std::suspend_always await_transform(WaitForSecondsRealtime w) {
            wait = WaitKind::Realtime;
            remaining = w.seconds;
            return {};
        }
        std::suspend_always await_transform(NextFrame) {
            wait = WaitKind::None;
            return {};
        }
        std::suspend_always await_transform(WaitUntil w) {
            wait = WaitKind::Until;
            condition = std::move(w.condition);
            return {};
        }
        std::suspend_always await_transform(WaitWhile w) {
            wait = WaitKind::While;
            condition = std::move(w.condition);
            return {};
        }
        // Takes the frame out of the awaited Routine, whose destructor would otherwise destroy it;
        // from here the child link owns it.
        std::suspend_always await_transform(Routine&& r) {
            wait = WaitKind::Child;
            child = r.Release();
            return {};
        }

        static void* operator new(std::size_t size) { return AllocateRoutineFrame(size); }
        static void operator delete(void* p, std::size_t size) { FreeRoutineFrame(p, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    Handle Release() { return std::exchange(m_handle, {}); }
    explicit operator bool() const { return static_cast<bool>(m_handle); }

    // Destroys a frame and every child it is waiting on.
    static void DestroyChain(Handle h);

private:
    void Destroy() {
        if (m_handle) DestroyChain(std::exchange(m_handle, {}));
    }
    Handle m_handle;
};

} // namespace shoreline
