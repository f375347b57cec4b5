// Registration of the scene's camera registry.
#include "core/GameManager.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(GameManager);

} // namespace shoreline
