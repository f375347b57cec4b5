// Test support for the game core: a fresh data dir and settings store per test, captured console lines,
// analytics into memory, and the game scene's hub with its services built in code.
#pragma once

#include "analytics/GADesignEvents.h"
#include "core/CurrencyManager.h"
#include "core/DBManager.h"
#include "core/GameSDK.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/MemoryAnalyticsSink.h"
#include "platform/base/Paths.h"
#include "platform/object/Engine.h"
#include "platform/store/SaveFile.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"
#include "support/LogCapture.h"
#include "support/ScopedGlobals.h"
#include "support/TempDir.h"
#include "upgrades/GetUpgrades.h"
#include "upgrades/UpgradeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace shoreline::test {

// Stands in for the inventory panels: what each currency's counter would read, and every call.
class FakePanels : public ICurrencyPanels {
    SHORELINE_COMPONENT_TYPE(FakePanels)
public:
    void EnableCurrencyPanelInLayout(Currencies currency) override {
        calls.push_back("Enable " + EnumName(currency));
        if (onFirstCall) std::exchange(onFirstCall, nullptr)();
    }
    void UpdateCurrencyText(Currencies currency, int count) override {
        calls.push_back("Update " + EnumName(currency) + " " + std::to_string(count));
        shown[currency] = std::to_string(count);
    }
    std::map<Currencies, std::string> shown;
    std::vector<std::string> calls;
    std::function<void()> onFirstCall;
};

// Stands in for the currency flights.
class FakeMover : public ICurrencyMover {
    SHORELINE_COMPONENT_TYPE(FakeMover)
public:
    void MoveObjectToCanvas(Currencies currency, Ref<Transform> from, int count) override {
        flights.push_back("to " + EnumName(currency) + " from " + (from ? from->gameObject().name : "?") +
                          " x" + std::to_string(count));
    }
    void MoveObjectFromCanvas(Currencies currency, Ref<Transform> to, int count) override {
        flights.push_back("from " + EnumName(currency) + " to " + (to ? to->gameObject().name : "?") + " x" +
                          std::to_string(count));
    }
    std::vector<std::string> flights;
};

struct GameScene {
    GameSDK* sdk = nullptr;
    DBManager* db = nullptr;
    CurrencyManager* currency = nullptr;
    UpgradeManager* upgrades = nullptr;
    FakePanels* panels = nullptr;
    FakeMover* mover = nullptr;
    GetUpgrades* getUpgrades = nullptr;
    GADesignEvents* designEvents = nullptr;
};

class CoreTest : public ::testing::Test {
    // First, so they outlive everything a test builds on them; made anew by each SetUp, so a test may
    // TearDown and SetUp again for a fresh start.
    std::optional<DataDirScope> m_dir;
    std::optional<LogCapture> m_log;
    TimeScope m_time;

protected:
    void SetUp() override {
        m_dir.emplace("core");
        m_log.emplace();
        Time::Reset();
        AnalyticsClient::Shutdown();
        auto sink = std::make_unique<MemoryAnalyticsSink>();
        analytics = sink.get();
        AnalyticsClient::SetSink(std::move(sink));
        AnalyticsClient::Initialize();
        OpenSettings();
        engine = std::make_unique<Engine>();
    }

    void TearDown() override {
        engine.reset();
        CloseSettings();
        AnalyticsClient::Shutdown();
        m_log.reset();
        m_dir.reset();
    }

    void OpenSettings() { settings.Open(Dir()); }
    void CloseSettings() { settings.Close(); }
    // As a restart on the same data dir: everything torn down, then opened again.
    void Restart() {
        engine.reset();
        CloseSettings();
        Time::Reset();
        OpenSettings();
        engine = std::make_unique<Engine>();
    }

    // The hub with its three services as children (so they travel with it), the panels, the flights and
    // the scene's upgrade and analytics hubs. Builds inside its own batch unless one is already open.
    GameScene BuildGameScene(bool initOnAwake = true, const std::string& upgradeAsset = "") {
        GameScene s;
        engine->BeginBatch();
        GameObject& hub = engine->CreateGameObject("GameSDK");
        s.sdk = &hub.AddComponent<GameSDK>();
        s.db = &engine->CreateGameObject("DBManager", &hub.transform()).AddComponent<DBManager>();
        s.currency =
            &engine->CreateGameObject("CurrencyManager", &hub.transform()).AddComponent<CurrencyManager>();
        s.upgrades =
            &engine->CreateGameObject("UpgradeManager", &hub.transform()).AddComponent<UpgradeManager>();
        if (!upgradeAsset.empty()) s.upgrades->m_UpgradeData = upgradeAsset;
        s.panels = &engine->CreateGameObject("Inventory").AddComponent<FakePanels>();
        s.mover = &engine->CreateGameObject("CurrencyMover").AddComponent<FakeMover>();
        s.getUpgrades = &engine->CreateGameObject("GetUpgrades").AddComponent<GetUpgrades>();
        s.designEvents = &engine->CreateGameObject("GADesignEvents").AddComponent<GADesignEvents>();
        s.sdk->m_InitOnAwake = initOnAwake;
        s.sdk->m_DBManager = s.db;
        s.sdk->m_CurrencyManager = s.currency;
        s.sdk->m_UpgradeManager = s.upgrades;
        s.currency->m_InventoryManager = s.panels;
        s.currency->m_CurrencyMover = s.mover;
        engine->EndBatch();
        return s;
    }

    void Frame(float dt = 1.f / 60.f) { engine->Step(dt); }
    void Frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i)
            engine->Step(dt);
    }

    // Console lines since the test began (or since the last ClearLog), without line ends.
    std::vector<std::string> LogLines() const { return m_log->Lines(); }
    void ClearLog() { m_log->Clear(); }

    // The save file as it is on disk now.
    SaveFile::Entries SaveFileOnDisk() const {
        SaveFile file(Dir() / DBManager::DB_FILE_NAME);
        std::string error;
        if (!file.Exists() || !file.LoadReadOnly(error)) return {};
        return file.All();
    }
    std::vector<SettingsStore::Entry> SettingsOnDisk() const {
        std::string error;
        return SettingsStore::ReadEntries(Dir() / "settings.sqlite", error)
            .value_or(std::vector<SettingsStore::Entry>{});
    }
    static std::optional<int> IntIn(const std::vector<SettingsStore::Entry>& entries,
                                    const std::string& key) {
        for (auto& e : entries)
            if (e.key == key && e.type == SettingsStore::Type::Int) return e.intValue;
        return std::nullopt;
    }

    const std::filesystem::path& Dir() const { return m_dir->path(); }

    // The settings store of Dir(), installed as the game's while open.
    SettingsScope settings;
    std::unique_ptr<Engine> engine;
    MemoryAnalyticsSink* analytics = nullptr;
};

} // namespace shoreline::test
