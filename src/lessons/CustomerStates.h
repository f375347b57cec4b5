// The fifteen states of a customer's road through the school, from spawn to exit.
// Stored as a 32-bit integer; the values are positional and must not be reordered.
#pragma once

#include "platform/data/Enum.h"

namespace shoreline {

SHORELINE_ENUM(CustomerStates, IDLE, MOVE_TO_WAITING_QUEUE, WAITING, PICKED_UP, DROPPED_MIDWAY,
               DROPPED_IN_CAR, DROPPED_IN_WAITPOINT, MOVE_TO_DROPPOINT, WAITING_IN_DROPPOINT, MOVE_TO_CAR,
               DRIVING, RETURN_TO_LANE, DROP_MONEY, RETURN_TO_EXIT, EXIT)

} // namespace shoreline
