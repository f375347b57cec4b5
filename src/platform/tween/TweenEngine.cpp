// The engine module that owns the pool of tweens, and the handle operations that reach it.
// Handles go through the current engine and never create a module; starting a tween does.
#include "platform/tween/TweenEngine.h"

#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "platform/tween/TweenPool.h"

#include <algorithm>
#include <limits>

namespace shoreline {

TweenEngine::TweenEngine() : m_pool(std::make_unique<TweenPool>()) {}
// unique_ptr needs the complete TweenPool to delete it, which TweenPool.h supplies here.
TweenEngine::~TweenEngine() = default;

void TweenEngine::Step(FramePhase phase, float deltaTime) {
    if (phase == FramePhase::Tweens) m_pool->Step(deltaTime, Time::unscaledDeltaTime());
}

void TweenEngine::OnSceneUnloading() {
    m_pool->KillWhere(
        [](const TweenSlot& s) {
            // Children are skipped because they belong to a sequence, and top-level sequences are
            // matched on the next line. Float and Value tweens go only if they have no target;
            // other kinds are left alone.
            if (s.parent != kNoSlot) return false;
            if (s.kind == TweenKind::Sequence) return true;
            return (s.kind == TweenKind::Float || s.kind == TweenKind::Value) && !s.target;
        },
        false);
}

TweenEngine& TweenEngine::Get() { return Engine::Current().GetModule<TweenEngine>(); }

// Null without a current engine or before the module exists, so callers must check.
TweenEngine* TweenEngine::Find() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->FindModule<TweenEngine>() : nullptr;
}

namespace tween_detail {

namespace {

// Lookup sets both pointers or neither, so testing the slot covers the pool too.
struct Found {
    TweenPool* pool = nullptr;
    TweenSlot* slot = nullptr;
    explicit operator bool() const { return slot != nullptr; }
};

Found Lookup(TweenRef ref) {
    TweenEngine* engine = TweenEngine::Find();
    if (!engine) return {};
    TweenSlot* slot = engine->pool().Resolve(ref);
    return slot ? Found{&engine->pool(), slot} : Found{};
}

} // namespace

void SetEase(TweenRef ref, Ease ease) {
    if (Found f = Lookup(ref)) f.slot->ease = ease;
}

void SetDelay(TweenRef ref, float seconds) {
    Found f = Lookup(ref);
    if (!f) return;
    f.slot->delay = std::max(seconds, 0.f);
    // Before the start the countdown is reset to the full new delay; afterwards delayLeft stays as
    // it is.
    if (!f.slot->started) f.slot->delayLeft = f.slot->delay;
    // A child's delay bears on its sequence's timeline, so the parent is laid out again.
    if (f.slot->parent != kNoSlot) f.pool->Relayout(f.slot->parent);
}

void SetLoops(TweenRef ref, int loops, LoopType type) {
    Found f = Lookup(ref);
    if (!f) return;
    // Any negative count is stored as -1, meaning endless, and 0 becomes 1: -5 gives -1, 0 gives
    // 1, 3 stays 3.
    f.slot->loops = loops < 0 ? -1 : std::max(loops, 1);
    f.slot->loopType = type;
    if (f.slot->parent != kNoSlot) f.pool->Relayout(f.slot->parent);
}

void SetId(TweenRef ref, std::string_view id) {
    // The pool takes a bare index without a generation, so the lookup must first prove that the
    // handle still owns that slot.
    if (Found f = Lookup(ref)) f.pool->SetId(ref.index, f.pool->InternId(id));
}

void SetUpdate(TweenRef ref, bool realtime) {
    if (Found f = Lookup(ref)) f.slot->realtime = realtime;
}

void SetRelative(TweenRef ref, bool relative) {
    // Ignored once the tween has started.
    if (Found f = Lookup(ref); f && !f.slot->started) f.slot->relative = relative;
}

void OnComplete(TweenRef ref, TweenCallback fn) {
    // Each slot holds one callback of this kind, so a second call replaces the first.
    if (Found f = Lookup(ref)) f.slot->onComplete = std::move(fn);
}

void OnStepComplete(TweenRef ref, TweenCallback fn) {
    if (Found f = Lookup(ref)) f.slot->onStepComplete = std::move(fn);
}

void OnUpdate(TweenRef ref, TweenCallback fn) {
    if (Found f = Lookup(ref)) f.slot->onUpdate = std::move(fn);
}

void Pause(TweenRef ref) {
    // The flag is set on the root, so pausing a nested tween pauses the whole sequence that drives
    // it.
    if (Found f = Lookup(ref)) (*f.pool)[f.pool->Root(ref.index)].paused = true;
}

void Play(TweenRef ref) {
    if (Found f = Lookup(ref)) (*f.pool)[f.pool->Root(ref.index)].paused = false;
}

void Kill(TweenRef ref, bool complete) {
    // Passes the tween's own index, not the root's as Pause and Play do.
    if (Found f = Lookup(ref)) f.pool->Kill(ref.index, complete);
}

bool IsActive(TweenRef ref) { return static_cast<bool>(Lookup(ref)); }

bool IsPlaying(TweenRef ref) {
    Found f = Lookup(ref);
    // Reads the flag where Pause writes it, on the root. Only pausing counts, so a tween still
    // waiting out its delay is reported as playing.
    return f && !(*f.pool)[f.pool->Root(ref.index)].paused;
}

float Duration(TweenRef ref, bool includeLoops) {
    Found f = Lookup(ref);
    if (!f) return 0.f;
    if (!includeLoops) return TweenPool::Span(*f.slot);
    // Endless loops are answered here, so Full is only asked about a finite count.
    if (f.slot->loops < 0) return std::numeric_limits<float>::infinity();
    return TweenPool::Full(*f.slot);
}

} // namespace tween_detail

} // namespace shoreline
