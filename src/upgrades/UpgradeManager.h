// The upgrade catalogue at run time: each upgrade's row from the asset and its current level, restored
// from and written to the save store. Level 1 means not bought yet; each purchase adds one.
#pragma once

#include "core/ISdkService.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "upgrades/IPopupPanel.h"
#include "upgrades/UpgradeData.h"

#include <map>
#include <string>

namespace shoreline {

class DBManager;

SHORELINE_ENUM(UpgradePanelType, UpgradeShop)

class UpgradeManager : public ISdkService {
    SHORELINE_COMPONENT_TYPE(UpgradeManager)
public:
    using PanelType = UpgradePanelType;

    // The persisted record of one upgrade, stored under the upgrade's name.
    struct Payload {
        int CurrentLevel = kFirstUpgradeLevel;
        static void Describe(Fields<Payload>& f) { f("CurrentLevel", &Payload::CurrentLevel); }
    };

    // The catalogue asset, relative to the assets dir.
    std::string m_UpgradeData = "data/upgrades.json";
    Ref<IPopupPanel> m_BeachShopPanel;

    static void Describe(Fields<UpgradeManager>& f) {
        f("m_UpgradeData", &UpgradeManager::m_UpgradeData)("m_BeachShopPanel",
                                                           &UpgradeManager::m_BeachShopPanel);
    }

    // Called once by the hub, after the save store and the ledger: reads the catalogue, restores the levels.
    // An unreadable catalogue, or one without a row for every upgrade, is reported as a broken data asset
    // (the game stops with exit status 2 and the file and field).
    void Init() override;

    // The row of an upgrade; a row the asset lacks reads as a default row (see HasConfigFor), which the
    // shop never sells.
    const UpgradeData::Config& ConfigForUpgradable(Upgradable upgradable) const;
    bool HasConfigFor(Upgradable upgradable) const;
    Payload PayloadForUpgradable(Upgradable upgradable) const;
    Payload GetCurrentPayloadOfUpgradable(Upgradable upgradable) const {
        return PayloadForUpgradable(upgradable);
    }
    int GetCurrentLevelForUpgradable(Upgradable upgradable) const;
    // The price of the next purchase at the current level; callers charge CostFunctions::ToWholeCoins of it.
    float GetCostOfUpgradeFor(Upgradable upgradable) const;
    // Raises the level by one and writes it to the save file at once. The shop guards the maximum.
    void IncrementUpgradableLevel(Upgradable upgradable);

    void ShowPopup(PanelType type);
    void HidePopup(PanelType type);
    IPopupPanel* GetBeachShopUpgradesPanel() const { return m_BeachShopPanel.Get(); }

    const UpgradeData& GetUpgradeData() const { return m_Catalogue; }

private:
    UpgradeData m_Catalogue;
    std::map<Upgradable, UpgradeData::Config> m_UpgradableToConfig;
    std::map<Upgradable, Payload> m_UpgradableToPayload;
    Ref<shoreline::DBManager> m_DBManager;
};

} // namespace shoreline
