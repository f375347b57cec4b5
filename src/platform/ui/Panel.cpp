// Registration of the background panel for scene data; the panel itself is plain data.
#include "platform/ui/Panel.h"

namespace shoreline {
SHORELINE_REGISTER_COMPONENT(Panel);
} // namespace shoreline
