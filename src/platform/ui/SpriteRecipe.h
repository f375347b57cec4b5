// A procedural sprite the game defines by name: discs and rings stacked from the back, each a tint of
// the image's colour. The UI painter draws an Image whose sprite names a recipe; it knows no game art.
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace shoreline {

struct SpriteLayer {
    enum class Kind { Disc, Ring };
    Kind kind = Kind::Disc;
    // Fractions of the image's half-size (the smaller side).
    float radius = 1.f;
    // A ring's width, as a fraction of the image's half-size; never under one point.
    float thickness = 0.f;
    // Multiplies the sprite's colour; each channel is kept at most 1.
    glm::vec4 tint{1.f};
    int segments = 32;
    // Drawn as a pie when the image has a radial fill.
    bool followsFill = false;
};

struct SpriteRecipe {
    // The colour of an image left white (untinted).
    glm::vec4 baseColor{1.f};
    std::vector<SpriteLayer> layers;
};

class SpriteRecipes {
public:
    // Replaces any recipe of that name.
    static void Define(const std::string& name, SpriteRecipe recipe);
    // Null when the game defined none of that name.
    static const SpriteRecipe* Find(std::string_view name);
};

} // namespace shoreline
