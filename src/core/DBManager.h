// The save store: payload records under string keys in "gameData.es3", held in memory and written
// at commit points (quit, focus loss, CommitDB, a bought level) and shortly after each change.
#pragma once

#include "platform/data/Records.h"
#include "platform/object/Component.h"
#include "platform/store/SaveFile.h"
#include "platform/store/StoreFileNames.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shoreline {

class DBManager : public Component {
    SHORELINE_COMPONENT_TYPE(DBManager)
public:
    static constexpr const char* DB_FILE_NAME = kSaveFileName;

    DBManager();
    ~DBManager() override;

    // Called once by the hub, before any other service: creates the file on a fresh install, then loads it.
    void Init();
    bool IsInitialized() const { return m_CacheSettings != nullptr; }

    // Stores `payload` in the in-memory copy; the file follows at the next write.
    template <class T> void SetPayload(const std::string& key, const T& payload) {
        SetValue(key, ToRecord(payload));
    }
    // Stores `payload` and writes the file at once, for changes that must be as durable as the coins
    // they cost (upgrade levels). False when the file could not be written; the change stays in memory
    // and is retried with the other pending writes.
    template <class T> bool SetPayloadNow(const std::string& key, const T& payload) {
        SetPayload(key, payload);
        return CommitDB();
    }
    // The payload under `key`, or `defaultVal` when absent. Fields an older record lacks keep the
    // default's values.
    template <class T> T GetPayload(const std::string& key, T defaultVal) const {
        std::optional<SaveValue> stored = GetValue(key);
        if (!stored) return defaultVal;
        T out = defaultVal;
        if (!FromRecord(*stored, out)) return defaultVal;
        return out;
    }

    // Writes the in-memory copy to the file now; false when it could not be written (logged).
    bool CommitDB();
    // Erases every key, one at a time, and writes the emptied file at once.
    void DeleteDB();
    void ClearDB() { DeleteDB(); }
    // Console lines of what the file on disk holds: "DB is empty", then "Key:<key>, Value:<value>" each.
    void DumpDB() const;
    // The third developer command: erases the whole small-settings store.
    void ClearSettingsStore();

    // The in-memory copy, for tools; null before Init.
    const SaveFile* Cache() const { return m_CacheSettings.get(); }

protected:
    void Update() override;
    void OnApplicationQuit() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    void _LoadCacheSettings();
    void SetValue(const std::string& key, SaveValue value);
    std::optional<SaveValue> GetValue(const std::string& key) const;
    void CommitIfChanged();

    std::unique_ptr<SaveFile> m_CacheSettings;
};

} // namespace shoreline
