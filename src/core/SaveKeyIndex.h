// The game's fixed keys in both stores, each with what the game uses while it is absent, so that
// `shoreline save show` lists a fresh save in full. The map blocks' keys come from their fixed ids; keys
// named only by the scene (linked upgrade zones) are listed once stored.
#pragma once

#include "platform/store/SaveCommands.h"

#include <vector>

namespace shoreline {

std::vector<KnownSaveKey> SaveKeyIndex();

} // namespace shoreline
