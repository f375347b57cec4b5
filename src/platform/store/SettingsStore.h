// The game's small-settings store: int and float values under string keys, kept in SQLite.
// Reads come from an in-memory copy; writes are committed once per frame, so a crash loses one frame at most.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace shoreline {

class SettingsStore {
public:
    enum class Type { Int, Float };

    struct Entry {
        std::string key;
        Type type = Type::Int;
        int intValue = 0;     // when type is Int
        float floatValue = 0; // when type is Float
        bool operator==(const Entry&) const = default;
    };

    // Opens or creates the database. An unreadable, foreign or newer file is moved aside as
    // `<name>.corrupt-<timestamp>` (with its -wal/-shm), logged, and the store starts empty.
    explicit SettingsStore(std::filesystem::path file);
    ~SettingsStore(); // commits what is pending
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A key holds one value of one type: reading it as the other type gives the default,
    // like the missing key would.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    bool HasKey(std::string_view key) const;

    // Setting a key of the other type replaces it. Visible to readers on disk after the next commit.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    void EndFrame(); // the main loop's once-per-frame commit
    void Save();     // commit now (quit, focus loss, currency changes)

    std::vector<Entry> Entries() const; // sorted by key
    const std::filesystem::path& File() const { return m_file; }
    // Why the store runs from memory only (its file could not be used); empty when it is on its file.
    const std::string& Problem() const { return m_problem; }
    // Where an unreadable file found at open was moved; empty when none was.
    const std::filesystem::path& MovedAsidePath() const { return m_movedAside; }

    // Reads a store without creating, repairing or moving anything, for `save show`. Returns nullopt and
    // sets `error` when the file is absent or unreadable.
    static std::optional<std::vector<Entry>> ReadEntries(const std::filesystem::path& file,
                                                         std::string& error);

    // While frozen no store commits anything, and a store destroyed meanwhile drops its pending frame:
    // the disk is left as a crash at that moment would leave it. For tearing a session down abruptly.
    static void SetWritesFrozen(bool frozen) { s_writesFrozen = frozen; }
    static bool WritesFrozen() { return s_writesFrozen; }

    static SettingsStore* Instance() { return s_instance; }
    static void SetInstance(SettingsStore* store) { s_instance = store; }

private:
    struct Value {
        Type type = Type::Int;
        int intValue = 0;
        float floatValue = 0;
        bool operator==(const Value& other) const; // floats by their bits, so NaN equals itself
    };
    struct Slot {
        Value value;
        Value committed;     // what the file holds, when onDisk
        int64_t id = 0;      // the row's id, fixed for the key's life; rows are updated by it
        bool present = true; // false: deleted, waiting for the commit
        bool dirty = false;
        bool onDisk = false;
    };
    struct KeyHash {
        using is_transparent = void; // lookups by string_view, without building a string
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Cache = std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>>;
    struct Db;

    Slot& Touch(std::string_view key);
    void Commit();

    std::filesystem::path m_file;
    std::filesystem::path m_movedAside;
    std::string m_problem;
    std::unique_ptr<Db> m_db;
    Cache m_cache;
    std::vector<Cache::value_type*> m_dirty; // element pointers survive rehashing, iterators do not
    std::vector<Cache::value_type*> m_writes,
        m_removals; // kept between commits so a commit allocates nothing
    int64_t m_nextId = 1;
    bool m_clearPending = false;
    bool m_commitFailing = false;

    static inline SettingsStore* s_instance = nullptr;
    static inline std::atomic<bool> s_writesFrozen = false;
};

} // namespace shoreline
