// The root of a UI tree: scales its elements from the reference resolution to the window.
// The scale blends width and height matching in log space, so a 2x wider window never doubles text.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>

namespace shoreline {

class Canvas : public Component {
    SHORELINE_COMPONENT_TYPE(Canvas)
public:
    glm::vec2 referenceResolution{1280.f, 720.f};
    // 0 matches the width, 1 the height.
    float matchWidthOrHeight = 0.5f;

    static void Describe(Fields<Canvas>& f) {
        f("referenceResolution", &Canvas::referenceResolution)("matchWidthOrHeight",
                                                               &Canvas::matchWidthOrHeight);
    }

    // Screen pixels per canvas unit at the current Screen size.
    float ScaleFactor() const;
    // The canvas in its own units: the window divided by the scale factor.
    glm::vec2 CanvasSize() const;

    static float ScaleFactorFor(glm::vec2 screenSize, glm::vec2 referenceResolution,
                                float matchWidthOrHeight);
    // The scale for UI that has no canvas above it: the default reference resolution and match.
    static float DefaultScaleFactor();
};

} // namespace shoreline
