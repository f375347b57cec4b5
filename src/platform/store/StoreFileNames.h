// The files the game keeps in its data dir, named once: the stores, the session, `save show` / `save reset`,
// scenario scripts and the data-dir lock all take the names from here. They are on players' disks: never
// rename one.
#pragma once

namespace shoreline {

inline constexpr const char* kSaveFileName = "gameData.es3";
inline constexpr const char* kSettingsFileName = "settings.sqlite";
// The settings store's write-ahead journal, beside it: part of the store until SQLite folds it in.
inline constexpr const char* kSettingsJournalFileName = "settings.sqlite-wal";
inline constexpr const char* kLockFileName = "shoreline.lock";

} // namespace shoreline
