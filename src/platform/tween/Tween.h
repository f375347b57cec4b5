// A handle to one running value tween (see Tweens.h for the kinds); a small value, cheap to copy.
// Default-constructed or outlived handles do nothing.
#pragma once

#include "platform/tween/TweenHandle.h"

namespace shoreline {

class Tween : public TweenHandle<Tween> {
public:
    Tween() = default;
    explicit Tween(TweenRef ref) : TweenHandle(ref) {}
};

} // namespace shoreline
