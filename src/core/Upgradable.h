// The five permanent upgrades the shop sells and the names of the cost curves. An Upgradable's name is
// also its save key, so the order and spelling of the values are fixed.
#pragma once

#include "platform/data/Enum.h"

namespace shoreline {

SHORELINE_ENUM(Upgradable, PLAYER_SPEED, STACK_CAPACITY, HELPER, HELPER_TWO, HELPER_THREE)
// The level of an upgrade never bought.
inline constexpr int kFirstUpgradeLevel = 1;
// The curve that prices a catalogue row.
SHORELINE_ENUM(GrowthFunction, Exponential, Linear)
// The curve that prices a linked upgrade zone; the same two curves.
SHORELINE_ENUM(CostType, Exponential, Linear)

} // namespace shoreline
