// Where player data lives: $XDG_DATA_HOME/shoreline (default ~/.local/share/shoreline) or --data-dir.
#pragma once

#include <filesystem>
#include <string>

namespace shoreline {

namespace Paths {
std::filesystem::path DefaultDataDir();
// The dir of this run; created on first use.
const std::filesystem::path& DataDir();
void SetDataDir(const std::filesystem::path& dir);
// Root of the shipped assets (scenes, prefabs, data): $SHORELINE_ASSETS when set; else ../share/shoreline
// beside the executable (an installed game); else, for an executable inside the build tree, the source
// tree's assets/. Empty when none holds the game, with the reason in `why`.
std::filesystem::path FindAssetsDir(std::string& why);
// FindAssetsDir without the reason.
std::filesystem::path AssetsDir();
} // namespace Paths

} // namespace shoreline
