// Reference-resolution scaling of the UI, matched between width and height in log space.
#include "platform/ui/Canvas.h"

#include "platform/base/Screen.h"

#include <algorithm>
#include <cmath>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(Canvas);

// With a 2560x720 window, a 1280x720 reference and match 0.5, the logs are 1 and 0, their blend
// 0.5, and the scale about 1.41.
float Canvas::ScaleFactorFor(glm::vec2 screenSize, glm::vec2 reference, float match) {
    // A zero size would break the division or the logarithm, so it yields 1.
    if (screenSize.x <= 0.f || screenSize.y <= 0.f || reference.x <= 0.f || reference.y <= 0.f) return 1.f;
    const float logWidth = std::log2(screenSize.x / reference.x);
    const float logHeight = std::log2(screenSize.y / reference.y);
    // Beyond 0..1 the blend would overshoot both scales.
    const float t = std::clamp(match, 0.f, 1.f);
    return std::exp2(logWidth + (logHeight - logWidth) * t);
}

float Canvas::DefaultScaleFactor() {
    // Repeats the initial values of Canvas's fields; change both together.
    return ScaleFactorFor(glm::vec2(Screen::width(), Screen::height()), glm::vec2(1280.f, 720.f), 0.5f);
}

float Canvas::ScaleFactor() const {
    return ScaleFactorFor(glm::vec2(Screen::width(), Screen::height()), referenceResolution,
                          matchWidthOrHeight);
}

glm::vec2 Canvas::CanvasSize() const { return glm::vec2(Screen::width(), Screen::height()) / ScaleFactor(); }

} // namespace shoreline
