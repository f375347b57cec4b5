// Easing curves for tweens: the standard in/out shapes, evaluated on a normalised time.
// OutQuad is the default every tween starts with.
#pragma once

#include "platform/data/Enum.h"

namespace shoreline {

SHORELINE_ENUM(Ease, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic,
               InOutCubic, InQuart, OutQuart, InOutQuart, InBack, OutBack, InOutBack, OutBounce, OutElastic)

// t is clamped to [0, 1]; the ends map exactly to 0 and 1 so a finished tween lands on its end value.
// Back and elastic curves leave [0, 1] in between.
float Evaluate(Ease ease, float t);

} // namespace shoreline
