// Registration of the text label for scene data; the label itself is plain data.
#include "platform/ui/Text.h"

namespace shoreline {
SHORELINE_REGISTER_COMPONENT(Text);
} // namespace shoreline
