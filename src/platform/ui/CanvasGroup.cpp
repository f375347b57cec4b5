// Registration of the canvas group for scene data; UIElement and the event system read its flags.
#include "platform/ui/CanvasGroup.h"

namespace shoreline {
SHORELINE_REGISTER_COMPONENT(CanvasGroup);
} // namespace shoreline
