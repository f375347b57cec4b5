// The save store over the engine's SaveFile.
#include "core/DBManager.h"

#include "core/SaveKeys.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/data/FieldRegistry.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(DBManager);

namespace {
std::filesystem::path SaveFilePath() { return Paths::DataDir() / DBManager::DB_FILE_NAME; }
} // namespace

DBManager::DBManager() = default;
DBManager::~DBManager() = default;

void DBManager::Init() {
    if (m_CacheSettings) return; // the hub calls it once; a second call must not drop unsaved payloads
    SaveFile file(SaveFilePath());
    if (!file.Exists()) file.WriteValueDirect(std::string(SaveKeys::DUMMY_KEY_FOR_BOOTSTRAPPING_DB), true);
    _LoadCacheSettings();
}

void DBManager::_LoadCacheSettings() {
    auto cache = std::make_unique<SaveFile>(SaveFilePath());
    // A damaged file is moved aside by Load and reported there; play goes on from defaults.
    cache->Load();
    m_CacheSettings = std::move(cache);
    Debug::Log("Stored Data");
}

void DBManager::SetValue(const std::string& key, SaveValue value) {
    if (!m_CacheSettings) {
        Log::Error("DBManager: " + key + " set before Init; not stored");
        return;
    }
    m_CacheSettings->Set(key, std::move(value));
}

std::optional<SaveValue> DBManager::GetValue(const std::string& key) const {
    if (!m_CacheSettings) {
        Log::Error("DBManager: " + key + " read before Init; using the default");
        return std::nullopt;
    }
    return m_CacheSettings->Get(key);
}

bool DBManager::CommitDB() { return m_CacheSettings && m_CacheSettings->Write(); }

void DBManager::DeleteDB() {
    if (!m_CacheSettings) return;
    for (const std::string& key : m_CacheSettings->Keys())
        m_CacheSettings->DeleteKey(key);
    // Deleting from the file alone would be undone by the next commit of the in-memory copy.
    m_CacheSettings->Write();
}

void DBManager::DumpDB() const {
    SaveFile onDisk(SaveFilePath());
    std::string error;
    if (onDisk.Exists() && !onDisk.LoadReadOnly(error)) {
        Log::Warn("DBManager: cannot read " + onDisk.File().string() + ": " + error);
        return;
    }
    if (onDisk.All().empty()) Debug::Log("DB is empty");
    for (const auto& [key, value] : onDisk.All())
        Debug::Log("Key:" + key + ", Value:" + value.ToString());
}

void DBManager::ClearSettingsStore() {
    if (SettingsStore* store = SettingsStore::Instance()) {
        store->DeleteAll();
        store->Save();
    }
}

void DBManager::Update() {
    if (m_CacheSettings) m_CacheSettings->Tick(Time::unscaledDeltaTime());
}

void DBManager::CommitIfChanged() {
    if (m_CacheSettings && m_CacheSettings->IsDirty()) m_CacheSettings->Write();
}

void DBManager::OnApplicationQuit() { CommitDB(); }

void DBManager::OnApplicationFocus(bool focus) {
    if (!focus) CommitDB();
}

// A paused app may be killed without another callback.
void DBManager::OnApplicationPause(bool paused) {
    if (paused) CommitIfChanged();
}

void DBManager::OnDestroy() { CommitIfChanged(); }

} // namespace shoreline
