// Where a driving lane's cones come from: straight from the storage, or from one of the convertors.
// The lane never acts on it; helpers read it to decide where to fetch cones.
#pragma once

#include "platform/data/Enum.h"

namespace shoreline {

SHORELINE_ENUM(DrivingLaneType, NORMAL, CONVERTOR_BLUE, CONVERTOR_YELLOW)

} // namespace shoreline
