// Where player data lives: $XDG_DATA_HOME/shoreline (default ~/.local/share/shoreline) or --data-dir.
#pragma once

#include <filesystem>

namespace shoreline {

namespace Paths {
std::filesystem::path DefaultDataDir();
// The dir of this run; created on first use.
const std::filesystem::path& DataDir();
void SetDataDir(const std::filesystem::path& dir);
// Root of the shipped assets (scenes, prefabs, data).
std::filesystem::path AssetsDir();
} // namespace Paths

} // namespace shoreline
