// Catalogue loading, level restore and persistence.
#include "upgrades/UpgradeManager.h"

#include "core/DBManager.h"
#include "core/GameSDK.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/data/DataAsset.h"
#include "upgrades/CostFunctions.h"

#include <algorithm>
#include <limits>

namespace shoreline {

// Holds the upgrade catalogue and the current level of each upgrade, and answers price and level
// queries from them. Init must run first: it fills one map with the catalogue's rows and another
// with the saved levels, brought into range. Prices are computed on demand from both maps, and a
// purchase changes only the level map, which is then passed to the save store. The popup calls are
// forwarded to the shop panel.
SHORELINE_REGISTER_COMPONENT(UpgradeManager);
SHORELINE_REGISTER_REF_TYPE(IPopupPanel);

void UpgradeManager::Init() {
    // The hub must exist before Init runs. Its save store may be missing, and then each upgrade
    // starts from a default payload.
    m_DBManager = GameSDK::Instance()->DBManager();
    if (!m_DBManager) Log::Error("UpgradeManager: the hub has no save store; levels will not be kept");

    m_UpgradableToConfig.clear();
    m_UpgradableToPayload.clear();
    // A broken catalogue stops the game like a broken scene: default rows would sell everything for 0.
    std::string error;
    const std::filesystem::path file = Paths::AssetsDir() / m_UpgradeData;
    if (!UpgradeData::Load(file, m_Catalogue, &error)) {
        ReportBrokenDataAsset(error);
        // A failed load leaves its output as it was, so rows from an earlier Init would stay in
        // use without this reset.
        m_Catalogue = {};
    }
    for (const UpgradeData::Config& config : m_Catalogue.UpgradeConfigs)
        m_UpgradableToConfig.emplace(config.Upgradable, config);

    for (int i = 0; i < EnumCount<Upgradable>(); ++i) {
        auto upgradable = static_cast<Upgradable>(i);
        // Missing rows are looked for only while no error is recorded, so a failed load or the
        // first missing row is reported once, not again for each further upgrade.
        if (error.empty() && !HasConfigFor(upgradable)) {
            error = file.filename().string() + ": UpgradeConfigs: no row for " + EnumName(upgradable);
            ReportBrokenDataAsset(error);
        }
        Payload payload;
        if (DBManager* db = m_DBManager.Get()) payload = db->GetPayload(EnumName(upgradable), Payload{});
        // Levels start at 1; anything lower can only come from a damaged or edited save.
        if (payload.CurrentLevel < 1) {
            Log::Warn("UpgradeManager: stored level " + std::to_string(payload.CurrentLevel) + " of " +
                      EnumName(upgradable) + " read as 1");
            payload.CurrentLevel = 1;
        }
        // Nor can a level past the row's last: capacities and prices are computed from it.
        const int maxLevel = std::max(1, ConfigForUpgradable(upgradable).MaxUpgradeLevel);
        if (payload.CurrentLevel > maxLevel) {
            Log::Warn("UpgradeManager: stored level " + std::to_string(payload.CurrentLevel) + " of " +
                      EnumName(upgradable) + " read as " + std::to_string(maxLevel));
            payload.CurrentLevel = maxLevel;
        }
        m_UpgradableToPayload[upgradable] = payload;
    }
}

// The result refers to the map's own row or to the shared default row, so do not keep it across
// another Init, which clears the map.
const UpgradeData::Config& UpgradeManager::ConfigForUpgradable(Upgradable upgradable) const {
    static const UpgradeData::Config kDefaultRow;
    auto it = m_UpgradableToConfig.find(upgradable);
    return it == m_UpgradableToConfig.end() ? kDefaultRow : it->second;
}

bool UpgradeManager::HasConfigFor(Upgradable upgradable) const {
    return m_UpgradableToConfig.count(upgradable) != 0;
}

UpgradeManager::Payload UpgradeManager::PayloadForUpgradable(Upgradable upgradable) const {
    auto it = m_UpgradableToPayload.find(upgradable);
    return it == m_UpgradableToPayload.end() ? Payload{} : it->second;
}

int UpgradeManager::GetCurrentLevelForUpgradable(Upgradable upgradable) const {
    return PayloadForUpgradable(upgradable).CurrentLevel;
}

// This is the price of leaving the current level, so a buyer has to read it before
// IncrementUpgradableLevel; afterwards it is already the next price.
float UpgradeManager::GetCostOfUpgradeFor(Upgradable upgradable) const {
    const UpgradeData::Config& config = ConfigForUpgradable(upgradable);
    const int level = GetCurrentLevelForUpgradable(upgradable);
    if (config.GrowthFunction == GrowthFunction::Linear)
        return static_cast<float>(CostFunctions::LinearCost(config.StartingCost, level, config.LinearRate));
    return CostFunctions::ExponentialCost(config.StartingCost, level, config.GrowthRate);
}

// The level is not held to MaxUpgradeLevel here; the shop row checks that before it starts a
// purchase. The test against the largest int avoids signed overflow, and memory is updated even
// when there is no save store.
void UpgradeManager::IncrementUpgradableLevel(Upgradable upgradable) {
    Payload next;
    const int level = GetCurrentLevelForUpgradable(upgradable);
    next.CurrentLevel = level == std::numeric_limits<int>::max() ? level : level + 1;
    m_UpgradableToPayload[upgradable] = next;
    // Written through at once: the coins it cost are already stored for good.
    if (DBManager* db = m_DBManager.Get()) db->SetPayloadNow(EnumName(upgradable), next);
}

// Only the upgrade shop is handled; other panel types and an unassigned panel are ignored.
void UpgradeManager::ShowPopup(PanelType type) {
    if (type != PanelType::UpgradeShop) return;
    if (IPopupPanel* panel = m_BeachShopPanel.Get()) panel->ShowPopup();
}

void UpgradeManager::HidePopup(PanelType type) {
    if (type != PanelType::UpgradeShop) return;
    if (IPopupPanel* panel = m_BeachShopPanel.Get()) panel->HidePopup();
}

} // namespace shoreline
