// The named particle effects the game spawns through ParticlesManager.
// COIN_PICKUP has a slot in the scene's list though nothing spawns it yet.
#pragma once

#include "platform/data/Enum.h"

namespace shoreline {

SHORELINE_ENUM(Particles, COIN_PICKUP, CONFETTI)

} // namespace shoreline
