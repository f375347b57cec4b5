// A handle to a timeline of tweens and callbacks that plays as one tween.
// The timeline itself lives in the pool's slot; these calls only place entries on it.
#include "platform/tween/Sequence.h"

#include "platform/tween/TweenEngine.h"
#include "platform/tween/TweenPool.h"

namespace shoreline {

namespace {

void Add(TweenRef sequence, TweenPool::Place place, float time, TweenRef child, TweenCallback cue) {
    TweenEngine* engine = TweenEngine::Find();
    if (!engine) return;
    TweenPool& pool = engine->pool();
    TweenSlot* s = pool.Resolve(sequence);
    if (!s || s->kind != TweenKind::Sequence) return;
    uint32_t childIndex = kNoSlot;
    if (child.generation != 0) {
        if (!pool.Resolve(child)) return; // a tween that already ended adds nothing
        childIndex = child.index;
    }
    pool.AddEntry(sequence.index, place, time, childIndex, std::move(cue));
}

} // namespace

Sequence Sequence::Append(Tween tween) const {
    Add(m_ref, TweenPool::Place::End, 0.f, tween.ref(), {});
    return *this;
}

Sequence Sequence::Join(Tween tween) const {
    Add(m_ref, TweenPool::Place::WithLast, 0.f, tween.ref(), {});
    return *this;
}

Sequence Sequence::Insert(float atTime, Tween tween) const {
    Add(m_ref, TweenPool::Place::At, atTime, tween.ref(), {});
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    Add(m_ref, TweenPool::Place::End, seconds > 0.f ? seconds : 0.f, {}, {});
    return *this;
}

Sequence Sequence::AppendCallback(TweenCallback fn) const {
    Add(m_ref, TweenPool::Place::End, 0.f, {}, std::move(fn));
    return *this;
}

Sequence Sequence::InsertCallback(float atTime, TweenCallback fn) const {
    Add(m_ref, TweenPool::Place::At, atTime, {}, std::move(fn));
    return *this;
}

} // namespace shoreline
