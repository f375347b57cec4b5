// Registration of the cone pool registry.
#include "cones/WorldPool.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(WorldPool);

} // namespace shoreline
