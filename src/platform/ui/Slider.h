// A progress bar between a minimum and a maximum value. The setters keep the value inside the range
// the way players' sliders do: a value below the minimum becomes the minimum, above the maximum the maximum.
#pragma once

#include "platform/ui/UIElement.h"

namespace shoreline {

class Slider : public UIElement {
    SHORELINE_COMPONENT_TYPE(Slider)
public:
    float minValue = 0.f;
    float maxValue = 1.f;
    float value = 0.f;
    glm::vec4 fillColor{0.2f, 0.8f, 0.3f, 1.f};
    glm::vec4 backgroundColor{0.f, 0.f, 0.f, 0.5f};

    static void Describe(Fields<Slider>& f) {
        DescribeElement(f);
        f("minValue", &Slider::minValue)("maxValue", &Slider::maxValue)("value", &Slider::value)(
            "fillColor", &Slider::fillColor)("backgroundColor", &Slider::backgroundColor);
    }
    glm::vec4 Color() const override { return backgroundColor; }

    void SetValue(float v);
    void SetMinValue(float v);
    void SetMaxValue(float v);
    // Where the fill ends, 0..1; 0 when the range is empty.
    float NormalizedValue() const;
};

} // namespace shoreline
