// The coin's face on the counter panel and on flying coin icons: gold unless tinted, with a darker
// rim and a raised centre. Defined for the UI painter as the sprite "coin".
#pragma once

#include "platform/ui/SpriteRecipe.h"

namespace shoreline {

struct CoinSprite {
    static constexpr const char* kName = "coin";
    static SpriteRecipe Recipe();
};

} // namespace shoreline
