// The game's sounds, named by what happens; the audio module makes every one of them itself.
#pragma once

#include "platform/data/Enum.h"

namespace shoreline {

SHORELINE_ENUM(Sound, CoinPickup, CoinLand, ConePickup, ConePlace, CarEngine, BlockOpen, Purchase,
               TutorialStep, UiClick)

inline constexpr int kSoundCount = 9;

} // namespace shoreline
