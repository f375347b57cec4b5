// A tween's callback (OnComplete, a sequence's cue): the engine's inline callback, so starting a tween
// with a completion allocates nothing.
#pragma once

#include "platform/base/InlineCallback.h"

namespace shoreline {

using TweenCallback = InlineCallback;

} // namespace shoreline
