// File-level chores shared by the stores: reading a whole file, writing one atomically,
// and setting an unreadable file aside so player data is never overwritten.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace shoreline {

class StoreFiles {
public:
    enum class ReadResult { Ok, Missing, Failed };

    // Failed means the file exists but could not be read (permissions, I/O): not the same as corrupt.
    static ReadResult ReadAll(const std::filesystem::path& file, std::string& bytes, std::string& error);

    // Temp file in the same directory, write, fsync, rename over, fsync the directory: after a crash the
    // file holds either the old or the new bytes, never a mix.
    static bool WriteAtomically(const std::filesystem::path& file, std::string_view bytes,
                                std::string& error);

    // Renames `file` to `<name>.corrupt-<timestamp>` (and each existing `<name><suffix>` companion to
    // `<name>.corrupt-<timestamp><suffix>`, so a moved database still finds its WAL). Returns the new path
    // of `file`, or an empty path when it could not be moved.
    static std::filesystem::path MoveAside(const std::filesystem::path& file,
                                           std::span<const std::string_view> companionSuffixes,
                                           std::string& error);

    // Makes renames and creations in `dir` durable.
    static bool SyncDirectory(const std::filesystem::path& dir, std::string& error);

    // Local time as 20261223T104000.
    static std::string Timestamp();
};

} // namespace shoreline
