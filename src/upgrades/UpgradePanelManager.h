// The upgrade shop popup: builds one row per configured upgrade at start, opens and closes (taking the
// keyboard and gamepad focus while open), raises the level after a row's payment and then rechecks
// every row's button and the "MAX" state.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "upgrades/IPopupPanel.h"
#include "upgrades/UpgradeItemUI.h"
#include "upgrades/UpgradeManager.h"

#include <string>
#include <vector>

namespace shoreline {

class Button;
class CurrencyManager;
class DBManager;

class UpgradePanelManager : public IPopupPanel {
    SHORELINE_COMPONENT_TYPE(UpgradePanelManager)
public:
    static constexpr float kRecheckDelay = 0.1f;
    static constexpr const char* kRecheckInvoke = "CheckInteractableStatusOnOpen";

    struct IconConfig {
        std::vector<std::string> IconList; // carried in the data; no rule reads it
        static void Describe(Fields<IconConfig>& f) { f("IconList", &IconConfig::IconList); }
    };

    // One row to show.
    struct Config {
        bool HasMultipleIcons = false; // carried in the data; no rule reads it
        // The row's picture: a sprite the renderer knows, tinted by IconColor.
        std::string Icon;
        glm::vec4 IconColor{1.f};
        IconConfig Icons;
        std::string Title;
        // False hides the level label; it still receives the level texts.
        bool CanShowLevelText = true;
        shoreline::Upgradable Upgradable = shoreline::Upgradable::PLAYER_SPEED;

        static void Describe(Fields<Config>& f) {
            f("HasMultipleIcons", &Config::HasMultipleIcons)("Icon", &Config::Icon)("IconColor",
                                                                                    &Config::IconColor);
            f("Icons", &Config::Icons)("Title", &Config::Title)(
                "CanShowLevelText", &Config::CanShowLevelText)("Upgradable", &Config::Upgradable);
        }
    };

    Ref<GameObject> m_PopupParent;
    UpgradeManager::PanelType m_PanelType = UpgradeManager::PanelType::UpgradeShop;
    Ref<Transform> m_ItemContentParent;
    Ref<UpgradeItemUI> m_UpgradeItemPrefab;
    std::vector<Config> m_UpgradablesToDisplay;
    // The popup's close button.
    Ref<Button> m_CloseButton;
    // Rows are laid out downwards from the content parent's top, this far apart (canvas units).
    float m_RowSpacing = 100.f;

    static void Describe(Fields<UpgradePanelManager>& f) {
        f("m_PopupParent", &UpgradePanelManager::m_PopupParent)(
            "m_PanelType", &UpgradePanelManager::m_PanelType)("m_ItemContentParent",
                                                              &UpgradePanelManager::m_ItemContentParent);
        f("m_UpgradeItemPrefab", &UpgradePanelManager::m_UpgradeItemPrefab)(
            "m_UpgradablesToDisplay", &UpgradePanelManager::m_UpgradablesToDisplay);
        f("m_CloseButton", &UpgradePanelManager::m_CloseButton)("m_RowSpacing",
                                                                &UpgradePanelManager::m_RowSpacing);
    }

    // The rows' button check, then the popup opens with the focus on its first usable button.
    void ShowPopup() override;
    void HidePopup() override;
    bool IsOpen() const;
    void HandleCloseBtnClick() { HidePopup(); }

    // After a row's price check: the level (written at once), the upgrade's notification with its
    // analytics event, and the whole-panel check 0.1 s later.
    void HandleUpgrade(shoreline::Upgradable upgradable);
    // Every row: interactable by coins, then "MAX" and off at or above its maximum level.
    void CheckInteractableStatusOnOpen();
    void CheckForMaxUpgrade(size_t index);

    // Entry i is the row of m_UpgradablesToDisplay entry i.
    const std::vector<Ref<UpgradeItemUI>>& ItemsInPanel() const { return m_ItemsInPanel; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool FetchServices();
    void BuildRows();
    void Notify(shoreline::Upgradable upgradable);

    Ref<UpgradeManager> m_UpgradeManager;
    Ref<CurrencyManager> m_CurrencyManager;
    Ref<DBManager> m_DBManager;
    std::vector<Ref<UpgradeItemUI>> m_ItemsInPanel;
    bool m_Built = false;
};

} // namespace shoreline
