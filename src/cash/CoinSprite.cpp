// The coin sprite's recipe, defined before any frame is drawn (at program start), so every Image
// naming "coin" in the HUD and the flying icons gets it.
#include "cash/CoinSprite.h"

namespace shoreline {

SpriteRecipe CoinSprite::Recipe() {
    SpriteRecipe recipe;
    recipe.baseColor = {1.f, 0.78f, 0.18f, 1.f};
    SpriteLayer face;
    face.followsFill = true;
    SpriteLayer rim;
    rim.kind = SpriteLayer::Kind::Ring;
    rim.radius = 0.78f;
    rim.thickness = 0.12f;
    rim.tint = {0.75f, 0.6f, 0.3f, 1.f};
    SpriteLayer centre;
    centre.radius = 0.4f;
    centre.tint = {1.15f, 1.15f, 1.15f, 1.f};
    centre.segments = 24;
    recipe.layers = {face, rim, centre};
    return recipe;
}

namespace {
const bool g_defined = (SpriteRecipes::Define(CoinSprite::kName, CoinSprite::Recipe()), true);
} // namespace

} // namespace shoreline
