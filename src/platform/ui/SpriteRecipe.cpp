// Named sprite recipes for the UI painter, defined by the game at start-up (before any frame is
// drawn), so the table is read without locks afterwards.
#include "platform/ui/SpriteRecipe.h"

#include <map>

namespace shoreline {

namespace {
std::map<std::string, SpriteRecipe, std::less<>>& Table() {
    static std::map<std::string, SpriteRecipe, std::less<>> table;
    return table;
}
} // namespace

void SpriteRecipes::Define(const std::string& name, SpriteRecipe recipe) {
    Table()[name] = std::move(recipe);
}

const SpriteRecipe* SpriteRecipes::Find(std::string_view name) {
    const auto& table = Table();
    const auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

} // namespace shoreline
