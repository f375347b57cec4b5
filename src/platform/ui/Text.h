// A text label: the string, size and colour the renderer draws, readable as plain data by tests.
// The font size is in canvas units, scaled with the element.
#pragma once

#include "platform/ui/UIElement.h"

#include <string>

namespace shoreline {

SHORELINE_ENUM(TextAlign, Left, Center, Right)

class Text : public UIElement {
    SHORELINE_COMPONENT_TYPE(Text)
public:
    std::string text;
    float fontSize = 32.f;
    glm::vec4 color{1.f};
    TextAlign alignment = TextAlign::Center;
    bool bold = false;

    static void Describe(Fields<Text>& f) {
        DescribeElement(f);
        f("text", &Text::text)("fontSize", &Text::fontSize)("color", &Text::color)(
            "alignment", &Text::alignment)("bold", &Text::bold);
    }
    glm::vec4 Color() const override { return color; }
};

} // namespace shoreline
