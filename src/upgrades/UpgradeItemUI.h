// One row of the upgrade shop: icon, title, level, and the coin button with the price. A tap pays the
// price and raises the level through the panel; the row refuses when coins are short or at the maximum.
#pragma once

#include "core/Upgradable.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

namespace shoreline {

class Button;
class CurrencyManager;
class Image;
class Text;
class UpgradeManager;
class UpgradePanelManager;

class UpgradeItemUI : public Component {
    SHORELINE_COMPONENT_TYPE(UpgradeItemUI)
public:
    Ref<Image> IconPlaceholder;
    Ref<Text> ItemTitle;
    Ref<Text> ItemLevelPlaceholder;
    Ref<Text> CoinTextPlaceholder;
    Ref<Button> CoinButton;
    // Set by the panel that built the row.
    Ref<UpgradePanelManager> PanelManager;

    static void Describe(Fields<UpgradeItemUI>& f) {
        f("IconPlaceholder", &UpgradeItemUI::IconPlaceholder)("ItemTitle", &UpgradeItemUI::ItemTitle)(
            "ItemLevelPlaceholder", &UpgradeItemUI::ItemLevelPlaceholder)(
            "CoinTextPlaceholder", &UpgradeItemUI::CoinTextPlaceholder)("CoinButton",
                                                                        &UpgradeItemUI::CoinButton);
    }

    shoreline::Upgradable Upgradable() const { return m_Upgradable; }
    void SetUpgradable(shoreline::Upgradable upgradable) { m_Upgradable = upgradable; }

    // The coin button: the price check, then the level (written to the save file at once), then the
    // coins, then the row refresh. Nothing happens below the price or at the maximum level.
    void HandleUpgradeBtnClick();
    // New level and price; the button by coins alone (the panel's check marks the maximum 0.1 s later).
    void UpdateUI();
    void SetButtonStatus(bool status);
    void SetPriceText(const std::string& text);
    void SetLevelText(int level);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    UpgradeManager* Catalogue();
    CurrencyManager* Ledger();

    shoreline::Upgradable m_Upgradable = shoreline::Upgradable::PLAYER_SPEED;
    Ref<UpgradeManager> m_UpgradeManager;
    Ref<CurrencyManager> m_CurrencyManager;
};

} // namespace shoreline
