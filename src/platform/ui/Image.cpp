// The fill the renderer draws and tweens drive; kept in range here so every reader agrees.
#include "platform/ui/Image.h"

#include <algorithm>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(Image);

float Image::VisibleFill() const {
    return fillMethod == ImageFill::None ? 1.f : std::clamp(fillAmount, 0.f, 1.f);
}

} // namespace shoreline
