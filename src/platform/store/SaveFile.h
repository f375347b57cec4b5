// The save file: typed values and records under string keys, held in memory and written to one JSON
// file atomically, at commit points and shortly after a change, so a crash loses little.
#pragma once

#include "platform/store/SaveValue.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shoreline {

class SaveFile {
public:
    using Entries = std::vector<std::pair<std::string, SaveValue>>; // in the file's order

    // How long after the last change Tick writes, and the longest a change waits when changes keep coming.
    static constexpr float kWriteDelay = 1.f;
    static constexpr float kMaxWriteDelay = 5.f;
    // After a failed write Tick retries kWriteDelay later, then twice as long each time up to this.
    static constexpr float kMaxRetryDelay = 60.f;

    // Touches nothing on disk until Load, Write or WriteValueDirect.
    explicit SaveFile(std::filesystem::path file);

    bool Exists() const;
    // Reads the file into the cache; a missing file gives an empty cache. An unreadable, foreign or newer
    // file is moved aside as `<name>.corrupt-<timestamp>`, logged, and the cache starts empty: returns
    // false then. A file that cannot be read at all (permissions, I/O) is left alone and Write refuses
    // to replace it.
    bool Load();
    // Like Load but never moves, writes or logs anything, for `save show`; on false `error` says why.
    bool LoadReadOnly(std::string& error);

    void Set(std::string key, SaveValue value); // an existing key keeps its place in the order
    std::optional<SaveValue> Get(std::string_view key) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    std::vector<std::string> Keys() const;
    const Entries& All() const { return m_entries; }

    // Writes the whole cache (temp file, fsync, rename, fsync dir). Returns false on failure; the previous
    // file is then left as it was. Only the first failure of a spell is logged, and the next success.
    bool Write();
    // Adds one key to the file on disk without going through the cache (creates the file on a fresh install).
    bool WriteValueDirect(std::string key, SaveValue value);
    // Writes the cache kWriteDelay after the last change, or kMaxWriteDelay after the first unwritten one.
    void Tick(float realSeconds);
    bool IsDirty() const { return m_dirty; }
    // Writes that failed since the last one that worked.
    int FailedWrites() const { return m_failedWrites; }

    // While frozen no save file touches the disk: Write and WriteValueDirect return false, Tick waits.
    // The disk is left as a crash at that moment would leave it. For tearing a session down abruptly.
    static void SetWritesFrozen(bool frozen) { s_writesFrozen = frozen; }
    static bool WritesFrozen() { return s_writesFrozen; }

    const std::filesystem::path& File() const { return m_file; }
    // Where an unreadable file found by Load was moved; empty when none was.
    const std::filesystem::path& MovedAsidePath() const { return m_movedAside; }

private:
    enum class Parse { Ok, Corrupt, Newer };
    static Parse Decode(const std::string& bytes, Entries& out, std::string& reason);
    static std::string Encode(const Entries& entries);
    bool ReadForUpdate(Entries& out); // Load's rules, on a scratch list
    void MarkChanged();
    bool WriteFailed(const std::string& why);
    Entries::iterator Find(std::string_view key);
    Entries::const_iterator Find(std::string_view key) const;

    std::filesystem::path m_file;
    std::filesystem::path m_movedAside;
    Entries m_entries;
    bool m_dirty = false;
    bool m_fileUnreadable = false; // exists but could not be read: never replace it
    float m_sinceChange = 0;
    float m_sinceFirstChange = 0;
    int m_failedWrites = 0;
    float m_retryDelay = 0;
    float m_sinceFailure = 0;

    static inline std::atomic<bool> s_writesFrozen = false;
};

} // namespace shoreline
