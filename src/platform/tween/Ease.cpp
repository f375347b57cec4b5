// Easing curves for tweens: GLM's easing functions where they follow the usual formulas,
// bounce and elastic written out because GLM's variants differ from the common ones.
#include "platform/tween/Ease.h"

#include <glm/gtx/easing.hpp>

#include <cmath>

namespace shoreline {

namespace {

float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    // Four arcs of one parabola, each later one shifted to its own low point and raised so that it
    // meets its neighbours at 1. Since n is d squared, the first ends at n / (d * d) = 1; the
    // second dips to 0.75 at t = 1.5 / d and is back at 1 at 2 / d.
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float OutElastic(float t) {
    constexpr float c4 = 2.f * glm::pi<float>() / 3.f;
    // A sine with a period of 0.3 in t, fading by 2^(-10t) around 1. At t = 0 the sine is -1, so
    // the result is 0; it first crosses 1 at t = 0.075. At t = 1 it would still be about 0.0005
    // too high, which Evaluate's early return hides.
    return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * c4) + 1.f;
}

} // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0.f)) return 0.f; // also catches NaN
    // Besides fixing the end value, this keeps t inside the range for which GLM's easing functions
    // are defined.
    if (t >= 1.f) return 1.f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return glm::sineEaseIn(t);
    case Ease::OutSine:
        return glm::sineEaseOut(t);
    case Ease::InOutSine:
        return glm::sineEaseInOut(t);
    case Ease::InQuad:
        return glm::quadraticEaseIn(t);
    case Ease::OutQuad:
        return glm::quadraticEaseOut(t);
    case Ease::InOutQuad:
        return glm::quadraticEaseInOut(t);
    case Ease::InCubic:
        return glm::cubicEaseIn(t);
    case Ease::OutCubic:
        return glm::cubicEaseOut(t);
    case Ease::InOutCubic:
        return glm::cubicEaseInOut(t);
    case Ease::InQuart:
        return glm::quarticEaseIn(t);
    case Ease::OutQuart:
        return glm::quarticEaseOut(t);
    case Ease::InOutQuart:
        return glm::quarticEaseInOut(t);
    case Ease::InBack:
        return glm::backEaseIn(t);
    case Ease::OutBack:
        return glm::backEaseOut(t);
    case Ease::InOutBack:
        return glm::backEaseInOut(t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::OutElastic:
        return OutElastic(t);
    }
    // Reached only by a value that is none of the enumerators; it eases linearly.
    return t;
}

} // namespace shoreline
