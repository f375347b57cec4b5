// Registration of the convertor machine registry.
#include "core/MachinesManager.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(MachinesManager);

} // namespace shoreline
