// The autoplay walks the player with the engine's path steering, the same the scripts' `walk` uses.
#pragma once

#include "platform/nav/PathSteering.h"

namespace shoreline {

using AutoplaySteering = PathSteering;

} // namespace shoreline
