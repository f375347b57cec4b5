// One game per data dir, and only on a dir that can hold player data: taken before either store opens
// and held for the life of the process, so two games never write over each other's progress.
#pragma once

#include "platform/store/StoreFileNames.h"

#include <filesystem>
#include <optional>
#include <string>

namespace shoreline {

class DataDirLock {
public:
    enum class Result { Ok, Busy, Unusable };

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Creates the dir when missing, checks that files can be made in it, and takes the lock. On Busy or
    // Unusable `message` is the line for the player, naming the dir (and the reason).
    Result Acquire(const std::filesystem::path& dir, std::string& message);
    bool Held() const { return m_fd >= 0; }
    void Release();

    // Why the game could not keep progress in `dir`, or nullopt when it could (a missing dir is fine: the
    // game makes it). Leaves nothing behind: the probe file it makes is removed at once.
    static std::optional<std::string> Problem(const std::filesystem::path& dir);

    static constexpr const char* kLockFileName = shoreline::kLockFileName;

private:
    int m_fd = -1;
};

} // namespace shoreline
