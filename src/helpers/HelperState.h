// The fifteen states of a helper's work, from standing idle through the customer job and the cone job
// with its convertor leg. Positional values; do not reorder.
#pragma once

#include "platform/data/Enum.h"

namespace shoreline {

SHORELINE_ENUM(HelperState, IDLE, MOVE_TO_CUSTOMER, PICKUP_CUSTOMER, MOVE_TO_CAR_DROP, DROP_CUSTOMER,
               MOVE_TO_CONE_STORAGE, PICKUP_CONES, MOVE_TO_CONE_PLACEHOLDER, DROP_CONE, MOVE_TO_IDLE,
               MOVE_TO_CONVERTOR_DROP, DROP_IN_CONVERTOR, MOVE_TO_CONVERTOR_PICKUP, PICKUP_CONVERTOR,
               WAIT_FOR_CONVERTOR)

} // namespace shoreline
