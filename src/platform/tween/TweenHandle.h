// The chainable settings shared by Tween and Sequence handles: a handle names a pooled slot by index
// and generation, so one kept after its tween ended is harmless and every call on it does nothing.
#pragma once

#include "platform/tween/Ease.h"
#include "platform/tween/TweenCallback.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace shoreline {

enum class LoopType { Restart, Yoyo };

struct TweenRef {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 never names a live tween
    bool operator==(const TweenRef&) const = default;
};

// Implemented by TweenEngine on the current engine's pool; a stale or empty ref is ignored.
namespace tween_detail {
void SetEase(TweenRef ref, Ease ease);
void SetDelay(TweenRef ref, float seconds);
void SetLoops(TweenRef ref, int loops, LoopType type);
void SetId(TweenRef ref, std::string_view id);
void SetUpdate(TweenRef ref, bool realtime);
void SetRelative(TweenRef ref, bool relative);
void OnComplete(TweenRef ref, TweenCallback fn);
void OnStepComplete(TweenRef ref, TweenCallback fn);
void OnUpdate(TweenRef ref, TweenCallback fn);
void Pause(TweenRef ref);
void Play(TweenRef ref);
void Kill(TweenRef ref, bool complete);
bool IsActive(TweenRef ref);
bool IsPlaying(TweenRef ref);
float Duration(TweenRef ref, bool includeLoops);
} // namespace tween_detail

template <class Self> class TweenHandle {
public:
    Self SetEase(Ease ease) const { return Do(tween_detail::SetEase, ease); }
    // Seconds before the tween starts; its start values are read when the delay is over.
    Self SetDelay(float seconds) const { return Do(tween_detail::SetDelay, seconds); }
    // loops: the number of plays, -1 for without end. Yoyo plays every second loop backwards.
    Self SetLoops(int loops, LoopType type = LoopType::Restart) const {
        tween_detail::SetLoops(m_ref, loops, type);
        return self();
    }
    Self SetId(std::string_view id) const { return Do(tween_detail::SetId, id); }
    // true: runs on unscaled time, so it keeps going while the game is paused by a time scale of 0.
    Self SetUpdate(bool realtime) const { return Do(tween_detail::SetUpdate, realtime); }
    // The target value is an offset from the start value.
    Self SetRelative(bool relative = true) const { return Do(tween_detail::SetRelative, relative); }
    Self OnComplete(TweenCallback fn) const { return Do(tween_detail::OnComplete, std::move(fn)); }
    // After every finished loop, the last included.
    Self OnStepComplete(TweenCallback fn) const { return Do(tween_detail::OnStepComplete, std::move(fn)); }
    Self OnUpdate(TweenCallback fn) const { return Do(tween_detail::OnUpdate, std::move(fn)); }
    Self Pause() const {
        tween_detail::Pause(m_ref);
        return self();
    }
    Self Play() const {
        tween_detail::Play(m_ref);
        return self();
    }
    // complete: jump to the end value first and fire OnComplete. A tween inside a sequence is
    // controlled by its sequence: Kill, Pause and Play act on the outermost sequence.
    void Kill(bool complete = false) const { tween_detail::Kill(m_ref, complete); }
    bool IsActive() const { return tween_detail::IsActive(m_ref); }
    // Active and not paused; a tween waiting out its delay counts as playing.
    bool IsPlaying() const { return tween_detail::IsPlaying(m_ref); }
    float Duration(bool includeLoops = true) const { return tween_detail::Duration(m_ref, includeLoops); }

    TweenRef ref() const { return m_ref; }
    bool operator==(const TweenHandle& other) const { return m_ref == other.m_ref; }

protected:
    TweenHandle() = default;
    explicit TweenHandle(TweenRef ref) : m_ref(ref) {}
    TweenRef m_ref;

private:
    Self self() const { return static_cast<const Self&>(*this); }
    template <class Fn, class Arg> Self Do(Fn fn, Arg&& arg) const {
        fn(m_ref, std::forward<Arg>(arg));
        return self();
    }
};

} // namespace shoreline
