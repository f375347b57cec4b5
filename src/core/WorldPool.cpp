// Registration of the cone pool registry.
#include "core/WorldPool.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(WorldPool);

} // namespace shoreline
