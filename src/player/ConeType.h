// The colours of traffic cone; each lane slot and each supplier deals in one of them.
// The value names are also the names used in scene data.
#pragma once

#include "platform/data/Enum.h"

namespace shoreline {

SHORELINE_ENUM(ConeType, ORANGE, BLUE, GREEN, YELLOW)

} // namespace shoreline
