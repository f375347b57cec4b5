// The files the game keeps in its data dir, named once: the stores, the session, `save show` / `save reset`,
// scenario scripts and the data-dir lock all take the names from here. They are on players' disks: never
// rename one.
#pragma once

namespace shoreline {

inline constexpr const char* kSaveFileName = "gameData.es3";
inline constexpr const char* kSettingsFileName = "settings.sqlite";
inline constexpr const char* kLockFileName = "shoreline.lock";

} // namespace shoreline
