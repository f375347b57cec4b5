// A handle to a timeline of tweens and callbacks that plays as one tween.
// Tweens added to it are driven by it from then on; add them before the sequence first plays.
#pragma once

#include "platform/tween/Tween.h"

namespace shoreline {

class Sequence : public TweenHandle<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(TweenRef ref) : TweenHandle(ref) {}

    // At the current end of the timeline.
    Sequence Append(Tween tween) const;
    // At the same time as the tween added last.
    Sequence Join(Tween tween) const;
    Sequence Insert(float atTime, Tween tween) const;
    Sequence AppendInterval(float seconds) const;
    Sequence AppendCallback(TweenCallback fn) const;
    Sequence InsertCallback(float atTime, TweenCallback fn) const;

    operator Tween() const { return Tween(m_ref); }
};

} // namespace shoreline
