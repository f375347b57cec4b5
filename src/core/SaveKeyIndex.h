// The game's fixed keys in both stores, each with what the game uses while it is absent, so that
// `shoreline save show` lists a fresh save in full. Keys named by the scene (map blocks, linked upgrade
// zones) are not fixed and are listed only once stored.
#pragma once

#include "platform/store/SaveCommands.h"

#include <vector>

namespace shoreline {

std::vector<KnownSaveKey> SaveKeyIndex();

} // namespace shoreline
