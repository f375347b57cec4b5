// Lets scenes reference a lane's car through this base.
#include "lessons/ILaneCar.h"

#include "platform/data/FieldRegistry.h"

namespace shoreline {

SHORELINE_REGISTER_REF_TYPE(ILaneCar);

} // namespace shoreline
