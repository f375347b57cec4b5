// A filled background rect. Panels take presses by default, so tapping a popup's background never
// steers the player underneath it.
#pragma once

#include "platform/ui/UIElement.h"

namespace shoreline {

class Panel : public UIElement {
    SHORELINE_COMPONENT_TYPE(Panel)
public:
    Panel() { raycastTarget = true; }
    glm::vec4 color{0.f, 0.f, 0.f, 0.6f};

    static void Describe(Fields<Panel>& f) {
        DescribeElement(f);
        f("color", &Panel::color);
    }
    glm::vec4 Color() const override { return color; }
};

} // namespace shoreline
