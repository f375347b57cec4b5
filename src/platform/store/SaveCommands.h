// The `shoreline save show` and `shoreline save reset` commands: a player's view of both stores
// and a way to start over. Kept apart from the app so they can be tested without it.
#pragma once

#include "platform/store/StoreFileNames.h"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace shoreline {

// A key the game persists, with what the game uses while it is absent; the game hands its list in, so that
// a fresh save shows everything that will be kept, not only what has been written so far.
struct KnownSaveKey {
    enum class Store { SaveFile, Settings };
    Store store = Store::SaveFile;
    std::string key;
    // For people: "CurrentLevel 1", "0".
    std::string defaultValue;
};

// Prints every key, type and value of the save file and the settings store in dataDir, then each of
// `gameKeys` that is not stored, as absent with the default the game uses. Reads only: creates, repairs
// and moves nothing. Returns the exit status: 0, or 1 when the dir cannot hold progress at all.
int ShowSaveData(const std::filesystem::path& dataDir, std::ostream& out,
                 const std::vector<KnownSaveKey>& gameKeys = {});

// Erases both stores after a y/yes answer on `in` (or at once when `yes`). Set-aside corrupt copies are
// kept. Returns the exit status: 0, also when the player declines; 1 when a file could not be removed.
int ResetSaveData(const std::filesystem::path& dataDir, bool yes, std::istream& in, std::ostream& out);

} // namespace shoreline
