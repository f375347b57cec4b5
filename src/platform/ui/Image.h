// A picture: a flat or procedural sprite tinted by a colour, optionally filled part way (progress bars,
// the radial meter). Radial360 fills clockwise from the top.
#pragma once

#include "platform/ui/UIElement.h"

#include <string>

namespace shoreline {

SHORELINE_ENUM(ImageFill, None, Horizontal, Vertical, Radial360)

class Image : public UIElement {
    SHORELINE_COMPONENT_TYPE(Image)
public:
    glm::vec4 color{1.f};
    // 0..1; only read when fillMethod is not None.
    float fillAmount = 1.f;
    ImageFill fillMethod = ImageFill::None;
    // A procedural sprite: a recipe the game defined under that name (SpriteRecipes), or one the
    // painter knows: "" (a plain rect), "circle", "ring", "arrow", "rounded", "person", "car".
    std::string sprite;
    bool preserveAspect = false;

    static void Describe(Fields<Image>& f) {
        DescribeElement(f);
        f("color", &Image::color)("fillAmount", &Image::fillAmount)("fillMethod", &Image::fillMethod)(
            "sprite", &Image::sprite)("preserveAspect", &Image::preserveAspect);
    }
    glm::vec4 Color() const override { return color; }
    // fillAmount clamped to 0..1; 1 when the image is not filled.
    float VisibleFill() const;
};

} // namespace shoreline
