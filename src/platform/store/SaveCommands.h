// The `shoreline save show` and `shoreline save reset` commands: a player's view of both stores
// and a way to start over. Kept apart from the app so they can be tested without it.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace shoreline {

inline constexpr const char* kSaveFileName = "gameData.es3";
inline constexpr const char* kSettingsFileName = "settings.sqlite";

// Prints every key, type and value of the save file and the settings store in dataDir. Reads only:
// creates, repairs and moves nothing. Returns the exit status (0).
int ShowSaveData(const std::filesystem::path& dataDir, std::ostream& out);

// Erases both stores after a y/yes answer on `in` (or at once when `yes`). Set-aside corrupt copies are
// kept. Returns the exit status: 0, also when the player declines; 1 when a file could not be removed.
int ResetSaveData(const std::filesystem::path& dataDir, bool yes, std::istream& in, std::ostream& out);

} // namespace shoreline
